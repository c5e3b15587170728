#pragma once
// Which instruction set the pixel programs' lanes run on (hlsl.h): the widest
// the machine has unless a test or bench chooses one. Every choice gives the
// same bytes; only the speed differs.
#include <vector>

#include "platform/base/types.h"

namespace platform::hlsl {

enum class LaneIsa { Portable, Sse4, Avx2, Avx512 };
inline constexpr int kLaneIsas = 4;

// The instruction sets this machine runs, Portable first.
ZORAL_API std::vector<LaneIsa> AvailableLaneIsas();
ZORAL_API LaneIsa CurrentLaneIsa();
// Chooses `isa`, which must be available; false (and no change) if it is not.
ZORAL_API bool SetLaneIsa(LaneIsa isa);
ZORAL_API const char* LaneIsaName(LaneIsa isa);

// Restores the choice made before it when it ends (tests and benches that
// choose one).
class LaneIsaKept {
 public:
  LaneIsaKept() : saved_(CurrentLaneIsa()) {}
  ~LaneIsaKept() { SetLaneIsa(saved_); }
  LaneIsaKept(const LaneIsaKept&) = delete;
  LaneIsaKept& operator=(const LaneIsaKept&) = delete;

 private:
  LaneIsa saved_;
};

}  // namespace platform::hlsl
