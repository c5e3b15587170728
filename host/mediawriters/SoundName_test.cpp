/*
 * Checks SoundNameSeconds on names as styles carry them, with and without folders, and on names
 * whose trailing text breaks one of its rules.
 */
#include "host/mediawriters/SoundName.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace host::media {
namespace {

TEST(SoundNameSeconds, ReadsSecondsAndFramesBeforeTheExtension) {
  struct Case {
    std::string_view name;
    double seconds;
  };
  // The cases cover names with many dashes, both folder separators, a full path, an extension
  // other than mp3, a three-digit seconds part, and zero.
  for (auto c : {Case{"bus3-leaves-7.23.mp3", 7 + 23 / 30.0},
                 Case{"train-8.01.mp3", 8 + 1 / 30.0},
                 Case{"bus2-vroom-to-stop-2.10.mp3", 2 + 10 / 30.0},
                 Case{"cake-candle-ding-single-shot-1.21.mp3", 1 + 21 / 30.0},
                 Case{"sfx\\bus1-honk-1.29.mp3", 1 + 29 / 30.0},
                 Case{"sfx/color-wipe-transit2-reverse-0.25.mp3", 25 / 30.0},
                 Case{"C:\\styles\\S00002_Playset2\\sfx\\pencil-whoosh-single-1.01.mp3", 1 + 1 / 30.0},
                 Case{"long-123.00.wav", 123},
                 Case{"silent-0.00.mp3", 0}}) {
    std::optional<double> seconds = SoundNameSeconds(c.name);
    ASSERT_TRUE(seconds.has_value()) << c.name;
    EXPECT_NEAR(*seconds, c.seconds, 1e-9) << c.name;
  }
}

TEST(SoundNameSeconds, GivesNothingForANameWithoutALength) {
  // Each name breaks one rule. They lack a dash or a point, or have one or three frame digits or
  // frames of 30. Others have a non-digit, sign, space or empty seconds part, or a letter in the
  // frames. The rest have no extension, a length only in a folder, or are empty or bare
  // punctuation.
  for (std::string_view name : {"music.mp3", "beep-7.mp3", "beep-7.5.mp3", "beep-7.123.mp3", "beep-7.30.mp3",
                                "beep-x.10.mp3", "beep-+1.10.mp3", "beep- 1.10.mp3", "beep-.10.mp3", "beep-7.1a.mp3",
                                "beep-7.10", "sfx-1.10/beep.mp3", "", "-", ".mp3"})
    EXPECT_FALSE(SoundNameSeconds(name).has_value()) << name;
}

}  // namespace
}  // namespace host::media
