#pragma once
// The parameter set of a transition done by one of the standard transforms (or
// the editing services' own compositor, key and wipe). Its transition kind
// picks the transform; per-property keyframe lists, empty at first, carry what
// a caller wants changed from that transform's defaults. An empty list, or one
// keyframe holding the default, writes nothing.
#include <memory>

#include "timeline/EffectParam.h"
#include "timeline/TransKeyframe.h"

namespace destl {

class TransParam : public EffectParam {
 public:
  // Transition kinds: which transform the set names. A kind outside this list
  // names none, like kCut and kTransition: the node stays without a transform
  // and the editing services cut.
  enum TransKind : LONG {
    kCut = 0,
    kTransition = 1,
    kBlinds = 2,
    kCompositor = 3,
    kFade = 4,
    kIris = 5,
    kKey = 6,
    kPixelate = 7,
    kRadialWipe = 8,
    kSlide = 9,
    kSpiral = 10,
    kStretch = 11,
    kWheel = 12,
    kWipe = 13,
    kZigzag = 14,
    kBarn = 15,
    kInset = 16,
  };

  // The compositor's geometry lists hold values for a picture of this size;
  // writing scales them to the output.
  static constexpr LONG kGeometryWidth = 320;
  static constexpr LONG kGeometryHeight = 240;

  explicit TransParam(LONG kind);
  TransParam(const TransParam&) = default;
  TransParam& operator=(const TransParam&) = default;
  ~TransParam() override;

  std::unique_ptr<EffectParam> Clone() const override;
  // Writes the kind's style property, its own properties and "Progress", each
  // from its list; always S_OK (the property setter's failures are not
  // reported).
  HRESULT Apply(IAMTimeline* timeline, IAMTimelineObj* node, bool preview) override;

  LONG GetTransKind() const { return kind_; }

  // COMPOSITOR: the inset picture's place and size.
  IntKeyframes height;
  IntKeyframes width;
  IntKeyframes offsetX;
  IntKeyframes offsetY;
  // KEY: the key type and, for type 0, the colour keyed out (0xRRGGBB).
  LONG keyType = 0;
  LONG keyColour = 0xFFFFFF;
  // IRIS, RADIAL_WIPE, SLIDE and STRETCH: the kind's own style property.
  StringKeyframes style;
  IntKeyframes bands;      // BLINDS, SLIDE
  FloatKeyframes overlap;  // FADE
  IntKeyframes maxSquare;  // PIXELATE
  IntKeyframes spokes;     // WHEEL
  IntKeyframes gridX;      // SPIRAL, ZIGZAG
  IntKeyframes gridY;      // SPIRAL, ZIGZAG
  FloatKeyframes progress;  // every kind

 private:
  void WriteCompositorGeometry(IAMTimeline* timeline, ParamProperties& properties) const;

  LONG kind_;
};

}  // namespace destl
