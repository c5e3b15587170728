// The Shadework module as a host meets it: registered into a private registry,
// its transforms created by class id (which loads the module and runs its
// load step), driven through IDispatch and the transform driver, and unloaded
// by COM; and a copy of the module under another name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/atl/atl.h"
#include "platform/com/TypeLibText.h"
#include "platform/dxtrans/TransformDriver.h"
#include "platform/win32/codepage.h"
#include "platform/win32/module.h"
#include "tests/support/ServerModuleTest.h"
#include "tests/support/TempDir.h"

namespace {

// Path of the module binary under test. It is used for registration, for LoadLibraryA and as the
// source of the renamed copy.
const std::string kModulePath = ZORAL_SHADEWORK_MODULE;
constexpr CLSID kEffectsClass = platform::Guid("{A7A9F00D-472C-49B3-A808-552E9A2B11AE}");
constexpr CLSID kTransitionsClass = platform::Guid("{30A56242-F8C4-469F-8FD5-425D599534BE}");
constexpr GUID kLibrary = platform::Guid("{C1AC8BAA-22F7-4E9B-AFE8-871813949C01}");
constexpr DWORD kCreatabilityContext = 23;  // as the style modules ask

using platform::dxtrans::Picture;
using platform::dxtrans::TransformDriver;

// Reduces the registry text to the sections that mention the two class ids, the library id, the
// ProgID prefix or the two category ids. The other keys in the registry then cannot affect the
// comparisons below.
std::string ModuleSections(const std::string& file) {
  return testing_support::RegistrySections(file,
                                           {"A7A9F00D", "30A56242", "C1AC8BAA", "Shadework.", "C501EDBE", "ACAC94FC"});
}

// Expected registry text after registration. %MODULE% and %MODULEDIR% are filled in by WithPaths.
// Each class gets ProgID, version-independent ProgID, Programmable, an apartment-threaded
// InprocServer32, its TypeLib and the same two implemented categories. The type library gets its
// win32 path, FLAGS 0 and HELPDIR.
constexpr std::string_view kRegisteredKeys = R"([HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Shadework.GPUDrivenTransitions.1]
@="GPUDrivenTransitions Class"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Shadework.GPUDrivenTransitions.1\CLSID]
@="{30A56242-F8C4-469F-8FD5-425D599534BE}"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Shadework.GPUDrivenTransitions]
@="GPUDrivenTransitions Class"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Shadework.GPUDrivenTransitions\CLSID]
@="{30A56242-F8C4-469F-8FD5-425D599534BE}"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Shadework.GPUDrivenTransitions\CurVer]
@="Shadework.GPUDrivenTransitions.1"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{30A56242-F8C4-469F-8FD5-425D599534BE}]
@="GPUDrivenTransitions Class"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{30A56242-F8C4-469F-8FD5-425D599534BE}\ProgID]
@="Shadework.GPUDrivenTransitions.1"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{30A56242-F8C4-469F-8FD5-425D599534BE}\VersionIndependentProgID]
@="Shadework.GPUDrivenTransitions"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{30A56242-F8C4-469F-8FD5-425D599534BE}\Programmable]

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{30A56242-F8C4-469F-8FD5-425D599534BE}\InprocServer32]
@="%MODULE%"
"ThreadingModel"="Apartment"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{30A56242-F8C4-469F-8FD5-425D599534BE}\TypeLib]
@="{C1AC8BAA-22F7-4E9B-AFE8-871813949C01}"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{30A56242-F8C4-469F-8FD5-425D599534BE}\Implemented Categories\{C501EDBE-9E70-11D1-9053-00C04FD9189D}]

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{30A56242-F8C4-469F-8FD5-425D599534BE}\Implemented Categories\{ACAC94FC-E5CF-11D1-9066-00C04FD9189D}]

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{A7A9F00D-472C-49B3-A808-552E9A2B11AE}]
@="GPUDrivenEffects Class"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{A7A9F00D-472C-49B3-A808-552E9A2B11AE}\ProgID]
@="Shadework.GPUDrivenEffects.1"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{A7A9F00D-472C-49B3-A808-552E9A2B11AE}\VersionIndependentProgID]
@="Shadework.GPUDrivenEffects"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{A7A9F00D-472C-49B3-A808-552E9A2B11AE}\Programmable]

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{A7A9F00D-472C-49B3-A808-552E9A2B11AE}\InprocServer32]
@="%MODULE%"
"ThreadingModel"="Apartment"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{A7A9F00D-472C-49B3-A808-552E9A2B11AE}\TypeLib]
@="{C1AC8BAA-22F7-4E9B-AFE8-871813949C01}"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{A7A9F00D-472C-49B3-A808-552E9A2B11AE}\Implemented Categories\{C501EDBE-9E70-11D1-9053-00C04FD9189D}]

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{A7A9F00D-472C-49B3-A808-552E9A2B11AE}\Implemented Categories\{ACAC94FC-E5CF-11D1-9066-00C04FD9189D}]

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Shadework.GPUDrivenEffects.1]
@="GPUDrivenEffects Class"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Shadework.GPUDrivenEffects.1\CLSID]
@="{A7A9F00D-472C-49B3-A808-552E9A2B11AE}"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Shadework.GPUDrivenEffects]
@="GPUDrivenEffects Class"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Shadework.GPUDrivenEffects\CLSID]
@="{A7A9F00D-472C-49B3-A808-552E9A2B11AE}"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Shadework.GPUDrivenEffects\CurVer]
@="Shadework.GPUDrivenEffects.1"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\TypeLib\{C1AC8BAA-22F7-4E9B-AFE8-871813949C01}\1.0]
@="Shadework 1.0 Type Library"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\TypeLib\{C1AC8BAA-22F7-4E9B-AFE8-871813949C01}\1.0\0\win32]
@="%MODULE%"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\TypeLib\{C1AC8BAA-22F7-4E9B-AFE8-871813949C01}\1.0\FLAGS]
@="0"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\TypeLib\{C1AC8BAA-22F7-4E9B-AFE8-871813949C01}\1.0\HELPDIR]
@="%MODULEDIR%"

)";

