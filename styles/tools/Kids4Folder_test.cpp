// The files the style Kids4 names, found in its folder as the build writes it:
// the seventeen animations of its cycle with their lengths, the transition
// animations, the end animation and the sounds it reaches through "sfx/".
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/moo/MooDuration.h"
#include "styles/tools/testing/StyleFolderFiles.h"

namespace style_folder {
namespace {

constexpr int kKids4Module = 4;

using testing::OverlayUnit;

// The cycle of animations.
constexpr OverlayUnit kCycle[] = {
    {"000", 7.1}, {"001", 7.12}, {"002", 20.25}, {"003", 0},   {"004", 23.1}, {"005", 8.22},
    {"006", 0},   {"007", 9},    {"008", 6.05},  {"009", 0},   {"010", 8.02}, {"011", 0},
    {"012", 0},   {"013", 0},    {"014", 32.12}, {"015", 9.2}, {"016", 0},
};

constexpr const char16_t* kSounds[] = {
    u"sfx/000-funny-sound-2.04.mp3",
    u"sfx/001-horse-4.00.mp3",
    u"sfx/002-robot2-reversed-3.04.mp3",
    u"sfx/003-frog-8.01.mp3",
    u"sfx/004-superhero-8.01.mp3",
    u"sfx/004t-metal-door-2.01.mp3",
    u"sfx/005-robot1-5.08.mp3",
    u"sfx/007-fat-genie-7.03.mp3",
    u"sfx/008-pirate-5.02.mp3",
    u"sfx/017_end-end-woosh-7.00.mp3",
    u"sfx/012t-aladdin-flying-carpet-3.15.mp3",
    u"sfx/change-0.27.mp3",
    u"sfx/015-dragon-blowing-0.23.mp3",
    u"sfx/014-comical-dragon-3.15.mp3",
    u"sfx/014-magic-lamp-sliding-1.04.mp3",
    u"sfx/014-anvil-fall-01-1.03.mp3",
    u"sfx/014-anvil-fall-02-2.11.mp3",
};

std::u16string StylePath() { return testing::BuiltStylePath(kKids4Module); }

float Seconds(const std::string& name) { return MooDuration(StylePath(), platform::Utf8ToWide(name) + u".moo"); }

TEST(Kids4Folder, EachCycleAnimationLastsItsUnitOrAChosenLength) {
  testing::ExpectOverlayLengths(StylePath(), kCycle, 3.0f, 10.0f);
}

TEST(Kids4Folder, TheTransitionAndEndAnimationsAreThere) {
  char name[8];
  for (int n = 0; n <= 15; ++n) {
    std::snprintf(name, sizeof name, "%03dt", n);
    const float want = n == 4 ? static_cast<float>(SmpteToSeconds(3.15)) : 1.0f;
    EXPECT_FLOAT_EQ(Seconds(name), want) << name;
  }
  EXPECT_GT(Seconds("017_end"), 0.0f);
}

TEST(Kids4Folder, TheSoundsAreThere) { testing::ExpectFiles(StylePath(), kSounds); }

}  // namespace
}  // namespace style_folder
