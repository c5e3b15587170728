/*
 * Turns a host's list of video and picture items into one virtual time axis, then answers queries
 * about it. Build cuts each video item's ranges at candidate points and adds pictures, either as
 * their items are reached or spread evenly afterwards. It may locally shuffle the order, then
 * gives the shots back-to-back axis times, merges touching neighbours and records scenes from the
 * items' slices. ShotIndexAt, MapToSource, ToVirtual and VirtualHighlights then convert between
 * axis time and an item's source time through shots_. Build must run before any query, and its
 * steps must keep their order, since scenes need final virtual times.
 */
#include "engine/construct/VideoVirtualSrc.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/construct/HostLimits.h"
#include "engine/construct/LocalShuffle.h"

namespace constr {
namespace {

// Ranges shorter than this give no shot.
constexpr float kShortestShot = 0.11f;
// How far around a shot boundary the candidate cut points lie.
constexpr float kBoundaryMargin = 0.1f;
// A highlight is not cut within its body: its ends less the margin and this.
constexpr float kHighlightSlack = 0.0001f;
// Neighbours of one item whose source times meet this closely merge.
constexpr float kTouching = 0.0001f;
// Slices that start this close to a shot's end belong to the next shot.
constexpr float kSliceEndSlack = 0.001f;

// Bounds on what one construction lays out.
constexpr double kLongestAxis = kLongestVirtualAxis;
// Cap on candidate cut points for one item, checked before a gap is split.
constexpr std::size_t kMostCandidatePoints = std::size_t{1} << 20;

// Slices compare by start, those without a number last.
bool StartsBefore(float a, float b) { return !std::isnan(a) && (std::isnan(b) || a < b); }

// The shot's length as the sum of its parts, in order.
float SumOfLengths(const std::vector<VideoShots>& shots, std::size_t first, std::size_t last) {
  // Adds the lengths in axis order, so a merged shot's length is the float sum of its parts rather
  // than end minus start.
  float sum = 0.0f;
  for (std::size_t k = first; k <= last; ++k) sum += shots[k].length;
  return sum;
}

// Reach of a local shuffle over `count` elements at `level` with `passes`.
std::int64_t ShuffleReach(std::int64_t count, float level, std::int32_t passes) {
  // Rounds count·level²/passes to nearest and never goes below 1: count 9, level 0.5, one pass
  // gives 2.25 + 0.5 = 2.75, so a reach of 2.
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(count * level * level / passes + 0.5));
}

}  // namespace

// The slices of one video item, sorted by start, with their descriptors once read.
struct VideoVirtualSrc::ItemSlices {
  // These four vectors run in parallel, each index naming the same slice once sorted.
  std::vector<HostDataRef<ISlice>> slices;
  std::vector<float> starts;
  std::vector<std::vector<float>> descriptors;
  std::vector<bool> read;

  // Reads a descriptor from the host only on first use; the read flag, not emptiness, marks it
  // cached, so an empty descriptor is not fetched again.
  const std::vector<float>& Descriptor(std::size_t k) {
    if (!read[k]) {
      descriptors[k] = slices[k].GetDescriptor();
      read[k] = true;
    }
    return descriptors[k];
  }
};

const std::vector<float>& VideoVirtualSrc::PictureDescriptor() {
  // Every picture scene gets this one fixed descriptor.
  static const std::vector<float> descriptor = {0.9f, 0.0f, 0.2f, 0.9f, 0.9f};
  return descriptor;
}

