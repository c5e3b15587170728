#pragma once
// Picks the best onset inside a window around a planned cut: each onset in the
// window scores its strength less a penalty that is 1 at the window's edges and
// the target penalty at the target, falling and rising linearly between.
#include <vector>

#include "engine/HostDataRef.h"

namespace constr {

class CutWindowScorer {
 public:
  CutWindowScorer();

  // Offsets in seconds from the query time.
  void SetWindow(float low, float high, float target);
  void SetTargetPenalty(float penalty) { targetPenalty_ = penalty; }
  // Keeps the onsets' times and strengths, times measured from `origin`.
  void SetEvents(const HostDataRef<ITimedData>& onsets, float origin);

  // The time of the best-scoring onset in the window around `time`, counting
  // only scores above -1; the earlier onset of the list on equal scores; -1
  // when there is none.
  float Best(float time) const;

 private:
  float low_ = 0.5f;
  float high_ = 2.0f;
  float target_ = 1.0f;
  float targetPenalty_ = 0.5f;
  float origin_ = 0.0f;
  std::vector<float> values_;
  std::vector<float> times_;
  // The times are numbers in ascending order: the window is found by search.
  bool timesSorted_ = true;
};

}  // namespace constr
