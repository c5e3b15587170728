#pragma once
// The module object of a COM server: one per module, compiled into the module
// itself, so every module keeps its own lock count and class factories (as
// separate DLLs do). It holds the module's object map, serves class factories,
// answers whether the module can unload and registers the module's classes.
//
//   CComModule _Module;
//   BEGIN_OBJECT_MAP(ObjectMap)
//     OBJECT_ENTRY(CLSID_Widget, Widget)
//   END_OBJECT_MAP()
//
//   ZORAL_MODULE_EXPORT BOOL WINAPI DllMain(HINSTANCE h, DWORD reason, LPVOID) {
//     return _Module.DllMain(h, reason, ObjectMap, &LIBID_WidgetLib);
//   }
//   ZORAL_MODULE_EXPORT HRESULT DllCanUnloadNow() { return _Module.DllCanUnloadNow(); }
//   ZORAL_MODULE_EXPORT HRESULT DllGetClassObject(REFCLSID c, REFIID i, void** p) { return _Module.DllGetClassObject(c, i, p); }
//   ZORAL_MODULE_EXPORT HRESULT DllRegisterServer() { return _Module.DllRegisterServer(); }
//   ZORAL_MODULE_EXPORT HRESULT DllUnregisterServer() { return _Module.DllUnregisterServer(); }
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/atl/CComPtr.h"
#include "platform/atl/ServerRegistration.h"

// Marks a module's entry point and exports. Modules are built with hidden
// symbols; their version script publishes only these names.
#define ZORAL_MODULE_EXPORT extern "C" ZORAL_API

namespace ATL {

class CComModule;

// The module object of the module this code is compiled into. Hidden, so that
// each module (and the test executable) has its own even where symbols are
// otherwise exported. Code built without a module object counts no locks.
[[gnu::visibility("hidden")]] inline CComModule* _pAtlModule = nullptr;

// Creates an object (or a class factory): the signature of every creator.
using _ATL_CREATORFUNC = HRESULT(void* pv, REFIID riid, void** ppv);

// One class of the module, in the order of the object map.
struct _ATL_OBJMAP_ENTRY {
  const CLSID* pclsid;  // null ends the map
  HRESULT (*pfnUpdateRegistry)(BOOL doRegister);
  _ATL_CREATORFUNC* pfnGetClassObject;  // creates the class factory
  _ATL_CREATORFUNC* pfnCreateInstance;  // creates an instance; handed to the factory
  const _ATL_CATMAP_ENTRY* (*pfnGetCategoryMap)();
};

class CComModule {
 public:
  CComModule() : previous_(std::exchange(_pAtlModule, this)) {}
  ~CComModule() {
    Term();
    if (_pAtlModule == this) _pAtlModule = previous_;
  }
  CComModule(const CComModule&) = delete;
  CComModule& operator=(const CComModule&) = delete;

  HRESULT Init(const _ATL_OBJMAP_ENTRY* objectMap, HINSTANCE instance, const GUID* libid = nullptr) {
    std::lock_guard lock(mutex_);
    objectMap_ = objectMap;
    instance_ = instance;
    libid_ = libid ? *libid : GUID_NULL;
    factories_.clear();
    for (const _ATL_OBJMAP_ENTRY* entry = objectMap; entry && entry->pclsid; ++entry) factories_.emplace_back();
    return S_OK;
  }

  // Releases the cached class factories; the module serves no classes afterwards.
  void Term() {
    std::vector<CComPtr<IUnknown>> released;
    {
      std::lock_guard lock(mutex_);
      released.swap(factories_);
      objectMap_ = nullptr;
    }
  }

  // Every live object and every LockServer(TRUE) holds one lock.
  LONG Lock() { return ++lockCount_; }
  LONG Unlock() { return --lockCount_; }
  LONG GetLockCount() const { return lockCount_; }

  HINSTANCE GetModuleInstance() const { return instance_; }
  HINSTANCE GetResourceInstance() const { return instance_; }
  HINSTANCE GetTypeLibInstance() const { return instance_; }
  const GUID& GetLibId() const { return libid_; }

  // The class factory of `clsid` (one per class, made when first asked for).
  HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    CComPtr<IUnknown> factory;
    {
      std::lock_guard lock(mutex_);
      std::size_t index = 0;
      const _ATL_OBJMAP_ENTRY* entry = objectMap_;
      for (; entry && entry->pclsid && *entry->pclsid != clsid; ++entry) ++index;
      if (!entry || !entry->pclsid) return CLASS_E_CLASSNOTAVAILABLE;
      if (!factories_[index]) {
        HRESULT hr = entry->pfnGetClassObject(reinterpret_cast<void*>(entry->pfnCreateInstance), IID_IUnknown,
                                              reinterpret_cast<void**>(&factories_[index]));
        if (FAILED(hr)) return hr;
      }
      factory = factories_[index];
    }
    return factory->QueryInterface(riid, ppv);
  }

