/*
 * Lays animation files against the music between the first segment's start and the last one's end:
 * intro entries forward from the start, outro entries backward from the end down to where the
 * intro stopped, then middle entries repeated forward until nothing more fits before the outro.
 * Each name's length is read once and cached in entries_ with its optional transform and sound.
 * Gaps come from the gap curve at the music's intensity, at least minGapBeats_ beats long; lengths
 * are divided by the speed curve times the entry's factor. Placed effects nest animation,
 * transform and wrapper, with segment index -1.
 */
#include "engine/effects/MooSequencer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/AppInfoReads.h"
#include "engine/moo/MooDuration.h"
#include "timeline/MPEffectParam.h"
#include "timeline/OutsideTransforms.h"

namespace {

using destl::outside::MooPlayer;
using destl::outside::PlacementWrapper;

// Ramps shorter than this count as none.
constexpr float kShortestRamp = 0.01f;
// A transform closer than this to the identity in every value is none.
constexpr float kIdentityTolerance = 0.0005f;
// An animation shorter than this shows no frame at any movie frame rate, and
// a run of it would lay effects by the million: it counts as unreadable.
constexpr float kShortestAnimation = 0.01f;
// A run goes backward only when its limit lies clearly before its start.
constexpr float kDirectionTolerance = 0.0001f;

// By default the gap curve is 0 everywhere, so only the floor of minGapBeats_ beats separates
// entries, and the speed curve is 1, leaving each animation at its own length.
constexpr constr::CurvePoint kDefaultGapCurve[] = {{0.0f, 0.0f}, {1.0f, 0.0f}};
constexpr constr::CurvePoint kDefaultSpeedCurve[] = {{0.0f, 1.0f}, {1.0f, 1.0f}};

// The curve at `key`; `otherwise` for a curve without points.
float CurveAt(const constr::FloatCurve& curve, float key, float otherwise) {
  float value = otherwise;
  curve.Evaluate(key, value);
  return value;
}

bool IsIdentity(const MooSequencer::Transform& t) {
  // Each of the four values must lie within kIdentityTolerance of the identity's: centre 0.5 and
  // 0.5, scale 1, angle 0.
  return std::fabs(t.centreX - 0.5f) < kIdentityTolerance && std::fabs(t.centreY - 0.5f) < kIdentityTolerance &&
         std::fabs(t.scale - 1.0f) < kIdentityTolerance && std::fabs(t.angle) < kIdentityTolerance;
}

// The index of a run's k-th turn in a list of n entries, never negative.
std::size_t Wrapped(std::int64_t k, std::size_t n) {
  // The remainder keeps the sign of k, so adding n and taking the remainder again brings it into
  // range: k = -1, n = 3 gives -1, then 2, then 2. n must not be 0; Run returns before this on an
  // empty list.
  const auto count = static_cast<std::int64_t>(n);
  return static_cast<std::size_t>(((k % count) + count) % count);
}

}  // namespace

MooSequencer::MooSequencer(std::u16string folder) : folder_(std::move(folder)) {
  SetGapCurve(kDefaultGapCurve);
  SetSpeedCurve(kDefaultSpeedCurve);
}

MooSequencer::~MooSequencer() = default;

void MooSequencer::Replace(std::vector<SequenceEntry>& list, std::span<const SequenceEntry> entries) {
  // Touching each name reads and caches its animation length now rather than during a run.
  list.assign(entries.begin(), entries.end());
  for (const SequenceEntry& entry : list) FindEntry(entry.name);
}

void MooSequencer::SetIntro(std::span<const SequenceEntry> entries) { Replace(intro_, entries); }
void MooSequencer::SetOutro(std::span<const SequenceEntry> entries) { Replace(outro_, entries); }
void MooSequencer::SetMiddle(std::span<const SequenceEntry> entries) { Replace(middle_, entries); }

void MooSequencer::AddMiddle(const SequenceEntry& entry) {
  middle_.push_back(entry);
  FindEntry(entry.name);
}