class ShadeworkModule : public testing_support::ServerModuleTest {
 protected:
  // The base fixture is given the module path. registry_ and module_ used below come from it.
  ShadeworkModule() : ServerModuleTest(kModulePath) {}

  // The user's screen-saver setting, which the module's load step turns off.
  void SetScreenSaver(const char* value) {
    platform::registry::ScopedKey key;
    // RegCreateKeyExA opens the key, or creates it if it does not exist yet.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              key.out(), nullptr),
              ERROR_SUCCESS);
    // The length includes the terminating null that REG_SZ data carries. The result of the write
    // is not checked.
    RegSetValueExA(key, "ScreenSaveActive", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>(std::strlen(value) + 1));
  }
  std::string ScreenSaver() {
    return testing_support::StringValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "ScreenSaveActive");
  }
};

TEST_F(ShadeworkModule, RegisterWritesBothClassesTheirCategoriesAndTheTypeLibrary) {
  ASSERT_EQ(module_.CallExport("DllRegisterServer"), S_OK);
  EXPECT_EQ(ModuleSections(registry_.Text()), module_.WithPaths(kRegisteredKeys));
  // Calling the export is expected not to leave the module loaded.
  EXPECT_FALSE(module_.IsLoaded());
}

TEST_F(ShadeworkModule, UnregisterRemovesTheProgIdsAndTheClassButKeepsTheClassRoot) {
  ASSERT_EQ(module_.CallExport("DllRegisterServer"), S_OK);
  ASSERT_EQ(module_.CallExport("DllUnregisterServer"), S_OK);
  // No section naming the module's ids or ProgIDs survives unregistration.
  EXPECT_EQ(ModuleSections(registry_.Text()), "");
  // The shared CLSID root must still exist after the module's classes are removed.
  EXPECT_TRUE(testing_support::KeyExists(HKEY_CLASSES_ROOT, "CLSID"));
  CLSID clsid{};
  // Each of the four ProgIDs must no longer resolve to a class id.
  for (const char16_t* progId : {u"Shadework.GPUDrivenEffects", u"Shadework.GPUDrivenEffects.1",
                                 u"Shadework.GPUDrivenTransitions", u"Shadework.GPUDrivenTransitions.1"})
    EXPECT_EQ(CLSIDFromProgID(progId, &clsid), CO_E_CLASSSTRING);
}

