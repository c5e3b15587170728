#pragma once
// The parameter set of the blur transform, a transform outside the system
// known by its class id and four properties. Each of the three brush values is
// a keyframe list that its setter fills; an empty list is written as the
// blur's usual look (brush length 6, influence 7, ray type 0).
//
//   auto blur = std::make_shared<BlurParam>();
//   blur->SetBrushLength(5, 0.0f);
//   blur->SetBrushInfluence(8, 0.0f);
#include <memory>

#include "platform/base/types.h"
#include "timeline/EffectParam.h"
#include "timeline/TransKeyframe.h"

class BlurParam : public destl::EffectParam {
 public:
  // An effect (not a transition) named "BLUR" on the blur transform, with
  // empty lists and no animation.
  BlurParam();
  BlurParam(const BlurParam&) = default;
  BlurParam& operator=(const BlurParam&) = default;
  ~BlurParam() override;

  std::unique_ptr<destl::EffectParam> Clone() const override;
  // Writes "Copyright", "BrushLength", "BrushInfluence", "RayType" and
  // "AnimatedBlur" in that order; always S_OK (the property setter's failures
  // are not reported). A list of one keyframe holding 0 writes nothing, so the
  // transform keeps its own default for it.
  HRESULT Apply(IAMTimeline* timeline, IAMTimelineObj* node, bool preview) override;

  // Each appends a keyframe at `time` seconds without interpolation, when the
  // value lies in its range (0 to 20, 0 to 10, 0 to 2); a value outside it
  // changes nothing. A keyframe at time 0 starts the list afresh.
  void SetBrushLength(LONG value, float time);
  void SetBrushInfluence(LONG value, float time);
  void SetRayType(LONG value, float time);

 private:
  IntKeyframes brushLength_;
  IntKeyframes brushInfluence_;
  IntKeyframes rayType_;
  bool animated_ = false;
};
