// The files Kids1 names, found in its folder as the build writes it: the
// overlay animations with their lengths, the sounds it reaches through "sfx\",
// and the watery dissolve's bump map, which the D3DX texture loader reads as a
// smooth, tiling map of upward normals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/moo/MooDuration.h"
#include "platform/d3d9/testing/DeviceFixture.h"
#include "platform/d3dx9/d3dx9.h"
#include "platform/gdiplus/testing/StartedGdiplus.h"
#include "platform/win32/files.h"
#include "styles/tools/testing/StyleManifests.h"
#include "timeline/StringUtil.h"

namespace style_folder {
namespace {

constexpr int kKids1Module = 1;

// Kids1's overlay animations: the unit its sound table gives one, in s.ff; 0
// where the table gives none and the length is the folder's choice.
struct Overlay {
  const char* name;
  double unit;
};
constexpr Overlay kOverlays[] = {
    {"001", 5.15}, {"002", 0},    {"003", 11.02}, {"004", 0},     {"005", 0},    {"006", 0},    {"007", 6.07},
    {"008", 0},    {"009", 6.27}, {"010", 6.27},  {"011", 0},     {"012", 7.15}, {"013", 5.25}, {"014", 0},
    {"015", 0},    {"016", 12},   {"017", 5.15},  {"018", 11.02}, {"019", 0},
};

constexpr const char16_t* kSounds[] = {
    u"sfx\\bubble-short-2.15.mp3",           u"sfx\\blue-fish-eat-octopus-2.15.mp3",
    u"sfx\\dolphin-bounce-ball1-1.06.mp3",   u"sfx\\dolphin-bounce-ball2-1.07.mp3",
    u"sfx\\star-fish-act-7.23.mp3",          u"sfx\\wave-splwoosh1-3.08.mp3",
    u"sfx\\ripple-effect-dissolve-2.19.mp3",
};

constexpr char kBumpMap[] = "Playset1_wateryDissolveBumpMap.dds";

// The style folder as the style builds it: the module's folder and base name,
// then '\'.
std::u16string StylePath() { return platform::testing::WidePath(testing::BuiltFolder(kKids1Module)) + u"\\"; }

TEST(Kids1Folder, EachOverlayAnimationLastsItsUnitOrAChosenLength) {
  for (const Overlay& overlay : kOverlays) {
    const float seconds = MooDuration(StylePath(), platform::Utf8ToWide(overlay.name) + u".moo");
    if (overlay.unit > 0) {
      EXPECT_FLOAT_EQ(seconds, static_cast<float>(SmpteToSeconds(overlay.unit))) << overlay.name;
    } else {
      EXPECT_GE(seconds, 3.0f) << overlay.name;
      EXPECT_LE(seconds, 7.0f) << overlay.name;
    }
  }
}

TEST(Kids1Folder, TheSoundsAreFoundAsTheStyleNamesThem) {
  for (const char16_t* sound : kSounds) {
    const std::string path = platform::WideToUtf8(StylePath() + sound);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << path;
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u) << path;
  }
}

class Kids1BumpMap : public platform::d3d9::testing::DeviceTest {};

TEST_F(Kids1BumpMap, LoadsAsASmoothTilingMapOfUpwardNormals) {
  const std::string path = platform::WideToUtf8(StylePath()) + kBumpMap;
  platform::com::ComRef<IDirect3DTexture9> texture;
  ASSERT_EQ(D3DXCreateTextureFromFileA(device_.get(), path.c_str(), texture.put()), D3D_OK) << path;
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  ASSERT_EQ(desc.Width, 256u);
  ASSERT_EQ(desc.Height, 256u);

  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  const auto pixel = [&](UINT x, UINT y) {
    return static_cast<const std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(locked.Pitch) * (y % desc.Height) +
           4 * (x % desc.Width);
  };
  int lowestBlue = 255, lowestRed = 255, highestRed = 0, largestStep = 0;
  for (UINT y = 0; y < desc.Height; ++y) {
    for (UINT x = 0; x < desc.Width; ++x) {
      const std::uint8_t* p = pixel(x, y);  // B, G, R, A
      EXPECT_EQ(p[3], 255) << x << ", " << y;
      lowestBlue = std::min<int>(lowestBlue, p[0]);
      lowestRed = std::min<int>(lowestRed, p[2]);
      highestRed = std::max<int>(highestRed, p[2]);
      // Across the right and bottom edges too: the map tiles.
      for (const std::uint8_t* next : {pixel(x + 1, y), pixel(x, y + 1)})
        for (int c = 0; c < 3; ++c) largestStep = std::max(largestStep, std::abs(p[c] - next[c]));
    }
  }
  texture->UnlockRect(0);
  EXPECT_GT(lowestBlue, 200) << "every normal points up, out of the picture";
  EXPECT_LT(lowestRed, 100) << "the ripples tilt the normals";
  EXPECT_GT(highestRed, 155);
  EXPECT_LE(largestStep, 12) << "smooth from each pixel to the next";
}

}  // namespace
}  // namespace style_folder
