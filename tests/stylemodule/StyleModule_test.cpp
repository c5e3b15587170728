// The test module S00099_Testset, a style module on the engine's frame, used as
// a host uses the real ones: registered into a private registry, its classes
// created through COM, its style driven through the host's calling order, and
// unloaded and unregistered again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "StyleModuleIds.h"
#include "host/TestHost.h"
#include "platform/atl/atl.h"
#include "platform/com/TypeLibText.h"
#include "platform/des/Xtl.h"
#include "platform/host/style.h"
#include "platform/host/text.h"
#include "platform/win32/codepage.h"
#include "platform/win32/module.h"
#include "tests/support/ServerModuleTest.h"
#include "tests/support/TempDir.h"

namespace {

const std::string kModulePath = ZORAL_TEST_STYLE_MODULE;
// The two classes' keys below HKEY_CLASSES_ROOT, and the one category each of them should list
// under Implemented Categories.
const char* const kStyleKey = "CLSID\\{DBFF0B90-8478-4991-B28B-D80F0016D12B}";
const char* const kTextKey = "CLSID\\{61A65B5A-6550-4D51-BCD8-49DCE1498882}";
const char* const kStylesCategory = "{390F9E99-171D-4A3B-A185-A0E495BA86D0}";
const char* const kTextCategory = "{FD8ABB6D-B549-4a66-94A9-3C360CD70490}";

// The sections of the registry file that name the module's classes, ProgIDs,
// type library or the styles' category, in file order.
std::string ModuleSections(const std::string& file) {
  // Each filter is the first block of one of the module's GUIDs, or the prefix that all of its
  // ProgIDs share.
  return testing_support::RegistrySections(file, {"DBFF0B90", "61A65B5A", "D31C2B9C", "Testset.", "390F9E99"});
}

// The subkeys of a key below HKEY_CLASSES_ROOT, in order.
std::vector<std::string> Subkeys(const std::string& path) {
  platform::registry::ScopedKey key;
  std::vector<std::string> names;
  // A missing key yields an empty list, so a test compares it as "no subkeys" instead of failing
  // here.
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.out()) != ERROR_SUCCESS) return names;
  // A registry key name has at most 255 characters, so with its terminator it fits.
  char name[256];
  for (DWORD i = 0;; ++i) {
    // RegEnumKeyExA overwrites size with the length of the name it wrote, so size must be reset to
    // the buffer size before each call. The loop ends at the first non-success, normally when the
    // index runs past the last key.
    DWORD size = sizeof name;
    if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    // Built from the returned length, so the terminator is left out.
    names.emplace_back(name, size);
  }
  return names;
}

// The tests reach the module through module_ (its exports and whether it is loaded) and reach the
// private registry through registry_.
class StyleModule : public testing_support::ServerModuleTest {
 protected:
  StyleModule() : ServerModuleTest(kModulePath) {}

  HRESULT CallExport(const char* name) { return module_.CallExport(name); }
};

