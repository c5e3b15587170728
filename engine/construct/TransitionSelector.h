#pragma once
// Decides at every boundary between two segments whether the movie cuts or
// uses a transition, which one and for how long. A transition lets the two
// segments overlap by its length, and the two media pieces are widened in
// their source so that there is material for the overlap.
//
// Created empty by Initialize and configured by the style's setup hook: the
// registered transitions, the type curve (music intensity to "CUT",
// "TRANSITION" or the name of registered transitions), the length curve
// (intensity to a length in beats), the least segment length in beats that
// takes a transition, and a scale on every length. Given its sources at each
// construction.
//
// Without configuration every boundary between segments longer than 0.1 beat
// gets a fade of one beat. Two pieces of one video that show similar scenes
// are never cut hard: where the choice is a cut, they get a fade of 0.4 s.
// Every length is limited to 0.8 of the shorter segment and by the spare
// source material of the video pieces on both sides; below 0.05 s the
// boundary cuts.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/HostDataRef.h"
#include "engine/construct/EditCandidates.h"
#include "engine/construct/TransferCurve.h"
#include "engine/construct/WorkingLists.h"

namespace constr {

// The two types the type curve names besides the names of registered
// transitions: a plain cut, and the registered transitions in turn.
inline constexpr std::string_view kCutType = "CUT";
inline constexpr std::string_view kTransitionType = "TRANSITION";

// One point of the type curve as the styles' tables give it.
struct TypePoint {
  float key;
  std::string_view type;
};

class TransitionSelector {
 public:
  TransitionSelector() = default;
  virtual ~TransitionSelector();
  TransitionSelector(const TransitionSelector&) = delete;
  TransitionSelector& operator=(const TransitionSelector&) = delete;

  // Seconds of transition at music intensity `intensity` between segments of
  // the given lengths, at the current tempo; 0 for a cut. Sets the current
  // type. A tempo that is not a number above 0 gives 0.
  virtual float TransitionLength(float intensity, float previousLength, float nextLength);

  // ---- configuration, for the style's setup hook
  // Registers a transition under its name; an empty pointer is registered as a
  // cut (under "CUT"). The same object may be registered more than once.
  void AddTransition(std::shared_ptr<destl::EffectParam> transition);
  // Points of the type curve, a step: from each key on, the boundary cuts
  // ("CUT"), takes the registered transitions in turn ("TRANSITION"), or takes
  // those registered under the given name (a fade when there are none).
  // Without points every boundary is "TRANSITION".
  void SetTypeCurve(std::span<const TypePoint> points);
  // Points of the length curve: intensity to the transition's length in beats
  // (interpolated; 1 beat without points).
  void SetLengthCurve(std::span<const CurvePoint> points);
  // Segments must be longer than this many beats, both of them, to take a
  // transition (0.1 unless set).
  void SetMinShotBeats(float beats);
  // A factor on every length from the length curve (1 unless set).
  void SetLengthScale(float scale);

  // ---- construction
  // Keeps the sources and reads the scene slices of every video item.
  void SetSources(const HostDataRef<IMusicData>& music, const HostDataRef<IVideoData>& video);
  // Appends one entry per boundary of `segments` (empty for a cut), lets the
  // segments on both sides of each transition overlap by its length and
  // widens their pieces in `media` (one record per segment) to match.
  void AssignTransitions(ShotList& segments, ShotList& media, EffectList& transitions);

  // The type chosen by the last TransitionLength.
  const std::string& CurrentType() const { return currentType_; }

 protected:
  HostDataRef<IMusicData> music_;
  HostDataRef<IVideoData> video_;
  // Beats per minute at the boundary being decided.
  float tempo_ = -1.0f;
  std::string currentType_{kCutType};

 private:
  // The registered transition for the current type: empty for a cut.
  std::shared_ptr<destl::EffectParam> PickTransition();
  // The media pieces of two neighbouring segments show similar scenes of one
  // video item.
  bool SimilarScenes(const ShotRecord& first, const ShotRecord& second);
  // How long the transition between segments j - 1 and j may be, limited by
  // the spare source material of their video pieces.
  float LimitBySourceRoom(float length, const ShotList& segments, const ShotList& media, std::size_t j);
  const EditCandidates& CandidatesOf(std::int32_t item);
  const std::vector<HostDataRef<ISlice>>& SlicesOf(std::int32_t item) const;

  std::multimap<std::string, std::shared_ptr<destl::EffectParam>, std::less<>> byName_;
  EffectList transitions_;
  StringCurve typeCurve_{false};
  float minShotBeats_ = 0.1f;
  FloatCurve lengthCurve_{true};
  float lengthScale_ = 1.0f;
  // Round-robin position over the registered transitions.
  std::int32_t pickCounter_ = 0;
  // Per item: the scene slices of a video, none for a picture.
  std::vector<std::vector<HostDataRef<ISlice>>> sceneSlices_;
  // Per item, read once per construction when first needed.
  std::map<std::int32_t, EditCandidates> candidates_;
};

}  // namespace constr
