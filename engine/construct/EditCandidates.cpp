/*
 * Builds a sorted list of a video item's edit points from its usable ranges and shot boundaries,
 * and answers nearest-point queries on it by binary search. The constructor counts the points of
 * every range before storing any, so an oversized input throws before the list grows.
 * PrevCandidate and NextCandidate then bound a piece for SourceRoom and ExtendSourceShot.
 */
#include "engine/construct/EditCandidates.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/Exceptions.h"

namespace constr {

EditCandidates::EditCandidates(std::span<const FloatPair> ranges, std::span<const float> boundaries) {
  std::vector<float> inside;
  for (float x : boundaries)
    if (std::isfinite(x)) inside.push_back(x);
  // Sorted so that each range's inside boundaries form one contiguous run, found by the two
  // searches below.
  std::sort(inside.begin(), inside.end());

  // The boundaries strictly inside each usable range, counted before any is
  // taken.
  struct Span {
    float start, end;
    std::vector<float>::const_iterator first, last;
  };
  std::vector<Span> spans;
  std::size_t total = 0;
  for (const auto& [start, end] : ranges) {
    if (!std::isfinite(start) || !std::isfinite(end)) continue;
    const auto first = std::upper_bound(inside.cbegin(), inside.cend(), start);
    // A range whose end is not above its start gets no inside boundary, but both its ends are
    // still kept.
    const auto last = end > start ? std::lower_bound(first, inside.cend(), end) : first;
    total += 2 + static_cast<std::size_t>(last - first);
    if (total > kMostPoints)
      throw InvalidHostDataError("a video item has more than " + std::to_string(kMostPoints) + " edit points");
    spans.push_back({start, end, first, last});
  }

  points_.reserve(total);
  for (const Span& span : spans) {
    points_.push_back(span.start);
    points_.insert(points_.end(), span.first, span.last);
    points_.push_back(span.end);
  }
  // Ranges may overlap or touch, so points can repeat; this sort orders them across ranges.
  std::sort(points_.begin(), points_.end());
}

float EditCandidates::PrevCandidate(float t) const {
  if (points_.empty()) return t;
  const auto after = std::upper_bound(points_.begin(), points_.end(), t);
  return after == points_.begin() ? points_.front() : *(after - 1);
}

float EditCandidates::NextCandidate(float t) const {
  if (points_.empty()) return t;
  // With points 1, 3, 7, 10: t 7.0005 searches from 6.9995 and answers 7, while t 7.002 searches
  // from 7.001 and answers 10.
  const auto at = std::lower_bound(points_.begin(), points_.end(), t - kNextSlack);
  return at == points_.end() ? points_.back() : *at;
}

float EditCandidates::FirstAfter(float t) const {
  const auto after = std::upper_bound(points_.begin(), points_.end(), t);
  return after == points_.end() ? std::numeric_limits<float>::infinity() : *after;
}

float EditCandidates::SourceRoom(const ShotRecord& piece) const {
  return NextCandidate(piece.end) - PrevCandidate(piece.start);
}

void EditCandidates::ExtendSourceShot(ShotRecord& piece, float ratio, float extra, Towards towards) const {
  const float s = piece.start;
  const float e = piece.end;
  const float lo = PrevCandidate(s) + kMargin;
  const float hi = NextCandidate(e) - kMargin;
  const float wanted = (e - s) + ratio * extra;
  float start = 0.0f;
  float end = 0.0f;
  // Example with points 0, 3, 7, 10, piece 4..6 and extra 1.5 towards the end: wanted 3.5, lo 3.1,
  // hi 6.9, so end is min(7.5, 6.9) = 6.9 and start is max(3.4, 3.1) = 3.4.
  if (towards == Towards::kEnd) {
    end = std::min(s + wanted, hi);
    start = std::max(end - wanted, lo);
  } else {
    start = std::max(e - wanted, lo);
    end = std::min(start + wanted, hi);
  }
  // Bounds closer than the two margins would turn the piece inside out.
  if (!(start <= end)) return;
  piece.start = start;
  piece.end = end;
}

}  // namespace constr
