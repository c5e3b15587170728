// Playset4 as a host uses it: a private copy of the module, registered into a
// private registry, makes movies of the example media through the host's whole
// calling order, from a style folder of animations the test writes. Every
// write of a movie draws its flashes anew; nothing else changes between writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "styles/testing/ExampleMovie.h"
#include "tests/fixtures/MooFiles.h"
#include "tests/support/ServerModuleTest.h"

namespace {

namespace moo = testing_support::moo;

// The lines of an XTL text that hold a flash's value, and the other lines.
struct Lines {
  std::vector<std::string> flash;
  std::vector<std::string> other;
};
Lines Split(const std::string& xtl) {
  Lines lines;
  std::istringstream in(xtl);
  for (std::string line; std::getline(in, line);)
    (line.find("<param name=\"Flash") != std::string::npos ? lines.flash : lines.other).push_back(line);
  return lines;
}

// The copy's folder holds the cycle's animations of 6 s, their transition
// animations of 1 s and an end animation of 4 s.
class Playset4Module : protected testing_support::ModuleCopy, public testing_support::ServerModuleTest {
 protected:
  Playset4Module() : ModuleCopy(ZORAL_PLAYSET4, "S00004_Playset4"), ServerModuleTest(Path()) {
    char name[16];
    for (int n = 0; n <= 16; ++n) {
      std::snprintf(name, sizeof name, "%03d", n);
      moo::Write(Folder() / (std::string(name) + ".moo"), moo::Minimal(0, 6));
      std::snprintf(name, sizeof name, "%03dt", n);
      if (n < 16) moo::Write(Folder() / (std::string(name) + ".moo"), moo::Minimal(0, 1));
    }
    moo::Write(Folder() / "017_end.moo", moo::Minimal(0, 4));
  }

  void SetUp() override {
    ServerModuleTest::SetUp();
    ASSERT_EQ(module_.CallExport("DllRegisterServer"), S_OK);
  }

  // The example with the preferences' seed `seed`, previewed, saved and saved
  // again.
  static testing_support::ExampleMovie Make(std::uint32_t seed) {
    return testing_support::MakeExampleMovie(u"Playset4.Kids4", seed, {1, 0, 0});
  }
};

TEST_F(Playset4Module, MakesTheExampleWithRunsFiltersFlashesAndTheEnd) {
  const testing_support::ExampleMovie movie = Make(1234);
  ASSERT_EQ(movie.xtl.size(), 3u);
  const std::string& saved = movie.xtl[1];
  ASSERT_FALSE(saved.empty());
  EXPECT_GT(movie.transitions, 0);
  const std::string folder = Folder().string() + "\\";
  for (const std::string& part : {
           std::string(R"(clsid="{83FA6AF5-5751-4783-8CE6-3F8A3320E154}")"),  // the comic filter
           std::string(R"(<param name="MooFile" value="000.moo"/>)"),         // the first run
           std::string(R"(<param name="MooFile" value="016.moo"/>)"),         // the last run
           std::string(R"(<param name="MooFile" value="015t.moo"/>)"),        // its transition animation
           std::string(R"(<param name="MooFile" value="017_end.moo"/>)"),     // the end
           std::string(R"(<param name="FlashWidth")"),                        // a flash
           folder + "sfx/017_end-end-woosh-7.00.mp3",                          // a sound, only named
       })
    EXPECT_NE(saved.find(part), std::string::npos) << part;
  EXPECT_EQ(saved.find(R"(<param name="FlashColor")"), std::string::npos) << "colour is not enabled";
}

TEST_F(Playset4Module, EveryWriteDrawsNewFlashesAndTheSameCallsGiveTheSameFile) {
  const std::vector<std::string> first = Make(1234).xtl;
  ASSERT_EQ(first.size(), 3u);
  const Lines saved = Split(first[1]);
  const Lines again = Split(first[2]);
  ASSERT_FALSE(saved.flash.empty());
  EXPECT_EQ(again.other, saved.other) << "only the flashes differ between two writes";
  EXPECT_NE(again.flash, saved.flash);
  EXPECT_NE(Split(first[0]).flash, saved.flash) << "the preview's";

  EXPECT_EQ(Make(1234).xtl, first) << "the same calls give the same files";
}

}  // namespace
