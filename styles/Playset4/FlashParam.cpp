/*
 * Builds the flash impulse. Construction and every Apply each draw a fresh size, place and colour
 * from a new RandomSource, so each draw advances the C generator. Apply scales the drawn size,
 * then writes each property from its keyframe list when that list is not empty, and from the drawn
 * value otherwise, before committing them together.
 */
#include "styles/Playset4/FlashParam.h"

#include <cmath>

#include "timeline/OutsideTransforms.h"
#include "timeline/ParamProperties.h"
#include "timeline/RandomSource.h"

namespace destl {

namespace {

using outside::ImageEffect;

constexpr double kAmount = 3.5;
// The place on each axis is drawn from [kMargin, kMargin + kSpread).
constexpr double kSpread = 0.75;
constexpr double kMargin = 0.125;
// Defaults of the transform, which a single keyframe holding one leaves to it.
constexpr float kSizeDefault = 1.0f;
constexpr float kPlaceDefault = 0.5f;
constexpr LONG kColourDefault = 0xFFFFFF;

}  // namespace

FlashParam::FlashParam() {
  SetAmount(kAmount);
  SetCLSID(ImageEffect::kClsidText);
  SetTransition(0);
  SetName("FLASH");
  // Drawing here means the getters hold a flash as soon as the object exists, even though Apply
  // draws again.
  RandomizeFlash();
}

FlashParam::~FlashParam() = default;

std::unique_ptr<EffectParam> FlashParam::Clone() const { return std::make_unique<FlashParam>(*this); }

void FlashParam::RandomizeFlash() {
  RandomSource source;
  const double u1 = source.Next();
  const double u2 = source.Next();
  const double u3 = source.Next();
  const double u4 = source.Next();
  // Size is in [1, 2) before Apply scales it; with the 0.2 scale Kids4 sets, 1.5 becomes 0.3.
  size_ = static_cast<float>(u1 + 1.0);
  xPos_ = static_cast<float>(u2 * kSpread + kMargin);
  yPos_ = static_cast<float>(u3 * kSpread + kMargin);
  // 1 to 5: its three bits are red, green and blue.
  const auto k = static_cast<std::int32_t>(1 - std::trunc(u4 * -5.0));
  // For u4 in [0, 1), trunc(u4 * -5) runs from 0 to -4; u4 = 0.5 gives k = 3, which is green and
  // blue.
  colour_ = ((k & 4) ? 0xFF0000 : 0) + ((k & 2) ? 0x00FF00 : 0) + ((k & 1) ? 0x0000FF : 0);
}

HRESULT FlashParam::Apply(IAMTimeline*, IAMTimelineObj* node, bool) {
  // Redrawing before scaling applies the scale once per write, so repeated writes never compound
  // it.
  RandomizeFlash();
  size_ = static_cast<float>(size_ * sizeScale_);

  ParamProperties properties(node);
  if (!WriteFloatKeyframes(properties, ImageEffect::kFlashWidth, sizeKeyframes, kSizeDefault))
    properties.SetFloat(ImageEffect::kFlashWidth, size_);
  if (!WriteFloatKeyframes(properties, ImageEffect::kFlashHeight, sizeKeyframes, kSizeDefault))
    properties.SetFloat(ImageEffect::kFlashHeight, size_);
  if (!WriteFloatKeyframes(properties, ImageEffect::kFlashXPos, xKeyframes, kPlaceDefault))
    properties.SetFloat(ImageEffect::kFlashXPos, xPos_);
  if (!WriteFloatKeyframes(properties, ImageEffect::kFlashYPos, yKeyframes, kPlaceDefault))
    properties.SetFloat(ImageEffect::kFlashYPos, yPos_);
  // colour_ is drawn even when colour is disabled; only the write is skipped.
  if (colourEnabled_ && !WriteIntKeyframes(properties, ImageEffect::kFlashColor, colourKeyframes, kColourDefault))
    properties.SetInt(ImageEffect::kFlashColor, colour_);
  properties.SetInt(outside::kCopyrightProperty, outside::kCopyright);
  properties.Commit();
  return S_OK;
}

}  // namespace destl
