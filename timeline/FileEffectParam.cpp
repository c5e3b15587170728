/*
 * The out-of-line destructor and Clone. Clone goes through the copy constructor, so the copy
 * carries the file name along with the base fields.
 */
#include "timeline/FileEffectParam.h"

namespace destl {

FileEffectParam::~FileEffectParam() = default;

std::unique_ptr<EffectParam> FileEffectParam::Clone() const { return std::make_unique<FileEffectParam>(*this); }

}  // namespace destl
