#pragma once
// One timed effect or transition: its span on the timeline and the parameter
// set that says what the node is and which properties it gets.
#include <memory>

#include "platform/atl/atl.h"
#include "platform/des/des.h"
#include "timeline/EffectParam.h"
#include "timeline/TLObject.h"
#include "timeline/WriteOptions.h"

namespace destl {

class VideoEffect : public TLObject {
 public:
  VideoEffect() = default;
  // Copies hold clones of the parameter set.
  VideoEffect(const VideoEffect& other);
  VideoEffect& operator=(const VideoEffect& other);
  VideoEffect(VideoEffect&&) noexcept = default;
  VideoEffect& operator=(VideoEffect&&) noexcept = default;
  ~VideoEffect() override;

  // Keeps a clone of `param`.
  bool SetParam(const EffectParam& param);
  // Keeps `param` itself.
  bool SetParam(std::unique_ptr<EffectParam> param);
  const EffectParam* GetParam() const { return param_.get(); }

  void SetStart(float start) { start_ = start; }
  void SetStop(float stop) { stop_ = stop; }
  void SetSwapInputs(bool swap) { swapInputs_ = swap; }
  float GetStart() const { return start_; }
  float GetStop() const { return stop_; }
  bool GetSwapInputs() const { return swapInputs_; }

  // Adds an effect or transition node to `target` (a written track or
  // composition) and has the parameter set write it.
  HRESULT Write(IAMTimeline* timeline, IUnknown* target, const WriteOptions* options) const;
  // Gives the node its times and class, then hands it to the parameter set;
  // `host` is the object the node sits on.
  HRESULT ApplyParam(IAMTimeline* timeline, IAMTimelineObj* host, IAMTimelineObj* node,
                     const WriteOptions* options) const;

 private:
  float start_ = 0;
  float stop_ = 0;
  std::unique_ptr<EffectParam> param_;
  bool swapInputs_ = false;  // a transition runs from the upper input to the lower
};

}  // namespace destl
