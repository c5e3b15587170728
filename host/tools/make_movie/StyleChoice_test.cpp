/*
 * Tests ChooseStyle against a build that holds only Playset2's module. The tests cover every
 * accepted name of style 2, the error for a style whose module is not built, and the BadInput
 * message for unknown names. They also cover a registered ProgID and a module path, using a real
 * temporary file.
 */
#include "host/tools/make_movie/StyleChoice.h"

#include <gtest/gtest.h>

#include <string>

#include "host/tools/make_movie/MovieError.h"
#include "tests/support/TempDir.h"

namespace make_movie {
namespace {

// A build with Playset2 only.
BuiltModules Playset2Only() {
  // Default-constructed paths are empty, which ChooseStyle reads as a module that is not built.
  BuiltModules modules;
  modules[1] = "/build/styles/Playset2/S00002_Playset2.so";
  return modules;
}

TEST(StyleChoice, KnowsTheSixStylesByEveryName) {
  // Each name differs in case or form, and all must give the same choice, since matching lowers
  // the name first.
  for (const char* name : {"Kids2", "kids2", "Playset2", "PLAYSET2", "Playset2.Kids2", "playset2.kids2.1"}) {
    const StyleChoice choice = ChooseStyle(name, Playset2Only());
    EXPECT_EQ(choice.name, "Kids2") << name;
    EXPECT_EQ(choice.progId, "Playset2.Kids2") << name;
    EXPECT_EQ(choice.module, "/build/styles/Playset2/S00002_Playset2.so") << name;
  }
}

TEST(StyleChoice, AStyleWhoseModuleIsNotBuiltCannotMakeAMovie) {
  try {
    // Kids3 is a known style but modules[2] is empty, so the error is StyleCannotMake rather than
    // BadInput.
    ChooseStyle("Kids3", Playset2Only());
    FAIL() << "accepted";
  } catch (const MovieError& error) {
    EXPECT_EQ(error.status(), ExitStatus::StyleCannotMake);
    EXPECT_EQ(std::string(error.what()),
              "the style Kids3 is not built: its module S00003_Playset3 is not part of this build");
  }
}

TEST(StyleChoice, AnUnknownStyleListsTheSix) {
  // Kids7 is past the six, and Kids and Playset0 carry no number from 1 to 6. A leading or
  // trailing dot spoils the ProgID shape, so each of these names reaches BadInput.
  for (const char* name : {"Kids7", "Kids", "Playset0", ".Kids2", "Kids2."}) {
    try {
      ChooseStyle(name, Playset2Only());
      ADD_FAILURE() << name << " accepted";
    } catch (const MovieError& error) {
      EXPECT_EQ(error.status(), ExitStatus::BadInput) << name;
      EXPECT_EQ(std::string(error.what()), "unknown style \"" + std::string(name) +
                                               "\"; the styles are Kids1, Kids2, Kids3, Kids4, Kids5 and Kids6 "
                                               "(also named Playset1 to Playset6), or give a registered ProgID or a "
                                               "module file");
    }
  }
}

TEST(StyleChoice, TakesARegisteredProgIdOrAModuleFile) {
  const StyleChoice progId = ChooseStyle("Testset.KidsTest", Playset2Only());
  EXPECT_EQ(progId.name, "Testset.KidsTest");
  EXPECT_EQ(progId.progId, "Testset.KidsTest");
  EXPECT_TRUE(progId.module.empty()) << "registered already";

  testing_support::TempDir dir;
  // The file only has to exist as a regular file: ChooseStyle checks it and never opens it.
  const auto module = dir.Write("S00099_Testset.so", "");
  const StyleChoice file = ChooseStyle(module.string(), Playset2Only());
  EXPECT_EQ(file.name, "S00099_Testset");
  EXPECT_TRUE(file.progId.empty()) << "found in the module's registration";
  EXPECT_EQ(file.module, module);

  try {
    // The name ends in .so, so it is taken as a path, and a missing file gives StyleCannotMake,
    // not BadInput.
    ChooseStyle((dir.path() / "missing.so").string(), Playset2Only());
    FAIL() << "accepted";
  } catch (const MovieError& error) {
    EXPECT_EQ(error.status(), ExitStatus::StyleCannotMake);
    EXPECT_EQ(std::string(error.what()), "there is no style module " + (dir.path() / "missing.so").string());
  }
}

}  // namespace
}  // namespace make_movie