void MooSequencer::SetTransforms(std::span<const TransformRow> rows) {
  for (const TransformRow& row : rows) {
    // A null name becomes the empty name, and the row replaces whatever transform that entry had,
    // creating the entry if need be.
    const std::string name = row.name ? row.name : "";
    FindEntry(name).transform = {name, row.rampIn, row.rampOut, row.centreX, row.centreY, row.scale, row.angle};
  }
}

void MooSequencer::AttachSoundFX(const std::string& name, std::shared_ptr<SoundFX> sound) {
  FindEntry(name).sound = std::move(sound);
}

void MooSequencer::SetGapCurve(std::span<const constr::CurvePoint> points) {
  // Cleared first, so a new set of points replaces the old curve instead of adding to it.
  gapCurve_ = constr::FloatCurve();
  constr::AddPoints(gapCurve_, points);
}

void MooSequencer::SetSpeedCurve(std::span<const constr::CurvePoint> points) {
  speedCurve_ = constr::FloatCurve();
  constr::AddPoints(speedCurve_, points);
}

MooSequencer::EntryInfo& MooSequencer::FindEntry(const std::string& name) {
  // Cached by name: the animation's duration is read once, on the first use of the name.
  auto found = entries_.find(name);
  if (found != entries_.end()) return found->second;
  EntryInfo info;
  info.length = MooDuration(folder_, strings_.ToWide(name + ".moo"));
  // The negated test also catches a NaN duration; -1 marks the entry unreadable, and its span then
  // fails Run's check for a positive span.
  if (!(info.length >= kShortestAnimation)) info.length = -1;
  info.transform.name = name;
  return entries_.emplace(name, std::move(info)).first->second;
}

MPEffectParam MooSequencer::MooEffect(const std::string& name, const EntryInfo& info, std::int32_t kind) const {
  MPEffectParam moo(MooPlayer::kClsid, kind);
  moo.SetString("MooFile", name + ".moo");
  moo.SetWideString("MooPath", folder_);
  moo.SetInt("UseDXTDuration", 1);
  if (info.sound) moo.AttachSoundFX(info.sound);
  return moo;
}

std::unique_ptr<MPEffectParam> MooSequencer::TransformEffect(const EntryInfo& info) const {
  const Transform& t = info.transform;
  // No transform at all for the identity, so the caller places the animation bare.
  if (IsIdentity(t)) return nullptr;
  auto effect = std::make_unique<MPEffectParam>(PlacementWrapper::kClsid, MPEffectParam::kPlainEffect);
  const float rampIn = t.rampIn;
  const float rampOut = t.rampOut;
  const float length = info.length;
  // Keyframes only when the ramps together last at least kShortestRamp and fit inside the
  // animation; otherwise the placement is held fixed. An unreadable entry's length of -1 never
  // fits.
  if (rampIn + rampOut >= kShortestRamp && length >= rampIn + rampOut) {
    ParamKeyframes block(ParamKeyframes::kFloat, {"CentreX", "CentreY", "Scale", "AngleOfRotation"});
    const std::vector<ParamKeyframes::Value> identity = {0.5f, 0.5f, 1.0f, 0.0f};
    const std::vector<ParamKeyframes::Value> placed = {t.centreX, t.centreY, t.scale, t.angle};
    // Key times are fractions of the animation: with length 4, rampIn 1 and rampOut 0.5 the keys
    // sit at 0 (identity), 0.25 and 0.875 (placed) and 1 (identity).
    if (rampIn >= kShortestRamp) {
      block.AddJumpKeyframe(0.0f, identity);
      block.AddInterpolatedKeyframe(rampIn / length, placed);
      if (rampOut < kShortestRamp) {
        block.AddInterpolatedKeyframe(1.0f, placed);
      } else {
        block.AddInterpolatedKeyframe(1.0f - rampOut / length, placed);
        block.AddInterpolatedKeyframe(1.0f, identity);
      }
    } else {
      // Only rampOut is long enough here: jump straight to the placement, hold it, and ramp back
      // at the end.
      block.AddJumpKeyframe(0.0f, placed);
      block.AddInterpolatedKeyframe(1.0f - rampOut / length, placed);
      block.AddInterpolatedKeyframe(1.0f, identity);
    }
    effect->AddKeyframes(block);
  } else {
    effect->SetFloat("Scale", t.scale);
    effect->SetFloat("CentreX", t.centreX);
    effect->SetFloat("CentreY", t.centreY);
    effect->SetFloat("AngleOfRotation", t.angle);
  }
  return effect;
}

