#pragma once
// What a COM server writes into the registry when it registers itself: the
// registrar scripts it carries as REGISTRY resources, its classes' component
// categories and its type library. These hold no state; each module's own
// module object (CComModule) calls them with its handle.
#include "platform/atl/CategoryMap.h"
#include "platform/atl/Registrar.h"
#include "platform/win32/module.h"

namespace platform::atl {

// The module's file path as GetModuleFileNameA gives it (ANSI code page); empty
// when the handle names no loaded module.
ZORAL_API std::string ModulePath(HMODULE module);

// Runs the registrar script carried as the module's resource (type "REGISTRY",
// integer id `resourceId`), with %MODULE% replaced by the module's path and
// `extra` adding further replacements. A missing resource fails with the
// resource lookup's error as an HRESULT.
ZORAL_API HRESULT RunRegistrarResource(HMODULE module, UINT resourceId, bool doRegister,
                                       const RegistrarReplacements& extra = {});

// Registers (or removes) the class's implemented and required categories
// through the component-categories manager, which also deletes the class's
// "Implemented Categories" or "Required Categories" key once it lists nothing.
ZORAL_API HRESULT RegisterClassCategories(REFCLSID clsid, const ATL::_ATL_CATMAP_ENTRY* categories,
                                          bool doRegister);

// Loads the module's type library (its TYPELIB resource 1, found through the
// module's path) and registers it, with the module's folder as help folder; or
// unregisters the library the module carries.
ZORAL_API HRESULT RegisterModuleTypeLib(HMODULE module);
ZORAL_API HRESULT UnregisterModuleTypeLib(HMODULE module);

}  // namespace platform::atl
