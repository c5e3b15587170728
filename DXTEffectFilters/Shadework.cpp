// Shadework's entry point and exports: the module object over the object map
// of its transforms, and the load and unload steps of the module.
#include "DXTEffectFilters/GPUDrivenEffects.h"
#include "DXTEffectFilters/GPUDrivenTransitions.h"
#include "DXTEffectFilters/ShadeworkModule.h"

CComModule _Module;

BEGIN_OBJECT_MAP(ObjectMap)
  OBJECT_ENTRY(CLSID_GPUDrivenTransitions, GPUDrivenTransitions)
  OBJECT_ENTRY(CLSID_GPUDrivenEffects, GPUDrivenEffects)
END_OBJECT_MAP()

// Loading never fails: a renderer that cannot be set up shows its failure
// overlay in every frame until a frame manages to re-create it.
ZORAL_MODULE_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    _Module.Init(ObjectMap, instance, &LIBID_SHADEWORKLib);
    DisableThreadLibraryCalls(instance);
    LoadShadework();
  } else if (reason == DLL_PROCESS_DETACH) {
    UnloadShadework();
    _Module.Term();
  }
  return TRUE;
}

ZORAL_MODULE_EXPORT HRESULT DllCanUnloadNow() { return _Module.DllCanUnloadNow(); }
ZORAL_MODULE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  return _Module.DllGetClassObject(clsid, riid, ppv);
}
ZORAL_MODULE_EXPORT HRESULT DllRegisterServer() { return _Module.DllRegisterServer(); }
ZORAL_MODULE_EXPORT HRESULT DllUnregisterServer() { return _Module.DllUnregisterServer(); }