std::unique_ptr<MPEffectParam> MooSequencer::MakeMooEffect(const std::string& name, std::int32_t mode,
                                                           bool withTransform) {
  const EntryInfo& info = FindEntry(name);
  // kTransitionForm picks the transition kind; every other mode gives a plain effect.
  const LONG kind = mode == kTransitionForm ? MPEffectParam::kTransition : MPEffectParam::kEffect;
  MPEffectParam moo = MooEffect(name, info, kind);
  if (withTransform) {
    // The transform, when there is one, becomes the outer effect with the animation as its child.
    if (auto transform = TransformEffect(info)) {
      transform->AddChild(moo);
      return transform;
    }
  }
  return std::make_unique<MPEffectParam>(std::move(moo));
}

std::shared_ptr<MPEffectParam> MooSequencer::PlacedEffect(const SequenceEntry& entry, const EntryInfo& info) const {
  // Children are copied in, so each level is complete before it goes under
  // the next: the moo effect under the transform, that under the wrapper.
  auto effect = std::make_shared<MPEffectParam>(MooEffect(entry.name, info, MPEffectParam::kEffect));
  if (auto transform = TransformEffect(info)) {
    transform->AddChild(*effect);
    effect = std::move(transform);
  }
  if (entry.wrapper) {
    auto wrapper = std::make_shared<MPEffectParam>(*entry.wrapper);
    wrapper->AddChild(*effect);
    effect = std::move(wrapper);
  }
  return effect;
}

// A time that is not a number (a tempo of 0 gives one) is not the host's
// to answer; it reads as calm music, as an empty series does.
float MooSequencer::IntensityAt(float time) { return std::isfinite(time) ? intensity_.ValueAt(time) : 0.0f; }

float MooSequencer::GapStep(bool forward, float& lo, float& hi, float limit) {
  const float factor = CurveAt(gapCurve_, IntensityAt(lo), 1.0f);
  // The gap is the curve's share of the current window, never less than minGapBeats_ beats: with
  // the default factor 0, a beat of 0.5 s and a floor of 1 beat, it is 0.5 s.
  const double gap = std::max<double>(factor * (hi - lo), minGapBeats_ * beat_);
  if (forward) {
    // Forward, the next position is lo plus the gap, clamped to the limit, and the window closes
    // to that point; backward mirrors this from hi.
    hi = std::min(static_cast<float>(lo + gap), limit);
    lo = hi;
    return hi;
  }
  lo = std::max(static_cast<float>(hi - gap), limit);
  hi = lo;
  return lo;
}

