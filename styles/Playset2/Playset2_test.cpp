// Playset2 as a host uses it: a private copy of the module, registered into a
// private registry, makes movies of the example media through the host's whole
// calling order. Its style folder is an incomplete install: a few animations,
// one of them unreadable, no sounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "styles/testing/ExampleMovie.h"
#include "tests/fixtures/MooFiles.h"
#include "tests/support/ServerModuleTest.h"

namespace {

namespace moo = testing_support::moo;

// The copy's folder is an incomplete install.
class Playset2Module : protected testing_support::ModuleCopy, public testing_support::ServerModuleTest {
 protected:
  Playset2Module() : ModuleCopy(ZORAL_PLAYSET2, "S00002_Playset2"), ServerModuleTest(Path()) {
    std::filesystem::create_directories(Folder() / "trans");
    for (const char* name : {"001", "003", "005", "009", "012", "013", "022", "023"})
      moo::Write(Folder() / (std::string(name) + ".moo"), moo::Minimal(0, 3.5));
    moo::Write(Folder() / "trans" / "spin-in-1.moo", moo::Minimal(0, 1));
    std::ofstream(Folder() / "007.moo") << "not an animation";
  }

  void SetUp() override {
    ServerModuleTest::SetUp();
    ASSERT_EQ(module_.CallExport("DllRegisterServer"), S_OK);
  }

  // The example with the preferences' seed `seed`, previewed and then saved.
  static testing_support::ExampleMovie Make(std::uint32_t seed) {
    return testing_support::MakeExampleMovie(u"Playset2.Kids2", seed, {1, 0});
  }
};

TEST_F(Playset2Module, MakesTheExampleFromAnIncompleteStyleFolder) {
  const testing_support::ExampleMovie movie = Make(1234);
  ASSERT_EQ(movie.xtl.size(), 2u);
  const std::string& saved = movie.xtl[1];
  ASSERT_FALSE(saved.empty());
  EXPECT_GT(movie.transitions, 0);
  EXPECT_GT(movie.effects, 0);
  const std::string folder = Folder().string() + "\\";
  for (const std::string& part : {
           std::string(R"(clsid="{DE75D012-7A65-11D2-8CEA-00A0C9441E20}")"),  // a wipe
           std::string(R"(<param name="MaskNum")"),
           R"(<param name="MooPath" value=")" + folder + R"("/>)",            // an overlay or a spin
           std::string(R"(<param name="MooFile" value="001.moo"/>)"),         // the intro
           std::string(R"(<param name="MooFile" value="023.moo"/>)"),         // the outro
           std::string(R"(clsid="{AA478751-468A-41AB-9D97-263B6580FE8C}")"),  // the flat compositor's effect
           folder + "sfx/color-wipe-transit",                                 // a swish, only named
       })
    EXPECT_NE(saved.find(part), std::string::npos) << part;
}

TEST_F(Playset2Module, TheSameSeedGivesTheSameMovieAndAnotherSeedAnother) {
  const std::string first = Make(1234).xtl.at(1);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(Make(1234).xtl.at(1), first);
  EXPECT_NE(Make(77).xtl.at(1), first);
}

}  // namespace
