#pragma once
// Small file chores of the tests: content in and out, entries of a folder.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace host::media::testing {

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

inline int EntriesIn(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  return static_cast<int>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

}  // namespace host::media::testing
