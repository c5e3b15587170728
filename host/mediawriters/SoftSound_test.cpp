/*
 * Checks SoftSound at 44.1 kHz. Both kinds must peak near -20 dB and fade in and out at the edges,
 * and a tone's seed must pick its pitch. The same seed must repeat its samples while another seed
 * or kind changes them. Filling in pieces must match one fill, with silence past the length.
 */
#include "host/mediawriters/SoftSound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace host::media {
namespace {

constexpr int kRate = 44100;

// With `count` greater than `length`, the samples past the length are expected to be zero.
std::vector<std::int16_t> Samples(SoundKind kind, std::uint32_t seed, std::int64_t length, std::size_t count) {
  std::vector<std::int16_t> samples(count);
  SoftSound(kind, seed, kRate, length).Fill(samples);
  return samples;
}

int Peak(const std::vector<std::int16_t>& samples) {
  int peak = 0;
  for (int s : samples) peak = std::max(peak, std::abs(s));
  return peak;
}

TEST(SoftSound, IsAudibleButSoftAndStartsAndStopsWithoutAClick) {
  struct Case {
    SoundKind kind;
    std::uint32_t seed;
  };
  for (auto c : {Case{SoundKind::Tone, 0}, Case{SoundKind::Tone, 10}, Case{SoundKind::Noise, 3},
                 Case{SoundKind::Noise, 11}, Case{SoundKind::Noise, 40}}) {
    const auto samples = Samples(c.kind, c.seed, kRate, kRate);
    // 3277 is kPeak times 32767, 3276.7, rounded; the envelope and the waveform never exceed 1.
    EXPECT_LE(Peak(samples), 3277) << c.seed;  // -20 dB of full scale
    EXPECT_GE(Peak(samples), 1000) << c.seed;
    // Ten milliseconds of fade at either end.
    EXPECT_LE(std::abs(samples.front()), 10) << c.seed;
    // The fade spans 441 samples here; the last sample has one sample to the end, so it is scaled
    // by 1/441, about 7 at most.
    EXPECT_LE(std::abs(samples.back()), 10) << c.seed;
    // The first 44 samples are scaled by at most 44/441 of the peak, about 330, below 400.
    const std::vector<std::int16_t> start(samples.begin(), samples.begin() + 44);
    EXPECT_LE(Peak(start), 400) << c.seed;
  }
}

TEST(SoftSound, TheSeedPicksTheTonesPitch) {
  struct Case {
    std::uint32_t seed;
    int hertz;
  };
  // Seed 3 picks 329.63 Hz and seed 10 picks 880 Hz. Seed 11 wraps past the eleven pitches back to
  // 220 Hz.
  for (auto c : {Case{0, 220}, Case{3, 330}, Case{5, 440}, Case{10, 880}, Case{11, 220}}) {
    const auto samples = Samples(SoundKind::Tone, c.seed, kRate, kRate);
    // The octave above adds no zero crossings: sin x + sin 2x / 4 = sin x (1 + cos x / 2).
    int crossings = 0;
    // A zero sample counts as non-negative, so each cycle gives two sign changes and one second
    // gives about twice the pitch.
    for (std::size_t i = 1; i < samples.size(); ++i) crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    EXPECT_NEAR(crossings, 2 * c.hertz, 3) << c.seed;
  }
}

TEST(SoftSound, SeedsGiveDifferentSoundsAndTheSameSeedTheSameOne) {
  for (SoundKind kind : {SoundKind::Tone, SoundKind::Noise}) {
    // Seeds 4 and 5 pick different pitches and different noise sequences.
    const auto first = Samples(kind, 4, kRate, 4096);
    EXPECT_EQ(first, Samples(kind, 4, kRate, 4096));
    EXPECT_NE(first, Samples(kind, 5, kRate, 4096));
  }
  // Same seed, different kind: the kind alone must change the output.
  EXPECT_NE(Samples(SoundKind::Tone, 4, kRate, 4096), Samples(SoundKind::Noise, 4, kRate, 4096));
}

TEST(SoftSound, FillsInPiecesAsInOneAndIsSilentPastItsLength) {
  for (SoundKind kind : {SoundKind::Tone, SoundKind::Noise}) {
    // A length of 3000 read into 4000 samples leaves the last 1000 as silence.
    const auto whole = Samples(kind, 9, 3000, 4000);
    SoftSound sound(kind, 9, kRate, 3000);
    std::vector<std::int16_t> pieces(4000);
    // Pieces of 1152 leave a last piece of 544. This checks that position and filter state carry
    // over between Fill calls.
    for (std::size_t at = 0; at < pieces.size(); at += 1152)
      sound.Fill(std::span(pieces).subspan(at, std::min<std::size_t>(1152, pieces.size() - at)));
    EXPECT_EQ(pieces, whole);
    EXPECT_TRUE(std::all_of(whole.begin() + 3000, whole.end(), [](std::int16_t s) { return s == 0; }));
    // Guards against passing trivially with an all-silent sound.
    EXPECT_NE(Peak(whole), 0);
  }
}

}  // namespace
}  // namespace host::media
