#pragma once
// What libavformat itself finds in a written file: the container and the
// codec of each stream, by libav's names ("mp3", "asf"; "mp3", "wmv2", "wmav2").
#include <filesystem>
#include <string>
#include <vector>

namespace host::media::testing {

struct Probed {
  std::string container;
  std::vector<std::string> codecs;
};

// Empty when libavformat cannot open the file.
Probed Probe(const std::filesystem::path& path);

}  // namespace host::media::testing
