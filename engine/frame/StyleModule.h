#pragma once
// The frame every style module shares: two classes, the style class (registrar
// script 101) and the text class (script 102), served by the module's object,
// the module entry point and the four exports. A module's own source names its
// classes once; zoral_add_style_module (cmake/ZoralStyleModule.cmake) carries
// the scripts, the type library and the version block and generates the ids:
//
//   #include "StyleModuleIds.h"
//   #include "engine/frame/StyleModule.h"
//
//   using Kids2Text = style::frame::TextClass<&CLSID_Kids2Text>;
//
//   CComModule _Module;
//   BEGIN_OBJECT_MAP(ObjectMap)
//     OBJECT_ENTRY(CLSID_Kids2, Kids2)          // the style class first
//     OBJECT_ENTRY(CLSID_Kids2Text, Kids2Text)  // then the text class
//   END_OBJECT_MAP()
//   ZORAL_STYLE_MODULE_EXPORTS(_Module, ObjectMap, LIBID_PLAYSET2Lib)
//
// A style class says which script registers it with ZORAL_STYLE_CLASS_SCRIPT
// and answers IZRStyle and IZRMakeStat through ZORAL_STYLE_COM_MAP. The text
// class is TextBase unchanged, as TextClass makes it.
#include "engine/TextBase.h"
#include "platform/atl/atl.h"

namespace style::frame {

inline constexpr UINT kStyleClassScript = 101;
inline constexpr UINT kTextClassScript = 102;

// The component category of styles, which registration describes as "zoral Styles".
inline constexpr CATID CATID_ZoralStyles = platform::Guid("{390F9E99-171D-4A3B-A185-A0E495BA86D0}");

// The entry point: sets the module object up with the object map on attach
// (and makes the module's handle the engine's ThisModule), ends it on detach.
BOOL ModuleMain(CComModule& module, HINSTANCE instance, DWORD reason, const _ATL_OBJMAP_ENTRY* objectMap,
                const GUID& libid);

// Registers every class of the object map in the styles' category (results
// ignored), then runs the classes' registrar scripts and registers the type
// library; the result is that of the scripts and the library.
HRESULT RegisterServer(CComModule& module, const _ATL_OBJMAP_ENTRY* objectMap);

}  // namespace style::frame

#define ZORAL_STYLE_CLASS_SCRIPT() DECLARE_REGISTRY_RESOURCEID(::style::frame::kStyleClassScript)
#define ZORAL_TEXT_CLASS_SCRIPT() DECLARE_REGISTRY_RESOURCEID(::style::frame::kTextClassScript)

#define ZORAL_STYLE_COM_MAP(Class) \
  BEGIN_COM_MAP(Class)             \
    COM_INTERFACE_ENTRY(IZRStyle)  \
    COM_INTERFACE_ENTRY(IZRMakeStat) \
  END_COM_MAP()

namespace style::frame {

// A module's text class: TextBase, registered by script 102, answering IZRText
// and IZRText2 on one table.
template <const CLSID* clsid>
class TextClass : public CComObjectRootEx<CComSingleThreadModel>,
                  public CComCoClass<TextClass<clsid>, clsid>,
                  public TextBase {
 public:
  ZORAL_TEXT_CLASS_SCRIPT()
  BEGIN_COM_MAP(TextClass)
    COM_INTERFACE_ENTRY(IZRText)
    COM_INTERFACE_ENTRY(IZRText2)
  END_COM_MAP()
};

}  // namespace style::frame

// Unregistration runs the scripts in unregister mode and unregisters the type
// library; the styles' category stays registered.
#define ZORAL_STYLE_MODULE_EXPORTS(module, objectMap, libid)                                  \
  ZORAL_MODULE_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {          \
    return ::style::frame::ModuleMain(module, instance, reason, objectMap, libid);            \
  }                                                                                            \
  ZORAL_MODULE_EXPORT HRESULT DllCanUnloadNow() { return (module).DllCanUnloadNow(); }         \
  ZORAL_MODULE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {     \
    return (module).DllGetClassObject(clsid, riid, ppv);                                       \
  }                                                                                            \
  ZORAL_MODULE_EXPORT HRESULT DllRegisterServer() {                                            \
    return ::style::frame::RegisterServer(module, objectMap);                                  \
  }                                                                                            \
  ZORAL_MODULE_EXPORT HRESULT DllUnregisterServer() { return (module).DllUnregisterServer(); }
