// The files Kids3 names, found in its folder as the build writes it: the
// twenty overlay animations with their lengths, the swishes and the candle
// ding it reaches through "sfx/", and the three picture masks, grey ramps that
// wipe in three directions.
#include <gtest/gtest.h>

#include <string>

#include "engine/moo/MooDuration.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/testing/StartedGdiplus.h"
#include "platform/win32/files.h"
#include "styles/tools/testing/StyleManifests.h"
#include "timeline/StringUtil.h"

namespace style_folder {
namespace {

constexpr int kKids3Module = 3;

// The one animation whose length the sound table gives (s.ff); the others
// have lengths of the folder's choice.
constexpr const char* kCandleAnimation = "005";
constexpr double kCandleUnit = 5.02;

constexpr const char16_t* kSounds[] = {
    u"sfx/color-wipe-transit1-1.21.mp3",
    u"sfx/color-wipe-transit2-1.07.mp3",
    u"sfx/color-wipe-transit3-1.10.mp3",
    u"sfx/cake-candle-ding-single-shot-1.21.mp3",
};

// Which way each mask grows lighter, as the change in grey from one side to
// the other, across (left to right) and down (top to bottom).
struct Mask {
  const char16_t* file;
  int across;
  int down;
};
constexpr Mask kMasks[] = {
    {u"edgegrad1.jpg", 1, 0},
    {u"edgegrad2.jpg", 0, 1},
    {u"edgegrad3.jpg", 1, 1},
};

// The style folder as the style builds it: the module's folder and base name,
// then '\'.
std::u16string StylePath() { return platform::testing::WidePath(testing::BuiltFolder(kKids3Module)) + u"\\"; }

TEST(Kids3Folder, EachOverlayAnimationLastsItsUnitOrAChosenLength) {
  for (int n = 1; n <= 20; ++n) {
    const std::string name = (n < 10 ? "00" : "0") + std::to_string(n);
    const float seconds = MooDuration(StylePath(), platform::Utf8ToWide(name) + u".moo");
    if (name == kCandleAnimation) {
      EXPECT_FLOAT_EQ(seconds, static_cast<float>(SmpteToSeconds(kCandleUnit))) << name;
    } else {
      EXPECT_GE(seconds, 3.0f) << name;
      EXPECT_LE(seconds, 7.0f) << name;
    }
  }
}

TEST(Kids3Folder, TheSoundsAreFoundAsTheStyleNamesThem) {
  for (const char16_t* sound : kSounds) {
    const std::string path = platform::WideToUtf8(StylePath() + sound);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << path;
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u) << path;
  }
}

TEST(Kids3Folder, ThePictureMasksAreGreyRampsInThreeDirections) {
  platform::testing::StartedGdiplus gdiplus;
  ASSERT_EQ(gdiplus.status(), Gdiplus::Ok);
  for (const Mask& mask : kMasks) {
    const std::u16string path = StylePath() + mask.file;
    SCOPED_TRACE(platform::WideToUtf8(path));
    Gdiplus::Bitmap picture(path.c_str());
    ASSERT_EQ(picture.GetLastStatus(), Gdiplus::Ok);
    const INT width = static_cast<INT>(picture.GetWidth()), height = static_cast<INT>(picture.GetHeight());
    // Grey at (x, y), checked to be grey.
    const auto grey = [&](INT x, INT y) {
      Gdiplus::Color colour;
      EXPECT_EQ(picture.GetPixel(x, y, &colour), Gdiplus::Ok);
      EXPECT_NEAR(colour.GetRed(), colour.GetGreen(), 3) << x << "," << y;
      EXPECT_NEAR(colour.GetBlue(), colour.GetGreen(), 3) << x << "," << y;
      return static_cast<int>(colour.GetGreen());
    };
    // From one side's middle to the other's: about the whole range where the
    // ramp runs that way, about none where it runs across it.
    const auto change = [](int from, int to) { return to - from > 40 ? 1 : to - from < -40 ? -1 : 0; };
    EXPECT_EQ(change(grey(0, height / 2), grey(width - 1, height / 2)), mask.across);
    EXPECT_EQ(change(grey(width / 2, 0), grey(width / 2, height - 1)), mask.down);
    EXPECT_LT(grey(0, 0), 16) << "black where the wipe starts";
    EXPECT_GT(grey(width - 1, height - 1), 239) << "white where it ends";
  }
}

}  // namespace
}  // namespace style_folder
