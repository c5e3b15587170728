#pragma once
// Sample movies for style folders and tests: a few seconds of ASF with
// WMV v2 video (a generated picture sequence) and optionally WMA v2 sound,
// written whole and the same bytes on every run.
#include <cstdint>
#include <filesystem>

namespace host::media {

struct MovieSpec {
  int width = 320;           // even, 16 to 1920
  int height = 240;          // even, 16 to 1088
  int framesPerSecond = 25;  // 1 to 60
  double seconds = 4;        // (0, 600]
  std::uint32_t seed = 0;    // picks the colours, the moving shape's path and the tone
  bool withSound = false;    // a soft tone beside the pictures (22.05 kHz mono)
};

// Writes `path` as ASF with one WMV v2 video stream of seconds x framesPerSecond
// frames (rounded, at least four), and a WMA v2 sound stream as long when asked.
// Throws std::invalid_argument for a movie outside the ranges above, and
// std::runtime_error when the file cannot be written or libav refuses; then
// `path` is as it was.
void WriteSampleMovie(const std::filesystem::path& path, const MovieSpec& wanted);

}  // namespace host::media
