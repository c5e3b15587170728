#pragma once
// What the media detector (IMediaDet, as the styles and the editing services
// use it) reads from a written file, stream by stream.
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/des/des.h"

namespace host::media::testing {

struct DetectedStream {
  GUID majorType{};
  GUID subtype{};
  double seconds = -1;
  std::optional<double> frameRate;
};

// Empty when the detector cannot open the file. COM must be initialised.
std::vector<DetectedStream> Detect(const std::filesystem::path& path);

}  // namespace host::media::testing
