#pragma once
// Sound files for style folders and tests: real MP3 streams of a soft
// generated sound, as long as asked, written whole and the same bytes on every
// run.
#include <cstdint>
#include <filesystem>

#include "host/mediawriters/SoftSound.h"

namespace host::media {

struct SoundSpec {
  double seconds = 1.0;
  SoundKind kind = SoundKind::Tone;
  std::uint32_t seed = 0;  // different seeds give different sounds
};

// The longest sound written: an hour.
inline constexpr double kMaxSoundSeconds = 3600;

// Writes `path` as an MP3 stream (MPEG-1 layer III, 44.1 kHz mono, 64 kbit/s)
// whose length, as the media detector reads it, is wanted.seconds to within half
// an MP3 frame (13 ms); never shorter than two frames (52 ms). Throws
// std::invalid_argument for a length that is not in (0, kMaxSoundSeconds], and
// std::runtime_error when the file cannot be written or libav refuses; then
// `path` is as it was.
void WriteMp3Sound(const std::filesystem::path& path, const SoundSpec& wanted);

}  // namespace host::media
