// GDI+ graphics through the flat API: world transforms, drawing through them,
// and text.
#include "platform/gdiplus/gdiplus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/base/fault.h"
#include "platform/gdiplus/testing/StartedGdiplus.h"
#include "tests/fixtures/PictureFiles.h"
#include "tests/support/TempDir.h"

namespace {

using namespace Gdiplus;
using platform::testing::WidePath;
using testing_support::Argb;
using testing_support::Picture;

// Every bitmap and graphics a helper creates is recorded, so TearDown can free them while GDI+ is
// still started.
class GdiplusGraphics : public ::testing::Test {
 protected:
  // A bitmap from a picture written as PNG; the test owns it.
  GpBitmap* Load(const Picture& picture) {
    // The counter gives each picture its own file (p0.png, p1.png, ...), so a later load does not
    // overwrite an earlier one.
    const auto path = dir.path() / ("p" + std::to_string(files++) + ".png");
    testing_support::WritePng(path, picture);
    GpBitmap* bitmap = nullptr;
    // EXPECT rather than ASSERT, because this helper returns a value; a failure is recorded and a
    // null bitmap is returned and stored.
    EXPECT_EQ(GdipCreateBitmapFromFile(WidePath(path).c_str(), &bitmap), Ok);
    bitmaps.push_back(bitmap);
    return bitmap;
  }
  GpBitmap* Blank(int width, int height) {
    GpBitmap* bitmap = nullptr;
    // A null scan0 makes GDI+ allocate the pixel memory itself; the 0 stride goes with it.
    EXPECT_EQ(GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
    bitmaps.push_back(bitmap);
    return bitmap;
  }
  GpGraphics* GraphicsOn(GpBitmap* bitmap) {
    GpGraphics* g = nullptr;
    EXPECT_EQ(GdipGetImageGraphicsContext(bitmap, &g), Ok);
    graphics.push_back(g);
    return g;
  }
  // Graphics objects are deleted before the bitmaps they draw on.
  void TearDown() override {
    for (GpGraphics* g : graphics) GdipDeleteGraphics(g);
    for (GpBitmap* b : bitmaps) GdipDisposeImage(b);
  }

  testing_support::TempDir dir;
  platform::testing::StartedGdiplus gdiplus;
  platform::fault::Scope faults;
  int files = 0;
  std::vector<GpBitmap*> bitmaps;
  std::vector<GpGraphics*> graphics;
};

ARGB PixelAt(GpBitmap* bitmap, int x, int y) {
  ARGB argb = 0;
  EXPECT_EQ(GdipBitmapGetPixel(bitmap, x, y, &argb), Ok) << x << "," << y;
  return argb;
}

TEST_F(GdiplusGraphics, TheHeightMapTurnPutsTheBottomRowFirstAndTheRightColumnAtTheLeft) {
  // As the height map is laid on its grid: scaled to the target, turned half
  // round its centre (integer halves).
  struct Case {
    int width, height, columns, rows;
  };
  // The third case scales a 3 by 2 picture by 2 in each direction onto 6 by 4.
  for (const Case c : {Case{4, 2, 4, 2}, Case{6, 4, 6, 4}, Case{3, 2, 6, 4}}) {
    const Picture picture = testing_support::PatternPicture(c.width, c.height);
    GpBitmap* image = Load(picture);
    GpBitmap* target = Blank(c.columns, c.rows);
    GpGraphics* g = GraphicsOn(target);
    UINT w = 0, h = 0;
    ASSERT_EQ(GdipGetImageWidth(image, &w), Ok);
    ASSERT_EQ(GdipGetImageHeight(image, &h), Ok);
    // Prepended scale acts first, taking picture coordinates to target size.
    ASSERT_EQ(GdipScaleWorldTransform(g, static_cast<REAL>(c.columns) / w, static_cast<REAL>(c.rows) / h, MatrixOrderPrepend), Ok);
    // Moving the centre to the origin, turning 180 and moving back maps (x, y) to (columns - x,
    // rows - y). For 4 by 2, the pixel centre 0.5 goes to 3.5, which is column 3 = width - 1 - 0.
    ASSERT_EQ(GdipTranslateWorldTransform(g, -c.columns / 2, -c.rows / 2, MatrixOrderAppend), Ok);
    ASSERT_EQ(GdipRotateWorldTransform(g, 180, MatrixOrderAppend), Ok);
    ASSERT_EQ(GdipTranslateWorldTransform(g, c.columns / 2, c.rows / 2, MatrixOrderAppend), Ok);
    ASSERT_EQ(GdipDrawImageI(g, image, 0, 0), Ok);
    // Equal sizes are checked pixel for pixel; when the picture is doubled, only the corners are
    // exact, because the inside is filtered.
    if (c.columns == c.width) {
      for (int y = 0; y < c.rows; ++y)
        for (int x = 0; x < c.columns; ++x)
          EXPECT_EQ(PixelAt(target, x, y), Argb(picture.at(c.width - 1 - x, c.height - 1 - y))) << x << "," << y;
    } else {
      // Doubled: the corners keep the corner pixels.
      EXPECT_EQ(PixelAt(target, 0, 0), Argb(picture.at(c.width - 1, c.height - 1)));
      EXPECT_EQ(PixelAt(target, c.columns - 1, c.rows - 1), Argb(picture.at(0, 0)));
    }
    ARGB argb = 0;
    // Reads one column or one row past the edge are refused, which shows the target kept its size.
    EXPECT_EQ(GdipBitmapGetPixel(target, c.columns, 0, &argb), InvalidParameter);
    EXPECT_EQ(GdipBitmapGetPixel(target, 0, c.rows, &argb), InvalidParameter);
  }
}

TEST_F(GdiplusGraphics, ScaledPicturesAreFilteredBilinearly) {
  Picture blackWhite(2, 1, {0, 0, 0, 255});
  blackWhite.at(1, 0) = {255, 255, 255, 255};
  GpBitmap* image = Load(blackWhite);
  GpBitmap* target = Blank(8, 1);
  GpGraphics* g = GraphicsOn(target);
  ASSERT_EQ(GdipScaleWorldTransform(g, 4, 1, MatrixOrderPrepend), Ok);
  ASSERT_EQ(GdipDrawImageI(g, image, 0, 0), Ok);
  // Pixel centres at (x + 0.5) / 4 - 0.5 between the two source pixels.
  const int expected[] = {0, 0, 32, 96, 159, 223, 255, 255};
  // Multiplying by 0x010101 puts the same grey value in red, green and blue.
  for (int x = 0; x < 8; ++x) EXPECT_EQ(PixelAt(target, x, 0), 0xFF000000u | expected[x] * 0x010101u) << x;
}

TEST_F(GdiplusGraphics, RotationsAndTranslationsComposeInTheirOrder) {
  const Picture picture = testing_support::PatternPicture(3, 2);
  GpBitmap* image = Load(picture);
  // A quarter turn clockwise, then 2 to the right: source (x, y) lands on (1 - y, x).
  GpBitmap* appended = Blank(2, 3);
  // Rotating 90 maps (x, y) to (-y, x); adding 2 gives (2 - y, x). The pixel centre (x + 0.5, y +
  // 0.5) then lands on (1 - y + 0.5, x + 0.5).
  GpGraphics* g = GraphicsOn(appended);
  ASSERT_EQ(GdipRotateWorldTransform(g, 90, MatrixOrderAppend), Ok);
  ASSERT_EQ(GdipTranslateWorldTransform(g, 2, 0, MatrixOrderAppend), Ok);
  ASSERT_EQ(GdipDrawImageI(g, image, 0, 0), Ok);
  // The same through prepending: the translation prepended acts first.
  GpBitmap* prepended = Blank(2, 3);
  GpGraphics* p = GraphicsOn(prepended);
  ASSERT_EQ(GdipRotateWorldTransform(p, 90, MatrixOrderAppend), Ok);
  // Prepended, the translation runs before the rotation: (x, y - 2) turns to (2 - y, x), the same
  // as the appended case.
  ASSERT_EQ(GdipTranslateWorldTransform(p, 0, -2, MatrixOrderPrepend), Ok);
  ASSERT_EQ(GdipDrawImageI(p, image, 0, 0), Ok);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 2; ++x) {
      // Target (x, y) came from source (y, 1 - x), the inverse of (x, y) to (1 - y, x).
      EXPECT_EQ(PixelAt(appended, x, y), Argb(picture.at(y, 1 - x))) << x << "," << y;
      EXPECT_EQ(PixelAt(prepended, x, y), Argb(picture.at(y, 1 - x))) << x << "," << y;
    }
  }
}