// What registration writes, in file order; %MODULE% stands for the module's path
// and %MODULEDIR% for its folder. The category step comes first and makes the
// class keys; the scripts then empty and refill them.
constexpr std::string_view kRegisteredKeys = R"([HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Component Categories\{390F9E99-171D-4A3B-A185-A0E495BA86D0}]
"409"="zoral Styles"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{DBFF0B90-8478-4991-B28B-D80F0016D12B}]
@="KidsTest Class"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{DBFF0B90-8478-4991-B28B-D80F0016D12B}\ProgID]
@="Testset.KidsTest.1"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{DBFF0B90-8478-4991-B28B-D80F0016D12B}\VersionIndependentProgID]
@="Testset.KidsTest"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{DBFF0B90-8478-4991-B28B-D80F0016D12B}\Programmable]

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{DBFF0B90-8478-4991-B28B-D80F0016D12B}\InprocServer32]
@="%MODULE%"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{DBFF0B90-8478-4991-B28B-D80F0016D12B}\TypeLib]
@="{}"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{DBFF0B90-8478-4991-B28B-D80F0016D12B}\Implemented Categories]
@="%MODULE%"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{DBFF0B90-8478-4991-B28B-D80F0016D12B}\Implemented Categories\{390F9E99-171D-4A3B-A185-A0E495BA86D0}]

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{61A65B5A-6550-4D51-BCD8-49DCE1498882}]
@="KidsTestText Class"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{61A65B5A-6550-4D51-BCD8-49DCE1498882}\ProgID]
@="Testset.KidsTestText.1"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{61A65B5A-6550-4D51-BCD8-49DCE1498882}\VersionIndependentProgID]
@="Testset.KidsTestText"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{61A65B5A-6550-4D51-BCD8-49DCE1498882}\Programmable]

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{61A65B5A-6550-4D51-BCD8-49DCE1498882}\InprocServer32]
@="%MODULE%"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{61A65B5A-6550-4D51-BCD8-49DCE1498882}\TypeLib]
@="{D31C2B9C-15C8-4CF0-B6AE-75D3A014B003}"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{61A65B5A-6550-4D51-BCD8-49DCE1498882}\Implemented Categories]
@="%MODULE%"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{61A65B5A-6550-4D51-BCD8-49DCE1498882}\Implemented Categories\{FD8ABB6D-B549-4a66-94A9-3C360CD70490}]

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Testset.KidsTest.1]
@="KidsTest Class"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Testset.KidsTest.1\CLSID]
@="{dbff0b90-8478-4991-b28b-d80f0016d12b}"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Testset.KidsTest]
@="KidsTest Class"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Testset.KidsTest\CLSID]
@="{DBFF0B90-8478-4991-B28B-D80F0016D12B}"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Testset.KidsTest\CurVer]
@="Testset.KidsTest.1"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Testset.KidsTestText.1]
@="KidsTestText Class"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Testset.KidsTestText.1\CLSID]
@="{61a65b5a-6550-4d51-bcd8-49dce1498882}"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Testset.KidsTestText]
@="KidsTestText Class"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Testset.KidsTestText\CLSID]
@="{61A65B5A-6550-4D51-BCD8-49DCE1498882}"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Testset.KidsTestText\CurVer]
@="Testset.KidsTestText.1"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\TypeLib\{D31C2B9C-15C8-4CF0-B6AE-75D3A014B003}\1.0]
@="Testset 1.0 Type Library"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\TypeLib\{D31C2B9C-15C8-4CF0-B6AE-75D3A014B003}\1.0\0\win32]
@="%MODULE%"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\TypeLib\{D31C2B9C-15C8-4CF0-B6AE-75D3A014B003}\1.0\FLAGS]
@="0"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\TypeLib\{D31C2B9C-15C8-4CF0-B6AE-75D3A014B003}\1.0\HELPDIR]
@="%MODULEDIR%"

)";

TEST_F(StyleModule, RegisterWritesBothClassesTheCategoryAndTheTypeLibrary) {
  ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
  // WithPaths fills in %MODULE% and %MODULEDIR% for this module's path, then the sections are
  // compared as text, in order.
  EXPECT_EQ(ModuleSections(registry_.Text()), module_.WithPaths(kRegisteredKeys));
  EXPECT_FALSE(module_.IsLoaded()) << "registering left nothing loaded";
}

TEST_F(StyleModule, RegisteringTwiceGivesTheSameFile) {
  ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
  const std::string once = registry_.Text();
  ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
  // The whole registry text is compared, not only the module's sections, so a second registration
  // may neither add nor reorder anything.
  EXPECT_EQ(registry_.Text(), once);
}

TEST_F(StyleModule, TheTextClassIsOnlyInItsOwnCategory) {
  ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
  // Each list must hold exactly one entry. Seeing the text class's category under the style class,
  // or the reverse, fails here.
  EXPECT_EQ(Subkeys(std::string(kStyleKey) + "\\Implemented Categories"), std::vector<std::string>{kStylesCategory});
  EXPECT_EQ(Subkeys(std::string(kTextKey) + "\\Implemented Categories"), std::vector<std::string>{kTextCategory});
}

