// The flat calls on brushes, fonts and text.
#include <cmath>

#include "platform/gdiplus/FlatCall.h"
#include "platform/gdiplus/FontObject.h"
#include "platform/gdiplus/GraphicsObject.h"
#include "platform/gdiplus/SolidFillObject.h"
#include "platform/gdiplus/gdiplusflat.h"
#include "platform/win32/codepage.h"

namespace Gdiplus {

using platform::gdiplus::FlatCall;
using platform::gdiplus::FontFamilyObject;
using platform::gdiplus::FontObject;
using platform::gdiplus::GraphicsObject;
using platform::gdiplus::Hand;
using platform::gdiplus::SolidFillObject;

namespace {

// Pixels per unit of a font size; 0 for a unit fonts do not take.
double PixelsPer(Unit unit) {
  // Converts at 96 pixels per inch: a point is 1/72 inch, a document unit 1/300 inch, a millimetre
  // 1/25.4 inch. World and pixel sizes count as pixels; UnitDisplay and any other value give 0,
  // which GdipCreateFont refuses.
  switch (unit) {
    case UnitWorld:
    case UnitPixel: return 1;
    case UnitPoint: return 96.0 / 72;
    case UnitInch: return 96;
    case UnitDocument: return 96.0 / 300;
    case UnitMillimeter: return 96 / 25.4;
    case UnitDisplay: break;
  }
  return 0;
}

// FreeType takes sizes up to this many pixels.
constexpr double kMaxEmPixels = 65535;

}  // namespace

GpStatus WINAPI GdipCreateSolidFill(ARGB color, GpSolidFill** brush) {
  if (!brush) return InvalidParameter;
  *brush = nullptr;
  return FlatCall("GdipCreateSolidFill", [&] { return Hand(std::make_unique<SolidFillObject>(color), brush); });
}

// Brushes are freed as SolidFillObject, the only kind GdipCreateSolidFill makes.
GpStatus WINAPI GdipDeleteBrush(GpBrush* brush) { return platform::gdiplus::Free<SolidFillObject>(brush); }

GpStatus WINAPI GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection* fontCollection,
                                             GpFontFamily** fontFamily) {
  // A font collection is refused: families are looked up only through FontFamilyObject::Find.
  if (!name || !fontFamily || fontCollection) return InvalidParameter;
  *fontFamily = nullptr;
  // Converted before FlatCall, which takes the name as well as the lambda.
  const std::string utf8 = platform::WideToUtf8(name);
  return FlatCall("GdipCreateFontFamilyFromName", utf8, [&] {
    // An empty name is not searched for.
    if (utf8.empty()) return FontFamilyNotFound;
    std::unique_ptr<FontFamilyObject> family = FontFamilyObject::Find(utf8);
    if (!family) return FontFamilyNotFound;
    return Hand(std::move(family), fontFamily);
  });
}

GpStatus WINAPI GdipDeleteFontFamily(GpFontFamily* fontFamily) {
  return platform::gdiplus::Free<FontFamilyObject>(fontFamily);
}

GpStatus WINAPI GdipCreateFont(const GpFontFamily* fontFamily, REAL emSize, INT style, Unit unit, GpFont** font) {
  if (!fontFamily || !font) return InvalidParameter;
  *font = nullptr;
  return FlatCall("GdipCreateFont", [&] {
    // Example: 12 points give 12 x 96 / 72 = 16 pixels.
    const double emPixels = emSize * PixelsPer(unit);
    // The negated test also refuses NaN, as from a NaN emSize, and the 0 of an unsupported unit;
    // style may combine bold, italic, underline and strikeout, nothing more.
    if (!(emPixels > 0) || style < 0 || style > (FontStyleBoldItalic | FontStyleUnderline | FontStyleStrikeout))
      return InvalidParameter;
    // Sizes above kMaxEmPixels, infinity included, give ValueOverflow rather than
    // InvalidParameter.
    if (emPixels > kMaxEmPixels) return ValueOverflow;
    // Underline and strikeout are valid styles here but are not drawn, so they give
    // NotImplemented.
    if (style & (FontStyleUnderline | FontStyleStrikeout)) return NotImplemented;
    // Bold and italic choose the face; a family without that combination gives FontStyleNotFound.
    const auto face = FontFamilyObject::Of(fontFamily).Face(style & FontStyleBold, style & FontStyleItalic);
    if (!face) return FontStyleNotFound;
    return Hand(std::make_unique<FontObject>(*face, emPixels), font);
  });
}

GpStatus WINAPI GdipDeleteFont(GpFont* font) { return platform::gdiplus::Free<FontObject>(font); }

GpStatus WINAPI GdipDrawString(GpGraphics* graphics, const WCHAR* string, INT length, const GpFont* font,
                               const RectF* layoutRect, const GpStringFormat* stringFormat, const GpBrush* brush) {
  // A string format must be null; length -1 reads up to the terminating null, any other length
  // counts UTF-16 units.
  if (!graphics || !string || !font || !layoutRect || !brush || stringFormat || length < -1) return InvalidParameter;
  return FlatCall("GdipDrawString", [&] {
    const RectF& r = *layoutRect;
    // Checked inside FlatCall: a rectangle with an infinite or NaN side is refused before any
    // layout.
    if (!std::isfinite(r.X) || !std::isfinite(r.Y) || !std::isfinite(r.Width) || !std::isfinite(r.Height))
      return InvalidParameter;
    const std::u16string_view text =
        length == -1 ? std::u16string_view(string) : std::u16string_view(string, static_cast<std::size_t>(length));
    // The brush is read as a solid fill and only its colour reaches the drawing.
    return GraphicsObject::Of(graphics).DrawString(text, FontObject::Of(font), r, SolidFillObject::Of(brush).colour());
  });
}

}  // namespace Gdiplus