TEST_F(GdiplusGraphics, TransformsThatCannotBeUndoneAreRefusedAndChangeNothing) {
  const Picture picture = testing_support::PatternPicture(2, 2);
  GpBitmap* image = Load(picture);
  GpBitmap* target = Blank(2, 2);
  GpGraphics* g = GraphicsOn(target);
  // A zero scale collapses a whole axis, so the matrix has no inverse.
  EXPECT_EQ(GdipScaleWorldTransform(g, 0, 1, MatrixOrderAppend), InvalidParameter);
  EXPECT_EQ(GdipScaleWorldTransform(g, NAN, 1, MatrixOrderPrepend), InvalidParameter);
  EXPECT_EQ(GdipTranslateWorldTransform(g, INFINITY, 0, MatrixOrderAppend), InvalidParameter);
  EXPECT_EQ(GdipRotateWorldTransform(g, NAN, MatrixOrderAppend), InvalidParameter);
  // A null graphics is refused like the non-finite values above it.
  EXPECT_EQ(GdipTranslateWorldTransform(nullptr, 1, 0, MatrixOrderAppend), InvalidParameter);
  // A drawing that matches the picture one for one shows that none of the refused calls changed
  // the transform.
  ASSERT_EQ(GdipDrawImageI(g, image, 0, 0), Ok);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(PixelAt(target, x, y), Argb(picture.at(x, y)));

  // The injected failure status is what the next draw returns.
  platform::fault::FailNext("GdipDrawImageI", OutOfMemory);
  EXPECT_EQ(GdipDrawImageI(g, image, 0, 0), OutOfMemory);
  EXPECT_EQ(GdipDrawImageI(g, nullptr, 0, 0), InvalidParameter);
}

