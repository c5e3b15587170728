#pragma once
// The COM runtime: apartments, object creation by class id (process-registered
// classes first, then the registry's InprocServer32 modules), class-id text,
// ProgIDs, task memory, the free-threaded marshaler and the component-categories
// manager.
#include <string>

#include "platform/com/oleauto.h"

enum CLSCTX : DWORD {
  CLSCTX_INPROC_SERVER = 0x1,
  CLSCTX_INPROC_HANDLER = 0x2,
  CLSCTX_LOCAL_SERVER = 0x4,
  CLSCTX_REMOTE_SERVER = 0x10,
  CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
  CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
  CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
};

enum COINIT : DWORD {
  COINIT_MULTITHREADED = 0x0,
  COINIT_APARTMENTTHREADED = 0x2,
};

enum REGCLS : DWORD {
  REGCLS_SINGLEUSE = 0,
  REGCLS_MULTIPLEUSE = 1,
};

extern "C" {
ZORAL_API HRESULT CoInitialize(void* reserved);
ZORAL_API HRESULT CoInitializeEx(void* reserved, DWORD coinit);
ZORAL_API void CoUninitialize();

ZORAL_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv);
ZORAL_API HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* server, REFIID riid, void** ppv);
ZORAL_API HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD context, DWORD flags,
                                        DWORD* cookie);
ZORAL_API HRESULT CoRevokeClassObject(DWORD cookie);
// Unloads every module loaded for COM whose DllCanUnloadNow answers S_OK.
ZORAL_API void CoFreeUnusedLibraries();

ZORAL_API void* CoTaskMemAlloc(SIZE_T bytes);
ZORAL_API void* CoTaskMemRealloc(void* p, SIZE_T bytes);
ZORAL_API void CoTaskMemFree(void* p);

ZORAL_API HRESULT CoCreateFreeThreadedMarshaler(IUnknown* outer, IUnknown** marshaler);

// Class-id text: braced, hex digits of either case in; upper case out.
ZORAL_API HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
ZORAL_API HRESULT IIDFromString(LPCOLESTR text, IID* iid);
ZORAL_API HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);  // CoTaskMem text
ZORAL_API HRESULT StringFromIID(REFIID iid, LPOLESTR* text);
ZORAL_API INT StringFromGUID2(REFGUID guid, LPOLESTR buffer, INT chars);  // chars written with NUL, 0 if short
ZORAL_API HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);
ZORAL_API HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);  // CoTaskMem text
}

// ---- Component categories
struct CATEGORYINFO {
  CATID catid;
  LCID lcid;
  OLECHAR szDescription[128];
};

struct ZORAL_API ICatRegister : IUnknown {
  STDMETHOD(RegisterCategories)(ULONG count, CATEGORYINFO* infos) = 0;
  STDMETHOD(UnRegisterCategories)(ULONG count, CATID* catids) = 0;
  STDMETHOD(RegisterClassImplCategories)(REFCLSID clsid, ULONG count, CATID* catids) = 0;
  STDMETHOD(UnRegisterClassImplCategories)(REFCLSID clsid, ULONG count, CATID* catids) = 0;
  STDMETHOD(RegisterClassReqCategories)(REFCLSID clsid, ULONG count, CATID* catids) = 0;
  STDMETHOD(UnRegisterClassReqCategories)(REFCLSID clsid, ULONG count, CATID* catids) = 0;
};
ZORAL_DEFINE_IID(ICatRegister, "{0002E012-0000-0000-C000-000000000046}");
inline constexpr CLSID CLSID_StdComponentCategoriesMgr = platform::Guid("{0002E005-0000-0000-C000-000000000046}");

// ---- Type libraries. A module's type library is carried as its TYPELIB resource
// (see platform/win32/module.h); registering it writes the standard keys under
// HKEY_CLASSES_ROOT\TypeLib\{libid}\<major>.<minor>.
enum SYSKIND { SYS_WIN16 = 0, SYS_WIN32 = 1, SYS_MAC = 2, SYS_WIN64 = 3 };

struct TLIBATTR {
  GUID guid;
  LCID lcid;
  SYSKIND syskind;
  WORD wMajorVerNum;
  WORD wMinorVerNum;
  WORD wLibFlags;
};

struct ZORAL_API ITypeLib : IUnknown {
  STDMETHOD_(UINT, GetTypeInfoCount)() = 0;
  STDMETHOD(GetTypeInfo)(UINT index, ITypeInfo** info) = 0;
  STDMETHOD(GetLibAttr)(TLIBATTR** attr) = 0;
  // index -1 = the library itself
  STDMETHOD(GetDocumentation)(INT index, BSTR* name, BSTR* doc, DWORD* helpContext, BSTR* helpFile) = 0;
  STDMETHOD_(void, ReleaseTLibAttr)(TLIBATTR* attr) = 0;
};
ZORAL_DEFINE_IID(ITypeLib, "{00020402-0000-0000-C000-000000000046}");

extern "C" {
// Loads the TYPELIB resource 1 of the module at `path` (loading the module if needed).
ZORAL_API HRESULT LoadTypeLib(LPCOLESTR path, ITypeLib** lib);
ZORAL_API HRESULT RegisterTypeLib(ITypeLib* lib, LPCOLESTR fullPath, LPCOLESTR helpDir);
ZORAL_API HRESULT UnRegisterTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, SYSKIND syskind);
}
