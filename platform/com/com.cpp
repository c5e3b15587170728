// Object creation by class id: classes registered in the process first, then the
// InprocServer32 module that the registry names for the class.
#include "platform/com/com.h"

#include "platform/base/fault.h"
#include "platform/com/Apartment.h"
#include "platform/com/ClassesRoot.h"
#include "platform/com/ClassTable.h"
#include "platform/com/InprocServers.h"

namespace {

using platform::com::ClassTable;
using platform::com::InprocServers;

inline constexpr HRESULT CO_E_OBJNOTREG = MakeHr(0x800401FB);

HRESULT GetClassObject(REFCLSID clsid, DWORD context, REFIID riid, void** ppv) {
  if (context == 0) return E_INVALIDARG;
  if (auto registered = ClassTable::Instance().Find(clsid, context)) return registered->QueryInterface(riid, ppv);
  // Local and remote servers do not exist here; in-process servers come from the registry.
  if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  // The module's path, as the registry keeps it (ANSI text).
  auto path = platform::com::ClassesRootDefault("CLSID\\" + platform::GuidToString(clsid) + "\\InprocServer32");
  if (!path) return REGDB_E_CLASSNOTREG;
  return InprocServers::Instance().GetClassObject(*path, clsid, riid, ppv);
}

}  // namespace

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!platform::com::ThreadUsesCom()) return CO_E_NOTINITIALIZED;
  if (platform::fault::Armed("CoGetClassObject"))
    if (auto code = platform::fault::Take("CoGetClassObject", platform::GuidToString(clsid))) return *code;
  return GetClassObject(clsid, context, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!platform::com::ThreadUsesCom()) return CO_E_NOTINITIALIZED;
  // An aggregated object can only hand its inner unknown to the outer object.
  if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
  if (platform::fault::Armed("CoCreateInstance"))
    if (auto code = platform::fault::Take("CoCreateInstance", platform::GuidToString(clsid))) return *code;
  platform::com::ComRef<IClassFactory> factory;
  HRESULT hr = GetClassObject(clsid, context, IID_IClassFactory, reinterpret_cast<void**>(factory.put()));
  if (FAILED(hr)) return hr;
  return factory->CreateInstance(outer, riid, ppv);
}

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD context, DWORD, DWORD* cookie) {
  if (!factory || !cookie) return E_INVALIDARG;
  *cookie = 0;
  if (!platform::com::ThreadUsesCom()) return CO_E_NOTINITIALIZED;
  *cookie = ClassTable::Instance().Register(clsid, factory, context);
  return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie) {
  auto revoked = ClassTable::Instance().Revoke(cookie);
  return revoked ? S_OK : CO_E_OBJNOTREG;
}

void CoFreeUnusedLibraries() { InprocServers::Instance().FreeUnused(); }