// The failure overlay: text drawn on an opaque black frame over caller memory.
class GdiplusText : public GdiplusGraphics {
 protected:
  // The frame size the overlay draws into, in pixels.
  static constexpr int kWidth = 320, kHeight = 240;

  void SetUp() override {
    frame.assign(kWidth * kHeight, 0xFF000000u);
    GpBitmap* bitmap = nullptr;
    // The bitmap wraps frame itself, with a stride of kWidth * 4 bytes, so drawing writes into
    // frame and Changed reads it directly.
    ASSERT_EQ(GdipCreateBitmapFromScan0(kWidth, kHeight, kWidth * 4, PixelFormat32bppARGB,
                                        reinterpret_cast<BYTE*>(frame.data()), &bitmap),
              Ok);
    bitmaps.push_back(bitmap);
    g = GraphicsOn(bitmap);
    ASSERT_EQ(GdipCreateFontFamilyFromName(u"Arial", nullptr, &family), Ok);
    // 12 points, bold; the wrap test reckons this as 16 pixels.
    ASSERT_EQ(GdipCreateFont(family, 12, FontStyleBold, UnitPoint, &font), Ok);
    ASSERT_EQ(GdipCreateSolidFill(0xFF00FF00, &brush), Ok);
  }
  void TearDown() override {
    GdipDeleteBrush(brush);
    GdipDeleteFont(font);
    GdipDeleteFontFamily(family);
    GdiplusGraphics::TearDown();
  }

