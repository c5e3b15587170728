#pragma once
// The base of the engine's five compositors: each holds candidate effects and
// turns the segment lists into timed effect entries, appending one element to
// each of the three output lists per entry (it never clears or reorders them).
#include <memory>

#include "engine/construct/WorkingLists.h"
#include "platform/host/hostcom.h"

namespace effects {

class Compositor {
 public:
  Compositor() = default;
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;

  virtual void Compose(IZRAppInfo* appInfo, const ShotList& segments, const ShotList& media, EffectList& effects,
                       SpanList& spans, SegmentIndexList& segmentIndices) = 0;

  void AddCandidate(std::shared_ptr<destl::EffectParam> effect) { candidates_.push_back(std::move(effect)); }
  const EffectList& Candidates() const { return candidates_; }

 protected:
  // The engine deletes each compositor through a pointer of its own class.
  ~Compositor() = default;

  EffectList candidates_;
};

}  // namespace effects
