#pragma once
// The modules COM has loaded to serve classes found in the registry. Each stays
// loaded (one LoadLibrary reference held here) until CoFreeUnusedLibraries finds
// that its DllCanUnloadNow answers S_OK.
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/unknown.h"

namespace platform::com {

class InprocServers {
 public:
  static InprocServers& Instance();

  // Loads the module at `path` (ANSI text) unless COM has it already and asks its
  // DllGetClassObject. A module that cannot load gives its Win32 error as an
  // HRESULT; one without DllGetClassObject, CO_E_ERRORINDLL.
  HRESULT GetClassObject(const std::string& path, REFCLSID clsid, REFIID riid, void** ppv);
  void FreeUnused();

 private:
  using DllCanUnloadNowFn = HRESULT (*)();
  struct Server {
    HMODULE module;
    DllCanUnloadNowFn canUnloadNow;  // null: the module is never unloaded
  };

  std::mutex lock_;
  std::vector<Server> servers_;
};

}  // namespace platform::com
