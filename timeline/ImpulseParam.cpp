/*
 * Gives the impulse an out-of-line destructor and a Clone that copies it whole.
 */
#include "timeline/ImpulseParam.h"

namespace destl {

ImpulseParam::~ImpulseParam() = default;

std::unique_ptr<EffectParam> ImpulseParam::Clone() const { return std::make_unique<ImpulseParam>(*this); }

}  // namespace destl
