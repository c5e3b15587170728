// Runs a fuzz harness once on every file of the folders (or files) named on the
// command line, so that a normal build replays the seed corpus as a test. A
// harness reports a fault by crashing or by a sanitizer report; the driver
// fails when a folder is missing or holds no file, so a lost corpus is seen.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

// Harnesses run their sampled round trips on every seed (tests/fuzz/FuzzSample.h).
extern "C" bool ZoralFuzzReplayingSeeds() { return true; }

namespace {

bool RunFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    return false;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A private copy of exactly the input's size, so a read past the end is seen.
  std::vector<std::uint8_t> exact(bytes);
  LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SEED-FOLDER-OR-FILE...\n", argv[0]);
    return 2;
  }
  int ran = 0;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path place(argv[i]);
    std::error_code ec;
    if (std::filesystem::is_regular_file(place, ec)) {
      if (!RunFile(place)) return 1;
      ++ran;
      continue;
    }
    if (!std::filesystem::is_directory(place, ec)) {
      std::fprintf(stderr, "no seed folder %s\n", place.c_str());
      return 1;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(place))
      if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      if (!RunFile(file)) return 1;
      ++ran;
    }
  }
  if (ran == 0) {
    std::fprintf(stderr, "no seeds found\n");
    return 1;
  }
  std::printf("%d seeds ran\n", ran);
  return 0;
}
