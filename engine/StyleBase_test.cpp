// StyleBase as a host holds it: through IZRStyle and IZRMakeStat pointers, with
// the test host serving the media and recording the calls it receives.
#include "engine/StyleBase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Exceptions.h"
#include "engine/testing/HostedStyle.h"
#include "engine/testing/NamedModule.h"
#include "engine/testing/TestStyle.h"
#include "engine/ThisModule.h"
#include "host/TestHost.h"
#include "platform/atl/atl.h"
#include "platform/base/fault.h"
#include "platform/com/com.h"
#include "platform/win32/module.h"
#include "tests/support/TempDir.h"

namespace {

host::MediaDescription Media(const host::Preferences& preferences, bool withMusic) {
  host::MediaDescription media;
  media.preferences = preferences;
  host::MediaItem video;
  video.id = 1;
  video.file = "/media/beach.avi";
  video.clip = {0, 20};
  video.usable = {{0, 20}};
  media.items.push_back(video);
  if (withMusic) {
    host::Music music;
    music.file = "/media/song.wav";
    music.duration = 90;
    music.tempo = 120;
    music.tempoCurve = {{0, 120}};
    music.sections.resize(1);
    music.sections[0].file = music.file;
    media.music = music;
  }
  return media;
}

// The generator's first draw after srand(seed), by the C runtime's formula.
int FirstDrawAfter(std::uint32_t seed) { return static_cast<int>(((seed * 214013u + 2531011u) >> 16) & 0x7FFF); }

class StyleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    Serve();
  }
  void TearDown() override {
    Stop();
    CoUninitialize();
  }

  // A new host with these preferences and a new style, initialised unless told.
  void Serve(const host::Preferences& preferences = {}, bool withMusic = true, bool initialize = true) {
    Stop();
    host_.emplace(Media(preferences, withMusic));
    impl_ = MakeStyle<TestStyle>(style_);
    ASSERT_NE(impl_, nullptr);
    if (initialize) {
      ASSERT_EQ(style_->Initialize(), S_OK);
    }
  }
  // Ends the style, then the host, which must have got back all it handed out.
  void Stop() {
    impl_ = nullptr;
    EndStyleThenHost(style_, host_);
  }

  IZRAppInfo* App() { return host_->AppInfo(); }
  host::HostMonitor& Monitor() { return host_->Monitor(); }
  HRESULT Construct() { return style_->ConstructZoral(App(), nullptr); }
  // The arguments of every recorded call named `call`.
  std::vector<std::string> ArgsOf(const std::string& call) {
    std::vector<std::string> args;
    for (const auto& record : Monitor().Calls())
      if (record.call == call) args.push_back(record.args);
    return args;
  }

  std::optional<host::TestHost> host_;
  CComPtr<IZRStyle> style_;
  TestStyle* impl_ = nullptr;
};

// ---- identity

std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }
std::u16string Take(BSTR& text) {
  std::u16string copy(text ? text : u"", SysStringLen(text));
  SysFreeString(text);
  text = nullptr;
  return copy;
}

TEST_F(StyleTest, TakesItsIdFolderAndTextNamesFromTheModuleFile) {
  struct Case {
    std::string name;
    DWORD id;
  };
  std::vector<Case> cases = {{"S00042_x", 42}, {"Playset2", 0}, {"S12ab", 12}, {"X", 0}};
  for (int n = 1; n <= 6; ++n) {  // the names the six style modules get
    char name[32];
    std::snprintf(name, sizeof name, "S%05d_Playset%d", n, n);
    cases.push_back({name, static_cast<DWORD>(n)});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    NamedModule module(dir, c.name);
    ASSERT_NE(module.handle(), nullptr);
    ScopedThisModule scope(module.handle());
    Serve();

    DWORD id = 99;
    BSTR internal = nullptr, icon = nullptr, sample = nullptr, title = nullptr, credits = nullptr;
    ASSERT_EQ(style_->GetStyleDetails(&id, &internal, nullptr, nullptr, &icon, &sample), S_OK);
    ASSERT_EQ(style_->GetDefaultText(&title, &credits), S_OK);
    const std::string folder = module.Folder();
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(Take(internal), Wide(c.name));
    EXPECT_EQ(Take(icon), Wide(folder + c.name + ".bmp"));
    EXPECT_EQ(Take(sample), Wide(folder + c.name + ".wmv"));
    const std::u16string textName = u"T" + Wide(c.name.substr(1)) + u"Text";
    EXPECT_EQ(Take(title), textName);
    EXPECT_EQ(Take(credits), textName);
    EXPECT_EQ(impl_->StylePath(u"moo\\intro.moo"), Wide(folder) + u"moo\\intro.moo");
    EXPECT_EQ(impl_->StylePath(nullptr), Wide(folder));
    Stop();
  }
}

