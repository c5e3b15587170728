// The files Kids5 names, found in its folder as the build writes it: its
// fourteen animations with the lengths their sound tables give (or lengths of
// the folder's own choosing), the four slides, and the sounds it reaches
// through "sfx\".
#include <gtest/gtest.h>

#include <string>

#include "engine/moo/MooDuration.h"
#include "platform/gdiplus/testing/StartedGdiplus.h"
#include "platform/win32/files.h"
#include "styles/tools/testing/StyleManifests.h"
#include "timeline/StringUtil.h"

namespace style_folder {
namespace {

constexpr int kKids5Module = 5;

// The unit of the animation's sound table in s.ff; 0 where there is none.
struct Animation {
  const char* name;
  double unit;
};
constexpr Animation kAnimations[] = {
    {"000", 10},  {"001", 0}, {"002", 8.10}, {"003", 7},    {"004", 7.15}, {"005", 7},    {"006", 0},
    {"007", 6.20}, {"008", 0}, {"009", 7.15}, {"010", 6.17}, {"011", 7.02}, {"012", 0}, {"014", 0},
};

constexpr const char* kSlides[] = {"trans/slide-left", "trans/slide-right", "trans/slide-up", "trans/slide-down"};

constexpr const char16_t* kSounds[] = {
    u"roll-up-blind-2.01.mp3",    u"cat-falling-down-2.04.mp3",   u"window-open-1.15.mp3",
    u"window2-open-1.12.mp3",     u"window2-close-0.23.mp3",      u"bird-2.04.mp3",
    u"flower-3.22.mp3",           u"cat-tied-to-ballon-1.23.mp3", u"skateboard-slide1-1.26.mp3",
    u"skateboard-slide2-1.20.mp3", u"slide-left-short-1.23.mp3",  u"slide-up-2.01.mp3",
    u"slide-down-1.15.mp3",
};

std::u16string StylePath() { return platform::testing::WidePath(testing::BuiltFolder(kKids5Module)) + u"\\"; }

float Seconds(const std::string& name) { return MooDuration(StylePath(), platform::Utf8ToWide(name) + u".moo"); }

TEST(Kids5Folder, EachAnimationLastsItsUnitOrAChosenLength) {
  for (const Animation& animation : kAnimations) {
    if (animation.unit > 0) {
      EXPECT_FLOAT_EQ(Seconds(animation.name), static_cast<float>(SmpteToSeconds(animation.unit))) << animation.name;
    } else {
      EXPECT_GE(Seconds(animation.name), 4.0f) << animation.name;
      EXPECT_LE(Seconds(animation.name), 9.0f) << animation.name;
    }
  }
  EXPECT_LT(Seconds("013"), 0.0f) << "there is no 013";
}

TEST(Kids5Folder, EachSlideLastsASecond) {
  for (const char* slide : kSlides) EXPECT_FLOAT_EQ(Seconds(slide), 1.0f) << slide;
}

TEST(Kids5Folder, TheSoundsAreInSfx) {
  for (const char16_t* sound : kSounds) {
    const std::string path = platform::WideToUtf8(StylePath() + u"sfx\\" + sound);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << path;
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u) << path;
  }
}

}  // namespace
}  // namespace style_folder