  // A length of -1 takes the text up to its terminating null; no string format is passed.
  Status Draw(const char16_t* text, RectF rect) { return GdipDrawString(g, text, -1, font, &rect, nullptr, brush); }

  // The box around every pixel the text changed.
  struct Box {
    // The box starts inverted, so a frame with no change gives count 0 and right below left.
    int left = kWidth, top = kHeight, right = 0, bottom = 0, count = 0;
  };
  Box Changed() const {
    Box box;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (frame[y * kWidth + x] == 0xFF000000u) continue;
        // Right and bottom are one past the last changed pixel.
        box.left = std::min(box.left, x), box.right = std::max(box.right, x + 1);
        box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y + 1);
        ++box.count;
      }
    }
    return box;
  }

  std::vector<ARGB> frame;
  GpGraphics* g = nullptr;
  GpFontFamily* family = nullptr;
  GpFont* font = nullptr;
  GpSolidFill* brush = nullptr;
};

TEST_F(GdiplusText, GreenAntiAliasedTextStaysInsideItsRectangle) {
  ASSERT_EQ(Draw(u"Device Lost! Attempting to recover...", RectF(32, 24, 288, 216)), Ok);
  const Box box = Changed();
  EXPECT_GT(box.count, 300);
  EXPECT_GE(box.left, 32);
  EXPECT_GE(box.top, 24);
  int partial = 0;
  for (ARGB argb : frame) {
    if (argb == 0xFF000000u) continue;
    // The mask keeps alpha, red and blue: every changed pixel must have alpha 255 and no red or
    // blue.
    EXPECT_EQ(argb & 0xFFFF00FFu, 0xFF000000u) << std::hex << argb;  // only green over opaque black
    const ARGB green = (argb >> 8) & 0xFF;
    // Counts edge pixels with partial green, the mark of anti-aliasing.
    partial += green > 0 && green < 255;
  }
  EXPECT_GT(partial, 50);
}

TEST_F(GdiplusText, TextWrapsAtSpacesToTheRectangleAndIsClippedByIt) {
  // 12 points are 16 pixels: about 19 pixels a line.
  ASSERT_EQ(Draw(u"one two three four five six", RectF(10, 10, 0, 0)), Ok);
  const Box oneLine = Changed();
  EXPECT_LT(oneLine.bottom - oneLine.top, 19);
  EXPECT_GT(oneLine.right - oneLine.left, 150);

  frame.assign(kWidth * kHeight, 0xFF000000u);
  // A 90-pixel width forces breaks at the spaces, giving more than three lines, and keeps ink left
  // of 10 + 90.
  ASSERT_EQ(Draw(u"one two three four five six", RectF(10, 10, 90, 0)), Ok);
  const Box wrapped = Changed();
  EXPECT_GT(wrapped.bottom - wrapped.top, 3 * 19);
  EXPECT_LE(wrapped.right, 100);

  // Narrower than a glyph: a glyph a line.
  frame.assign(kWidth * kHeight, 0xFF000000u);
  ASSERT_EQ(Draw(u"ii", RectF(10, 10, 5, 0)), Ok);
  // Two lines means the two glyphs were put on lines of their own.
  EXPECT_GT(Changed().bottom - Changed().top, 19);

  frame.assign(kWidth * kHeight, 0xFF000000u);
  // A height of 8 keeps only the upper part of the first line, so all ink stays within rows 10 to
  // 18 and columns 10 to 50.
  ASSERT_EQ(Draw(u"one two three four five six", RectF(10, 10, 40, 8)), Ok);
  const Box clipped = Changed();
  EXPECT_GT(clipped.count, 0);
  EXPECT_GE(clipped.left, 10);
  EXPECT_LE(clipped.right, 50);
  EXPECT_GE(clipped.top, 10);
  EXPECT_LE(clipped.bottom, 18);
}

