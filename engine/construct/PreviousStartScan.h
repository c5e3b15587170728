#pragma once
// The inner step of the partition's dynamic programme: for each candidate start
// t = 0 .. D of a segment (counted from its lowest start), the start j of the
// previous segment (counted from that one's lowest start) that maximises
// previous[j] + gap[t - j], for j from the choice made for t - 1 (0 for t = 0)
// up to t. Only a strictly greater value replaces the current choice, so ties
// keep the smaller j, and a value that is not a number never wins. The best
// value is added to row[t].
//
// Choose gives exactly the choices and sums of ChooseReference, the
// straightforward scan, much faster: a later j can only win when previous[j]
// itself exceeds the best value so far (the gap penalty is negative), so
// stretches whose largest previous value does not are skipped, and the others
// are compared many values at a time.
#include <cstdint>
#include <span>
#include <vector>

namespace constr {

class PreviousStartScan {
 public:
  // The instructions that compare many values at a time.
  enum class Instructions { kBest, kPortable, kAvx2, kAvx512 };
  static bool Supported(Instructions instructions);

  // `gap`: the penalty for each gap length 0 .. D, none above 0.
  explicit PreviousStartScan(std::span<const float> gap, Instructions instructions = Instructions::kBest);

  // `previous`, `row` and `choices` hold D + 1 entries.
  void Choose(std::span<const float> previous, std::span<float> row, std::span<std::int32_t> choices);

  // The straightforward scan: the oracle that Choose is held to.
  static void ChooseReference(std::span<const float> gap, std::span<const float> previous, std::span<float> row,
                              std::span<std::int32_t> choices);

 private:
  // Values per block of the previous row: its largest value is asked before
  // the block is scanned.
  static constexpr std::int32_t kBlock = 32;

  // True when a value previous[k] + reversedGap[k] of one whole block
  // (k = 0 .. kBlock - 1) exceeds `best`; vectorised where the processor
  // allows. The sums are the scalar ones: single precision, no fused steps.
  using AnyAboveFn = bool (*)(const float* previous, const float* reversedGap, float best);

  std::int32_t slack_;
  // reversedGap_[k] = gap[D - k]: for a fixed t the penalties of increasing j
  // lie side by side, starting at reversedGap_[D - t].
  std::vector<float> reversedGap_;
  std::vector<float> blockMaximum_;
  std::vector<float> laterMaximum_;  // the largest of the block and all after it
  AnyAboveFn anyAbove_;
};

}  // namespace constr
