#include "engine/construct/SegmentReshaping.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace constr {
namespace {

// What is left of a record after its last piece and is dropped: this share of
// its length, or less.
constexpr float kDroppedRest = 0.2f;

float Length(const ShotRecord& record) { return record.end - record.start; }

// `record` absorbs `next`. Where the two touch the sum is the next one's end
// exactly, so merged segments stay back to back with those after them.
void Absorb(ShotRecord& record, const ShotRecord& next) {
  record.end = next.start == record.end ? next.end : record.end + Length(next);
}

void Renumber(ShotList& list) {
  for (std::size_t i = 0; i < list.size(); ++i) list[i].position = static_cast<std::int32_t>(i);
}

float Middle(const ShotRecord& record) { return (record.start + record.end) / 2.0f; }

}  // namespace

void MergeJoined(ShotList& segments, ShotList& media, const std::vector<bool>& joinsNext) {
  if (segments.size() != media.size()) throw std::logic_error("constr::MergeJoined: lists of different lengths");
  ShotList mergedSegments, mergedMedia;
  for (std::size_t i = 0; i < segments.size();) {
    ShotRecord segment = segments[i];
    ShotRecord piece = media[i];
    std::size_t last = i;
    while (last + 1 < segments.size() && last < joinsNext.size() && joinsNext[last]) {
      ++last;
      Absorb(segment, segments[last]);
      Absorb(piece, media[last]);
    }
    mergedSegments.push_back(segment);
    mergedMedia.push_back(piece);
    i = last + 1;
  }
  segments = std::move(mergedSegments);
  media = std::move(mergedMedia);
  Renumber(segments);
  Renumber(media);
}

ShotList SplitAtShotEnds(const ShotList& media, const VideoVirtualSrc& source) {
  const float axisEnd = source.TotalLength();
  ShotList pieces;
  pieces.reserve(media.size());
  for (const ShotRecord& record : media) {
    // Nothing lies past the axis; a record that reaches beyond it ends there.
    const float length = std::max(std::min(record.end, axisEnd) - record.start, 0.0f);
    float t = record.start;
    float rest = length;
    do {
      ShotRecord& piece = pieces.emplace_back(record);
      piece.start = t;
      const float shotEnd = source.ShotEndAt(t);
      if (shotEnd > t && shotEnd - t < rest) {
        // Landing on the shot's end exactly starts the next piece in the next shot.
        piece.end = shotEnd;
        rest -= shotEnd - t;
        t = shotEnd;
      } else {
        piece.end = t + rest;
        rest = 0.0f;
      }
    } while (rest > kDroppedRest * length);
  }
  return pieces;
}

void DistributeSegments(ShotList& segments, ShotList& pieces) {
  ShotList distributed;
  distributed.reserve(pieces.size());
  std::size_t next = 0;
  for (const ShotRecord& segment : segments) {
    const std::size_t first = next;
    float total = 0.0f;
    while (next < pieces.size() && pieces[next].position == segment.position) total += Length(pieces[next++]);
    const std::size_t count = next - first;
    if (count == 0) throw std::logic_error("constr::DistributeSegments: a segment without media");
    float at = segment.start;
    for (std::size_t k = first; k < next; ++k) {
      ShotRecord& share = distributed.emplace_back(segment);
      share.start = at;
      // Pieces of no length at all share the segment evenly.
      const float part = total > 0.0f ? Length(pieces[k]) / total : 1.0f / static_cast<float>(count);
      share.end = k + 1 == next ? segment.end : at + Length(segment) * part;
      at = share.end;
    }
  }
  if (next != pieces.size()) throw std::logic_error("constr::DistributeSegments: media without a segment");
  segments = std::move(distributed);
  Renumber(pieces);
}

void MergePictureRuns(ShotList& segments, ShotList& media, const VideoVirtualSrc& source) {
  if (segments.size() != media.size()) throw std::logic_error("constr::MergePictureRuns: lists of different lengths");
  std::vector<std::int32_t> pictureShot(media.size(), -1);
  for (std::size_t i = 0; i < media.size(); ++i) {
    const float middle = Middle(media[i]);
    const bool picture = source.IsPictureAt(middle);
    segments[i].picture = media[i].picture = picture ? 1 : 0;
    if (picture) pictureShot[i] = source.ShotIndexAt(middle);
  }
  std::vector<bool> sameShot(media.empty() ? 0 : media.size() - 1, false);
  for (std::size_t i = 0; i < sameShot.size(); ++i)
    sameShot[i] = pictureShot[i] >= 0 && pictureShot[i] == pictureShot[i + 1];
  MergeJoined(segments, media, sameShot);
}

}  // namespace constr
