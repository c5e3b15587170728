#pragma once
// How the test modules report their DllMain calls: each call appends "attach;"
// or "detach;" to an environment variable of the process, which a test reads
// back with getenv. Exports are marked so that the module's version script can
// publish them.
#include <cstdlib>
#include <string>

#include "platform/win32/module.h"

#define RAW_EXPORT extern "C" __attribute__((visibility("default")))

inline constexpr const char* kRawModuleEvents = "ZORAL_RAWMODULE_EVENTS";
inline constexpr const char* kRawBareEvents = "ZORAL_RAWBARE_EVENTS";
// When this variable is "1", RawModule's DllMain refuses process attach.
inline constexpr const char* kRawModuleRefuse = "ZORAL_RAWMODULE_REFUSE";

inline void AppendModuleEvent(const char* variable, DWORD reason) {
  const char* before = std::getenv(variable);
  std::string events = before ? before : "";
  events += reason == DLL_PROCESS_ATTACH ? "attach;" : reason == DLL_PROCESS_DETACH ? "detach;" : "thread;";
  setenv(variable, events.c_str(), 1);
}

// What the module has reported so far (read by the tests).
inline std::string ModuleEvents(const char* variable) {
  const char* events = std::getenv(variable);
  return events ? events : "";
}
