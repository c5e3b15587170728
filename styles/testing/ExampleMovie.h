#pragma once
// Style modules as a host uses them: a private copy of a module with a style
// folder of its own beside it, and one movie of the example media made by a
// style of a registered module as a host makes it. The test target defines
// ZORAL_EXAMPLE_DESCRIPTION and ZORAL_EXAMPLE_MEDIA.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/MediaDescription.h"
#include "host/TestHost.h"
#include "platform/atl/atl.h"
#include "platform/des/Xtl.h"
#include "platform/host/style.h"
#include "tests/support/TempDir.h"

namespace testing_support {

// A copy of the module at `modulePath` named `name` (".so" added) in a
// folder of its own, with an empty style folder beside it for the test to fill.
class ModuleCopy {
 protected:
  ModuleCopy(const std::string& modulePath, std::string name) : name_(std::move(name)) {
    std::filesystem::copy_file(modulePath, Path());
    std::filesystem::create_directories(Folder());
  }
  std::string Path() const { return (dir_.path() / (name_ + ".so")).string(); }
  std::filesystem::path Folder() const { return dir_.path() / name_; }

  TempDir dir_;

 private:
  std::string name_;
};

struct ExampleMovie {
  std::vector<std::string> xtl;  // one per write, in the order asked for
  ZR_ZORAL_MAKE_STATUS status{};
  double effects = 0;
  double transitions = 0;
};

// Creates the style of `progId` with an advised event sink and, from the
// generator's start state as a fresh host process has it, makes the example
// with the preferences' seed `seed` through the host's calling order: one
// ProcessZoralTimeLine for each of `previews` (1 preview, 0 saving), then the
// make status and statistics. Expects every call to succeed, the sink to end
// at 100 and the host to get back all it handed out.
inline ExampleMovie MakeExampleMovie(const OLECHAR* progId, std::uint32_t seed, const std::vector<LONG>& previews) {
  host::MediaDescription media = host::LoadMediaDescription(ZORAL_EXAMPLE_DESCRIPTION, ZORAL_EXAMPLE_MEDIA);
  media.preferences.seed = seed;
  ExampleMovie movie;
  host::TestHost host(media);
  host::EventSink& sink = host.MakeEventSink();
  {
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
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
    EXPECT_EQ(style->SetTimelineFormat(ZR_VIDEO_FORMAT{0, 25, 24, 720, 576, 0, 1, 0, 0}, ZR_AUDIO_FORMAT{44100, 2, 16}),
              S_OK);
    for (LONG preview : previews) {
      CComPtr<IAMTimeline> timeline;
      EXPECT_EQ(style->ProcessZoralTimeLine(host.AppInfo(), &timeline, &preview), S_OK) << preview;
      movie.xtl.push_back(timeline ? platform::des::WriteXtl(timeline) : std::string());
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

}  // namespace testing_support
