#pragma once
// A flash of colour at a random place, fired on a musical event: the impulse
// that Kids4 gives the one-off compositor. Every time a node is written the
// flash draws a new size, place and colour, so the nodes of one movie differ
// from each other, and each write moves the C generator (about 54 draws).
#include <cstdint>
#include <memory>

#include "timeline/ImpulseParam.h"
#include "timeline/TransKeyframe.h"

namespace destl {

class FlashParam : public ImpulseParam {
 public:
  // Amount 3.5, the image-effect transform, named "FLASH", with a random
  // size, place and colour.
  FlashParam();
  FlashParam(const FlashParam&) = default;
  FlashParam& operator=(const FlashParam&) = default;
  ~FlashParam() override;

  std::unique_ptr<EffectParam> Clone() const override;
  // Draws a new flash, scales its size and writes "FlashWidth", "FlashHeight",
  // "FlashXPos", "FlashYPos", "FlashColor" (only with colour enabled) and
  // "Copyright". A keyframe list that is not empty is written in place of its
  // drawn value. Always S_OK.
  HRESULT Apply(IAMTimeline* timeline, IAMTimelineObj* node, bool preview) override;

  // Draws from a fresh RandomSource (50 + 4 calls of rand()): a size in
  // [1, 2), a place in [0.125, 0.875) on each axis, and blue, green, cyan,
  // red or magenta.
  void RandomizeFlash();

  float GetSize() const { return size_; }
  float GetXPos() const { return xPos_; }
  float GetYPos() const { return yPos_; }
  std::int32_t GetColour() const { return colour_; }
  // Each write multiplies the drawn size by this.
  void SetSizeScale(double scale) { sizeScale_ = scale; }
  double GetSizeScale() const { return sizeScale_; }
  void SetColourEnabled(bool enabled) { colourEnabled_ = enabled; }
  bool IsColourEnabled() const { return colourEnabled_; }

  // Values over the node's span; each empty unless a caller fills it.
  FloatKeyframes sizeKeyframes;
  FloatKeyframes xKeyframes;
  FloatKeyframes yKeyframes;
  IntKeyframes colourKeyframes;

 private:
  float size_ = 0;
  float xPos_ = 0;
  float yPos_ = 0;
  std::int32_t colour_ = 0;
  double sizeScale_ = 1.0;
  bool colourEnabled_ = false;
};

}  // namespace destl
