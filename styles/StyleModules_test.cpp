// The six style modules as a host meets them: registered into a private
// registry and unregistered again, their classes created through COM by
// ProgID, naming themselves in every language of their tables, rendering their
// title and credits from the scrambled text-style files of their folders, and
// each style going through the host's construction calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/TestHost.h"
#include "platform/atl/atl.h"
#include "platform/des/TimelineView.h"
#include "platform/des/Xtl.h"
#include "platform/host/style.h"
#include "platform/host/text.h"
#include "platform/win32/codepage.h"
#include "tests/support/ServerModuleTest.h"

namespace {

// What a text-style file of the module's folder gives a render: its length
// (the file's total, or the length of the background video or of the
// animation that sets it) and the sound it names.
struct TextStyleCase {
  float seconds;
  const char* sound;
};

struct ModuleCase {
  const char* path;
  int number;              // the N of S0000N_PlaysetN
  const char* styleClsid;  // registry text
  const char* textClsid;
  const char* libid;
  const char* englishName;
  // Names in other languages.
  std::vector<std::pair<DWORD, const char*>> otherNames;
  TextStyleCase title;
  TextStyleCase credits;
};

const ModuleCase kModules[] = {
    {ZORAL_PLAYSET1, 1, "{7BC556F9-9B60-8145-A4F7-C452EB32997B}", "{29703205-57A9-4565-B556-0B6BE4F4D857}",
     "{A078F1DD-9279-3347-BFA2-4405483509F7}", "Under the Sea", {{0x0407, "Unter Wasser"}},
     {5.0f, "sfx/title-waves-5.10.mp3"}, {6.5f, "sfx/credits-deep-7.00.mp3"}},
    {ZORAL_PLAYSET2, 2, "{470743B2-E826-0E40-8BA5-A1D079505356}", "{74B45B12-8B36-4E70-B94C-A5096996FE50}",
     "{D8C7FA80-FAC3-DF47-A3D8-786F21A309F6}", "Drawing Book", {{0x0411, "おえかき帳"}, {0x0406, "Tegnehæfte"}},
     {4.5f, "sfx/school-bell-4.15.mp3"}, {7.0f, "sfx/street-hum-7.00.mp3"}},
    {ZORAL_PLAYSET3, 3, "{F1BCE1B3-E736-E14B-BDDA-00117E419026}", "{1839F85B-31AB-43A4-9FC7-D29A7177EF9F}",
     "{375362B5-25E5-864E-89B0-49926423C6E0}", "Party Time", {{0x040C, "C'est la fête"}},
     {5.0f, "sfx/party-tune-5.00.mp3"}, {7.0f, "sfx/credits-chatter-7.00.mp3"}},
    {ZORAL_PLAYSET4, 4, "{E46AE60E-CE50-AD44-BFB3-8DCC025B6890}", "{F394BB1A-454C-426C-A5F9-7501FFED1FE6}",
     "{F9F3DECF-C308-874F-BAD0-86DAD4097F68}", "Comic Heroes", {{0x0412, "만화 영웅"}},
     {4.5f, "sfx/comic-drum-4.15.mp3"}, {6.0f, "sfx/credits-march-6.00.mp3"}},
    {ZORAL_PLAYSET5, 5, "{72662081-59B6-D547-B392-EDE427D3268A}", "{73EACE85-1B1F-4B3E-A0A4-12FDFA079E3E}",
     "{C8B215A4-8184-6340-8C7C-0BC93504EF29}", "Peekaboo", {{0x041D, "Tittut"}},
     {4.5f, "sfx/title-steps-4.15.mp3"}, {6.0f, "sfx/credits-hum-6.00.mp3"}},
    {ZORAL_PLAYSET6, 6, "{D11FEB2B-923C-944C-AC8F-02BC75517067}", "{1F6C991E-8BBB-4D12-A281-D321C986C2AB}",
     "{1406326E-72A4-6C45-A23D-9BDB8CF99423}", "Sweet Dreams", {{0x0404, "甜甜的夢"}},
     {4.5f, "sfx/soft-wind-4.15.mp3"}, {7.5f, "sfx/credits-breeze-7.15.mp3"}},
};

// The languages of every style's tables, in their order.
constexpr DWORD kLanguages[] = {0x0406, 0x0407, 0x0409, 0x0C0A, 0x040B, 0x040C, 0x0410, 0x0411,
                                0x0412, 0x0413, 0x0414, 0x0816, 0x0416, 0x041D, 0x0804, 0x0404};
constexpr DWORD kEnglish = 0x0409;
constexpr const char* kStylesCategory = "{390F9E99-171D-4A3B-A185-A0E495BA86D0}";

std::string Narrow(BSTR text) { return platform::WideToUtf8(std::u16string(text ? text : u"")); }
std::u16string Wide(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The end of the last node of a rendered timeline, in seconds.
double TimelineSeconds(IAMTimeline* timeline) {
  REFERENCE_TIME end = 0;
  const auto walk = [&](const auto& self, const platform::des::NodeView& node) -> void {
    end = std::max(end, node.stop);
    for (const auto* children : {&node.layers, &node.sources, &node.effects, &node.transitions})
      for (const platform::des::NodeView& child : *children) self(self, child);
  };
  for (const platform::des::NodeView& group : platform::des::ReadTimeline(timeline).groups) walk(walk, group);
  return static_cast<double>(end) / 1e7;
}

// The default value of a key below HKEY_CLASSES_ROOT.
std::string DefaultValue(const std::string& key) {
  return testing_support::StringValue(HKEY_CLASSES_ROOT, key, nullptr);
}

class StyleModules : public testing_support::ServerModuleTest, public ::testing::WithParamInterface<ModuleCase> {
 protected:
  StyleModules() : ServerModuleTest(GetParam().path) {}

  std::string Name() const {
    return "S0000" + std::to_string(GetParam().number) + "_Playset" + std::to_string(GetParam().number);
  }
  std::string Module() const { return "Playset" + std::to_string(GetParam().number); }
  std::string Style() const { return "Kids" + std::to_string(GetParam().number); }

  // The sections of the registry file that name the module's classes, ProgIDs,
  // type library or the styles' category.
  std::string ModuleSections() const {
    const ModuleCase& m = GetParam();
    return testing_support::RegistrySections(
        registry_.Text(), {std::string_view(m.styleClsid).substr(1, 8), std::string_view(m.textClsid).substr(1, 8),
                           std::string_view(m.libid).substr(1, 8), Module() + ".", "390F9E99"});
  }

  // The style's name and description in `language`.
  std::pair<std::string, std::string> Texts(IZRStyle* style, DWORD language) {
    EXPECT_EQ(style->SetLocale(language), S_OK);
    CComBSTR name, description;
    EXPECT_EQ(style->GetStyleDetails(nullptr, nullptr, &name, &description, nullptr, nullptr), S_OK);
    return {Narrow(name), Narrow(description)};
  }
};

TEST_P(StyleModules, RegisterTheirTwoClassesAndUnregisterLeavingTheCategory) {
  const ModuleCase& m = GetParam();
  ASSERT_EQ(module_.CallExport("DllRegisterServer"), S_OK);
  const std::string registered = registry_.Text();
  ASSERT_EQ(module_.CallExport("DllRegisterServer"), S_OK);
  EXPECT_EQ(registry_.Text(), registered) << "registering twice gives the same file";

  const std::string style = Module() + "." + Style();
  const std::string text = style + "Text";
  for (const auto& [progId, clsid] : {std::pair{style, m.styleClsid}, std::pair{style + ".1", m.styleClsid},
                                      std::pair{text, m.textClsid}, std::pair{text + ".1", m.textClsid}}) {
    CLSID found{};
    ASSERT_EQ(CLSIDFromProgID(Wide(progId).c_str(), &found), S_OK) << progId;
    CLSID want{};
    ASSERT_EQ(CLSIDFromString(Wide(clsid).c_str(), &want), S_OK);
    EXPECT_EQ(found, want) << progId;
  }
  const std::string styleKey = std::string("CLSID\\") + m.styleClsid;
  const std::string textKey = std::string("CLSID\\") + m.textClsid;
  EXPECT_EQ(DefaultValue(styleKey), Style() + " Class");
  EXPECT_EQ(DefaultValue(textKey), Style() + "Text Class");
  EXPECT_EQ(DefaultValue(styleKey + "\\InprocServer32"), module_.path());
  EXPECT_EQ(DefaultValue(styleKey + "\\TypeLib"), "{}");
  EXPECT_EQ(DefaultValue(textKey + "\\TypeLib"), m.libid);
  EXPECT_TRUE(testing_support::KeyExists(HKEY_CLASSES_ROOT, styleKey + "\\Implemented Categories\\" + kStylesCategory));

  ASSERT_EQ(module_.CallExport("DllUnregisterServer"), S_OK);
  EXPECT_EQ(ModuleSections(), "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\Component Categories\\" +
                                  std::string(kStylesCategory) + "]\n\"409\"=\"zoral Styles\"\n\n");
}

TEST_P(StyleModules, NameThemselvesInEveryLanguageOfTheirTables) {
  const ModuleCase& m = GetParam();
  ASSERT_EQ(module_.CallExport("DllRegisterServer"), S_OK);
  {
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(Wide(Module() + "." + Style()).c_str(), &clsid), S_OK);
    CComPtr<IZRStyle> style;
    ASSERT_EQ(style.CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER), S_OK);

    DWORD id = 0;
    CComBSTR internalName;
    ASSERT_EQ(style->GetStyleDetails(&id, &internalName, nullptr, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(id, static_cast<DWORD>(m.number));
    EXPECT_EQ(Narrow(internalName), Name());

    const auto english = Texts(style, kEnglish);
    EXPECT_EQ(english.first, m.englishName);
    EXPECT_FALSE(english.second.empty());
    for (const auto& [language, name] : m.otherNames)
      EXPECT_EQ(Texts(style, language).first, name) << std::hex << language;
    // Each language has its own row: none answers with the English texts,
    // which a language without a row falls back to.
    for (const DWORD language : kLanguages) {
      const auto texts = Texts(style, language);
      EXPECT_FALSE(texts.first.empty() || texts.second.empty()) << std::hex << language;
      if (language != kEnglish) {
        EXPECT_NE(texts, english) << std::hex << language;
      }
    }
    EXPECT_EQ(Texts(style, 0x0419), english) << "a language without a row";

    // The module's text class, by its own ProgID.
    ASSERT_EQ(CLSIDFromProgID(Wide(Module() + "." + Style() + "Text").c_str(), &clsid), S_OK);
    CComPtr<IZRText> text;
    ASSERT_EQ(text.CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    CComBSTR textName;
    ASSERT_EQ(text->GetInfo(&textName, nullptr, nullptr), S_OK);
    EXPECT_EQ(Narrow(textName), "T" + Name().substr(1) + "Text");
  }
  EXPECT_EQ(module_.CallExport("DllUnregisterServer"), S_OK);
}

// The text class reads the scrambled text-style files of the module's own
// folder: a title (type bit 0x10000) and credits as long as their files say,
// with the sounds they name.
TEST_P(StyleModules, RenderTheirTitleAndCreditsFromTheirTextStyleFiles) {
  const ModuleCase& m = GetParam();
  ASSERT_EQ(module_.CallExport("DllRegisterServer"), S_OK);
  // The folder as the module names it: its file less the extension, then '\\'.
  const std::string folder = std::filesystem::path(module_.path()).replace_extension().string() + "\\";
  {
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(Wide(Module() + "." + Style() + "Text").c_str(), &clsid), S_OK);
    for (const auto& [type, want] : {std::pair{DWORD{0x10000}, m.title}, std::pair{DWORD{0}, m.credits}}) {
      SCOPED_TRACE(type ? "title" : "credits");
      CComPtr<IZRText> text;
      ASSERT_EQ(text.CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER), S_OK);
      ASSERT_EQ(text->SetParamType(type), S_OK);
      CComPtr<IAMTimeline> timeline;
      ASSERT_EQ(text->RenderText(&timeline, 0), S_OK);
      EXPECT_NEAR(TimelineSeconds(timeline), want.seconds, 1e-6);
      const std::string xtl = platform::des::WriteXtl(timeline);
      EXPECT_NE(xtl.find("src=\"" + folder + want.sound + "\""), std::string::npos) << want.sound << " in\n" << xtl;
    }
  }
  EXPECT_EQ(module_.CallExport("DllUnregisterServer"), S_OK);
}

// Every style goes through the host's construction calls; the host gets back
// all it handed out.
TEST_P(StyleModules, EveryStyleConstructs) {
  const ModuleCase& m = GetParam();
  ASSERT_EQ(module_.CallExport("DllRegisterServer"), S_OK);
  host::MediaDescription media;
  host::MediaItem video;
  video.id = 1;
  video.file = "/media/beach.avi";
  video.clip = {0, 30};
  video.usable = {{0, 30}};
  media.items = {video};
  host::TestHost host(media);
  {
    CComPtr<IZRStyle> style;
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromString(Wide(m.styleClsid).c_str(), &clsid), S_OK);
    ASSERT_EQ(style.CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    EXPECT_EQ(style->Initialize(), S_OK);
    EXPECT_EQ(style->UpdateStyleData(host.AppInfo()), S_OK);
    EXPECT_EQ(style->ConstructZoral(host.AppInfo(), nullptr), S_OK);
    EXPECT_EQ(style->Initialize(), S_OK) << "and again";
  }
  CoFreeUnusedLibraries();
  EXPECT_EQ(host.Monitor().Problems(), std::vector<std::string>{});
  EXPECT_EQ(module_.CallExport("DllUnregisterServer"), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Playsets, StyleModules, ::testing::ValuesIn(kModules),
                         [](const ::testing::TestParamInfo<ModuleCase>& info) {
                           return "Playset" + std::to_string(info.param.number);
                         });

}  // namespace
