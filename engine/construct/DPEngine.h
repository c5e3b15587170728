#pragma once
// Places one piece of the virtual video axis per music segment by dynamic
// programming on a grid of 0.25 s quanta. The pieces keep the music's order and
// do not overlap; each piece scores for highlights, against shot boundaries
// (most near its edges), for good material, for matching its segment's target
// descriptor and for a little random jitter, and consecutive pieces are pushed
// apart by a gap penalty.
//
// The back-pointers (K rows of D + 1 starts, D being the slack) live in a
// temporary file; memory holds two score rows and one row of back-pointers.
// Before each segment but the first the cancel flag is checked and progress
// 10 + 60 g / K reported.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/construct/WorkingLists.h"

namespace constr {

class DPEngine {
 public:
  static constexpr float kQuantum = 0.25f;

  DPEngine() = default;
  virtual ~DPEngine() = default;
  DPEngine(const DPEngine&) = delete;
  DPEngine& operator=(const DPEngine&) = delete;

  // `wanted` holds each segment's wanted media length (end - start); entries
  // with the picture flag set take no part. Scene starts ascend; a descriptor
  // shorter than its target reads as 0 where it ends. Targets and weights
  // come one per segment, a weight of 0 leaving its element free. Draws one
  // rand() per quantum and one per boundary (unless there is no segment).
  void Setup(const ShotList& wanted, float totalLength, const std::vector<float>& sceneStarts,
             const std::vector<std::vector<float>>& sceneFeatures,
             const std::vector<std::pair<float, float>>& highlights, const std::vector<float>& boundaries,
             const std::vector<std::vector<float>>& targets, const std::vector<std::vector<float>>& weights);
  // One start (in quanta) per segment. When the pieces do not fit, they
  // overlap evenly instead. Throws InsufficientDiskSpaceError when the
  // back-pointer file cannot be had, CancelException on a cancel request.
  void Solve(std::vector<std::int32_t>& starts);

  // Makes Solve use the straightforward argmax scan (for comparisons).
  void UseReferenceScan(bool reference) { referenceScan_ = reference; }

  std::int32_t QuantumCount() const { return quanta_; }
  const std::vector<std::int32_t>& Lengths() const { return lengths_; }

 private:
  // Segment k's score for each start lo .. lo + slack, into `scores`.
  void SegmentScores(std::size_t k, std::int64_t lo, std::int64_t slack, std::vector<float>& scores);
  // The mean of `values` over each window of `length` (at least 1), as a
  // running sum in single precision.
  static void WindowMeans(const std::vector<float>& values, std::int64_t length, std::vector<float>& means);
  // Adds to each score the mean of `quality` over its window, then 1 less the
  // mean of `distance`: the two running sums of WindowMeans side by side.
  static void AddWindowMeans(const std::vector<float>& quality, const std::vector<float>& distance,
                             std::int64_t length, std::vector<float>& scores);
  void EvenOverlap(std::vector<std::int32_t>& starts) const;

  std::int32_t quanta_ = 0;  // N
  std::vector<std::int32_t> lengths_;
  std::vector<std::pair<std::int64_t, std::int64_t>> highlights_;
  std::vector<std::int64_t> boundaries_;
  std::vector<std::vector<float>> features_;  // per scene
  std::vector<std::int32_t> sceneOf_;         // per quantum; -1: no scene, a zero descriptor
  std::vector<std::int32_t> runEnd_;          // per quantum: the next quantum of another scene, or N
  std::vector<std::vector<float>> targets_;
  std::vector<std::vector<float>> weights_;
  std::vector<float> jitter_;       // per quantum
  std::vector<float> qualityTerm_;  // per quantum
  std::int64_t total_ = 0;
  bool referenceScan_ = false;

  // Scratch of SegmentScores, kept between segments.
  std::vector<float> kernel_, bump_, window_, distanceWindow_, means_;
};

}  // namespace constr