TEST_F(ShadeworkModule, ACreationByClassIdLoadsTheModuleAndFreeingUnusedLibrariesUnloadsIt) {
  ASSERT_EQ(module_.CallExport("DllRegisterServer"), S_OK);
  // Setting "1" first makes the load step's change to "0", and its restoration on unload, visible.
  SetScreenSaver("1");
  CComPtr<IDispatch> probe;
  ASSERT_EQ(CoCreateInstance(kEffectsClass, nullptr, kCreatabilityContext, IID_IDispatch,
                             reinterpret_cast<void**>(&probe)),
            S_OK);
  EXPECT_TRUE(module_.IsLoaded());
  EXPECT_EQ(ScreenSaver(), "0") << "off while the module is loaded";
  // S_FALSE is expected while probe holds an object. Once probe is released, S_OK lets
  // CoFreeUnusedLibraries unload the module.
  EXPECT_EQ(module_.CanUnloadNow(), S_FALSE);
  probe.Release();
  EXPECT_EQ(module_.CanUnloadNow(), S_OK);
  CoFreeUnusedLibraries();
  EXPECT_FALSE(module_.IsLoaded());
  EXPECT_EQ(ScreenSaver(), "1") << "the user's setting back";
}

TEST_F(ShadeworkModule, ItsTransformRendersThroughIDispatch) {
  ASSERT_EQ(module_.CallExport("DllRegisterServer"), S_OK);
  CLSID clsid{};
  // Resolving through the version-independent ProgID checks that the registered mapping works.
  ASSERT_EQ(CLSIDFromProgID(u"Shadework.GPUDrivenEffects", &clsid), S_OK);
  CComPtr<IUnknown> transform;
  ASSERT_EQ(transform.CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER), S_OK);
  {
    TransformDriver driver(transform);
    // An opaque white 32x24 input: every DXSAMPLE byte is 255.
    Picture input{32, 24, std::vector<DXSAMPLE>(32 * 24, {255, 255, 255, 255})};
    ASSERT_EQ(driver.Setup(std::span(&input, 1), DXPF_ARGB32), S_OK);
    ASSERT_EQ(driver.PutProperty(u"FxType", CComVariant(u"sepia_tone")), S_OK);
    // A property the transform does not expose must come back as DISP_E_UNKNOWNNAME, not be
    // ignored.
    ASSERT_EQ(driver.PutProperty(u"Unknown", CComVariant(1.0f)), DISP_E_UNKNOWNNAME);
    Picture output;
    ASSERT_EQ(driver.RenderFrame(0.5f, &output), S_OK);
    // The centre pixel's blue must be within 1 of 249.
    EXPECT_NEAR(output.at(16, 12).Blue, 249, 1) << "sepia of white";
  }
  transform.Release();
}

TEST_F(ShadeworkModule, ItsTransitionRendersThroughIDispatch) {
  ASSERT_EQ(module_.CallExport("DllRegisterServer"), S_OK);
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"Shadework.GPUDrivenTransitions", &clsid), S_OK);
  CComPtr<IUnknown> transform;
  ASSERT_EQ(transform.CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER), S_OK);
  {
    TransformDriver driver(transform);
    // Input A is opaque red (blue 0, green 0, red 255) and input B is opaque green, so each
    // channel shows which input a pixel came from.
    const Picture inputs[] = {{32, 24, std::vector<DXSAMPLE>(32 * 24, {0, 0, 255, 255})},
                              {32, 24, std::vector<DXSAMPLE>(32 * 24, {0, 255, 0, 255})}};
    ASSERT_EQ(driver.Setup(inputs, DXPF_ARGB32), S_OK);
    ASSERT_EQ(driver.PutProperty(u"TxType", CComVariant(u"ripple_wipe")), S_OK);
    // FxType belongs to the effects class, so the transition reports it as unknown.
    ASSERT_EQ(driver.PutProperty(u"FxType", CComVariant(u"sepia_tone")), DISP_E_UNKNOWNNAME) << "the effect's";
    Picture output;
    ASSERT_EQ(driver.RenderFrame(0.6f, &output), S_OK);
    // At progress 0.6, red 0 at the centre means B covers it. Green 0 at (1, 1) means A still
    // shows in the corner.
    EXPECT_EQ(output.at(16, 12).Red, 0) << "B has spread to the centre";
    EXPECT_EQ(output.at(1, 1).Green, 0) << "A in the corner";
  }
  transform.Release();
}

