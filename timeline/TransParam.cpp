#include "timeline/TransParam.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/base/guid.h"
#include "timeline/OutputFrameSize.h"

namespace destl {

namespace {

// One transition kind: its name, the class id of its transform as the node
// names it (empty: no transform), and the style property it has, if any, with
// the transform's default style.
struct TransKindRow {
  std::string_view name;
  std::u16string_view clsid;
  std::u16string_view styleProperty;
  std::u16string_view styleDefault;
};

// By kind, from 0. The class ids keep the letter case they are known by; they
// name the same classes whatever the case.
constexpr TransKindRow kTransKinds[] = {
    {"CUT", u"", u"", u""},
    {"TRANSITION", u"", u"", u""},
    {"BLINDS", u"{00C429C0-0BA9-11d2-A484-00C04F8EFB69}", u"", u""},
    {"COMPOSITOR", u"{BB44391D-6ABD-422f-9E2E-385C9DFF51FC}", u"", u""},
    {"FADE", u"{16B280C5-EE70-11D1-9066-00C04FD9189D}", u"", u""},
    {"IRIS", u"{3F69F351-0379-11D2-A484-00C04F8EFB69}", u"irisStyle", u"PLUS"},
    {"KEY", u"{C5B19592-145E-11D3-9F04-006008039E37}", u"", u""},
    {"PIXELATE", u"{4CCEA634-FBE0-11d1-906A-00C04FD9189D}", u"", u""},
    {"RADIAL_WIPE", u"{424B71AF-0695-11D2-A484-00C04F8EFB69}", u"wipeStyle", u"CLOCK"},
    {"SLIDE", u"{810E402F-056B-11D2-A484-00C04F8EFB69}", u"slideStyle", u"HIDE"},
    {"SPIRAL", u"{ACA97E00-0C7D-11D2-A484-00C04F8EFB69}", u"", u""},
    {"STRETCH", u"{7658F2A2-0A83-11d2-A484-00C04F8EFB69}", u"stretchStyle", u"SPIN"},
    {"WHEEL", u"{5AE1DAE0-1461-11D2-A484-00C04F8EFB69}", u"", u""},
    {"WIPE", u"{DE75D012-7A65-11D2-8CEA-00A0C9441E20}", u"", u""},
    {"ZIGZAG", u"{E6E73D20-0C8A-11D2-A484-00C04F8EFB69}", u"", u""},
    {"BARN", u"{C3BDF740-0B58-11d2-A484-00C04F8EFB69}", u"", u""},
    {"INSET", u"{93073C40-0BA5-11D2-A484-00C04F8EFB69}", u"", u""},
};
static_assert(std::size(kTransKinds) == TransParam::kInset + 1);

// What a kind outside the table gets: the base's name and no transform.
constexpr TransKindRow kUnknownKind = {"NONE", u"", u"", u""};

constexpr bool ClassIdsParse() {
  for (const TransKindRow& row : kTransKinds) {
    GUID parsed{};
    if (!row.clsid.empty() && !platform::ParseGuid(row.clsid, parsed)) return false;
  }
  return true;
}
static_assert(ClassIdsParse());

const TransKindRow& RowOf(LONG kind) {
  if (kind < 0 || kind >= static_cast<LONG>(std::size(kTransKinds))) return kUnknownKind;
  return kTransKinds[kind];
}

constexpr std::u16string_view kBands = u"Bands";
constexpr std::u16string_view kProgress = u"Progress";

// v x size / base with the product first and the quotient truncated toward
// zero. The product is taken wide, so a value too large for a 32-bit product
// is held to the 32-bit range instead of wrapping round.
LONG Scaled(LONG value, int size, LONG base) {
  const std::int64_t scaled = static_cast<std::int64_t>(value) * size / base;
  return static_cast<LONG>(std::clamp<std::int64_t>(scaled, std::numeric_limits<LONG>::min(),
                                                    std::numeric_limits<LONG>::max()));
}

IntKeyframes ScaledCopy(IntKeyframes list, int size, LONG base) {
  for (auto& keyframe : list) keyframe.value = Scaled(keyframe.value, size, base);
  return list;
}

}  // namespace

TransParam::TransParam(LONG kind) : kind_(kind) {
  const TransKindRow& row = RowOf(kind);
  SetTransition(1);
  SetName(std::string(row.name));
  if (!row.clsid.empty()) SetCLSID(row.clsid);
}

TransParam::~TransParam() = default;

std::unique_ptr<EffectParam> TransParam::Clone() const { return std::make_unique<TransParam>(*this); }

HRESULT TransParam::Apply(IAMTimeline* timeline, IAMTimelineObj* node, bool) {
  ParamProperties properties(node);
  const TransKindRow& row = RowOf(kind_);
  if (!row.styleProperty.empty()) WriteStringKeyframes(properties, row.styleProperty, style, row.styleDefault);

  switch (kind_) {
    case kBlinds:
      WriteIntKeyframes(properties, kBands, bands, 10);
      break;
    case kCompositor:
      WriteCompositorGeometry(timeline, properties);
      break;
    case kFade:
      WriteFloatKeyframes(properties, u"Overlap", overlap, 1.0f);
      break;
    case kKey:
      properties.SetInt(u"KeyType", keyType);
      if (keyType == 0) properties.SetInt(u"RGB", keyColour);
      properties.SetFloat(kProgress, 1.0f);
      break;
    case kPixelate:
      WriteIntKeyframes(properties, u"MaxSquare", maxSquare, 50);
      break;
    case kSlide:
      WriteIntKeyframes(properties, kBands, bands, 1);
      break;
    case kSpiral:
    case kZigzag:
      WriteIntKeyframes(properties, u"GridSizeX", gridX, 16);
      WriteIntKeyframes(properties, u"GridSizeY", gridY, 16);
      break;
    case kWheel:
      WriteIntKeyframes(properties, u"Spokes", spokes, 4);
      break;
    default:
      break;
  }

  // For KEY a list of its own comes as a second "Progress" after the fixed one.
  WriteFloatKeyframes(properties, kProgress, progress, 0.0f);
  properties.Commit();
  return S_OK;
}

void TransParam::WriteCompositorGeometry(IAMTimeline* timeline, ParamProperties& properties) const {
  IntKeyframes scaledHeight = height;
  IntKeyframes scaledWidth = width;
  IntKeyframes scaledX = offsetX;
  IntKeyframes scaledY = offsetY;
  // Without a frame size (no video output) the values go out as they are.
  int outputWidth = 0, outputHeight = 0;
  if (SUCCEEDED(GetOutputFrameSize(timeline, &outputWidth, &outputHeight))) {
    scaledHeight = ScaledCopy(height, outputHeight, kGeometryHeight);
    scaledWidth = ScaledCopy(width, outputWidth, kGeometryWidth);
    scaledX = ScaledCopy(offsetX, outputWidth, kGeometryWidth);
    scaledY = ScaledCopy(offsetY, outputHeight, kGeometryHeight);
  }
  WriteIntKeyframes(properties, u"Height", scaledHeight, 0);
  WriteIntKeyframes(properties, u"Width", scaledWidth, 0);
  WriteIntKeyframes(properties, u"OffsetX", scaledX, 0);
  WriteIntKeyframes(properties, u"OffsetY", scaledY, 0);
}

}  // namespace destl
