// The files the reference style Kids2 names, found in its folder as the build
// writes it: the overlay animations of its sequence and its spin transitions
// with their lengths, the wipe sounds it reaches through "sfx/" and the overlay
// sounds it reaches through "sfx\" (one folder on disk).
#include <gtest/gtest.h>

#include <string>

#include "engine/moo/MooDuration.h"
#include "platform/win32/files.h"
#include "styles/tools/testing/StyleManifests.h"
#include "timeline/StringUtil.h"

namespace style_folder {
namespace {

constexpr int kKids2Module = 2;

// Kids2's overlay animations: the unit its sound table gives one, in s.ff; 0
// where the table gives none and the length is the folder's choice.
struct Overlay {
  const char* name;
  double unit;
};
constexpr Overlay kOverlays[] = {
    {"001", 8.25}, {"002", 0}, {"003", 6.22}, {"004", 0},  {"005", 0}, {"006", 0},     {"007", 6.10}, {"008", 0},
    {"009", 6.12}, {"010", 0}, {"011", 0},    {"012", 10.12}, {"013", 0}, {"014", 0}, {"015", 5.02}, {"016", 0},
    {"017", 0},    {"018", 0}, {"019", 0},    {"020", 0},  {"021", 0}, {"022", 5.22},  {"023", 0},
};

constexpr const char* kSpins[] = {"trans/spin-out-1", "trans/spin-out-2", "trans/spin-out-3",
                                  "trans/spin-in-1",  "trans/spin-in-2",  "trans/spin-in-3"};

// The wipe sounds, named through "sfx/", and the overlay sounds, through "sfx\".
constexpr const char16_t* kSounds[] = {
    u"sfx/color-wipe-transit1-reverse-0.29.mp3",
    u"sfx/color-wipe-transit2-reverse-0.25.mp3",
    u"sfx/color-wipe-transit1-1.21.mp3",
    u"sfx/color-wipe-transit2-1.07.mp3",
    u"sfx\\bus1-honk-1.29.mp3",
    u"sfx\\bus2-vroom-to-stop-2.10.mp3",
    u"sfx\\bus3-leaves-7.23.mp3",
    u"sfx\\train-8.01.mp3",
    u"sfx\\bus-horn-2.01.mp3",
    u"sfx\\pencil-whoosh-single-1.01.mp3",
    u"sfx\\cake-candle-ding-single-shot-1.21.mp3",
};

std::u16string StylePath() { return testing::BuiltStylePath(kKids2Module); }

TEST(Kids2Folder, EachOverlayAnimationLastsItsUnitOrAChosenLength) {
  for (const Overlay& overlay : kOverlays) {
    const std::u16string file = platform::Utf8ToWide(overlay.name) + u".moo";
    const float seconds = MooDuration(StylePath(), file);
    if (overlay.unit > 0) {
      EXPECT_FLOAT_EQ(seconds, static_cast<float>(SmpteToSeconds(overlay.unit))) << overlay.name;
    } else {
      EXPECT_GE(seconds, 3.0f) << overlay.name;
      EXPECT_LE(seconds, 7.0f) << overlay.name;
    }
  }
}

TEST(Kids2Folder, EachSpinTransitionLastsASecond) {
  for (const char* spin : kSpins)
    EXPECT_FLOAT_EQ(MooDuration(StylePath(), platform::Utf8ToWide(spin) + u".moo"), 1.0f) << spin;
}

TEST(Kids2Folder, TheSoundsAreFoundThroughEitherSeparator) {
  for (const char16_t* sound : kSounds) {
    const std::string path = platform::WideToUtf8(StylePath() + sound);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << path;
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u) << path;
  }
}

}  // namespace
}  // namespace style_folder
