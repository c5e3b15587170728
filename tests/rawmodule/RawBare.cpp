// A module with a DllMain and nothing a COM client could use: no class objects.
#include "tests/rawmodule/ModuleEvents.h"

RAW_EXPORT BOOL DllMain(HMODULE, DWORD reason, void*) {
  AppendModuleEvent(kRawBareEvents, reason);
  return TRUE;
}
