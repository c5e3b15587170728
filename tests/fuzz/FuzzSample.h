#pragma once
// Which inputs run a harness's expensive round trips. While fuzzing, one input
// in `every`, picked by a hash of its bytes, so a run stays reproducible and a
// finding replays alike; the seed replay (ReplaySeeds.cpp) runs them on every
// seed.
#include <cstddef>
#include <cstdint>

extern "C" __attribute__((weak)) bool ZoralFuzzReplayingSeeds();

namespace testing_support {

inline bool FuzzSample(const std::uint8_t* data, std::size_t size, std::uint64_t every) {
  if (ZoralFuzzReplayingSeeds && ZoralFuzzReplayingSeeds()) return true;
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
  return hash % every == 0;
}

}  // namespace testing_support
