// Kids5's compositor hook: the blocks of segments that its animations play over.
#include "styles/Playset5/Kids5.h"

#include <algorithm>

#include "engine/construct/BoundaryTightening.h"

namespace {

// A block lasts this share of its animation's length before it stops taking
// segments, and so does the end region of the last animation.
constexpr float kBlockShare = 0.85f;
// Segments that meet within this many seconds do not overlap.
constexpr double kOverlapTolerance = 0.0001;
// A boundary tightened to less overlap than this is a cut.
constexpr double kCutOverlap = 0.05;
// The intro's animation, and the last one of the middle cycle, with which the
// ending starts.
constexpr std::int32_t kIntroEntry = 0;
constexpr std::int32_t kLastMiddleEntry = 12;

// Media seconds per second of the segment.
double Rate(const ShotRecord& segment, const ShotRecord& media) {
  return (static_cast<double>(media.end) - media.start) / (static_cast<double>(segment.end) - segment.start);
}

// Shortens the overlap of segments `earlier` and `earlier` + 1, which a block
// joins, so that the block plays as one piece; a boundary left with almost no
// overlap becomes a cut. Pictures keep their media times.
void TightenInside(Kids5::CurrentLists& lists, std::size_t earlier) {
  ShotRecord& first = lists.segments[earlier];
  ShotRecord& second = lists.segments[earlier + 1];
  if (!(static_cast<double>(first.end) - second.start > kOverlapTolerance)) return;
  ShotRecord& firstMedia = lists.media.at(earlier);
  ShotRecord& secondMedia = lists.media.at(earlier + 1);
  double secondStart = second.start;
  double firstEnd = first.end;
  double firstMediaEnd = firstMedia.end;
  double secondMediaStart = secondMedia.start;
  const double overlap = constr::ReducedOverlap(firstEnd - secondStart);
  constr::TightenBoundary(secondStart, firstEnd, firstMediaEnd, secondMediaStart, Rate(first, firstMedia),
                          Rate(second, secondMedia), overlap);
  second.start = static_cast<float>(secondStart);
  first.end = static_cast<float>(firstEnd);
  if (!firstMedia.picture) firstMedia.end = static_cast<float>(firstMediaEnd);
  if (!secondMedia.picture) secondMedia.start = static_cast<float>(secondMediaStart);
  if (overlap < kCutOverlap && earlier < lists.transitions.size()) lists.transitions[earlier] = nullptr;
}

// The first segment of the end region: walking back from the last segment, the
// region takes segments until their lengths reach `length` or it reaches
// segment `first`. Past the last segment when `first` is.
std::int32_t EndRegionStart(const ShotList& segments, std::int32_t first, float length) {
  auto k = static_cast<std::int32_t>(segments.size()) - 1;
  if (first > k) return k + 1;
  float sum = 0.0f;
  for (;; --k) {
    const ShotRecord& segment = segments[static_cast<std::size_t>(k)];
    sum += segment.end - segment.start;
    if (sum >= length || k <= first) return k;
  }
}

}  // namespace

void Kids5::SetupCompositors(IZRAppInfo* appInfo, ShotList& segments, ShotList& media, EffectList& transitions,
                             EffectList& effects, SpanList& effectSpans, SegmentIndexList& effectSegments) {
  // The blocks and transitions of this construction alone.
  blockRanges_.clear();
  newTransitions_.clear();
  GenericStyle::SetupCompositors(appInfo, segments, media, transitions, effects, effectSpans, effectSegments);

  // The compositors' effects reach the clips through their segments, the
  // last one of a segment winning.
  compositorEntryCount_ = static_cast<std::int32_t>(effects.size());
  segmentEffect_.assign(media.size(), nullptr);
  for (std::size_t k = 0; k < effects.size(); ++k) {
    const std::int32_t segment = effectSegments.at(k);
    if (segment >= 0) segmentEffect_.at(static_cast<std::size_t>(segment)) = effects[k];
  }

  const EffectList entryEffects = entryEffects_;
  CurrentLists lists{segments, media, transitions, effects, effectSpans, effectSegments, entryEffects};
  slideIndex_ = 0;
  std::int32_t position = 0;
  const auto count = static_cast<std::int32_t>(segments.size());
  std::int32_t entry = kIntroEntry;
  SegmentMerge(lists, position, count, entry, 1, firstMiddleEntry_, endEntry_);

  // The ending takes about as much of the movie as the last animation lasts.
  float endLength = 0.0f;
  for (auto e = static_cast<std::size_t>(std::max(endEntry_, 0)); e < entryLengths_.size(); ++e)
    endLength += entryLengths_[e];
  const std::int32_t endRegion = EndRegionStart(segments, position, kBlockShare * endLength);
  entry = firstMiddleEntry_;
  SegmentMerge(lists, position, endRegion, entry, -1, firstMiddleEntry_, endEntry_);
  entry = kLastMiddleEntry;
  SegmentMerge(lists, position, count, entry, -1, kLastMiddleEntry, static_cast<std::int32_t>(media.size()));

  transitions = std::move(newTransitions_);
  newTransitions_.clear();
}

void Kids5::SegmentMerge(CurrentLists& lists, std::int32_t& position, std::int32_t end, std::int32_t& entry,
                         std::int32_t remaining, std::int32_t wrapFirst, std::int32_t wrapEnd) {
  ShotList& segments = lists.segments;
  const auto count = static_cast<std::int32_t>(segments.size());
  if (position < 0 || position >= count || end <= 0 || end > count || position >= end || remaining == 0) return;
  const auto entries = static_cast<std::int32_t>(std::min(entryLengths_.size(), lists.entryEffects.size()));
  // Wrapping goes back before the last animation is passed, also when
  // `wrapEnd` lies beyond it.
  const std::int32_t wrapBound = std::min(wrapEnd, entries);

  while (position < end && remaining != 0 && entry >= 0 && entry < entries) {
    const auto index = static_cast<std::size_t>(entry);
    const float blockStart = segments[static_cast<std::size_t>(position)].start;
    float blockEnd = segments[static_cast<std::size_t>(position)].end;
    const float target = kBlockShare * entryLengths_[index];
    std::int32_t next = position + 1;
    while (blockEnd - blockStart < target && next < end) {
      TightenInside(lists, static_cast<std::size_t>(next - 1));
      blockEnd = segments[static_cast<std::size_t>(next)].end;
      ++next;
    }

    // One entry per segment, all with the block's span; the block's last
    // boundary gets the next slide unless it is a cut.
    for (std::int32_t k = position; k < next; ++k) {
      blockRanges_.emplace_back(position, next);
      lists.effects.push_back(lists.entryEffects[index]);
      lists.effectSpans.emplace_back(blockStart, blockEnd);
      lists.effectSegments.push_back(k);
      const auto boundary = static_cast<std::size_t>(k);
      if (boundary >= lists.transitions.size()) continue;
      std::shared_ptr<destl::EffectParam> transition = lists.transitions[boundary];
      if (k == next - 1 && transition) {
        transition = slideCycle_.at(static_cast<std::size_t>(slideIndex_));
        slideIndex_ = (slideIndex_ + 1) % static_cast<std::int32_t>(slideCycle_.size());
      }
      newTransitions_.push_back(std::move(transition));
    }

    position = next;
    ++entry;
    if (remaining < 0 && wrapEnd > 0) {
      if (entry >= wrapBound) entry = wrapFirst;
    } else {
      --remaining;
    }
  }
}