TEST_F(ShadeworkModule, ServesOnlyItsOwnClassesAndCarriesItsResources) {
  // The module is loaded directly, so these checks need no registration.
  HMODULE module = LoadLibraryA(kModulePath.c_str());
  ASSERT_NE(module, nullptr);
  using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
  auto getClassObject = reinterpret_cast<GetClassObjectFn>(GetProcAddress(module, "DllGetClassObject"));
  ASSERT_NE(getClassObject, nullptr);
  for (REFCLSID clsid : {kEffectsClass, kTransitionsClass}) {
    CComPtr<IClassFactory> factory;
    // Each of the module's own two classes must hand out a class factory.
    EXPECT_EQ(getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  }
  // The out pointer starts non-null; only the returned code is checked.
  void* none = reinterpret_cast<void*>(1);
  // The type library's id is not a creatable class, so no factory is served for it.
  EXPECT_EQ(getClassObject(kLibrary, IID_IClassFactory, &none), CLASS_E_CLASSNOTAVAILABLE);

  // Returns "<missing>" when the resource is absent. Otherwise it returns exactly SizeofResource
  // bytes, with no terminator assumed.
  auto resourceText = [&](LPCSTR name, LPCSTR type) {
    HRSRC resource = FindResourceA(module, name, type);
    if (!resource) return std::string("<missing>");
    return std::string(static_cast<const char*>(LockResource(LoadResource(module, resource))),
                       SizeofResource(module, resource));
  };
  EXPECT_EQ(resourceText(MAKEINTRESOURCEA(100), RT_STRING), "Shadework");
  EXPECT_NE(resourceText(MAKEINTRESOURCEA(103), "REGISTRY").find("Shadework.GPUDrivenEffects"), std::string::npos);
  EXPECT_NE(resourceText(MAKEINTRESOURCEA(101), "REGISTRY").find("Shadework.GPUDrivenTransitions"), std::string::npos);
  EXPECT_NE(resourceText(MAKEINTRESOURCEA(201), "RT_RCDATA").find("technique medianfilter"), std::string::npos);
  EXPECT_NE(resourceText(MAKEINTRESOURCEA(202), "RT_RCDATA").find("technique waterydissolve"), std::string::npos);
  EXPECT_EQ(resourceText(MAKEINTRESOURCEA(201), RT_RCDATA), "<missing>") << "a text type, not the integer one";
  EXPECT_NE(resourceText(MAKEINTRESOURCEA(1), RT_VERSION).find("InternalName = Shadework"), std::string::npos);
  EXPECT_NE(resourceText(MAKEINTRESOURCEA(1), "TYPELIB").find("name = SHADEWORKLib"), std::string::npos);

  // Thread attach and detach do nothing.
  using DllMainFn = BOOL (*)(HINSTANCE, DWORD, void*);
  auto dllMain = reinterpret_cast<DllMainFn>(GetProcAddress(module, "DllMain"));
  ASSERT_NE(dllMain, nullptr);
  // DllMain is called directly with the thread reasons and must return TRUE for both.
  EXPECT_TRUE(dllMain(module, DLL_THREAD_ATTACH, nullptr));
  EXPECT_TRUE(dllMain(module, DLL_THREAD_DETACH, nullptr));
  // Balances the LoadLibraryA above.
  FreeLibrary(module);
}

TEST_F(ShadeworkModule, ACopyUnderAnotherNameFindsNoEffectSource) {
  testing_support::TempDir dir;
  // Copies the module to another file name in a temporary directory.
  const auto copy = dir.path() / "Renamed.so";
  std::filesystem::copy_file(kModulePath, copy);
  HMODULE module = LoadLibraryA(copy.string().c_str());
  ASSERT_NE(module, nullptr);
  using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
  auto getClassObject = reinterpret_cast<GetClassObjectFn>(GetProcAddress(module, "DllGetClassObject"));
  CComPtr<IClassFactory> factory;
  ASSERT_EQ(getClassObject(kEffectsClass, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  CComPtr<IUnknown> transform;
  // The instance is created straight from the factory, with no registry lookup.
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&transform)), S_OK);
  {
    TransformDriver driver(transform);
    // An opaque mid-grey 320x240 input, where any bright green in the output can only come from
    // the renderer.
    Picture input{320, 240, std::vector<DXSAMPLE>(320 * 240, {64, 64, 64, 255})};
    ASSERT_EQ(driver.Setup(std::span(&input, 1), DXPF_ARGB32), S_OK);
    Picture output;
    ASSERT_EQ(driver.RenderFrame(0.5f, &output), S_OK);
    long green = 0;
    // Counts pixels with green above 200 and red below 60 across the whole output.
    for (const DXSAMPLE& s : output.samples) green += s.Green > 200 && s.Red < 60;
    EXPECT_GT(green, 100) << "without shaders every frame shows the device-lost text";
  }
  transform.Release();
  // The factory is released before the library is freed. FreeLibrary is then expected to succeed.
  factory.Release();
  EXPECT_TRUE(FreeLibrary(module));
}

}  // namespace
