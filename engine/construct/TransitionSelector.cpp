#include "engine/construct/TransitionSelector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "timeline/TransParam.h"

namespace constr {
namespace {

// Seconds of fade between two pieces of one video that show similar scenes.
constexpr float kSameSceneFade = 0.4f;
// A transition at most this long is a cut.
constexpr float kShortestTransition = 0.05f;
// A transition takes at most this share of the shorter of its segments.
constexpr float kLongestShare = 0.8f;
// Scene signatures that differ by at most this much in sum are similar.
constexpr std::int64_t kMostSimilarDifference = 499;
// Minutes per second in single precision: lengths in seconds to beats.
constexpr float kMinutesPerSecond = 0.016666668f;

float Length(const ShotRecord& record) { return record.end - record.start; }

// How many seconds of source a piece plays per second of its segment; 0 when
// that is not a finite number above 0.
float SourceRatio(const ShotRecord& piece, const ShotRecord& segment) {
  if (!(Length(segment) > 0.0f)) return 0.0f;
  const float ratio = Length(piece) / Length(segment);
  return ratio > 0.0f && std::isfinite(ratio) ? ratio : 0.0f;
}

std::shared_ptr<destl::EffectParam> NewFade() { return std::make_shared<destl::TransParam>(destl::TransParam::kFade); }

// Sum of the differences of two scene signatures, over the shorter of them.
std::int64_t SignatureDifference(const std::vector<std::uint16_t>& x, const std::vector<std::uint16_t>& y) {
  const std::size_t count = std::min(x.size(), y.size());
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += std::abs(static_cast<std::int64_t>(x[i]) - y[i]);
  return sum;
}

}  // namespace

TransitionSelector::~TransitionSelector() = default;

void TransitionSelector::AddTransition(std::shared_ptr<destl::EffectParam> transition) {
  std::string name = transition ? transition->GetName() : std::string(kCutType);
  byName_.emplace(std::move(name), transition);
  transitions_.push_back(std::move(transition));
}

void TransitionSelector::SetTypeCurve(std::span<const TypePoint> points) {
  for (const TypePoint& p : points) typeCurve_.AddPoint(p.key, std::string(p.type));
}

void TransitionSelector::SetLengthCurve(std::span<const CurvePoint> points) { AddPoints(lengthCurve_, points); }

void TransitionSelector::SetMinShotBeats(float beats) { minShotBeats_ = beats; }

void TransitionSelector::SetLengthScale(float scale) { lengthScale_ = scale; }

void TransitionSelector::SetSources(const HostDataRef<IMusicData>& music, const HostDataRef<IVideoData>& video) {
  music_ = music;
  video_ = video;
  tempo_ = -1.0f;
  currentType_ = kCutType;
  candidates_.clear();
  sceneSlices_.clear();
  const std::int32_t count = video_.GetItemCount();
  for (std::int32_t i = 0; i < count; ++i) {
    video_.SelectItem(i);
    auto& slices = sceneSlices_.emplace_back();
    if (video_.IsVideoItem(i)) slices = video_.GetSlices();
  }
}

float TransitionSelector::TransitionLength(float intensity, float previousLength, float nextLength) {
  const float tempo = tempo_;
  const float previousBeats = previousLength * tempo * kMinutesPerSecond;
  const float nextBeats = nextLength * tempo * kMinutesPerSecond;
  std::string type(kTransitionType);
  typeCurve_.Evaluate(intensity, type);
  currentType_ = std::move(type);
  if (!(tempo > 0.0f) || !std::isfinite(tempo)) return 0.0f;

  float beats = 0.0f;
  if (currentType_ != kCutType && previousBeats > minShotBeats_ && nextBeats > minShotBeats_) {
    float factor = 1.0f;
    lengthCurve_.Evaluate(intensity, factor);
    beats = factor * lengthScale_;
  }
  return beats * 60.0f / tempo;
}

std::shared_ptr<destl::EffectParam> TransitionSelector::PickTransition() {
  if (transitions_.empty()) return NewFade();
  if (currentType_ == kCutType) return {};
  const auto n = static_cast<std::int32_t>(transitions_.size());
  const std::int32_t turn = pickCounter_ % n;
  pickCounter_ = (pickCounter_ + 1) % n;
  if (currentType_ == kTransitionType) return transitions_[static_cast<std::size_t>(turn)];

  // A named type goes round its own transitions from the counter as advanced.
  const auto [first, last] = byName_.equal_range(currentType_);
  const auto named = std::distance(first, last);
  if (named == 0) return NewFade();
  return std::next(first, pickCounter_ % named)->second;
}

const std::vector<HostDataRef<ISlice>>& TransitionSelector::SlicesOf(std::int32_t item) const {
  static const std::vector<HostDataRef<ISlice>> none;
  if (item < 0 || static_cast<std::size_t>(item) >= sceneSlices_.size()) return none;
  return sceneSlices_[static_cast<std::size_t>(item)];
}

const EditCandidates& TransitionSelector::CandidatesOf(std::int32_t item) {
  if (auto known = candidates_.find(item); known != candidates_.end()) return known->second;
  video_.SelectItem(item);
  const std::vector<float> boundaries = video_.GetShotBoundaries();
  const std::vector<FloatPair> ranges = video_.GetRanges();
  return candidates_.emplace(item, EditCandidates(ranges, boundaries)).first->second;
}

bool TransitionSelector::SimilarScenes(const ShotRecord& first, const ShotRecord& second) {
  if (first.picture || second.picture || first.source != second.source) return false;
  const auto& slices = SlicesOf(first.source);
  // Without slices there is no scene to tell the pieces apart.
  if (slices.empty()) return true;

  // The scene where the first piece ends.
  const HostDataRef<ISlice>* x = &slices.front();
  for (const auto& slice : slices)
    if (slice.GetEnd() <= first.end) x = &slice;

  // The scene where the second piece starts: the one that has started by then,
  // unless the next slice starts before the source's next edit point.
  const float s = second.start;
  const float nextEdit = CandidatesOf(first.source).FirstAfter(s);
  std::optional<float> nextStart;
  for (const auto& slice : slices) {
    if (const float start = slice.GetStart(); start >= s) {
      nextStart = start;
      break;
    }
  }
  const HostDataRef<ISlice>* y = nullptr;
  if (!nextStart || *nextStart >= nextEdit) {
    y = &slices.front();
    for (const auto& slice : slices)
      if (slice.GetEnd() <= s) y = &slice;
  } else {
    y = &slices.back();
    for (const auto& slice : slices) {
      if (slice.GetStart() > s) {
        y = &slice;
        break;
      }
    }
  }
  return SignatureDifference(x->GetSignature(), y->GetSignature()) <= kMostSimilarDifference;
}

float TransitionSelector::LimitBySourceRoom(float length, const ShotList& segments, const ShotList& media,
                                            std::size_t j) {
  for (const std::size_t k : {j, j - 1}) {
    const ShotRecord& piece = media[k];
    if (piece.picture) continue;
    // Seconds of segment that the spare source can fill; none when the piece
    // and its segment have no usable ratio.
    float spare = 0.0f;
    if (const float ratio = SourceRatio(piece, segments[k]); ratio > 0.0f)
      spare = (CandidatesOf(piece.source).SourceRoom(piece) - Length(piece)) / ratio;
    length = std::min(length, spare > 0.0f ? 2.0f * spare : 0.0f);
  }
  return length;
}

void TransitionSelector::AssignTransitions(ShotList& segments, ShotList& media, EffectList& transitions) {
  if (media.size() < segments.size())
    throw std::logic_error("constr::TransitionSelector: fewer media records than segments");
  pickCounter_ = 0;
  candidates_.clear();
  if (segments.empty()) return;
  const std::shared_ptr<destl::EffectParam> sameSceneFade = NewFade();
  HostDataRef<ITimedData> intensity = music_.GetIntensity(segments.front().start, segments.back().end);
  HostDataRef<ITimedData> tempo = music_.GetTempo(segments.front().start, segments.back().end);

  // Each boundary is decided on the previous segment as it was before the
  // boundary before it moved its start.
  ShotRecord previous = segments.front();
  for (std::size_t j = 1; j < segments.size(); ++j) {
    const ShotRecord next = segments[j];
    tempo_ = tempo.ValueAt(previous.start);
    float length = TransitionLength(intensity.ValueAt(previous.start), Length(previous), Length(next));
    std::shared_ptr<destl::EffectParam> choice;
    if (length != 0.0f) choice = PickTransition();
    if (!choice) {
      const bool sameScene = SimilarScenes(media[j - 1], media[j]);
      length = sameScene ? kSameSceneFade : 0.0f;
      if (sameScene) choice = sameSceneFade;
    }
    length = std::min(length, kLongestShare * std::min(Length(previous), Length(next)));
    length = LimitBySourceRoom(length, segments, media, j);

    if (!(length > kShortestTransition) || !choice) {
      transitions.emplace_back();
    } else {
      const float half = length * 0.5f;
      const auto widen = [&](std::size_t k, EditCandidates::Towards towards) {
        if (media[k].picture) return;
        if (const float ratio = SourceRatio(media[k], segments[k]); ratio > 0.0f)
          CandidatesOf(media[k].source).ExtendSourceShot(media[k], ratio, half, towards);
      };
      widen(j - 1, EditCandidates::Towards::kEnd);
      widen(j, EditCandidates::Towards::kStart);
      segments[j - 1].end += half;
      segments[j].start -= half;
      transitions.push_back(choice);
    }
    previous = next;
  }
}

}  // namespace constr
