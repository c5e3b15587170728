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
// straightforward scan, much faster. It works on blocks of 32 starts:
//  - a later j can only win when previous[j] itself exceeds the best value so
//    far (the gap penalty is not above 0), so blocks whose largest previous
//    value does not are skipped, and the scan ends where no later block has one;
//  - in a block that may hold a winner, scanning in order ends at the first of
//    the block's largest values when that exceeds the best so far, and nowhere
//    new otherwise, which many values at a time find at once. The sums are the
//    scalar ones: single precision, nothing fused.
#include <cstdint>
#include <span>
#include <vector>

namespace constr {

class PreviousStartScan {
 public:
  // The instructions that handle many values at a time.
  enum class Instructions { kBest, kPortable, kAvx2, kAvx512 };
  static bool Supported(Instructions instructions);

  // `gap`: the penalty for each gap length 0 .. D, none above 0.
  explicit PreviousStartScan(std::span<const float> gap, Instructions instructions = Instructions::kBest);

  // `previous`, `row` and `choices` hold D + 1 entries.
  void Choose(std::span<const float> previous, std::span<float> row, std::span<std::int32_t> choices);

  // The straightforward scan: the oracle that Choose is held to.
  static void ChooseReference(std::span<const float> gap, std::span<const float> previous, std::span<float> row,
                              std::span<std::int32_t> choices);

  static constexpr std::int32_t kBlock = 32;
  // In the block of 32 sums previous[k] + gap[k], counting only k = first ..
  // last: the first k whose sum is the largest, when that exceeds `best`;
  // otherwise -1.
  using BlockWinnerFn = std::int32_t (*)(const float* previous, const float* gap, float best, std::int32_t first,
                                         std::int32_t last);

 private:
  std::int32_t slack_;
  // reversedGap_[k] = gap[D - k], then a block of padding: for a fixed t the
  // penalties of increasing j lie side by side, from reversedGap_[D - t].
  std::vector<float> reversedGap_;
  // The previous row, padded to whole blocks.
  std::vector<float> previous_;
  std::vector<float> blockMaximum_;
  std::vector<float> laterMaximum_;  // the largest of the block and all after it
  BlockWinnerFn blockWinner_;
};

}  // namespace constr