void VideoVirtualSrc::Build(const HostDataRef<IVideoData>& video, const Parameters& parameters) {
  video_ = video;
  shots_.clear();
  laidLength_ = 0.0;
  // A local copy so passes can be raised to at least 1 without touching the caller's parameters.
  Parameters p = parameters;
  p.passes = std::max(p.passes, 1);
  // A picture length must be positive and finite whenever pictures are given, since it becomes
  // each picture shot's length.
  if (!p.pictures.empty() && !(p.pictureLength > 0.0f && std::isfinite(p.pictureLength)))
    throw std::logic_error("constr::VideoVirtualSrc: picture length " + std::to_string(p.pictureLength));

  // A negative item count from the host is treated as no items.
  const std::int32_t count = std::max(video_.GetItemCount(), 0);
  std::vector<bool> used(p.pictures.size(), false);
  // Whether the first and last items are pictures decides where InsertPictures puts its slots.
  const bool firstIsPicture = count > 0 && !video_.IsVideoItem(0);
  const bool lastIsPicture = count > 0 && !video_.IsVideoItem(count - 1);
  isVideo_.assign(static_cast<std::size_t>(count), false);

  // Every pass lays out all video items again, so with two passes each range appears twice before
  // shuffling.
  for (std::int32_t pass = 0; pass < p.passes; ++pass) {
    const std::size_t before = shots_.size();
    for (std::int32_t i = 0; i < count; ++i) {
      // The host answers item queries for the selected item, so selection comes first.
      video_.SelectItem(i);
      if (video_.IsVideoItem(i)) {
        isVideo_[static_cast<std::size_t>(i)] = true;
        LayOutVideoItem(i, p);
        continue;
      }
      // With interleaving, pictures are left out here and spread by InsertPictures after
      // shuffling.
      if (p.interleave) continue;
      // Each entry of the picture list is placed once, on the first pass that
      // reaches its item unused.
      for (std::size_t k = 0; k < p.pictures.size(); ++k) {
        // The picture list may name one item several times; each entry is a separate picture shot.
        if (p.pictures[k] != i || used[k]) continue;
        used[k] = true;
        CountLaid(p.pictureLength);
        VideoShots& shot = shots_.emplace_back();
        shot.itemIndex = i;
        shot.itemId = video_.GetItemId();
        shot.picture = true;
        shot.length = p.pictureLength;
        shot.sourceEnd = p.pictureLength;
        break;
      }
    }
    // A pass that laid nothing is followed by passes that lay nothing: the
    // host's answers repeat and the pictures only get used up.
    if (shots_.size() == before) break;
  }

  const auto n = static_cast<std::int64_t>(shots_.size());
  // A picture at either end is held in place by narrowing the shuffled range; fewer than three
  // shots are never shuffled.
  if (p.shuffleLevel != 0.0f && n > 2) {
    const std::int64_t low = shots_.front().picture ? 1 : 0;
    const std::int64_t high = shots_.back().picture ? n - 2 : n - 1;
    LocalShuffle(shots_, ShuffleReach(n - 1, p.shuffleLevel, p.passes), low, high);
  }
  // Interleaved pictures are inserted after the video shuffle, so they keep their even spacing.
  if (p.interleave && !p.pictures.empty()) InsertPictures(p, firstIsPicture, lastIsPicture);

  // Merging needs virtual times, and scenes need the merged shots.
  AssignVirtualTimes();
  MergeContiguous();
  if (shots_.empty()) throw 0;
  BuildScenes();
}

// Lays out one item's ranges as shots, appending to shots_; the item must already be selected.
void VideoVirtualSrc::LayOutVideoItem(std::int32_t item, const Parameters& p) {
  const std::vector<FloatPair> ranges = video_.GetRanges();
  const std::vector<FloatPair> highlights = video_.GetHighlights();
  const std::vector<float> boundaries = video_.GetShotBoundaries();

  // Candidate cut points: around every boundary, the clip's ends, and points
  // splitting long gaps into pieces of about the maximum piece length. Values
  // that are not numbers cannot be placed and are left out.
  std::vector<float> points;
  // Each finite boundary gives three points: 0.1 s before, at, and 0.1 s after it.
  for (float x : boundaries) {
    if (!std::isfinite(x)) continue;
    points.insert(points.end(), {x - kBoundaryMargin, x, x + kBoundaryMargin});
  }
  std::sort(points.begin(), points.end());
  const float clipStart = video_.GetClipStart();
  const float clipEnd = video_.GetClipEnd();
  // The clip ends are added unless they equal the outer points; the second sort puts a prepended
  // start in order.
  if (std::isfinite(clipStart) && (points.empty() || points.front() != clipStart))
    points.insert(points.begin(), clipStart);
  if (std::isfinite(clipEnd) && (points.empty() || points.back() != clipEnd)) points.push_back(clipEnd);

  const std::size_t gaps = points.empty() ? 0 : points.size() - 1;
  for (std::size_t g = 0; g < gaps; ++g) {
    const float a = points[g];
    const float gap = points[g + 1] - a;
    // A gap splits into floor(gap / maximum) equal pieces: gap 10 with maximum 3 gives 3 pieces,
    // adding points at a + 10/3 and a + 20/3; fewer than two pieces add nothing.
    const double pieces = std::floor(static_cast<double>(gap) / p.maximumPieceLength);
    if (!(pieces >= 2.0)) continue;
    // The limit is checked before the points are added, so an overlong split throws instead of
    // growing the vector.
    if (static_cast<double>(points.size()) + pieces > static_cast<double>(kMostCandidatePoints))
      throw InvalidHostDataError("video item " + std::to_string(item) + " splits into too many pieces");
    const auto k = static_cast<std::int64_t>(pieces);
    for (std::int64_t m = 1; m < k; ++m) points.push_back(a + gap * static_cast<float>(m) / static_cast<float>(k));
  }
  std::sort(points.begin(), points.end());

  // A highlight is never cut within its body.
  std::erase_if(points, [&](float x) {
    return std::any_of(highlights.begin(), highlights.end(), [x](const FloatPair& h) {
      return x > h.first + kBoundaryMargin + kHighlightSlack && x < h.second - kBoundaryMargin - kHighlightSlack;
    });
  });

  const std::int32_t id = video_.GetItemId();
  // Each finite range is cut at the points strictly inside it; ranges with a non-finite end give
  // no shot.
  for (const auto& [start, end] : ranges) {
    if (!std::isfinite(start) || !std::isfinite(end)) continue;
    std::vector<float> cuts = {start};
    for (float x : points)
      if (x > start && x < end) cuts.push_back(x);
    cuts.push_back(end);
    for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
      const float length = cuts[c + 1] - cuts[c];
      // Pieces of at most kShortestShot are dropped, not joined to a neighbour, so their time is
      // lost from the axis.
      if (!(length > kShortestShot)) continue;
      CountLaid(length);
      VideoShots& shot = shots_.emplace_back();
      shot.itemIndex = item;
      shot.itemId = id;
      shot.sourceStart = cuts[c];
      shot.length = length;
      shot.sourceEnd = cuts[c] + length;
    }
  }
}