TEST_F(StyleModule, UnregisterRemovesClassesAndProgIdsButKeepsTheStylesCategory) {
  ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
  ASSERT_EQ(CallExport("DllUnregisterServer"), S_OK);
  // Of the module's sections, only the category section survives unregistration.
  EXPECT_EQ(ModuleSections(registry_.Text()),
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\Component Categories\\" + std::string(kStylesCategory) +
                "]\n\"409\"=\"zoral Styles\"\n\n");
  CLSID clsid{};
  for (const char16_t* progId : {u"Testset.KidsTest", u"Testset.KidsTest.1", u"Testset.KidsTestText"})
    EXPECT_EQ(CLSIDFromProgID(progId, &clsid), CO_E_CLASSSTRING);
}

TEST_F(StyleModule, ServesTheClassFactoriesOfItsTwoClasses) {
  // The module is loaded by hand, without COM, so DllGetClassObject is called directly.
  HMODULE module = LoadLibraryA(kModulePath.c_str());
  ASSERT_NE(module, nullptr);
  using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
  auto getClassObject = reinterpret_cast<GetClassObjectFn>(GetProcAddress(module, "DllGetClassObject"));
  ASSERT_NE(getClassObject, nullptr);
  for (REFCLSID clsid : {CLSID_KidsTest, CLSID_KidsTestText}) {
    // A fresh CComPtr in each pass, so its operator& sees a null pointer, and the factory is
    // released before the next class and before FreeLibrary.
    CComPtr<IClassFactory> factory;
    EXPECT_EQ(getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    EXPECT_NE(factory.p, nullptr);
  }
  // The library id is not a class id. The out-pointer starts non-null so the check can show that a
  // failed lookup clears it.
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(getClassObject(LIBID_TESTSETLib, IID_IClassFactory, &none), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(none, nullptr);
  FreeLibrary(module);
}

TEST_F(StyleModule, CarriesItsTypeLibraryVersionBlockAndName) {
  CComPtr<ITypeLib> library;
  // LoadTypeLib takes a wide path, so the module path is widened through the ANSI code page.
  ASSERT_EQ(LoadTypeLib(platform::ToWide(kModulePath, CP_ACP).c_str(), &library), S_OK);
  CComQIPtr<ITypeLibText> text(library);
  ASSERT_NE(text.p, nullptr);
  const platform::com::TypeLibText& contents = *text->Contents();
  EXPECT_EQ(contents.libid, LIBID_TESTSETLib);
  EXPECT_EQ(contents.name, "TESTSETLib");
  EXPECT_EQ(contents.doc, "Testset 1.0 Type Library");
  ASSERT_EQ(contents.coclasses.size(), 2u);
  EXPECT_EQ(contents.coclasses[0], (platform::com::TypeLibClass{CLSID_KidsTest, "KidsTest", "KidsTest Class"}));
  EXPECT_EQ(contents.coclasses[1],
            (platform::com::TypeLibClass{CLSID_KidsTestText, "KidsTestText", "KidsTestText Class"}));
  // The type library is released before the module is loaded by hand below.
  library.Release();

  HMODULE module = LoadLibraryA(kModulePath.c_str());
  ASSERT_NE(module, nullptr);
  // Returns a resource's raw bytes at their stored size. A missing resource yields "<missing>", so
  // the comparison fails with a readable value instead of crashing.
  auto resourceText = [&](LPCSTR name, LPCSTR type) {
    HRSRC resource = FindResourceA(module, name, type);
    if (!resource) return std::string("<missing>");
    return std::string(static_cast<const char*>(LockResource(LoadResource(module, resource))),
                       SizeofResource(module, resource));
  };
  EXPECT_EQ(resourceText(MAKEINTRESOURCEA(1), RT_VERSION),
            "FileVersion = 5, 0, 0, 3\n"
            "ProductVersion = 5, 0, 0, 3\n"
            "FileDescription = Testset Module\n"
            "ProductName = Testset Module\n"
            "InternalName = Testset\n"
            "OriginalFilename = Testset.DLL\n"
            "OLESelfRegister =\n");
  // String resource 100 holds just the module's short name.
  EXPECT_EQ(resourceText(MAKEINTRESOURCEA(100), RT_STRING), "Testset");
  FreeLibrary(module);
}

class RegisteredStyleModule : public StyleModule {
 protected:
  void SetUp() override {
    StyleModule::SetUp();
    // A fatal failure in SetUp skips the test body, so no test below runs against an unregistered
    // module.
    ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
  }
};

TEST_F(RegisteredStyleModule, CanUnloadOnlyWithoutLiveObjectsAndServerLocks) {
  CComPtr<IZRStyle> style;
  ASSERT_EQ(style.CoCreateInstance(CLSID_KidsTest, nullptr, CLSCTX_INPROC_SERVER), S_OK);
  // DllCanUnloadNow counts live objects, so a single created style keeps it at S_FALSE until it is
  // released.
  EXPECT_EQ(module_.CanUnloadNow(), S_FALSE) << "a live object";
  style.Release();
  EXPECT_EQ(module_.CanUnloadNow(), S_OK);

  CComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(CLSID_KidsTestText, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(module_.CanUnloadNow(), S_FALSE) << "a server lock";
  // CoFreeUnusedLibraries asks the module whether it can unload, and the server lock must keep it
  // loaded.
  CoFreeUnusedLibraries();
  EXPECT_TRUE(module_.IsLoaded()) << "a locked server stays loaded";
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  factory.Release();
  // Back to S_OK only after both the unlock and the factory's release.
  EXPECT_EQ(module_.CanUnloadNow(), S_OK);
}

// Text of a BSTR as UTF-8 (the test host's paths and names are ASCII).
std::string Narrow(BSTR text) { return platform::WideToUtf8(std::u16string(text ? text : u"")); }

// A video of `seconds` and a picture, as the test host serves them (the files
// are named, never opened).
host::MediaDescription VideoAndPicture(std::int32_t videoId, float seconds, bool hasSound, std::int32_t pictureId) {
  // The video's clip and its one usable range both span 0 to seconds. hasSync carries hasSound.
  // The picture keeps its default clip. The caller's ids show up as the clips' userid attributes
  // in the written timeline.
  host::MediaItem video;
  video.id = videoId;
  video.file = "/media/beach.avi";
  video.clip = {0, seconds};
  video.usable = {{0, seconds}};
  video.hasSync = hasSound;
  host::MediaItem picture;
  picture.isVideo = false;
  picture.id = pictureId;
  picture.file = "/media/tower.png";
  host::MediaDescription media;
  // The video comes first, then the picture.
  media.items = {video, picture};
  return media;
}

// Walks the style through the host's calling order: ProgID lookup, creation, details, Advise,
// Initialize, UpdateStyleData, GetDurations, ConstructZoral, SetTimelineFormat, two
// ProcessZoralTimeLine passes, and the make statistics, then creates the text class.
TEST_F(RegisteredStyleModule, TheHostsWholeRoad) {
  const host::MediaDescription media = VideoAndPicture(1, 40, false, 2);
  host::TestHost host(media);
  // The sink records each progress event the style fires once it is advised.
  host::EventSink& sink = host.MakeEventSink();
  {
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"Testset.KidsTest", &clsid), S_OK);
    CComPtr<IZRStyle> style;
    ASSERT_EQ(style.CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER), S_OK);

    // The style knows its module: its id, name and folder come from the file.
    DWORD id = 0;
    CComBSTR internalName, name, description, icon, sample;
    ASSERT_EQ(style->GetStyleDetails(&id, &internalName, &name, &description, &icon, &sample), S_OK);
    EXPECT_EQ(id, 99u);
    EXPECT_EQ(Narrow(internalName), "S00099_Testset");
    EXPECT_EQ(Narrow(name), "Test set");
    EXPECT_EQ(Narrow(description), "A style for tests");
    // The folder is the module's directory plus the style's internal name, found with rfind('/').
    // For a module at /b/m.so this gives /b/S00099_Testset. The icon and sample paths then join
    // with a backslash.
    const std::string folder = kModulePath.substr(0, kModulePath.rfind('/') + 1) + "S00099_Testset";
    EXPECT_EQ(Narrow(icon), folder + "\\S00099_Testset.bmp");
    EXPECT_EQ(Narrow(sample), folder + "\\S00099_Testset.wmv");
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << "the style folder lies beside the module";

    DWORD cookie = 0;
    // Advise comes before ConstructZoral, so its progress reaches the sink.
    ASSERT_EQ(style->Advise(&sink, &cookie), S_OK);
    ASSERT_EQ(style->Initialize(), S_OK);
    ASSERT_EQ(style->UpdateStyleData(host.AppInfo()), S_OK);
    float minimum = 0, maximum = 0, length = 0;
    ASSERT_EQ(style->GetDurations(&minimum, &maximum, &length), S_OK);
    // 20 s of the video and one picture of an average cut (2 s).
    EXPECT_FLOAT_EQ(minimum, 5);
    EXPECT_FLOAT_EQ(maximum, 22);
    EXPECT_FLOAT_EQ(length, 22);

    ASSERT_EQ(style->ConstructZoral(host.AppInfo(), nullptr), S_OK);
    ASSERT_FALSE(sink.Fired().empty());
    // The last event fired must report full progress.
    EXPECT_EQ(sink.Fired().back().progress, 100);

    // The frame rate, depth and size (25, 24, 320 by 240) and the 44100 sampling rate reappear as
    // the group attributes of the written timeline.
    ASSERT_EQ(style->SetTimelineFormat(ZR_VIDEO_FORMAT{0, 25, 24, 320, 240, 0, 1, 0, 0}, ZR_AUDIO_FORMAT{44100, 2, 16}),
              S_OK);
    // The preview pass runs first, then the full pass. Each builds a new timeline and ends at full
    // progress.
    for (LONG preview : {1, 0}) {
      CComPtr<IAMTimeline> timeline;
      EXPECT_EQ(style->ProcessZoralTimeLine(host.AppInfo(), &timeline, &preview), S_OK) << preview;
      EXPECT_NE(timeline.p, nullptr);
      EXPECT_EQ(sink.Fired().back().progress, 100);
    }

    ZR_ZORAL_MAKE_STATUS status{};
    ASSERT_EQ(style->GetPostMakeStatus(&status), S_OK);
    EXPECT_EQ(status, 0u) << "the picture was used, no highlight missed, one pass";
    CComQIPtr<IZRMakeStat> stat(style);
    // Starts at 0 so the check below sees the value the call wrote.
    double transitions = 0;
    EXPECT_EQ(stat->GetMakeStat(2, &transitions, nullptr), E_FAIL) << "E_FAIL, with the value written";
    EXPECT_EQ(transitions, 10.0) << "eleven cuts of 2 s";

    // The text class lives in the same module, which knows its own file.
    CComPtr<IZRText> text;
    ASSERT_EQ(text.CoCreateInstance(CLSID_KidsTestText, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    CComBSTR textName;
    ASSERT_EQ(text->GetInfo(&textName, nullptr, nullptr), S_OK);
    EXPECT_EQ(Narrow(textName), "T00099_TestsetText");
  }
  CoFreeUnusedLibraries();
  // With every object released, CanUnloadNow lets COM unload the module.
  EXPECT_FALSE(module_.IsLoaded()) << "no object left";
  // The host's monitor lists whatever the module took from the host and did not give back.
  EXPECT_EQ(host.Monitor().Problems(), std::vector<std::string>{}) << "the module gave back all it was handed";
  // Unregisters what SetUp registered.
  EXPECT_EQ(CallExport("DllUnregisterServer"), S_OK);
}

// Three cuts of 2 s, each running half a second into the next: the video, the
// picture, the video again. The fade joins the first two (its own track, the
// clips laid out A/B below it); the effect of every other segment rides on the
// video's clips, the movie's effect on the composition; the video's own sound,
// fitted with its handles, is the only audio.
constexpr std::string_view kMovie = R"(<timeline framerate="25">
  <group type="video" width="320" height="240" bitdepth="24" framerate="25" previewmode="0" buffering="30">
    <composite>
      <effect start="0" stop="6">
        <param name="Level" value="3">
          <linear time="1" value="4"/>
        </param>
      </effect>
      <track>
        <effect start="0" stop="2.5">
          <param name="Level" value="2">
            <linear time="1" value="3"/>
          </param>
        </effect>
        <effect start="4" stop="6">
          <param name="Level" value="2">
            <linear time="1" value="3"/>
          </param>
        </effect>
        <clip start="0" stop="2.5" src="/media/beach.avi" mstart="0" mstop="2.5" userid="11"/>
        <clip start="4" stop="6" src="/media/beach.avi" mstart="0" mstop="2" userid="11"/>
      </track>
      <track>
        <transition start="2" stop="2.5" clsid="{16B280C5-EE70-11D1-9066-00C04FD9189D}">
          <param name="Level" value="1">
            <linear time="1" value="2"/>
          </param>
        </transition>
        <clip start="2" stop="4.5" mstart="0" mstop="0" userid="12" clsid="{0CFDD070-581A-11D2-9EE6-006008039E37}">
          <param name="Color" value="0"/>
        </clip>
      </track>
    </composite>
  </group>
  <group type="audio" samplingrate="44100" framerate="25" previewmode="0" buffering="30">
    <composite userid="4">
      <track>
        <effect start="0" stop="6.0999999" clsid="{036A9790-C153-11D2-9EF7-006008039E37}">
          <param name="Vol" value="0">
            <linear time="0.2599999" value="1"/>
            <at time="2.3399999" value="1"/>
            <linear time="2.5999999" value="0"/>
            <at time="4" value="0"/>
            <linear time="4.21" value="1"/>
            <at time="5.8899998" value="1"/>
            <linear time="6.0999999" value="0"/>
            <at time="7.0999999" value="0"/>
          </param>
        </effect>
        <clip start="0" stop="2.5999999" src="/media/beach.avi" mstart="0" mstop="2.5999999"/>
        <clip start="4" stop="6.0999999" src="/media/beach.avi" mstart="0" mstop="2.0999999"/>
      </track>
    </composite>
  </group>
</timeline>
)";

// The road of one movie through the module: the test style fills the working
// lists, ConstructZoral assembles the timeline, ProcessZoralTimeLine writes it
// into a new editing timeline, read back here as XTL.
TEST_F(RegisteredStyleModule, TheMovieReadsBackAsTheTimelineItWasAssembledInto) {
  // An 8 s video with sound. Because of the sound, the written timeline has an audio group. Ids 11
  // and 12 become the clips' userid values in kMovie.
  host::TestHost host(VideoAndPicture(11, 8, true, 12));
  {
    CComPtr<IZRStyle> style;
    ASSERT_EQ(style.CoCreateInstance(CLSID_KidsTest, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    // Unlike the whole road above, this test neither advises a sink nor calls UpdateStyleData
    // before ConstructZoral.
    ASSERT_EQ(style->Initialize(), S_OK);
    // 6 s: 4 s of the video and one picture of an average cut; three cuts.
    ASSERT_EQ(style->ConstructZoral(host.AppInfo(), nullptr), S_OK);
    ASSERT_EQ(style->SetTimelineFormat(ZR_VIDEO_FORMAT{0, 25, 24, 320, 240, 0, 1, 0, 0}, ZR_AUDIO_FORMAT{44100, 2, 16}),
              S_OK);
    CComPtr<IAMTimeline> timeline;
    LONG preview = 0;
    ASSERT_EQ(style->ProcessZoralTimeLine(host.AppInfo(), &timeline, &preview), S_OK);
    // An exact text comparison, so the float formatting in kMovie, such as 2.5999999, has to match
    // as well.
    EXPECT_EQ(platform::des::WriteXtl(timeline), kMovie);
  }
  CoFreeUnusedLibraries();
  // No leftovers on the host side after the module has been freed.
  EXPECT_EQ(host.Monitor().Problems(), std::vector<std::string>{});
}

// A private copy of the module, with a style folder of its own beside it: the
// build tree's module and folder are shared by tests running in parallel.
class ModuleCopy {
 protected:
  // The temporary directory is new, so copy_file finds no file there to collide with.
  ModuleCopy() {
    std::filesystem::copy_file(kModulePath, Path());
    std::filesystem::create_directory(Folder());
  }
  // The copy keeps the module's file name, from which the style takes its name and its folder.
  std::string Path() const { return (dir_.path() / std::filesystem::path(kModulePath).filename()).string(); }
  std::filesystem::path Folder() const { return dir_.path() / "S00099_Testset"; }

  // A member of the first base, so it exists before ServerModuleTest is built from Path().
  testing_support::TempDir dir_;
};

// Bases are built in the order listed, so ModuleCopy's copy and folder exist before
// ServerModuleTest is handed Path().
class CopiedStyleModule : protected ModuleCopy, public testing_support::ServerModuleTest {
 protected:
  CopiedStyleModule() : ServerModuleTest(Path()) {}
};

// The text class renders a title from the text-style file of its style folder.
TEST_F(CopiedStyleModule, TheTextClassRendersATitleFromItsStyleFolder) {
  // Registers the copy, so COM loads the copy, which sees its own style folder.
  ASSERT_EQ(module_.CallExport("DllRegisterServer"), S_OK);
  // The title file is written into the copy's folder before the text class is created.
  dir_.Write("S00099_Testset/S00099_Testset_Title.xml", R"(<?xml version="1.0"?>
<textstyle>
  <durations total="3"/>
  <background type="color" red="0" green="0" blue="128"/>
  <text>
    <color red="255" green="255" blue="0"/>
    <anim type="fadein" duration="0.5"/>
    <alignment vertical="bottom"/>
    <param name="Outline" value="2"/>
  </text>
</textstyle>
)");
  {
    CComPtr<IZRText2> text;
    ASSERT_EQ(text.CoCreateInstance(CLSID_KidsTestText, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    CComQIPtr<IZRText> first(text);
    // Both interfaces have to come back as one and the same pointer.
    EXPECT_EQ(static_cast<IUnknown*>(first.p), static_cast<IUnknown*>(text.p)) << "one table for both";
    ASSERT_EQ(text->SetParamType(0x10001), S_OK);
    ASSERT_EQ(text->SetString(CComBSTR(u"Summer")), S_OK);
    ASSERT_EQ(text->SetTimelineFormat(ZR_VIDEO_FORMAT{0, 25, 24, 320, 240, 0, 1, 0, 0}, ZR_AUDIO_FORMAT{44100, 2, 16}),
              E_POINTER);
    CComPtr<IAMTimeline> timeline;
    // Renders the title into a new editing timeline, which is written out below as XTL.
    ASSERT_EQ(text->RenderText(&timeline, 0), S_OK);
    // What the file says, and the host's text.
    const std::string xtl = platform::des::WriteXtl(timeline);
    // The effect's stop comes from durations total="3". The yellow text color 255, 255, 0 gives
    // 255·65536 + 255·256 + 0 = 16776960. The background 0, 0, 128 becomes 0xFF000080, which reads
    // as -16777088 in a signed 32-bit value. The fade's first point comes from the fadein duration
    // of 0.5.
    for (const char* part : {R"(<effect start="0" stop="3" clsid="{AA478771-468A-41AB-9D97-263B6580FE8C}">)",
                             R"(<param name="Outline" value="2"/>)", R"(<param name="TextColor" value="16776960"/>)",
                             R"(<param name="VertAlign" value="2"/>)", R"(<param name="TextString" value="{Summer}"/>)",
                             R"(<param name="TextFade" value="0">
            <linear time="0.5" value="1"/>
            <linear time="1.8" value="1"/>
            <linear time="3" value="1"/>
          </param>)",
                             R"(<clip start="0" stop="3" mstart="0" mstop="0" clsid="{0CFDD070-581A-11D2-9EE6-006008039E37}">
          <param name="Color" value="-16777088"/>)"})
      EXPECT_NE(xtl.find(part), std::string::npos) << part << "\nin\n" << xtl;
  }
  CoFreeUnusedLibraries();
  // The text object is gone, so the copy is unloaded.
  EXPECT_FALSE(module_.IsLoaded()) << "no object left";
  // Unregisters the copy; the temporary directory removes its files.
  EXPECT_EQ(module_.CallExport("DllUnregisterServer"), S_OK);
}

}  // namespace
