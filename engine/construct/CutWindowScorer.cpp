#include "engine/construct/CutWindowScorer.h"

#include <algorithm>
#include <cmath>

namespace constr {

CutWindowScorer::CutWindowScorer() {
  SetWindow(0.5f, 2.0f, 1.0f);
  SetTargetPenalty(0.5f);
}

void CutWindowScorer::SetWindow(float low, float high, float target) {
  low_ = low;
  high_ = high;
  target_ = target;
}

void CutWindowScorer::SetEvents(const HostDataRef<ITimedData>& onsets, float origin) {
  origin_ = origin;
  times_ = onsets.GetEventTimes();
  values_ = onsets.GetEventValues();
  // The host gives both lists the same length; a shorter one cuts the other.
  const std::size_t count = std::min(times_.size(), values_.size());
  times_.resize(count);
  values_.resize(count);
  timesSorted_ = std::none_of(times_.begin(), times_.end(), [](float t) { return std::isnan(t); }) &&
                 std::is_sorted(times_.begin(), times_.end());
}

float CutWindowScorer::Best(float time) const {
  const float d = time - origin_;
  const float lo = d + low_;
  const float hi = d + high_;
  const float tg = d + target_;
  const float p = targetPenalty_;

  // Onsets outside the window never count, so in a sorted list the scan
  // starts at the window and ends after it, with the same result.
  std::size_t first = 0;
  if (timesSorted_)
    first = static_cast<std::size_t>(std::lower_bound(times_.begin(), times_.end(), lo) - times_.begin());

  float best = -1.0f;
  float bestTime = -1.0f;
  for (std::size_t k = first; k < times_.size(); ++k) {
    const float o = times_[k];
    if (timesSorted_ && o > hi) break;
    if (!(o >= lo && o <= hi)) continue;
    const float penalty = o < tg ? 1.0f - (1.0f - p) * (o - lo) / (tg - lo) : p + (o - tg) * (1.0f - p) / (hi - tg);
    const float score = values_[k] - penalty;
    if (score > best) {
      best = score;
      bestTime = o;
    }
  }
  return bestTime;
}

}  // namespace constr