// Counts every laid shot over all passes, and pictures too; it runs before a shot is added, so the
// throw leaves the excess shot out.
void VideoVirtualSrc::CountLaid(float length) {
  laidLength_ += length;
  if (laidLength_ > kLongestAxis)
    throw InvalidHostDataError("the material laid out exceeds " + std::to_string(kLongestAxis) + " s");
}

void VideoVirtualSrc::InsertPictures(const Parameters& p, bool firstIsPicture, bool lastIsPicture) {
  std::vector<std::int32_t> order = p.pictures;
  const auto m = static_cast<std::int64_t>(order.size());
  // Only the inner pictures are shuffled: the first and last entries keep their places.
  if (p.shuffleLevel != 0.0f && m > 3) LocalShuffle(order, ShuffleReach(m - 3, p.shuffleLevel, p.passes), 1, m - 2);

  // The slots of the pictures among all C shots, by integer division.
  const auto c = static_cast<std::int64_t>(shots_.size()) + m;
  // Slots among c, the shots plus pictures; with c = 10 and m = 3: neither end a picture gives 2,
  // 5, 7; first only gives 0, 3, 6; last only gives 9, 6, 3; both give 0, 4, 9.
  std::vector<std::int64_t> positions(static_cast<std::size_t>(m));
  for (std::int64_t k = 0; k < m; ++k) {
    std::int64_t& at = positions[static_cast<std::size_t>(k)];
    // When m is 1 with both ends pictures, k is only 0, so the k == 0 branch keeps m − 1 from
    // being a divisor.
    if (firstIsPicture && lastIsPicture)
      at = k == 0 ? 0 : k * (c - 1) / (m - 1);
    else if (firstIsPicture)
      at = k * c / m;
    else if (lastIsPicture)
      at = c - k * c / m - 1;
    else
      at = (k + 1) * c / (m + 1);
  }
  // The last-only case yields falling slots, so they are sorted to be met in slot order.
  std::sort(positions.begin(), positions.end());

  std::vector<VideoShots> videos = std::move(shots_);
  shots_.clear();
  shots_.reserve(static_cast<std::size_t>(c));
  std::size_t nextVideo = 0, nextPicture = 0;
  for (std::int64_t slot = 0; slot < c; ++slot) {
    const bool pictureSlot = nextPicture < positions.size() && positions[nextPicture] == slot;
    // Once the videos run out, every later slot takes the next picture, so no picture is lost.
    if ((pictureSlot || nextVideo == videos.size()) && nextPicture < order.size()) {
      const std::int32_t item = order[nextPicture++];
      CountLaid(p.pictureLength);
      VideoShots& shot = shots_.emplace_back();
      // The item is selected only to read its id from the host.
      video_.SelectItem(item);
      shot.itemIndex = item;
      shot.itemId = video_.GetItemId();
      shot.picture = true;
      shot.length = p.pictureLength;
      shot.sourceEnd = p.pictureLength;
    } else {
      shots_.push_back(videos[nextVideo++]);
    }
  }
}

// Shots follow one another without gaps from 0, each end being the next start.
void VideoVirtualSrc::AssignVirtualTimes() {
  float total = 0.0f;
  for (VideoShots& shot : shots_) {
    shot.virtualStart = total;
    shot.virtualEnd = total + shot.length;
    total = shot.virtualEnd;
  }
}