TEST_F(GdiplusText, ATranslatedWorldMovesTheTextAndOtherTransformsAreNotOffered) {
  ASSERT_EQ(Draw(u"Shift", RectF(20, 20, 0, 0)), Ok);
  // Keeps the untranslated drawing to compare pixel by pixel after the move.
  const std::vector<ARGB> before = frame;
  const Box first = Changed();
  frame.assign(kWidth * kHeight, 0xFF000000u);
  ASSERT_EQ(GdipTranslateWorldTransform(g, 10, 7, MatrixOrderAppend), Ok);
  ASSERT_EQ(Draw(u"Shift", RectF(20, 20, 0, 0)), Ok);
  const Box moved = Changed();
  EXPECT_EQ(moved.left, first.left + 10);
  EXPECT_EQ(moved.top, first.top + 7);
  EXPECT_EQ(moved.count, first.count);
  for (int y = first.top; y < first.bottom; ++y)
    for (int x = first.left; x < first.right; ++x) ASSERT_EQ(frame[(y + 7) * kWidth + x + 10], before[y * kWidth + x]);

  // A rotation is accepted as a transform, but DrawString then refuses it because text can only be
  // moved.
  ASSERT_EQ(GdipRotateWorldTransform(g, 30, MatrixOrderAppend), Ok);
  EXPECT_EQ(Draw(u"Turned", RectF(20, 20, 0, 0)), NotImplemented);
}

TEST_F(GdiplusText, FontsRefuseSizesAndStylesTheyCannotGive) {
  struct Case {
    REAL size;
    INT style;
    Unit unit;
    Status status;
  };
  // Zero, negative and NaN sizes, the display unit and an unknown style bit (64) are invalid; a
  // million points overflows; underline is not offered. Bold italic in pixels and 0.2 inch (19.2
  // pixels at the 96 per inch the 12-point case implies) succeed.
  for (const Case c : {Case{0, 0, UnitPoint, InvalidParameter}, Case{-3, 0, UnitPoint, InvalidParameter},
                       Case{NAN, 0, UnitPoint, InvalidParameter}, Case{12, 0, UnitDisplay, InvalidParameter},
                       Case{12, 64, UnitPoint, InvalidParameter}, Case{1e6f, 0, UnitPoint, ValueOverflow},
                       Case{12, FontStyleUnderline, UnitPoint, NotImplemented}, Case{12, FontStyleBoldItalic, UnitPixel, Ok},
                       Case{0.2f, 0, UnitInch, Ok}}) {
    GpFont* f = nullptr;
    EXPECT_EQ(GdipCreateFont(family, c.size, c.style, c.unit, &f), c.status) << c.size << " " << c.style;
    // A font comes back only with Ok, never with an error status.
    EXPECT_EQ(f != nullptr, c.status == Ok);
    if (f) GdipDeleteFont(f);
  }
  GpFontFamily* other = nullptr;
  // An empty name matches no family.
  EXPECT_EQ(GdipCreateFontFamilyFromName(u"", nullptr, &other), FontFamilyNotFound);
  platform::fault::FailNext("GdipCreateFontFamilyFromName", FontFamilyNotFound, "Arial");
  EXPECT_EQ(GdipCreateFontFamilyFromName(u"Arial", nullptr, &other), FontFamilyNotFound);
  // A failed family creation leaves the output null.
  EXPECT_EQ(other, nullptr);
  RectF rect(0, 0, 10, 10), bad(NAN, 0, 10, 10);
  // A layout rectangle with a NaN coordinate is refused.
  EXPECT_EQ(GdipDrawString(g, u"x", -1, font, &bad, nullptr, brush), InvalidParameter);
  // Lengths below -1 are refused, while a zero length is accepted.
  EXPECT_EQ(GdipDrawString(g, u"x", -2, font, &rect, nullptr, brush), InvalidParameter);
  EXPECT_EQ(GdipDrawString(g, u"x", 0, font, &rect, nullptr, brush), Ok);
}

}  // namespace
