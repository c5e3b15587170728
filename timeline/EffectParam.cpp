/*
 * The base entry points form a chain, ApplyWithOptions to ApplyWithHost to Apply, each one
 * dropping an argument. A subclass that overrides Apply alone is therefore still reached by
 * writers that call ApplyWithOptions.
 */
#include "timeline/EffectParam.h"

namespace destl {

EffectParam::~EffectParam() = default;

std::unique_ptr<EffectParam> EffectParam::Clone() const { return std::make_unique<EffectParam>(*this); }

HRESULT EffectParam::Apply(IAMTimeline*, IAMTimelineObj*, bool) { return E_NOTIMPL; }

HRESULT EffectParam::ApplyWithOptions(IAMTimeline* timeline, IAMTimelineObj* host, IAMTimelineObj* node,
                                      const WriteOptions* options) {
  // Null options means not a preview.
  return ApplyWithHost(timeline, host, node, options && options->IsPreview());
}

HRESULT EffectParam::ApplyWithHost(IAMTimeline* timeline, IAMTimelineObj*, IAMTimelineObj* node, bool preview) {
  return Apply(timeline, node, preview);
}

}  // namespace destl