  // Runs every class's registrar script (or only `clsid`'s) and registers its
  // categories, then the type library. Stops at the first failure and returns it.
  HRESULT RegisterServer(BOOL regTypeLib = FALSE, const CLSID* clsid = nullptr) {
    if (!objectMap_) return E_UNEXPECTED;
    for (const _ATL_OBJMAP_ENTRY* entry = objectMap_; entry && entry->pclsid; ++entry) {
      if (clsid && *clsid != *entry->pclsid) continue;
      HRESULT hr = entry->pfnUpdateRegistry(TRUE);
      if (FAILED(hr)) return hr;
      if (const _ATL_CATMAP_ENTRY* categories = entry->pfnGetCategoryMap()) {
        hr = platform::atl::RegisterClassCategories(*entry->pclsid, categories, true);
        if (FAILED(hr)) return hr;
      }
    }
    return regTypeLib ? RegisterTypeLib() : S_OK;
  }

  // The reverse, step by step, each step whatever the previous one gave: a
  // half-registered server can always be removed. Categories go before the
  // scripts run, so the class keys are empty of them when the scripts delete.
  HRESULT UnregisterServer(BOOL unregTypeLib = FALSE, const CLSID* clsid = nullptr) {
    if (!objectMap_) return E_UNEXPECTED;
    for (const _ATL_OBJMAP_ENTRY* entry = objectMap_; entry && entry->pclsid; ++entry) {
      if (clsid && *clsid != *entry->pclsid) continue;
      if (const _ATL_CATMAP_ENTRY* categories = entry->pfnGetCategoryMap())
        platform::atl::RegisterClassCategories(*entry->pclsid, categories, false);
      entry->pfnUpdateRegistry(FALSE);
    }
    if (unregTypeLib) UnRegisterTypeLib();
    return S_OK;
  }

  HRESULT UpdateRegistryFromResource(UINT resourceId, BOOL doRegister,
                                     const platform::atl::RegistrarReplacements& extra = {}) {
    return platform::atl::RunRegistrarResource(instance_, resourceId, doRegister != FALSE, extra);
  }
  HRESULT RegisterTypeLib() { return platform::atl::RegisterModuleTypeLib(instance_); }
  HRESULT UnRegisterTypeLib() { return platform::atl::UnregisterModuleTypeLib(instance_); }

  // The module's entry point and exports, one line each in the module.
  BOOL DllMain(HINSTANCE instance, DWORD reason, const _ATL_OBJMAP_ENTRY* objectMap, const GUID* libid) {
    if (reason == DLL_PROCESS_ATTACH) {
      Init(objectMap, instance, libid);
      DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
      Term();
    }
    return TRUE;
  }
  HRESULT DllCanUnloadNow() const { return GetLockCount() == 0 ? S_OK : S_FALSE; }
  HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) { return GetClassObject(clsid, riid, ppv); }
  HRESULT DllRegisterServer() { return RegisterServer(TRUE); }
  HRESULT DllUnregisterServer() { return UnregisterServer(TRUE); }

 private:
  CComModule* previous_;
  std::atomic<LONG> lockCount_{0};
  std::mutex mutex_;
  const _ATL_OBJMAP_ENTRY* objectMap_ = nullptr;
  HINSTANCE instance_ = nullptr;
  GUID libid_{};
  std::vector<CComPtr<IUnknown>> factories_;  // one slot per object-map entry
};

inline void AtlModuleLock() {
  if (_pAtlModule) _pAtlModule->Lock();
}
inline void AtlModuleUnlock() {
  if (_pAtlModule) _pAtlModule->Unlock();
}

}  // namespace ATL

#define BEGIN_OBJECT_MAP(x) static const ::ATL::_ATL_OBJMAP_ENTRY x[] = {
#define OBJECT_ENTRY(clsid, class)                                                                  \
  {&(clsid), &class ::UpdateRegistry, &class ::_ClassFactoryCreatorClass::CreateInstance,           \
   &class ::_CreatorClass::CreateInstance, &class ::GetCategoryMap},
#define END_OBJECT_MAP() \
  { nullptr, nullptr, nullptr, nullptr, nullptr }                                                   \
  }                                                                                                 \
  ;

// The class's registrar script is the module's REGISTRY resource `id`.
#define DECLARE_REGISTRY_RESOURCEID(id)                                      \
  static HRESULT WINAPI UpdateRegistry(BOOL doRegister) {                    \
    return ::ATL::_pAtlModule ? ::ATL::_pAtlModule->UpdateRegistryFromResource(id, doRegister) : E_UNEXPECTED; \
  }
#define DECLARE_NO_REGISTRY() \
  static HRESULT WINAPI UpdateRegistry(BOOL) { return S_OK; }
