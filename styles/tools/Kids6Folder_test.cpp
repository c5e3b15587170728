// The files the style Kids6 names, found in its folder as the build writes it:
// the seven overlay animations, the sounds it reaches through "sfx/" and the
// white vignette it pastes over the whole movie.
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

constexpr int kKids6Module = 6;

constexpr const char16_t* kOverlays[] = {u"000", u"001", u"002", u"003", u"004", u"005", u"006"};

constexpr const char16_t* kSounds[] = {
    u"sfx/bird-tweet1-10.04.mp3",
    u"sfx/flower-19.19.mp3",
    u"sfx/wind-4.00.mp3",
    u"sfx/bird-tweet2-5.23.mp3",
    u"sfx/wind-and-star-6.08.mp3",
    u"sfx/star-3.21.mp3",
    u"sfx/sheep-bleat-min-1.18.mp3",
    u"sfx/sheep-bleat-min-2semi-up-1.15.mp3",
    u"sfx/heart-11.00.mp3",
};

std::u16string StylePath() { return testing::BuiltStylePath(kKids6Module); }

TEST(Kids6Folder, EachOverlayAnimationCanBeRead) {
  for (const char16_t* overlay : kOverlays) {
    const float seconds = MooDuration(StylePath(), std::u16string(overlay) + u".moo");
    EXPECT_GE(seconds, 5.0f) << platform::WideToUtf8(overlay);
    EXPECT_LE(seconds, 10.0f) << platform::WideToUtf8(overlay);
  }
}

TEST(Kids6Folder, TheSoundsAreThere) {
  for (const char16_t* sound : kSounds) {
    const std::string path = platform::WideToUtf8(StylePath() + sound);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << path;
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u) << path;
  }
}

TEST(Kids6Folder, TheVignetteIsWhiteAtTheEdgesAndClearInTheMiddle) {
  platform::testing::StartedGdiplus gdiplus;
  ASSERT_EQ(gdiplus.status(), Gdiplus::Ok);
  Gdiplus::Bitmap vignette((StylePath() + u"WhiteVignette_10.png").c_str());
  ASSERT_EQ(vignette.GetLastStatus(), Gdiplus::Ok);
  const INT w = static_cast<INT>(vignette.GetWidth()), h = static_cast<INT>(vignette.GetHeight());
  struct Case {
    INT x, y;
    BYTE lowest, highest;  // alpha
  };
  const Case cases[] = {
      {w / 2, h / 2, 0, 0},   {w / 4, h / 3, 0, 0},          // the middle is clear
      {0, 0, 255, 255},       {w - 1, h - 1, 255, 255},      // the corners are white
      {0, h / 2, 64, 254},    {w / 2, 0, 64, 254},           // the sides lie between
  };
  for (const Case& c : cases) {
    Gdiplus::Color pixel;
    ASSERT_EQ(vignette.GetPixel(c.x, c.y, &pixel), Gdiplus::Ok);
    EXPECT_GE(pixel.GetA(), c.lowest) << c.x << "," << c.y;
    EXPECT_LE(pixel.GetA(), c.highest) << c.x << "," << c.y;
    if (pixel.GetA() > 0) {
      EXPECT_EQ(pixel.GetValue() & 0xFFFFFF, 0xFFFFFFu) << c.x << "," << c.y;
    }
  }
}

}  // namespace
}  // namespace style_folder
