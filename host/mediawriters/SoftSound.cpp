#include "host/mediawriters/SoftSound.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace host::media {
namespace {

// A major pentatonic scale over two octaves from 220 Hz: any two of them sound
// well together, whichever files a style plays at once.
constexpr double kPitches[] = {220.00, 246.94, 277.18, 329.63, 369.99, 440.00, 493.88, 554.37, 659.26, 739.99, 880.00};
// Low-pass coefficients from dull to bright noise.
constexpr double kSmoothings[] = {0.05, 0.1, 0.2, 0.35};

constexpr double kPeak = 0.1;  // -20 dB of full scale
constexpr double kFadeSeconds = 0.01;

}  // namespace

SoftSound::SoftSound(SoundKind kind, std::uint32_t seed, int sampleRate, std::int64_t length)
    : kind_(kind), sampleRate_(sampleRate), length_(length) {
  const double pitch = kPitches[seed % std::size(kPitches)];
  angularStep_ = 2 * std::numbers::pi * pitch / sampleRate;
  // Xorshift must not start from zero; the multiplier spreads nearby seeds.
  noiseState_ = seed * 0x9E3779B9u + 0x6D2B79F5u;
  if (noiseState_ == 0) noiseState_ = 1;
  smoothing_ = kSmoothings[(seed / std::size(kPitches)) % std::size(kSmoothings)];
  // Filtering lowers the level (white noise in [-1, 1] has variance 1/3); this
  // brings every brightness to the same loudness, peaks near full scale.
  noiseGain_ = 0.3 / std::sqrt(smoothing_ / (2 - smoothing_) / 3);
}

double SoftSound::Tone() {
  // From the sample index, not a running phase, so no error builds up.
  const double angle = angularStep_ * static_cast<double>(position_);
  return (std::sin(angle) + 0.25 * std::sin(2 * angle)) / 1.25;
}

double SoftSound::Noise() {
  noiseState_ ^= noiseState_ << 13;
  noiseState_ ^= noiseState_ >> 17;
  noiseState_ ^= noiseState_ << 5;
  const double white = static_cast<double>(noiseState_) / 2147483648.0 - 1.0;
  filtered_ += smoothing_ * (white - filtered_);
  return std::clamp(filtered_ * noiseGain_, -1.0, 1.0);
}

double SoftSound::Envelope() const {
  const double fade = kFadeSeconds * sampleRate_;
  const double fromStart = static_cast<double>(position_) + 1;
  const double toEnd = static_cast<double>(length_ - position_);
  return std::min({1.0, fromStart / fade, toEnd / fade});
}

void SoftSound::Fill(std::span<std::int16_t> out) {
  for (std::int16_t& sample : out) {
    if (position_ >= length_) {
      sample = 0;
      continue;
    }
    const double raw = kind_ == SoundKind::Tone ? Tone() : Noise();
    sample = static_cast<std::int16_t>(std::lround(raw * Envelope() * kPeak * 32767));
    ++position_;
  }
}

}  // namespace host::media