// Joins neighbours of one item when the first is a picture or their source times touch: item 3's
// 2..4 and 4..6 become one 2..6 shot of length 4.
void VideoVirtualSrc::MergeContiguous() {
  std::vector<VideoShots> merged;
  merged.reserve(shots_.size());
  std::size_t first = 0;
  while (first < shots_.size()) {
    // A run of shots each marked to merge with the next, and the shot after it.
    std::size_t last = first;
    while (last + 1 < shots_.size()) {
      const VideoShots& a = shots_[last];
      const VideoShots& b = shots_[last + 1];
      const bool joins =
          a.itemIndex == b.itemIndex && (a.picture || std::fabs(a.sourceEnd - b.sourceStart) < kTouching);
      if (!joins) break;
      ++last;
    }
    // The merged shot keeps the first part's starts and the last part's ends.
    VideoShots shot = shots_[first];
    if (last != first) {
      shot.sourceEnd = shots_[last].sourceEnd;
      shot.virtualEnd = shots_[last].virtualEnd;
      shot.length = SumOfLengths(shots_, first, last);
    }
    merged.push_back(shot);
    first = last + 1;
  }
  shots_ = std::move(merged);
}

// The three scene vectors stay parallel, one entry per scene.
void VideoVirtualSrc::AddScene(const HostDataRef<ISlice>& slice, std::vector<float> descriptor, float start) {
  sceneSlices_.push_back(slice);
  sceneFeatures_.push_back(std::move(descriptor));
  sceneStarts_.push_back(start);
}

// Collects for every shot the scenes it covers, each with a descriptor and an axis start.
void VideoVirtualSrc::BuildScenes() {
  std::vector<ItemSlices> items(isVideo_.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!isVideo_[i]) continue;
    video_.SelectItem(static_cast<std::int32_t>(i));
    ItemSlices& item = items[i];
    item.slices = video_.GetSlices();
    item.starts.reserve(item.slices.size());
    for (const auto& slice : item.slices) item.starts.push_back(slice.GetStart());
    // Slices are reordered only when out of order; the stable sort keeps equal starts in host
    // order and puts non-number starts last.
    if (!std::is_sorted(item.starts.begin(), item.starts.end(), StartsBefore)) {
      std::vector<std::size_t> order(item.slices.size());
      for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
      std::stable_sort(order.begin(), order.end(),
                       [&](std::size_t a, std::size_t b) { return StartsBefore(item.starts[a], item.starts[b]); });
      std::vector<HostDataRef<ISlice>> slices;
      std::vector<float> starts;
      for (std::size_t k : order) {
        slices.push_back(item.slices[k]);
        starts.push_back(item.starts[k]);
      }
      item.slices = std::move(slices);
      item.starts = std::move(starts);
    }
    item.descriptors.resize(item.slices.size());
    item.read.assign(item.slices.size(), false);
  }

  sceneSlices_.clear();
  sceneFeatures_.clear();
  sceneStarts_.clear();
  for (std::size_t s = 0; s < shots_.size(); ++s) {
    const VideoShots& shot = shots_[s];
    if (shot.picture) {
      AddScene(HostDataRef<ISlice>(), PictureDescriptor(), shot.virtualStart);
      continue;
    }
    if (shot.itemIndex < 0 || static_cast<std::size_t>(shot.itemIndex) >= items.size()) continue;
    ItemSlices& item = items[static_cast<std::size_t>(shot.itemIndex)];
    // An item without slices has no scenes of its own.
    if (item.slices.empty()) continue;
    // j is the first slice starting at or after the shot's source start.
    const std::size_t j = static_cast<std::size_t>(
        std::partition_point(item.starts.begin(), item.starts.end(),
                             [&](float start) { return StartsBefore(start, shot.sourceStart); }) -
        item.starts.begin());
    // The scene the shot starts in began before it.
    if (j == item.slices.size() || item.starts[j] > shot.sourceStart) {
      // When no slice starts exactly at the shot start, the slice before it, or slice 0 when none
      // precedes, opens the shot at its axis start.
      const std::size_t before = j == 0 ? 0 : j - 1;
      AddScene(item.slices[before], item.Descriptor(before), shot.virtualStart);
    }
    // Slices starting within the shot, short of its last millisecond, become scenes at their
    // mapped axis times.
    for (std::size_t k = j; k < item.slices.size() && item.starts[k] < shot.sourceEnd - kSliceEndSlack; ++k)
      AddScene(item.slices[k], item.Descriptor(k), ToVirtual(item.starts[k], static_cast<std::int32_t>(s)));
  }
}