TEST_F(StyleTest, DefaultTextCopiesOnlyWhatIsAsked) {
  BSTR credits = nullptr;
  EXPECT_EQ(style_->GetDefaultText(nullptr, nullptr), S_OK);
  EXPECT_EQ(style_->GetDefaultText(nullptr, &credits), S_OK);
  EXPECT_FALSE(Take(credits).empty());
}

// A method that hands out several strings hands out none when one cannot be
// made: those made are freed (the leak checker sees any that is not) and every
// out pointer is NULL.
TEST_F(StyleTest, AStringThatCannotBeMadeHandsOutNothing) {
  struct Case {
    const char* what;
    int skip;  // allocations that succeed first
    bool details;  // GetStyleDetails, else GetDefaultText
  };
  const Case cases[] = {
      {"the internal name", 0, true},
      {"the localized name's copy", 2, true},  // its lookup's own failure reads as an empty text
      {"the icon path", 5, true},
      {"the sample movie path", 6, true},
      {"the title name", 0, false},
      {"the credits name", 1, false},
  };
  const BSTR untouched = reinterpret_cast<BSTR>(0x10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DWORD id = 99;
    BSTR strings[5] = {untouched, untouched, untouched, untouched, untouched};
    platform::fault::Scope faults;
    platform::fault::Inject({.call = "SysAllocString", .code = E_OUTOFMEMORY, .skip = c.skip, .count = 1,
                             .subject = {}});
    const HRESULT hr = c.details ? style_->GetStyleDetails(&id, &strings[0], &strings[1], &strings[2], &strings[3],
                                                           &strings[4])
                                 : style_->GetDefaultText(&strings[0], &strings[1]);
    EXPECT_EQ(hr, E_OUTOFMEMORY);
    for (BSTR s : std::span(strings, c.details ? 5 : 2)) EXPECT_EQ(s, nullptr);
    EXPECT_EQ(id, 99u);
  }
}

