// Playset2 as a host uses it: a private copy of the module, registered into a
// private registry, makes movies of the example media through the host's whole
// calling order. Its style folder is an incomplete install: a few animations,
// one of them unreadable, no sounds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/MediaDescription.h"
#include "host/TestHost.h"
#include "platform/atl/atl.h"
#include "platform/des/Xtl.h"
#include "platform/host/style.h"
#include "tests/fixtures/MooFiles.h"
#include "tests/support/ServerModuleTest.h"
#include "tests/support/TempDir.h"

namespace {

namespace moo = testing_support::moo;

const std::string kModulePath = ZORAL_PLAYSET2;

// The copy and its folder beside it.
class ModuleCopy {
 protected:
  ModuleCopy() {
    std::filesystem::copy_file(kModulePath, Path());
    const std::filesystem::path folder = dir_.path() / "S00002_Playset2";
    std::filesystem::create_directories(folder / "trans");
    for (const char* name : {"001", "003", "005", "009", "012", "013", "022", "023"})
      moo::Write(folder / (std::string(name) + ".moo"), moo::Minimal(0, 3.5));
    moo::Write(folder / "trans" / "spin-in-1.moo", moo::Minimal(0, 1));
    std::ofstream(folder / "007.moo") << "not an animation";
  }
  std::string Path() const { return (dir_.path() / "S00002_Playset2.so").string(); }

  testing_support::TempDir dir_;
};

struct Movie {
  std::string xtl;
  ZR_ZORAL_MAKE_STATUS status{};
  double effects = 0;
  double transitions = 0;
};

class Playset2Module : protected ModuleCopy, public testing_support::ServerModuleTest {
 protected:
  Playset2Module() : ServerModuleTest(Path()) {}

  void SetUp() override {
    ServerModuleTest::SetUp();
    ASSERT_EQ(module_.CallExport("DllRegisterServer"), S_OK);
  }

  // The example with the preferences' seed `seed`, made from the generator's
  // start state as a fresh host process has it.
  Movie Make(std::uint32_t seed) {
    host::MediaDescription media = host::LoadMediaDescription(ZORAL_EXAMPLE_DESCRIPTION, ZORAL_EXAMPLE_MEDIA);
    media.preferences.seed = seed;
    Movie movie;
    host::TestHost host(media);
    host::EventSink& sink = host.MakeEventSink();
    {
      CLSID clsid{};
      EXPECT_EQ(CLSIDFromProgID(u"Playset2.Kids2", &clsid), S_OK);
      CComPtr<IZRStyle> style;
      EXPECT_EQ(style.CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER), S_OK);
      if (!style) return movie;
      DWORD cookie = 0;
      EXPECT_EQ(style->Advise(&sink, &cookie), S_OK);
      std::srand(1);
      EXPECT_EQ(style->Initialize(), S_OK);
      EXPECT_EQ(style->UpdateStyleData(host.AppInfo()), S_OK);
      float minimum = 0, maximum = 0, length = 0;
      EXPECT_EQ(style->GetDurations(&minimum, &maximum, &length), S_OK);
      EXPECT_EQ(style->ConstructZoral(host.AppInfo(), nullptr), S_OK);
      EXPECT_EQ(
          style->SetTimelineFormat(ZR_VIDEO_FORMAT{0, 25, 24, 720, 576, 0, 1, 0, 0}, ZR_AUDIO_FORMAT{44100, 2, 16}),
          S_OK);
      for (LONG preview : {1, 0}) {
        CComPtr<IAMTimeline> timeline;
        EXPECT_EQ(style->ProcessZoralTimeLine(host.AppInfo(), &timeline, &preview), S_OK) << preview;
        if (timeline && !preview) movie.xtl = platform::des::WriteXtl(timeline);
      }
      EXPECT_EQ(style->GetPostMakeStatus(&movie.status), S_OK);
      CComQIPtr<IZRMakeStat> stat(style);
      EXPECT_EQ(stat->GetMakeStat(1, &movie.effects, nullptr), E_FAIL) << "E_FAIL, with the value written";
      EXPECT_EQ(stat->GetMakeStat(2, &movie.transitions, nullptr), E_FAIL);
      EXPECT_EQ(style->UnAdvise(cookie), S_OK);
    }
    EXPECT_FALSE(sink.Fired().empty());
    if (!sink.Fired().empty()) {
      EXPECT_EQ(sink.Fired().back().progress, 100);
    }
    CoFreeUnusedLibraries();
    EXPECT_EQ(host.Monitor().Problems(), std::vector<std::string>{});
    return movie;
  }
};

TEST_F(Playset2Module, MakesTheExampleFromAnIncompleteStyleFolder) {
  const Movie movie = Make(1234);
  ASSERT_FALSE(movie.xtl.empty());
  EXPECT_GT(movie.transitions, 0);
  EXPECT_GT(movie.effects, 0);
  const std::string folder = (dir_.path() / "S00002_Playset2").string() + "\\";
  for (const std::string& part : {
           std::string(R"(clsid="{DE75D012-7A65-11D2-8CEA-00A0C9441E20}")"),  // a wipe
           std::string(R"(<param name="MaskNum")"),
           R"(<param name="MooPath" value=")" + folder + R"("/>)",            // an overlay or a spin
           std::string(R"(<param name="MooFile" value="001.moo"/>)"),         // the intro
           std::string(R"(<param name="MooFile" value="023.moo"/>)"),         // the outro
           std::string(R"(clsid="{AA478751-468A-41AB-9D97-263B6580FE8C}")"),  // the flat compositor's effect
           folder + "sfx/color-wipe-transit",                                 // a swish, only named
       })
    EXPECT_NE(movie.xtl.find(part), std::string::npos) << part;
}

TEST_F(Playset2Module, TheSameSeedGivesTheSameMovieAndAnotherSeedAnother) {
  const Movie first = Make(1234);
  ASSERT_FALSE(first.xtl.empty());
  EXPECT_EQ(Make(1234).xtl, first.xtl);
  EXPECT_NE(Make(77).xtl, first.xtl);
}

}  // namespace
