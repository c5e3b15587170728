#pragma once
// Checks of the sounds a style attaches to its overlay animations, for the
// styles' tests: each item as the style's table gives it, in seconds, against
// the fractions of the animation's length that SoundFX keeps.
#include <gtest/gtest.h>

#include <string>

#include "timeline/SoundFX.h"

namespace testing_support {

// A table row. Times are seconds (the length of the animation is `unit`);
// mediaStart and mediaStop are seconds of the sound file; -1 is "none".
struct WantedSound {
  const char16_t* file;
  double start, fadeIn, fadeOut, end, mediaStart, mediaStop, level;
};

inline void ExpectSoundItem(const SoundFX::Item& got, const WantedSound& want, double unit) {
  EXPECT_EQ(got.name, want.file);
  EXPECT_NEAR(got.start, want.start / unit, 1e-5);
  EXPECT_NEAR(got.fadeIn, want.fadeIn / unit, 1e-5);
  EXPECT_NEAR(got.fadeOut, want.fadeOut / unit, 1e-5);
  EXPECT_NEAR(got.end, want.end / unit, 1e-5);
  if (want.end < 0) {
    EXPECT_LT(got.end, got.start) << "-1 stays before the start";
  }
  EXPECT_NEAR(got.mediaStart, want.mediaStart, 1e-5);
  EXPECT_NEAR(got.mediaStop, want.mediaStop, 1e-4);
  EXPECT_EQ(got.rateExponent, 0.0f);
  EXPECT_NEAR(got.level, want.level, 1e-6);
}

}  // namespace testing_support
