/*
 * Keeps the module handle in a static slot that starts null. ThisModule falls back to the module
 * containing this code, and ScopedThisModule restores the earlier value.
 */
#include "engine/ThisModule.h"

#include "platform/win32/module.h"

namespace {

HMODULE& ModuleSlot() {
  static HMODULE module = nullptr;
  return module;
}

}  // namespace

HMODULE ThisModule() {
  HMODULE module = ModuleSlot();
  // Until a handle is set, the module containing ModuleSlot's code is used.
  return module ? module : platform::ModuleFromAddress(reinterpret_cast<const void*>(&ModuleSlot));
}

void SetThisModule(HMODULE module) { ModuleSlot() = module; }

ScopedThisModule::ScopedThisModule(HMODULE module) : previous_(ModuleSlot()) { SetThisModule(module); }

ScopedThisModule::~ScopedThisModule() { SetThisModule(previous_); }