float VideoVirtualSrc::TotalLength() const { return shots_.empty() ? 0.0f : shots_.back().virtualEnd; }

// Picks the first shot ending after t, so a time on a boundary belongs to the later shot and a
// time before 0 to the first.
std::int32_t VideoVirtualSrc::ShotIndexAt(float t) const {
  if (shots_.empty()) return -1;
  auto after = std::upper_bound(shots_.begin(), shots_.end(), t,
                                [](float time, const VideoShots& shot) { return time < shot.virtualEnd; });
  if (after == shots_.end()) --after;  // past the axis: its last shot
  return static_cast<std::int32_t>(after - shots_.begin());
}

float VideoVirtualSrc::ShotEndAt(float t) const {
  const std::int32_t index = ShotIndexAt(t);
  return index < 0 ? 0.0f : shots_[static_cast<std::size_t>(index)].virtualEnd;
}

bool VideoVirtualSrc::IsPictureAt(float t) const {
  const std::int32_t index = ShotIndexAt(t);
  if (index < 0) return false;
  const VideoShots& shot = shots_[static_cast<std::size_t>(index)];
  // Only times strictly inside a picture shot count, not its ends.
  return shot.picture && shot.virtualStart < t && t < shot.virtualEnd;
}

void VideoVirtualSrc::ShotBoundaries(std::vector<float>& boundaries) const {
  boundaries.clear();
  // The inner boundaries are each shot's end but the last's.
  for (std::size_t k = 0; k + 1 < shots_.size(); ++k) boundaries.push_back(shots_[k].virtualEnd);
}

// The shot is chosen by the segment's start, and both ends shift by that shot's offset, even when
// the end lies in a later shot.
void VideoVirtualSrc::MapToSource(ShotRecord& segment) const {
  const std::int32_t index = ShotIndexAt(segment.start);
  if (index < 0) return;
  const VideoShots& shot = shots_[static_cast<std::size_t>(index)];
  segment.source = shot.itemIndex;
  segment.itemId = shot.itemId;
  if (shot.picture) {
    segment.start = 0.0f;
    segment.end = 0.0f;
    segment.picture = 1;
    return;
  }
  const float offset = shot.sourceStart - shot.virtualStart;
  segment.start += offset;
  segment.end += offset;
  segment.picture = 0;
}

float VideoVirtualSrc::ToVirtual(float t, std::int32_t shotIndex) const {
  // at() throws for an index outside the shots.
  const VideoShots& shot = shots_.at(static_cast<std::size_t>(shotIndex));
  return shot.virtualStart - shot.sourceStart + t;
}

// Each highlight goes to the first shot in axis order, among its item's shots, whose source span
// holds its midpoint; highlights outside every shot are dropped. It selects items on the host, so
// it is not const.
void VideoVirtualSrc::VirtualHighlights(std::vector<std::pair<float, float>>& highlights) {
  highlights.clear();
  // The video shots of each item, in axis order.
  std::vector<std::vector<std::size_t>> shotsOfItem(isVideo_.size());
  for (std::size_t s = 0; s < shots_.size(); ++s) {
    const VideoShots& shot = shots_[s];
    if (!shot.picture && shot.itemIndex >= 0 && static_cast<std::size_t>(shot.itemIndex) < shotsOfItem.size())
      shotsOfItem[static_cast<std::size_t>(shot.itemIndex)].push_back(s);
  }
  for (std::size_t i = 0; i < isVideo_.size(); ++i) {
    if (!isVideo_[i]) continue;
    video_.SelectItem(static_cast<std::int32_t>(i));
    for (const auto& [a, b] : video_.GetHighlights()) {
      const float middle = (a + b) / 2.0f;
      for (std::size_t s : shotsOfItem[i]) {
        const VideoShots& shot = shots_[s];
        if (!(shot.sourceStart <= middle && middle <= shot.sourceEnd)) continue;
        const float offset = shot.virtualStart - shot.sourceStart;
        highlights.emplace_back(a + offset, b + offset);
        break;
      }
    }
  }
  for (const VideoShots& shot : shots_) {
    if (!shot.picture) continue;
    const float middle = (shot.virtualStart + shot.virtualEnd) / 2.0f;
    // Each picture adds a zero-length highlight at its middle.
    highlights.emplace_back(middle, middle);
  }
  std::sort(highlights.begin(), highlights.end());
}

void VideoVirtualSrc::SceneData(std::vector<float>& starts, std::vector<std::vector<float>>& features) const {
  // Copies the stored scene starts and descriptors into the caller's vectors.
  starts = sceneStarts_;
  features = sceneFeatures_;
}

}  // namespace constr