TEST_F(StyleTest, LocalizedNameAndDescriptionFollowTheModuleLanguage) {
  static constexpr LocalizedStringRow kNames[] = {{1031, "Kinder"}, {1033, "Kids"}, {1041, "キッズ"}, {0, ""}};
  static constexpr LocalizedStringRow kDescriptions[] = {{1036, "Pour les petits"}, {0, ""}};
  impl_->NameTable().SetTable(kNames);
  impl_->DescriptionTable().SetTable(kDescriptions);
  struct Case {
    DWORD locale;
    std::u16string name, description;
  };
  const Case cases[] = {
      {1031, u"Kinder", u"Pour les petits"},      // no 1033 description: the first row
      {1049, u"Kids", u"Pour les petits"},        // no such language: the 1033 row
      {1041, u"キッズ", u"Pour les petits"},     // UTF-8 rows arrive as UTF-16
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(style_->SetLocale(c.locale), S_OK);
    DWORD locale = 0;
    EXPECT_EQ(style_->GetLocale(&locale), S_OK);
    EXPECT_EQ(locale, c.locale);
    BSTR name = nullptr, description = nullptr;
    EXPECT_EQ(style_->GetStyleDetails(nullptr, nullptr, &name, &description, nullptr, nullptr), S_OK);
    EXPECT_EQ(Take(name), c.name);
    EXPECT_EQ(Take(description), c.description);
  }
  EXPECT_EQ(style_->SetLocale(1033), S_OK);

  impl_->NameTable().SetTable(nullptr);
  BSTR name = nullptr;
  EXPECT_EQ(style_->GetStyleDetails(nullptr, nullptr, &name, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(Take(name), u"");
}

TEST_F(StyleTest, CapabilitiesVersionShuffleAndUnofferedMethods) {
  DWORD capabilities = 0;
  LONG version = 0;
  EXPECT_EQ(style_->GetCapabilities(&capabilities), S_OK);
  EXPECT_EQ(capabilities, 1629u);
  EXPECT_EQ(style_->GetDataDllVersion(&version), S_OK);
  EXPECT_EQ(version, 1);
  for (ZR_STYLE_CAPABILITY capability :
       {ZR_STYLE_CAN_RANDOMIZE, ZR_STYLE_CAN_USE_ALL_SHOTS, ZR_STYLE_CAN_DO_SMART_JOIN, ZR_STYLE_CAN_SCALE_MUSIC,
        ZR_STYLE_CAN_INTERLEAVE_IMAGES, ZR_STYLE_CAN_REPEAT_VIDPIX, ZR_STYLE_CAN_REPEAT_MUSIC}) {
    double first = -5, second = -5;
    EXPECT_EQ(style_->GetCapabilityParam(capability, &first, &second), S_FALSE);
    EXPECT_EQ(first, -5);
    EXPECT_EQ(second, -5);
  }
  DWORD locales = 0, count = 0;
  EXPECT_EQ(style_->GetLocaleList(&locales, &count), E_NOTIMPL);
  EXPECT_EQ(style_->GetStyleDetails(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), S_OK);

  EXPECT_EQ(style_->GetCapabilities(nullptr), E_POINTER);
  EXPECT_EQ(style_->GetDataDllVersion(nullptr), E_POINTER);
  EXPECT_EQ(style_->GetShuffle(nullptr), E_POINTER);
  EXPECT_EQ(style_->GetLocale(nullptr), E_POINTER);

  // The style's own shuffle level: set before Initialize, handed on by it.
  Serve({}, true, /*initialize=*/false);
  impl_->SetStyleShuffleLevel(0.25);
  ASSERT_EQ(style_->Initialize(), S_OK);
  double shuffle = 0;
  EXPECT_EQ(style_->GetShuffle(&shuffle), S_OK);
  EXPECT_EQ(shuffle, 0.25);
  EXPECT_EQ(impl_->shuffleLevels, std::vector<float>{0.25f});
}

TEST_F(StyleTest, AdviseKeepsOneSinkWithOneReference) {
  host::EventSink& first = host_->MakeEventSink();
  host::EventSink& second = host_->MakeEventSink();
  DWORD cookie = 0;
  EXPECT_EQ(style_->Advise(&first, &cookie), S_OK);
  EXPECT_EQ(cookie, 1u);
  EXPECT_EQ(impl_->EventSink(), &first);
  EXPECT_EQ(style_->Advise(&second, &cookie), S_OK);  // replaces the first
  const host::KindCount sinks = Monitor().Counts()["IZRStyleEvent"];
  EXPECT_EQ(sinks.handedOut - sinks.released, 1) << "one reference, to the second sink";
  EXPECT_EQ(style_->UnAdvise(2), S_OK);
  EXPECT_EQ(impl_->EventSink(), &second);
  EXPECT_EQ(style_->UnAdvise(1), S_OK);
  EXPECT_EQ(impl_->EventSink(), nullptr);
  EXPECT_EQ(style_->UnAdvise(1), S_OK);

  EXPECT_EQ(style_->Advise(nullptr, &cookie), E_POINTER);
  EXPECT_EQ(style_->Advise(&first, &cookie), S_OK);  // released with the style
}

// ---- lengths, flags and shuffle

TEST_F(StyleTest, UpdateStyleDataRefreshesTheLengthsFromFixedBounds) {
  EXPECT_EQ(style_->UpdateStyleData(nullptr), E_POINTER);
  impl_->lengths[0] = 8;
  impl_->lengths[1] = 120;
  impl_->lengths[2] = 45;
  platform::fault::Scope faults;
  platform::fault::FailNext("IZRUserPrefs::GetUserFlags", E_ACCESSDENIED);  // not reported
  EXPECT_EQ(style_->UpdateStyleData(App()), S_OK);
  EXPECT_EQ(impl_->boundsGiven, (std::pair<float, float>{5.0f, 59999.0f}));
  float minimum = 0, maximum = 0, length = 0;
  EXPECT_EQ(style_->GetDurations(&minimum, &maximum, &length), S_OK);
  EXPECT_EQ((std::vector<float>{minimum, maximum, length}), (std::vector<float>{8, 120, 45}));
  EXPECT_EQ(style_->GetDurations(nullptr, nullptr, nullptr), S_OK);
}

TEST_F(StyleTest, UserShuffleLevelIsClampedAndMinusOneMeansNoWish) {
  struct Case {
    const char* what;
    DWORD flags;
    double level;
    bool fails;
    std::vector<float> handed;
  };
  const Case cases[] = {
      {"within range", 0x400, 0.3, false, {0.3f}},
      {"above 1", 0x400, 1.7, false, {1.0f}},
      {"below 0", 0x400, -0.5, false, {0.0f}},
      {"exactly -1: no wish", 0x400, -1.0, false, {}},
      {"nothing written: the marker clamps to 0", 0x400, 0.7, true, {0.0f}},
      {"flag 0x400 clear", 0x0, 0.5, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Serve({.flags = c.flags, .seed = 0, .duration = {}, .shuffle = c.level});
    platform::fault::Scope faults;
    if (c.fails) platform::fault::FailNext("IZRUserPrefs::GetShuffleLevel", E_FAIL);
    impl_->shuffleLevels.clear();  // Initialize's
    EXPECT_EQ(style_->UpdateStyleData(App()), S_OK);
    EXPECT_EQ(impl_->shuffleLevels, c.handed);
  }
}

TEST_F(StyleTest, MovieLengthGoesToTheMusicDataWithinTheStyleBounds) {
  struct Case {
    const char* what;
    DWORD flags;
    std::optional<float> wished;
    float minimum, maximum;
    bool music;
    const char* call;
    const char* length;
  };
  const Case cases[] = {
      {"the user's length", 0x2, 50, 5, 100, true, "IMusicData::SetTargetDuration", "50"},
      {"cut to the maximum", 0x2, 200, 5, 100, true, "IMusicData::SetTargetDuration", "100"},
      {"raised to the minimum", 0x2, 2, 5, 100, true, "IMusicData::SetTargetDuration", "5"},
      {"minimum first, then maximum", 0x2, 30, 40, 20, true, "IMusicData::SetTargetDuration", "20"},
      {"no user length: the default", 0x2, {}, 5, 100, true, "IMusicData::SetTargetDuration", "30"},
      {"flag 0x2 clear: the default", 0x0, 50, 5, 100, true, "IMusicData::SetTargetDuration", "30"},
      {"without music", 0x2, 50, 5, 100, false, "IMusicData::SetTargetDurationNoMusic", "50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Serve({.flags = c.flags, .seed = 0, .duration = c.wished, .shuffle = -1}, c.music);
    impl_->lengths[0] = c.minimum;
    impl_->lengths[1] = c.maximum;
    Monitor().StartRecording();
    EXPECT_EQ(Construct(), S_OK);
    EXPECT_EQ(ArgsOf(c.call), std::vector<std::string>{c.length});
  }
}

// ---- construction

TEST_F(StyleTest, ConstructionReadsTheHostInOrderAndHandsOverItsData) {
  Serve({.flags = 0x1, .seed = 7, .duration = {}, .shuffle = -1});
  Monitor().StartRecording();
  EXPECT_EQ(Construct(), S_OK);
  EXPECT_EQ(Monitor().CallNames(),
            (std::vector<std::string>{
                "IZRAppInfo::QueryInterface", "IZRUserPrefs::GetUserFlags",  // UpdateStyleData
                "IZRAppInfo::GetMediaData", "IZRMediaData::GetMusicDPHandle", "IZRMediaData::GetVideoDPHandle",
                "IZRMediaData::GetInterfaceObjectFactory",
                "IZRAppInfo::QueryInterface", "IZRUserPrefs::GetRandomSeed",    // the preferences are
                "IZRAppInfo::QueryInterface", "IZRUserPrefs::GetUserDuration",  // asked for each read
                "IMusicData::GetSectionCount", "IMusicData::SetTargetDuration",
                "IZRAppInfo::QueryInterface", "IZRUserPrefs::GetUserFlags"}));
  ASSERT_EQ(impl_->constructions.size(), 1u);
  const TestStyle::Construction& seen = impl_->constructions[0];
  EXPECT_EQ(seen.appInfo, App());
  EXPECT_TRUE(seen.hasMusic && seen.hasVideo);
  EXPECT_EQ(seen.userFlags, 0x1u);
  EXPECT_NE(HostFactory(), nullptr);

  // A second construction replaces the data objects and the factory.
  EXPECT_EQ(Construct(), S_OK);
  for (const char* kind : {"IMusicData", "IVideoData", "IZRInterfaceObjectFactory"})
    EXPECT_EQ(Monitor().Counts()[kind].released, 1) << kind;
}

TEST_F(StyleTest, SeedIsKeptModulo1000AndSeedsTheGeneratorScaled) {
  struct Case {
    DWORD seed;
    std::uint32_t seeded;  // (seed mod 1000) x 1000000 mod 65535
  };
  for (const Case& c : {Case{1234, 40050}, Case{1, 16975}, Case{0, 0}, Case{4294967295u, 295000000u % 65535u}}) {
    SCOPED_TRACE(c.seed);
    Serve({.flags = 0, .seed = c.seed, .duration = {}, .shuffle = -1});
    EXPECT_EQ(Construct(), S_OK);
    ASSERT_EQ(impl_->constructions.size(), 1u);
    EXPECT_EQ(impl_->constructions[0].firstDraw, FirstDrawAfter(c.seeded));
  }
}

TEST_F(StyleTest, EveryFailingHostReadEndsTheConstructionWithItsResult) {
  struct Case {
    const char* call;
    const char* subject;
    int skip;  // earlier calls of the same name that must succeed
  };
  const Case cases[] = {
      {"IZRAppInfo::GetMediaData", "", 0},
      {"IZRMediaData::GetMusicDPHandle", "", 0},
      {"IZRMediaData::GetVideoDPHandle", "", 0},
      {"IZRMediaData::GetInterfaceObjectFactory", "", 0},
      {"IZRAppInfo::QueryInterface", "IZRUserPrefs", 1},  // UpdateStyleData's own read is not reported
      {"IZRUserPrefs::GetRandomSeed", "", 0},
      {"IZRAppInfo::QueryInterface", "IZRUserPrefs", 2},  // for the user's length
      {"IZRUserPrefs::GetUserFlags", "", 1},  // the re-read at the end
  };
  HRESULT code = MakeHr(0x80041000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call + std::string(" #") + std::to_string(c.skip + 1));
    Serve();
    host::EventSink& sink = host_->MakeEventSink();
    DWORD cookie = 0;
    ASSERT_EQ(style_->Advise(&sink, &cookie), S_OK);
    platform::fault::Scope faults;
    platform::fault::Inject({.call = c.call, .code = ++code, .skip = c.skip, .count = 1, .subject = c.subject});
    EXPECT_EQ(Construct(), code);
    EXPECT_TRUE(impl_->constructions.empty());
    EXPECT_TRUE(sink.Fired().empty()) << "no progress event, not even the final one";
    // Stop() checks that what was obtained before the failure was released.
  }
}

TEST_F(StyleTest, HostObjectsMissingOrOfTheWrongKindEndTheConstructionWithEFail) {
  for (const char* call : {"IZRAppInfo::GetMediaData", "IZRMediaData::GetMusicDPHandle",
                           "IZRMediaData::GetVideoDPHandle", "IZRMediaData::GetInterfaceObjectFactory"}) {
    SCOPED_TRACE(call);
    Serve();
    platform::fault::Scope faults;
    platform::fault::FailNext(call, S_OK);  // succeeds, hands out nothing
    EXPECT_EQ(Construct(), E_FAIL);
    EXPECT_TRUE(impl_->constructions.empty());
  }
  for (const char* call : {"IZRMediaData::GetMusicDPHandle", "IZRMediaData::GetVideoDPHandle",
                           "IZRMediaData::GetInterfaceObjectFactory"}) {
    SCOPED_TRACE(call);
    Serve();
    Monitor().HandOutWrongKind(call);
    EXPECT_EQ(Construct(), E_FAIL);
    EXPECT_TRUE(impl_->constructions.empty());
  }
}

TEST_F(StyleTest, ConstructionExceptionsBecomeResultsAndTheTimelineStays) {
  struct Case {
    const char* what;
    std::function<void()> construct;
    HRESULT result;
  };
  const Case cases[] = {
      {"cancelled", [] { throw CancelException(); }, S_FALSE},
      {"no scratch space", [] { throw InsufficientDiskSpaceError("temp full"); }, E_OUTOFMEMORY},
      {"anything else", [] { throw std::out_of_range("segment"); }, E_UNEXPECTED},
      {"not even a standard exception", [] { throw 42; }, E_UNEXPECTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Serve();
    impl_->construct = c.construct;
    EXPECT_EQ(Construct(), c.result);
    EXPECT_EQ(style_->SetTimelineFormat({}, {}), S_OK);
  }
  EXPECT_EQ(std::string(CancelException().what()), "Cancel request");
}

TEST_F(StyleTest, NothingIsReadOrBuiltBeforeInitialize) {
  Serve({}, true, /*initialize=*/false);
  Monitor().StartRecording();
  EXPECT_EQ(style_->ConstructZoral(nullptr, nullptr), E_POINTER);
  EXPECT_EQ(style_->UpdateStyleData(App()), E_UNEXPECTED);
  EXPECT_EQ(Construct(), E_UNEXPECTED);
  EXPECT_TRUE(Monitor().Calls().empty());
  EXPECT_FALSE(impl_->boundsGiven);
  EXPECT_EQ(style_->SetTimelineFormat({}, {}), E_POINTER);

  ASSERT_EQ(style_->Initialize(), S_OK);
  EXPECT_EQ(Construct(), S_OK);
}

TEST_F(StyleTest, MakeStatusAndStatisticsOfTheLastConstruction) {
  CComQIPtr<IZRMakeStat> stat(style_.p);
  ASSERT_TRUE(stat);
  ZR_ZORAL_MAKE_STATUS status = ZR_MAKE_ALL_OK;
  EXPECT_EQ(style_->GetPostMakeStatus(&status), S_OK);
  EXPECT_EQ(status, 0u);
  ASSERT_EQ(Construct(), S_OK);
  EXPECT_EQ(style_->GetPostMakeStatus(&status), S_OK);
  EXPECT_EQ(status, ZR_MAKE_HAD2REPEAT);
  EXPECT_EQ(style_->GetPostMakeStatus(nullptr), E_POINTER);

  // E_FAIL on every path past the pointer test, also after writing the value.
  double value = -1, reserved = -1;
  EXPECT_EQ(stat->GetMakeStat(1, &value, nullptr), E_FAIL);
  EXPECT_EQ(value, 3.0);
  EXPECT_EQ(stat->GetMakeStat(2, &value, &reserved), E_FAIL);
  EXPECT_EQ(value, 2.0);
  EXPECT_EQ(reserved, -1);
  value = -1;
  EXPECT_EQ(stat->GetMakeStat(3, &value, nullptr), E_FAIL);
  EXPECT_EQ(stat->GetMakeStat(1, nullptr, &reserved), E_FAIL);
  EXPECT_EQ(stat->GetMakeStat(1, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(value, -1);
  EXPECT_EQ(reserved, -1);
}

TEST_F(StyleTest, ANullAppInfoKeepsThePreviousTimeline) {
  ASSERT_EQ(Construct(), S_OK);
  EXPECT_EQ(style_->ConstructZoral(nullptr, nullptr), E_POINTER);
  EXPECT_EQ(style_->SetTimelineFormat({}, {}), S_OK) << "a timeline is still there";
  CComPtr<IAMTimeline> written;
  LONG preview = 0;
  EXPECT_EQ(style_->ProcessZoralTimeLine(App(), &written, &preview), S_OK);
}

// ---- writing the editing timeline

TEST_F(StyleTest, ProcessBeforeAnyConstructionReleasesWhatTheCallerHeld) {
  IAMTimeline* held = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_AMTimeline, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&held)), S_OK);
  held->AddRef();
  IAMTimeline* passed = held;
  LONG preview = 0;
  EXPECT_EQ(style_->ProcessZoralTimeLine(App(), &passed, &preview), E_POINTER);
  EXPECT_EQ(passed, nullptr);
  EXPECT_EQ(held->Release(), 0u);  // the call gave back the caller's reference

  EXPECT_EQ(style_->ProcessZoralTimeLine(App(), nullptr, &preview), E_POINTER);
}

TEST_F(StyleTest, ProcessWritesTheLastConstructionIntoANewEditingTimeline) {
  ASSERT_EQ(Construct(), S_OK);
  CComPtr<IAMTimeline> timeline;
  LONG preview = 1;
  EXPECT_EQ(style_->ProcessZoralTimeLine(nullptr, &timeline, &preview), E_POINTER);
  EXPECT_EQ(style_->ProcessZoralTimeLine(App(), &timeline, nullptr), E_POINTER);
  for (LONG mode : {1, 0}) {
    preview = mode;
    IAMTimeline* written = nullptr;
    EXPECT_EQ(style_->ProcessZoralTimeLine(App(), &written, &preview), S_OK) << mode;
    ASSERT_NE(written, nullptr);
    written->Release();
  }

  platform::fault::Scope faults;
  platform::fault::FailNext("CoCreateInstance", REGDB_E_CLASSNOTREG);
  IAMTimeline* none = nullptr;
  EXPECT_EQ(style_->ProcessZoralTimeLine(App(), &none, &preview), E_FAIL);
  EXPECT_EQ(none, nullptr);
}

}  // namespace
