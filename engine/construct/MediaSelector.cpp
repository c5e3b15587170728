#include "engine/construct/MediaSelector.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/NotYetBuilt.h"

namespace constr {
namespace {

// A target value: the curve at the intensity when it has points, else the
// list's entry for the segment in turn, else -1 (free).
float TargetValue(const FloatCurve& curve, const std::vector<float>& values, float intensity, std::int32_t index) {
  float value = -1.0f;
  if (curve.Evaluate(intensity, value)) return value;
  if (values.empty()) return -1.0f;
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
  const double pictureShare = static_cast<double>(pictures) * passes * averageCutLength / music;
  const double videoShortfall = 1.0 - passes * video * materialFactor / music;
  const double fill = std::min(pictureShare, std::max(static_cast<double>(share), videoShortfall));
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

void MediaSelector::Select(ShotList&, ShotList&, double, float, float, DWORD) {
  throw NotYetBuiltError("constr::MediaSelector::Select");
}

}  // namespace constr
