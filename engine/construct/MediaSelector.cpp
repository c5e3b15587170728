/*
 * Chooses the media for a construction. It works out how many still pictures to show, picks them
 * pass by pass and builds the virtual video source with them. Partition strategy 4 then lays the
 * media over the music segments, and the result is reshaped. SectionTarget builds one segment's
 * target slice from the ranges, value lists and curve given beforehand through the setters. Select
 * runs its steps in a fixed order and maps the records to the source last.
 */
#include "engine/construct/MediaSelector.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "engine/Exceptions.h"
#include "engine/construct/HostLimits.h"
#include "engine/construct/PartitionStrategy4.h"
#include "engine/construct/PassCount.h"
#include "engine/construct/SegmentReshaping.h"
#include "engine/construct/SmartPic.h"

namespace constr {
namespace {

// A target value: the curve at the intensity when it has points, else the
// list's entry for the segment in turn, else -1 (free).
float TargetValue(const FloatCurve& curve, const std::vector<float>& values, float intensity, std::int32_t index) {
  float value = -1.0f;
  if (curve.Evaluate(intensity, value)) return value;
  if (values.empty()) return -1.0f;
  // The list repeats: with three values, segment index 4 takes entry 1.
  return values[static_cast<std::size_t>(index) % values.size()];
}

}  // namespace

MediaSelector::MediaSelector() : virtualSource_(std::make_shared<VideoVirtualSrc>()) {}

MediaSelector::~MediaSelector() = default;

void MediaSelector::SetSources(IZRAppInfo* appInfo, const HostDataRef<IMusicData>& music,
                               const HostDataRef<IVideoData>& video) {
  appInfo_ = appInfo;
  music_ = music;
  video_ = video;
}

void MediaSelector::SetTargetRanges(std::span<const float> ranges) {
  targetRanges_.assign(ranges.begin(), ranges.end());
}

void MediaSelector::SetFirstTargetValues(std::span<const float> values) {
  firstTargetValues_.assign(values.begin(), values.end());
}

void MediaSelector::SetFirstTargetCurve(std::span<const CurvePoint> points) { AddPoints(firstTargetCurve_, points); }

void MediaSelector::SetSecondTargetValues(std::span<const float> values) {
  secondTargetValues_.assign(values.begin(), values.end());
}

std::int32_t MediaSelector::PictureCount(float musicLength, float share, std::int32_t passes, double materialFactor,
                                         float averageCutLength) {
  const double video = video_.GetTotalVideoDuration();
  const std::int32_t pictures = video_.GetPictureCount();
  if (pictures <= 0) return 0;
  // In double: the pass count may be large, and the product of the counts
  // must not wrap.
  const double music = musicLength;
  // Example: 10 pictures, 1 pass, cut 2 s, music 100 s, video 60 s, factor 0.5: picture share 0.2,
  // shortfall 1 - 30/100 = 0.7, fill min(0.2, max(0.5, 0.7)) = 0.2, count ceil(19.99 / 2) = 10.
  const double pictureShare = static_cast<double>(pictures) * passes * averageCutLength / music;
  const double videoShortfall = 1.0 - passes * video * materialFactor / music;
  const double fill = std::min(pictureShare, std::max(static_cast<double>(share), videoShortfall));
  // The 0.01 keeps a fill that is an exact multiple of the cut length from rounding up to one
  // picture more.
  const double count = std::ceil((fill * music - 0.01) / averageCutLength);
  // Not a number (no music, no cut length) or nothing to show: none.
  if (!(count > 0.0)) return 0;
  return count >= std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                           : static_cast<std::int32_t>(count);
}

void MediaSelector::SectionTarget(HostDataRef<ISlice>& target, float intensity, std::int32_t index) {
  target = HostDataRef<ISlice>();  // a fresh slice from the factory
  target.SetValuePair(-1.0f, -1.0f);
  if (targetRanges_.size() >= 4) {
    // Ranges as (low 1, low 2, high 1, high 2); x is drawn before y.
    auto draw = [this](float low, float high) {
      return low >= 0.0f && high >= 0.0f ? static_cast<float>(random_.Uniform(low, high)) : -1.0f;
    };
    const float x = draw(targetRanges_[0], targetRanges_[2]);
    const float y = draw(targetRanges_[1], targetRanges_[3]);
    target.SetValuePair(x, y);
  }
  target.SetValue1(TargetValue(firstTargetCurve_, firstTargetValues_, intensity, index));
  target.SetValue2(TargetValue(secondTargetCurve_, secondTargetValues_, intensity, index));
  target.SetValue3(-1.0f);
}

void MediaSelector::Select(ShotList& segments, ShotList& media, double materialFactor, float materialLength,
                           float averageCutLength, DWORD userFlags) {
  const float musicLength = music_.GetDuration();
  // The pass count sets both the picture count and the source parameters.
  const std::int32_t passes = PassesFor(musicLength, materialLength);

  const std::int32_t pictureCount = PictureCount(musicLength, 0.5f, passes, materialFactor, averageCutLength);
  const auto pictureLength = static_cast<float>(averageCutLength / materialFactor);
  // PickPictures runs first because its list goes into the parameters. Build must come before the
  // partition, which is handed the virtual source.
  virtualSource_->Build(video_, SourceParameters(segments.size(), passes, materialFactor, averageCutLength, userFlags,
                                                 PickPictures(pictureCount, passes, pictureLength)));

  std::vector<bool> continues;
  PartitionStrategy4().Partition(*this, video_, music_, virtualSource_, musicLength, segments, media, continues);
  // continues is filled by the partition and read only by MergeJoined. The steps after it work on
  // the split pieces, which replace media once the segments are distributed over them.
  MergeJoined(segments, media, continues);
  ShotList pieces = SplitAtShotEnds(media, *virtualSource_);
  DistributeSegments(segments, pieces);
  media = std::move(pieces);
  MergePictureRuns(segments, media, *virtualSource_);
  // MapToSource runs last, after every step above has handled the records in the form the
  // partition produced.
  for (ShotRecord& record : media) virtualSource_->MapToSource(record);
}

std::vector<std::int32_t> MediaSelector::PickPictures(std::int32_t count, std::int32_t passes, float pictureLength) {
  std::vector<std::int32_t> pictures;
  if (count <= 0) return pictures;
  std::vector<SmartPic::PictureRecord> records;
  const std::int32_t items = video_.GetItemCount();
  for (std::int32_t i = 0; i < items; ++i) {
    video_.SelectItem(i);
    if (!video_.IsVideoItem(i)) records.push_back({video_.GetName(), i});
  }
  const auto available = static_cast<std::int64_t>(records.size());
  if (available == 0) return pictures;

  // More pictures than one axis holds would only be refused by the virtual
  // source, after the list had grown with every pass.
  const double room = pictureLength > 0.0f ? kLongestVirtualAxis / pictureLength : 0.0;
  const auto append = [&](const auto& more) {
    if (static_cast<double>(pictures.size() + more.size()) > room)
      throw InvalidHostDataError("the pictures laid out exceed " + std::to_string(kLongestVirtualAxis) + " s");
    pictures.insert(pictures.end(), more.begin(), more.end());
  };

  std::vector<std::int32_t> all;
  for (const auto& record : records) all.push_back(record.item);
  std::optional<SmartPic> smartPic;
  std::vector<std::int32_t> chosen;
  std::int64_t wanted = count;
  // Example with 5 pictures, 12 wanted and 3 passes: passes 0 and 1 take all 5 (wanted becomes 7,
  // then 2), and pass 2 takes SmartPic's choice of 2. When wanted equals the number available it
  // stays unchanged, so every pass takes all of them.
  for (std::int32_t pass = 0; pass < passes; ++pass) {
    if (wanted >= available) {
      append(all);
      if (wanted > available) wanted -= available;
      continue;
    }
    // The wanted count no longer changes, and neither does the choice.
    if (!smartPic) {
      smartPic.emplace();
      smartPic->Select(chosen, static_cast<std::int32_t>(wanted), records, appInfo_);
    }
    append(chosen);
  }
  return pictures;
}

VideoVirtualSrc::Parameters MediaSelector::SourceParameters(std::size_t segmentCount, std::int32_t passes,
                                                            double materialFactor, float averageCutLength,
                                                            DWORD userFlags, std::vector<std::int32_t> pictures) {
  VideoVirtualSrc::Parameters p;
  p.shuffleLevel = shuffleLevel_;
  p.passes = passes;
  p.pictures = std::move(pictures);
  const double video = video_.GetTotalVideoDuration();
  const double pictureCount = video_.GetPictureCount();
  const double material = passes * (video + pictureCount * averageCutLength / materialFactor);
  // One and a half pieces per segment: 3 segments give 4 pieces. With 2 passes, 100 s of video, 4
  // pictures, cut 2 s and factor 0.5, the material is 2 x (100 + 16) = 232 s and the piece length
  // is 58 s.
  const double pieces = std::trunc(1.5 * static_cast<double>(segmentCount));
  const double pieceLength = material / pieces;
  // Without material or segments there is nothing to measure pieces by: no
  // gap is split.
  constexpr double kLongest = std::numeric_limits<float>::max();
  // The cap keeps the cast to float finite. With no segments the quotient is infinite when there
  // is material, giving the float maximum; with no material it is not a number, giving infinity.
  p.maximumPieceLength =
      pieceLength > 0.0 ? static_cast<float>(std::min(pieceLength, kLongest)) : std::numeric_limits<float>::infinity();
  p.pictureLength = static_cast<float>(averageCutLength / materialFactor);
  // Without the user's spread flag the pictures are interleaved; with it, kSpreadPictures decides.
  p.interleave = userFlags & zr_flags::kUserPictureSpread ? (userFlags & zr_flags::kSpreadPictures) != 0 : true;
  return p;
}

}  // namespace constr
