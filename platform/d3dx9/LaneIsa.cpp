/*
 * Detects once which lane instruction sets the machine supports, always starting with Portable and
 * adding the wider ones in order, and keeps one process-wide current choice in an atomic. That
 * choice starts as the set ZORAL_LANE_ISA names, if it was detected, else the widest found;
 * SetLaneIsa accepts only detected sets.
 */
#include "platform/d3dx9/LaneIsa.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace platform::hlsl {
namespace {

std::vector<LaneIsa> Detect() {
  std::vector<LaneIsa> isas{LaneIsa::Portable};
  __builtin_cpu_init();
  if (__builtin_cpu_supports("sse4.2")) isas.push_back(LaneIsa::Sse4);
  if (__builtin_cpu_supports("avx2")) isas.push_back(LaneIsa::Avx2);
  // AVX-512 counts only with all four features, the set BorderLanes16 is compiled for.
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
      __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl"))
    isas.push_back(LaneIsa::Avx512);
  return isas;
}

const std::vector<LaneIsa>& Available() {
  // A function-local static, so detection runs once, even with concurrent first callers.
  static const std::vector<LaneIsa> isas = Detect();
  return isas;
}

// The widest, or the one ZORAL_LANE_ISA names (portable, sse4, avx2, avx512)
// when the machine has it: for comparing them in a bench.
LaneIsa Initial() {
  if (const char* name = std::getenv("ZORAL_LANE_ISA"))
    for (LaneIsa isa : Available())
      if (std::strcmp(name, LaneIsaName(isa)) == 0) return isa;
  // An unknown or undetected name falls through to here. Portable is always first, so back() is
  // never taken on an empty list.
  return Available().back();
}

std::atomic<LaneIsa>& Current() {
  static std::atomic<LaneIsa> current{Initial()};
  return current;
}

}  // namespace

std::vector<LaneIsa> AvailableLaneIsas() { return Available(); }

LaneIsa CurrentLaneIsa() { return Current().load(std::memory_order_relaxed); }

bool SetLaneIsa(LaneIsa isa) {
  const auto& isas = Available();
  if (std::find(isas.begin(), isas.end(), isa) == isas.end()) return false;
  Current().store(isa, std::memory_order_relaxed);
  return true;
}

const char* LaneIsaName(LaneIsa isa) {
  switch (isa) {
    case LaneIsa::Portable:
      return "portable";
    case LaneIsa::Sse4:
      return "sse4";
    case LaneIsa::Avx2:
      return "avx2";
    case LaneIsa::Avx512:
      return "avx512";
  }
  // Reached only for a value outside the enumerators.
  return "?";
}

}  // namespace platform::hlsl
