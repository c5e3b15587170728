#include "platform/com/InprocServers.h"

#include <algorithm>

#include "platform/win32/error.h"
#include "platform/win32/module.h"

namespace platform::com {
namespace {

using DllGetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);

}  // namespace

InprocServers& InprocServers::Instance() {
  static InprocServers servers;
  return servers;
}

HRESULT InprocServers::GetClassObject(const std::string& path, REFCLSID clsid, REFIID riid, void** ppv) {
  // Module code runs outside the list's lock: DllMain and DllGetClassObject may
  // create objects themselves.
  HMODULE module = LoadLibraryA(path.c_str());
  if (!module) return HRESULT_FROM_WIN32(static_cast<LONG>(GetLastError()));
  auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(GetProcAddress(module, "DllGetClassObject"));
  if (!getClassObject) {
    FreeLibrary(module);
    return CO_E_ERRORINDLL;
  }
  HRESULT hr = getClassObject(clsid, riid, ppv);

  // Keep this load's reference for the list unless the module is listed already.
  bool listed;
  {
    std::lock_guard lock(lock_);
    listed = std::any_of(servers_.begin(), servers_.end(), [&](const Server& s) { return s.module == module; });
    if (!listed)
      servers_.push_back({module, reinterpret_cast<DllCanUnloadNowFn>(GetProcAddress(module, "DllCanUnloadNow"))});
  }
  if (listed) FreeLibrary(module);
  return hr;
}

void InprocServers::FreeUnused() {
  std::vector<Server> servers;
  {
    std::lock_guard lock(lock_);
    servers = servers_;
  }
  for (const Server& server : servers) {
    if (!server.canUnloadNow || server.canUnloadNow() != S_OK) continue;
    {
      std::lock_guard lock(lock_);
      auto it = std::find_if(servers_.begin(), servers_.end(),
                             [&](const Server& s) { return s.module == server.module; });
      if (it == servers_.end()) continue;  // another thread freed it meanwhile
      servers_.erase(it);
    }
    FreeLibrary(server.module);
  }
}

}  // namespace platform::com
