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
// straightforward scan, in near-linear time on the rows a construction meets.
// Sums are the scalar ones (single precision, nothing fused), and because
// single-precision addition rounds monotonically in each operand, a bound on
// the operands bounds the rounded sums too. A range of starts is skipped unless
// its bound is strictly greater than the best value so far: nothing in it could
// replace the best, by the scan's own tie rule. A bound that is not a number
// skips nothing.
//  - With penalties that never fall (the partition's), only the records can
//    win: the starts after the choice whose previous value exceeds that of the
//    choice and of every start between. They are kept as t moves on, and a run
//    of them gives at most the previous value of its last plus the penalty of
//    its first; runs are halved from left to right while their bounds allow.
//  - With any other penalties, the previous row lies in leaves of 32 starts
//    under a tree of range maxima (values that are not numbers left out); the
//    starts from a on give at most their largest previous value plus the
//    largest penalty of a gap up to t - a. The tree is walked from left to
//    right, and the leaves left are scanned many sums at a time for the first
//    of their largest sums above the best.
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
  // Builds the tree of range maxima over previous_.
  void BuildMaxima();
  // The choice for t, starting from `choice` whose value `best` holds, by
  // the bounds of the tree's ranges; the value chosen into `best`.
  std::int32_t RangeChoice(std::int32_t t, std::int32_t choice, float& best) const;
  // The same with rising penalties, by the bounds of runs of the records
  // records_[first .. last - 1].
  std::int32_t RecordChoice(std::int32_t t, std::int32_t choice, float& best, std::int32_t first,
                            std::int32_t last) const;

  // Runs of up to this many records are read one by one.
  static constexpr std::int32_t kFewRecords = 16;

  std::int32_t slack_;
  // reversedGap_[k] = gap[D - k], then a block of padding: for a fixed t the
  // penalties of increasing j lie side by side, from reversedGap_[D - t].
  std::vector<float> reversedGap_;
  // The previous row, padded to whole leaves.
  std::vector<float> previous_;
  // With penalties that fall somewhere only: gapBound_[e], the largest
  // penalty of gaps 0 .. e (those that are numbers), and a tree over the
  // leaves, whose count is padded to a power of two: node 1 is the root, node
  // n has children 2n and 2n + 1, leaf b is node leaves_ + b. Each holds the
  // largest number of previous_ under it.
  std::vector<float> gapBound_;
  std::int32_t leaves_ = 0;
  std::vector<float> maximum_;
  // Whether the penalties never fall (and are all numbers).
  bool rising_;
  // With rising penalties, room for the records of a row: the starts j after
  // the choice up to t whose previous value exceeds that of the choice and of
  // every start between, in order.
  std::vector<std::int32_t> records_;
  BlockWinnerFn blockWinner_;
};

}  // namespace constr
