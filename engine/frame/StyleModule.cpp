/*
 * Puts a style module's classes in the styles' component category and forwards the module's entry
 * point and registration to the ATL module object. RegisterServer categorizes each object-map
 * class, ignoring failures, before the module's own registration runs. ModuleMain hands the
 * instance to SetThisModule on process attach before ATL sees it.
 */
#include "engine/frame/StyleModule.h"

#include <algorithm>
#include <string_view>

#include "engine/ThisModule.h"

namespace style::frame {
namespace {

constexpr LCID kEnglishUs = 1033;
constexpr std::u16string_view kStylesDescription = u"zoral Styles";

// Describes the styles' category and lists the class in it, through the
// system's component-categories manager.
void RegisterInStylesCategory(REFCLSID clsid) {
  CComPtr<ICatRegister> manager;
  // If the manager can't be created, this class is left uncategorized and registration still goes
  // on.
  if (FAILED(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ICatRegister,
                              reinterpret_cast<void**>(&manager))))
    return;
  // The empty braces zero the description array, so the copied text stays terminated.
  CATEGORYINFO info{CATID_ZoralStyles, kEnglishUs, {}};
  std::copy(kStylesDescription.begin(), kStylesDescription.end(), info.szDescription);
  manager->RegisterCategories(1, &info);
  CATID category = CATID_ZoralStyles;
  manager->RegisterClassImplCategories(clsid, 1, &category);
}

}  // namespace

BOOL ModuleMain(CComModule& module, HINSTANCE instance, DWORD reason, const _ATL_OBJMAP_ENTRY* objectMap,
                const GUID& libid) {
  if (reason == DLL_PROCESS_ATTACH) SetThisModule(instance);
  return module.DllMain(instance, reason, objectMap, &libid);
}

HRESULT RegisterServer(CComModule& module, const _ATL_OBJMAP_ENTRY* objectMap) {
  // The object map ends with an entry whose class pointer is null.
  for (const _ATL_OBJMAP_ENTRY* entry = objectMap; entry->pclsid; ++entry) RegisterInStylesCategory(*entry->pclsid);
  return module.DllRegisterServer();
}

}  // namespace style::frame
