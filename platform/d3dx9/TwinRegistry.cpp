/*
 * Keeps, per loaded module, the twin sets registered from it, under one mutex. RegisterTwinSet
 * appends under the module containing its anchor, TwinSetsOf returns a copy of a module's list,
 * and UnregisterTwinSet drops a set and any module list it leaves empty.
 */
#include "platform/d3dx9/TwinRegistry.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/win32/module.h"

namespace platform::d3dx9 {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<HMODULE, std::vector<const hlsl::TwinSet*>> sets;
};

Registry& State() {
  static Registry registry;
  return registry;
}

}  // namespace

std::vector<const hlsl::TwinSet*> TwinSetsOf(const void* address) {
  HMODULE module = ModuleFromAddress(address);
  if (!module) return {};
  auto& state = State();
  std::lock_guard lock(state.mutex);
  auto it = state.sets.find(module);
  // The list is returned by value, so callers use it after the lock is released.
  return it == state.sets.end() ? std::vector<const hlsl::TwinSet*>{} : it->second;
}

}  // namespace platform::d3dx9

namespace platform::hlsl {

void RegisterTwinSet(const void* anchor, const TwinSet* set) {
  auto& state = d3dx9::State();
  HMODULE module = ModuleFromAddress(anchor);
  std::lock_guard lock(state.mutex);
  state.sets[module].push_back(set);
}

void UnregisterTwinSet(const TwinSet* set) {
  auto& state = d3dx9::State();
  std::lock_guard lock(state.mutex);
  for (auto it = state.sets.begin(); it != state.sets.end(); ++it) {
    // Removal stops at the first list left empty: erasing that entry invalidates it, so the loop
    // cannot go on.
    std::erase(it->second, set);
    if (it->second.empty()) {
      state.sets.erase(it);
      break;
    }
  }
}

}  // namespace platform::hlsl
