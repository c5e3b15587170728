// What the frame roads of Shadework's two transforms share.
#include "DXTEffectFilters/TransformFrame.h"

#include <cstdlib>
#include <cstring>

#include "platform/crt/crt.h"
#include "platform/win32/codepage.h"
#include "timeline/StringUtil.h"

using namespace Gdiplus;

// A null BSTR gives an empty string; otherwise the length comes from SysStringLen, so embedded
// nulls are kept.
std::u16string TextOf(BSTR text) { return text ? std::u16string(text, SysStringLen(text)) : std::u16string(); }

// Lower-cases by way of the narrow ANSI form, so characters outside that code page do not survive
// the round trip unchanged.
std::u16string LoweredName(BSTR name) {
  const StringUtil converter;
  std::string narrow = converter.ToNarrow(TextOf(name));
  // CharLowerA lower-cases the buffer in place; a string with no data is handed over as it stands.
  CharLowerA(narrow.data());
  return converter.ToWide(narrow);
}

// An exact comparison after widening, so case and length must both match; KindIndex lowers `text`
// first for this reason.
bool SameName(const std::u16string& text, const char* name) {
  std::u16string wide;
  NarrowToWide(wide, name);
  return text == wide;
}

void CopyFrame(const FrameImage& input, FrameImage& output) {
  // The size_t casts keep width × height × 4 from overflowing int; the byte count comes from the
  // output alone.
  std::memcpy(output.Pixels(), input.Pixels(),
              static_cast<std::size_t>(output.Width()) * static_cast<std::size_t>(output.Height()) * 4);
}

void DrawOverlayText(FrameImage& output, const char16_t* text, std::int32_t width, std::int32_t height) {
  GpFontFamily* family = nullptr;
  GpFont* font = nullptr;
  GpSolidFill* brush = nullptr;
  GdipCreateFontFamilyFromName(u"Arial", nullptr, &family);
  // Integer division comes before the multiplication: 640 × 480 gives 307200 / 76800 = 4, so 24
  // points, while any frame under 76800 pixels gives 0 points.
  const auto points = 6 * (static_cast<std::int64_t>(width) * height / (320 * 240));
  GdipCreateFont(family, static_cast<REAL>(points), FontStyleBold, UnitPoint, &font);
  const RectF layout(0.1f * static_cast<REAL>(width), 0.1f * static_cast<REAL>(height),
                     0.9f * static_cast<REAL>(width), 0.9f * static_cast<REAL>(height));
  // Opaque green in ARGB.
  GdipCreateSolidFill(0xFF00FF00, &brush);
  // A failure only becomes the graphics' last status: the frame keeps its copy.
  GdipDrawString(output.Graphics(), text, -1, font, &layout, nullptr, brush);
  // Each object is deleted only if its creation set it, so a failed creation leaves nothing to
  // free.
  if (brush) GdipDeleteBrush(brush);
  if (font) GdipDeleteFont(font);
  if (family) GdipDeleteFontFamily(family);
}

bool RecreateRenderer(GpuRenderer& renderer, std::uint16_t source) {
  try {
    // Resources go before the device and effect that own them, and only then is the renderer built
    // again.
    renderer.ReleaseResources();
    renderer.ReleaseDeviceAndEffect(false);
    return SUCCEEDED(renderer.Initialize(source, false));
  } catch (...) {
    return false;
  }
}

std::pair<float, float> RandomCentre(float extentX, float extentY) {
  // For draws from 0 to 32767 each factor runs from 0 to 1.
  const float r1 = static_cast<float>(rand()) / 32767.0f;
  const float r2 = static_cast<float>(rand()) / 32767.0f;
  // Maps [0, 1] onto [−extent/3, extent/3]: with extentX 3, a draw of 0 gives −1 and a draw of
  // 32767 gives 1.
  return {r1 * (2.0f / 3.0f) * extentX - extentX / 3.0f, r2 * (2.0f / 3.0f) * extentY - extentY / 3.0f};
}