float MooSequencer::Run(const RunPlan& plan, float& lo, float& hi, EffectList& effects, SpanList& spans,
                        SegmentIndexList& segmentIndices) {
  const std::vector<SequenceEntry>& list = *plan.list;
  const float limit = plan.limit;
  // A start within kDirectionTolerance after the limit still counts as forward.
  const bool forward = !(plan.start - kDirectionTolerance > limit);
  // With no entries nothing moves; with a count of 0 the run ends at the edge of the window it was
  // given.
  if (list.empty()) return plan.start;
  if (plan.count == 0) return forward ? hi : lo;

  float pos = plan.start;
  std::int64_t k = plan.first;
  std::optional<std::pair<float, float>> previous;
  // A negative count places until something does not fit; k moves by plan.step, so a backward
  // outro walks the list from its last entry.
  for (std::int64_t placed = 0; plan.count < 0 || placed < plan.count; ++placed, k += plan.step) {
    const SequenceEntry& entry = list[Wrapped(k, list.size())];
    const EntryInfo& info = FindEntry(entry.name);
    const double lead = entry.leadGap * beat_;
    const double trail = entry.trailGap * beat_;

    if (forward) {
      // Forward, the lead gap widens the window's upper end; if it alone passes the limit the run
      // stops where it is.
      if (pos + lead > limit) return pos;
      hi = static_cast<float>(hi + lead);
    } else {
      if (pos - trail < limit) return pos;
      lo = static_cast<float>(lo - trail);
    }
    pos = GapStep(forward, lo, hi, limit);

    // Speed is read at the placement's own time, after the gap.
    const float speed = CurveAt(speedCurve_, IntensityAt(pos), 1.0f) * entry.speedFactor;
    const float duration = info.length / speed;
    // An animation that would cross the limit is not shortened; the run ends before it.
    if (forward ? pos + duration > limit : pos - duration < limit) return pos;

    const std::pair<float, float> span = forward ? std::pair(pos, pos + duration) : std::pair(pos - duration, pos);
    // Only a real span is placed: an unreadable file, a speed of 0 or below,
    // a length lost in rounding or a tempo of 0 would otherwise keep the run
    // going on the spot (or backwards) for ever.
    if (!std::isfinite(span.first) || !std::isfinite(span.second) || !(span.second > span.first)) return pos;
    // A run without count ends only where nothing fits; it must move on.
    if (plan.count < 0 && previous && !(forward ? span.second > previous->second : span.first < previous->first))
      return pos;

    effects.push_back(PlacedEffect(entry, info));
    spans.push_back(span);
    // -1 marks an effect tied to no segment.
    segmentIndices.push_back(-1);
    previous = span;

    // The next window starts at this span's far edge and extends by its trail gap, or backward by
    // its lead gap.
    if (forward) {
      pos = lo = span.second;
      hi = static_cast<float>(span.second + trail);
    } else {
      pos = hi = span.first;
      lo = static_cast<float>(span.first - lead);
    }
  }
  // A run that completes returns the window's outer edge, so the last entry's trailing gap stays
  // clear.
  return forward ? hi : lo;
}

void MooSequencer::Sequence(IZRAppInfo* appInfo, const ShotList& segments, EffectList& effects, SpanList& spans,
                            SegmentIndexList& segmentIndices) {
  // Cleared first, so a call without segments or music leaves nothing from the last one for
  // IntensityAt or the gaps.
  music_ = {};
  intensity_ = {};
  beat_ = 0;
  if (segments.empty()) return;
  music_ = GetMusicData(appInfo);
  if (music_.IsEmpty()) return;
  const float start = segments.front().start;
  const float end = segments.back().end;
  intensity_ = music_.GetIntensity(start, end);
  // Seconds per beat: a tempo of 120 gives 0.5.
  beat_ = 60.0 / music_.GetMusicTempo();

  float lo1 = start, hi1 = start;
  // The intro places each of its entries once, in order, forward from the start.
  const float introEnd = Run({start, end, &intro_, 0, +1, static_cast<std::int32_t>(intro_.size())}, lo1, hi1,
                             effects, spans, segmentIndices);
  float lo2 = end, hi2 = end;
  // The outro runs backward from the end, last entry first, and cannot reach back past introEnd.
  const float outroStart = Run({end, introEnd, &outro_, static_cast<std::int32_t>(outro_.size()) - 1, -1,
                                static_cast<std::int32_t>(outro_.size())},
                               lo2, hi2, effects, spans, segmentIndices);
  // The middle continues the intro's window lo1 and hi1, keeping the intro's trailing gap, and
  // repeats until nothing fits before outroStart.
  Run({introEnd, outroStart, &middle_, 0, +1, -1}, lo1, hi1, effects, spans, segmentIndices);
}
