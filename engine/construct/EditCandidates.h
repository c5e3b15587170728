#pragma once
// The points of a video item's source where a piece of it may begin or end
// without showing a cut of the source: the start and the end of each usable
// range and the shot boundaries strictly inside it. The transition selector
// widens media pieces up to these points (less a margin) for the overlap of a
// transition.
//
// The points are kept in ascending order (the host gives ranges and
// boundaries ascending); values that are not finite cannot be placed and are
// left out. A query with no point on its side answers the nearest point on the
// other side, and the queried time itself when the item has no points at all.
#include <cstddef>
#include <span>
#include <vector>

#include "engine/HostDataRef.h"
#include "engine/construct/ShotRecord.h"

namespace constr {

class EditCandidates {
 public:
  // Which end of a piece moves out when it is widened.
  enum class Towards { kEnd, kStart };

  // Seconds kept between a widened piece and the candidate that bounds it.
  static constexpr float kMargin = 0.1f;
  // Seconds by which NextCandidate also accepts a point just before its time.
  static constexpr float kNextSlack = 0.001f;
  // More points than this make the host's ranges and boundaries unusable
  // (InvalidHostDataError).
  static constexpr std::size_t kMostPoints = std::size_t{1} << 20;

  EditCandidates() = default;
  EditCandidates(std::span<const FloatPair> ranges, std::span<const float> boundaries);

  // The last point at or before t.
  float PrevCandidate(float t) const;
  // The first point at or after t - kNextSlack.
  float NextCandidate(float t) const;
  // The first point after t; infinity when there is none.
  float FirstAfter(float t) const;
  // Seconds between the points that bound a piece of this item (start and end
  // in its source): NextCandidate(end) - PrevCandidate(start).
  float SourceRoom(const ShotRecord& piece) const;
  // Lengthens the piece by ratio x extra seconds, moving the given end out and
  // staying kMargin inside the points that bound it; the other end gives way
  // when that end cannot go far enough. A piece with no room for the margins
  // stays as it is.
  void ExtendSourceShot(ShotRecord& piece, float ratio, float extra, Towards towards) const;

  const std::vector<float>& Points() const { return points_; }

 private:
  std::vector<float> points_;
};

}  // namespace constr
