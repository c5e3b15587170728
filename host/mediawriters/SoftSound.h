#pragma once
// Generated sound for sample content: 16-bit samples of a soft tone or of
// gently filtered noise, faded in and out so that it starts and stops without
// a click. The same kind, seed, rate and length give the same samples in every
// build: the samples are rounded to integers before any encoder sees them.
#include <cstdint>
#include <span>

namespace host::media {

enum class SoundKind { Tone, Noise };

class SoftSound {
 public:
  // `seed` picks the tone's pitch, or the noise's sequence and brightness.
  SoftSound(SoundKind kind, std::uint32_t seed, int sampleRate, std::int64_t length);

  // The next samples; past the length they are silence.
  void Fill(std::span<std::int16_t> out);

 private:
  double Tone();
  double Noise();
  double Envelope() const;

  SoundKind kind_;
  int sampleRate_;
  std::int64_t length_;
  std::int64_t position_ = 0;
  double angularStep_ = 0;  // tone: radians a sample
  std::uint32_t noiseState_ = 0;
  double smoothing_ = 0;  // noise: the low-pass filter's coefficient
  double noiseGain_ = 0;
  double filtered_ = 0;
};

}  // namespace host::media
