// The test transform module's entry point and exports: the frame's module
// object over a one-class object map.
#include "platform/dxtrans/testing/MixTransform.h"

CComModule _Module;

BEGIN_OBJECT_MAP(ObjectMap)
  OBJECT_ENTRY(CLSID_MixTransform, MixTransform)
END_OBJECT_MAP()

ZORAL_MODULE_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  return _Module.DllMain(instance, reason, ObjectMap, nullptr);
}
ZORAL_MODULE_EXPORT HRESULT DllCanUnloadNow() { return _Module.DllCanUnloadNow(); }
ZORAL_MODULE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  return _Module.DllGetClassObject(clsid, riid, ppv);
}
ZORAL_MODULE_EXPORT HRESULT DllRegisterServer() { return _Module.DllRegisterServer(); }
ZORAL_MODULE_EXPORT HRESULT DllUnregisterServer() { return _Module.DllUnregisterServer(); }
