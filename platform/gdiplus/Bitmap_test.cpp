// GDI+ bitmaps: from picture files (good and bad), over caller memory,
// thumbnails, pixel reads and drawing at 1:1.
#include "platform/gdiplus/Bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "platform/base/fault.h"
#include "platform/gdiplus/DecodeCount.h"
#include "platform/gdiplus/Graphics.h"
#include "platform/gdiplus/testing/StartedGdiplus.h"
#include "platform/win32/error.h"
#include "tests/fixtures/PictureFiles.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace Gdiplus;
using platform::testing::WidePath;
using testing_support::Argb;
using testing_support::Picture;
using testing_support::Rgba;

// Each test gets a fresh temporary directory, a started GDI+ session and a fault scope for
// FailNext rules.
class GdiplusBitmap : public ::testing::Test {
 protected:
  // A Windows form of the path: a drive and '\' separators.
  std::u16string File(const std::string& name) const {
    // For example, a temporary path /tmp/x/a.png becomes C:\tmp\x\a.png.
    std::u16string path = u"C:" + WidePath(dir.path() / name);
    for (char16_t& c : path)
      if (c == u'/') c = u'\\';
    return path;
  }

  testing_support::TempDir dir;
  platform::testing::StartedGdiplus gdiplus;
  platform::fault::Scope faults;
};

// Every pixel of `bitmap` within `tolerance` of the picture, alpha exact.
void ExpectPixels(Bitmap& bitmap, const Picture& picture, int tolerance, const char* name) {
  ASSERT_EQ(bitmap.GetWidth(), static_cast<UINT>(picture.width)) << name;
  ASSERT_EQ(bitmap.GetHeight(), static_cast<UINT>(picture.height)) << name;
  // Only the first three mismatches are reported, so one bad decode does not flood the output. The
  // first ADD_FAILURE already fails the test.
  int wrong = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      Color c;
      // An ASSERT in this void helper returns from the helper only, not from the calling test.
      ASSERT_EQ(bitmap.GetPixel(x, y, &c), Ok) << name;
      const Rgba want = picture.at(x, y);
      // Colour channels may differ by up to tolerance, which covers lossy JPEG; alpha must match
      // exactly.
      const bool close = std::abs(c.GetR() - want.r) <= tolerance && std::abs(c.GetG() - want.g) <= tolerance &&
                         std::abs(c.GetB() - want.b) <= tolerance && c.GetA() == want.a;
      if (!close && wrong++ < 3) ADD_FAILURE() << name << " at " << x << "," << y << ": " << std::hex << c.GetValue();
    }
  }
}

TEST(GdiplusSession, StartUpsNestAndEveryCallFailsOnceAllAreShutDown) {
  GdiplusStartupInput input;
  ULONG_PTR first = 0, second = 0;
  ASSERT_EQ(GdiplusStartup(&first, &input, nullptr), Ok);
  ASSERT_EQ(GdiplusStartup(&second, &input, nullptr), Ok);
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, second);

  GpBitmap* bitmap = nullptr;
  // These objects are made before any shutdown so that calls on them can be tried afterwards.
  ASSERT_EQ(GdipCreateBitmapFromScan0(4, 3, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
  GpGraphics* graphics = nullptr;
  ASSERT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
  GpSolidFill* brush = nullptr;
  ASSERT_EQ(GdipCreateSolidFill(0xFF00FF00, &brush), Ok);
  // Shutting down the first token leaves the second session live. Repeating that token, or passing
  // one that was never issued, changes nothing.
  GdiplusShutdown(first);
  GdiplusShutdown(first);  // no longer live: nothing happens
  GdiplusShutdown(12345);
  UINT width = 0;
  // With one session still open, existing objects keep working.
  EXPECT_EQ(GdipGetImageWidth(bitmap, &width), Ok);
  EXPECT_EQ(width, 4u);

  GdiplusShutdown(second);
  // One call of each kind is tried after the last shutdown: queries, creation, file opening,
  // thumbnails, drawing, transforms and fonts. Every one must report GdiplusNotInitialized.
  const std::function<Status()> calls[] = {
      [&] { return GdipGetImageWidth(bitmap, &width); },
      [&] { return GdipBitmapGetPixel(bitmap, 0, 0, &width); },
      [&] {
        GpBitmap* b = nullptr;
        return GdipCreateBitmapFromScan0(4, 3, 0, PixelFormat32bppARGB, nullptr, &b);
      },
      [&] {
        GpBitmap* b = nullptr;
        return GdipCreateBitmapFromFile(u"any.png", &b);
      },
      [&] {
        GpImage* thumbnail = nullptr;
        return GdipGetImageThumbnail(bitmap, 2, 2, &thumbnail, nullptr, nullptr);
      },
      [&] { return GdipDrawImageI(graphics, bitmap, 0, 0); },
      [&] { return GdipTranslateWorldTransform(graphics, 1, 1, MatrixOrderAppend); },
      [&] {
        GpFontFamily* family = nullptr;
        return GdipCreateFontFamilyFromName(u"Arial", nullptr, &family);
      },
  };
  for (const auto& call : calls) EXPECT_EQ(call(), GdiplusNotInitialized);
  // The deletes still free their objects (the leak checker would see them).
  EXPECT_EQ(GdipDeleteBrush(brush), GdiplusNotInitialized);
  EXPECT_EQ(GdipDeleteGraphics(graphics), GdiplusNotInitialized);
  EXPECT_EQ(GdipDisposeImage(bitmap), GdiplusNotInitialized);
}

// This test uses no fixture, so no session exists apart from the ones it tries to start.
TEST(GdiplusSession, StartUpRefusesOtherVersionsAndFailsAsAFaultRuleSays) {
  platform::fault::Scope faults;
  ULONG_PTR token = 99;
  GdiplusStartupInput version2;
  version2.GdiplusVersion = 2;
  // A refused startup also resets the token to zero.
  EXPECT_EQ(GdiplusStartup(&token, &version2, nullptr), UnsupportedGdiplusVersion);
  EXPECT_EQ(token, 0u);
  GdiplusStartupInput noThread(nullptr, TRUE);
  GdiplusStartupOutput output{};
  // Asking to suppress the background thread while also passing an output struct is not supported.
  EXPECT_EQ(GdiplusStartup(&token, &noThread, &output), NotImplemented);
  EXPECT_EQ(GdiplusStartup(nullptr, &version2, nullptr), InvalidParameter);

  // The rule fails only the next GdiplusStartup. Afterwards no session exists, so even creating a
  // brush is refused.
  platform::fault::FailNext("GdiplusStartup", GenericError);
  GdiplusStartupInput input;
  EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), GenericError);
  EXPECT_EQ(token, 0u);
  GpSolidFill* brush = nullptr;
  EXPECT_EQ(GdipCreateSolidFill(0, &brush), GdiplusNotInitialized);
}

TEST_F(GdiplusBitmap, FilesOfEveryFormatOpenWithTheirSizeAndPixels) {
  // The 24-bit BMP has no alpha, so its expected picture is the translucent one made opaque.
  const Picture translucent = testing_support::TranslucentPicture(13, 7), gradient = testing_support::GradientPicture(40, 24);
  Picture opaque = translucent;
  for (Rgba& c : opaque.pixels) c.a = 255;
  testing_support::WritePng(dir.path() / "a.png", translucent);
  testing_support::WritePng(dir.path() / "grey.png", gradient, {testing_support::PngColour::Rgb, 16, true});
  testing_support::WriteBmp(dir.path() / "a.bmp", translucent, {32});
  testing_support::WriteBmp(dir.path() / "b.bmp", opaque, {24});
  testing_support::WriteJpeg(dir.path() / "a.jpg", gradient, {100});
  struct Case {
    const char* name;
    const Picture& picture;
    int tolerance;
  };
  // JPEG is lossy and gets a tolerance of 6; every other case must decode exactly.
  for (const Case& c : {Case{"a.png", translucent, 0}, Case{"grey.png", gradient, 0}, Case{"a.bmp", translucent, 0},
                        Case{"b.bmp", opaque, 0}, Case{"a.jpg", gradient, 6}}) {
    Bitmap bitmap(File(c.name).c_str());
    ASSERT_EQ(bitmap.GetLastStatus(), Ok) << c.name;
    ExpectPixels(bitmap, c.picture, c.tolerance, c.name);
  }
  // FromFile returns a heap object built the same way as the constructor's.
  std::unique_ptr<Bitmap> fromFile(Bitmap::FromFile(File("a.png").c_str()));
  EXPECT_EQ(fromFile->GetWidth(), 13u);
}

TEST_F(GdiplusBitmap, FilesThatAreNoPictureGiveAStatusAndNoSize) {
  dir.Write("text.png", "not a picture");
  fs::create_directory(dir.path() / "folder.png");
  std::vector<std::uint8_t> bmp = testing_support::EncodeBmp(testing_support::TranslucentPicture(13, 7));
  std::vector<std::uint8_t> runLength = bmp, huge = testing_support::EncodePng(testing_support::TranslucentPicture(13, 7));
  // Byte 30 is the compression field: 14 bytes of file header plus offset 16 in the info header.
  // The value 1 is run-length, which the reader refuses as unsupported.
  runLength[30] = 1;
  // The header is rewritten to claim 100000 × 100000 pixels, which the case table expects to fail
  // as OutOfMemory.
  testing_support::ClaimPngSize(huge, 100000, 100000);
  // Dropping the last 10 bytes leaves the header whole but the rows short. The BMP header check
  // catches this already at open.
  testing_support::WriteBytes(dir.path() / "cut.bmp", {bmp.begin(), bmp.end() - 10});
  testing_support::WriteBytes(dir.path() / "rle.bmp", runLength);
  testing_support::WriteBytes(dir.path() / "huge.png", huge);
  testing_support::WritePng(dir.path() / "refused.png", testing_support::TranslucentPicture(2, 2));
  // The rule is tied to this path, so only refused.png fails, with AccessDenied.
  platform::fault::FailNext("GdipCreateBitmapFromFile", AccessDenied, (dir.path() / "refused.png").string());
  struct Case {
    const char* name;
    Status status;
    DWORD lastError;
  };
  // Only the Win32Error cases set the thread's last error. Every other case must leave the 0
  // written just before the open.
  for (const Case& c : {Case{"missing.png", Win32Error, ERROR_FILE_NOT_FOUND}, Case{"folder.png", Win32Error, ERROR_ACCESS_DENIED},
                        Case{"text.png", UnknownImageFormat, 0}, Case{"rle.bmp", UnknownImageFormat, 0},
                        Case{"cut.bmp", GenericError, 0}, Case{"huge.png", OutOfMemory, 0},
                        Case{"refused.png", AccessDenied, 0}}) {
    SetLastError(0);
    Bitmap bitmap(File(c.name).c_str());
    EXPECT_EQ(bitmap.GetLastStatus(), c.status) << c.name;
    EXPECT_EQ(GetLastError(), c.lastError) << c.name;
    // A bitmap that failed to open reports zero size, and each such query sets its last status to
    // InvalidParameter.
    EXPECT_EQ(bitmap.GetWidth(), 0u) << c.name;
    EXPECT_EQ(bitmap.GetHeight(), 0u) << c.name;
    EXPECT_EQ(bitmap.GetLastStatus(), InvalidParameter) << c.name;
    Color colour;
    EXPECT_NE(bitmap.GetPixel(0, 0, &colour), Ok) << c.name;
    EXPECT_EQ(bitmap.GetThumbnailImage(40, 30), nullptr) << c.name;
  }
}

// The PNG is cut at its end, so its header still reads and the open succeeds with the real size.
// Decoding fails only when pixels are first needed.
TEST_F(GdiplusBitmap, DamageBehindASoundHeaderShowsWhenThePixelsAreNeeded) {
  std::vector<std::uint8_t> png = testing_support::EncodePng(testing_support::TranslucentPicture(13, 7));
  png.resize(png.size() - 30);
  testing_support::WriteBytes(dir.path() / "cut.png", png);
  Bitmap bitmap(File("cut.png").c_str());
  EXPECT_EQ(bitmap.GetLastStatus(), Ok);
  EXPECT_EQ(bitmap.GetWidth(), 13u);
  EXPECT_EQ(bitmap.GetHeight(), 7u);
  Color colour;
  // The decode error is stored, so the thumbnail, the status and a Graphics on the bitmap all
  // report GenericError afterwards.
  EXPECT_EQ(bitmap.GetPixel(0, 0, &colour), GenericError);
  EXPECT_EQ(bitmap.GetThumbnailImage(40, 30), nullptr);
  EXPECT_EQ(bitmap.GetLastStatus(), GenericError);
  Graphics onIt(&bitmap);
  EXPECT_EQ(onIt.GetLastStatus(), GenericError);

  // A null scan0 gives the target memory of its own.
  Bitmap target(13, 7, 13 * 4, PixelFormat32bppARGB, nullptr);
  Graphics graphics(&target);
  EXPECT_EQ(graphics.DrawImage(&bitmap, 0, 0), GenericError);
}

TEST_F(GdiplusBitmap, TheDecodeCountGrowsOncePerPictureDecodedAndNotForHeaders) {
  testing_support::WritePng(dir.path() / "p.png", testing_support::PatternPicture(5, 3));
  std::vector<std::uint8_t> cut = testing_support::EncodePng(testing_support::PatternPicture(5, 3));
  cut.resize(cut.size() - 20);
  testing_support::WriteBytes(dir.path() / "cut.png", cut);
  const std::uint64_t before = platform::gdiplus::PicturesDecoded();

  Bitmap sized(File("p.png").c_str());
  EXPECT_EQ(sized.GetWidth(), 5u);
  // Opening and asking the size read only the header, so nothing has been decoded yet.
  EXPECT_EQ(platform::gdiplus::PicturesDecoded(), before);
  Color colour;
  ASSERT_EQ(sized.GetPixel(0, 0, &colour), Ok);
  // The second read uses the cached pixels, so both reads together add a single decode.
  ASSERT_EQ(sized.GetPixel(4, 2, &colour), Ok);
  EXPECT_EQ(platform::gdiplus::PicturesDecoded(), before + 1);

  Bitmap damaged(File("cut.png").c_str());
  EXPECT_EQ(damaged.GetPixel(0, 0, &colour), GenericError);
  EXPECT_EQ(damaged.GetPixel(0, 0, &colour), GenericError);
  EXPECT_EQ(platform::gdiplus::PicturesDecoded(), before + 2) << "a failed decode counts once and is not retried";
}

TEST_F(GdiplusBitmap, ThumbnailsHaveTheSizeAskedForAndAPictureOfThatSizeComesBackExactly) {
  const Picture exact = testing_support::TranslucentPicture(40, 30);
  testing_support::WritePng(dir.path() / "exact.png", exact);
  Bitmap source(File("exact.png").c_str());
  // Asking for the picture's own size resamples 1:1, so every pixel must come back unchanged.
  std::unique_ptr<Image> copy(source.GetThumbnailImage(40, 30));
  ASSERT_NE(copy, nullptr);
  ExpectPixels(*static_cast<Bitmap*>(copy.get()), exact, 0, "40 x 30");

  // Each thumbnail pixel averages a 2 x 2 block: opaque red beside transparent
  // black gives half-transparent red, black and white give grey.
  Picture blocks(80, 60, {255, 255, 255, 255});
  // The picture starts all opaque white. Odd squares become transparent black in the left half and
  // opaque black in the right half.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x)
      if ((x + y) % 2) blocks.at(x, y) = x < 40 ? Rgba{0, 0, 0, 0} : Rgba{0, 0, 0, 255};
  // Even squares in the left half become opaque red. So each left 2 × 2 block holds two reds and
  // two clear pixels, and each right block holds two whites and two blacks.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 40; ++x)
      if ((x + y) % 2 == 0) blocks.at(x, y) = {255, 0, 0, 255};
  testing_support::WritePng(dir.path() / "blocks.png", blocks);
  Bitmap blocksBitmap(File("blocks.png").c_str());
  std::unique_ptr<Image> halved(blocksBitmap.GetThumbnailImage(40, 30));
  ASSERT_NE(halved, nullptr);
  Color left, right;
  ASSERT_EQ(static_cast<Bitmap*>(halved.get())->GetPixel(5, 5, &left), Ok);
  ASSERT_EQ(static_cast<Bitmap*>(halved.get())->GetPixel(30, 20, &right), Ok);
  // Alpha is (255 + 255 + 0 + 0) / 4 ≈ 128. The colour is weighted by alpha, so red stays 255
  // rather than dropping to 128.
  EXPECT_EQ(left.GetValue(), 0x80FF0000u);
  EXPECT_EQ(right.GetValue(), 0xFF808080u);

  // The aspect is not kept; a JPEG thumbnail (decoded at a reduced scale)
  // matches that of the same picture as PNG.
  const Picture wide = testing_support::GradientPicture(640, 96);
  testing_support::WriteJpeg(dir.path() / "wide.jpg", wide, {100});
  testing_support::WritePng(dir.path() / "wide.png", wide);
  Bitmap jpeg(File("wide.jpg").c_str()), png(File("wide.png").c_str());
  // For 640 × 96 to 40 × 30 the reduced decode is at 1/2, giving 320 × 48, because 1/4 would give
  // a height of 24, which is below 30. That result is then area-averaged to 40 × 30.
  std::unique_ptr<Image> fromJpeg(jpeg.GetThumbnailImage(40, 30)), fromPng(png.GetThumbnailImage(40, 30));
  ASSERT_NE(fromJpeg, nullptr);
  ASSERT_NE(fromPng, nullptr);
  EXPECT_EQ(fromJpeg->GetWidth(), 40u);
  EXPECT_EQ(fromJpeg->GetHeight(), 30u);
  // A sparse grid is sampled, every 7th row and every 3rd column, and only red and green are
  // compared, within 3.
  for (int y = 0; y < 30; y += 7) {
    for (int x = 0; x < 40; x += 3) {
      Color a, b;
      static_cast<Bitmap*>(fromJpeg.get())->GetPixel(x, y, &a);
      static_cast<Bitmap*>(fromPng.get())->GetPixel(x, y, &b);
      EXPECT_NEAR(a.GetR(), b.GetR(), 3) << x << "," << y;
      EXPECT_NEAR(a.GetG(), b.GetG(), 3) << x << "," << y;
    }
  }

  // Reading the pixels first does not change the thumbnail.
  Color first;
  // This read decodes the full picture but does not mark it drawn on. The thumbnail therefore
  // takes the reduced decode again and must match exactly.
  ASSERT_EQ(jpeg.GetPixel(0, 0, &first), Ok);
  std::unique_ptr<Image> again(jpeg.GetThumbnailImage(40, 30));
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      Color a, b;
      static_cast<Bitmap*>(fromJpeg.get())->GetPixel(x, y, &a);
      static_cast<Bitmap*>(again.get())->GetPixel(x, y, &b);
      ASSERT_EQ(a.GetValue(), b.GetValue()) << x << "," << y;
    }
  }

  // An abort callback that returns TRUE stops the thumbnail with Aborted; a zero width is
  // InvalidParameter.
  auto abort = [](void*) -> BOOL { return TRUE; };
  EXPECT_EQ(source.GetThumbnailImage(20, 10, abort, nullptr), nullptr);
  EXPECT_EQ(source.GetLastStatus(), Aborted);
  EXPECT_EQ(source.GetThumbnailImage(0, 10), nullptr);
  EXPECT_EQ(source.GetLastStatus(), InvalidParameter);
}

TEST_F(GdiplusBitmap, PixelsOutsideTheBitmapAreRefused) {
  Bitmap bitmap(5, 4, 20, PixelFormat32bppARGB, nullptr);
  struct At {
    int x, y;
  };
  // The extreme coordinates check that the bounds test cannot overflow.
  for (At at : {At{-1, 0}, At{0, -1}, At{5, 0}, At{0, 4}, At{INT32_MAX, INT32_MIN}}) {
    Color colour(0x12345678);
    EXPECT_EQ(bitmap.GetPixel(at.x, at.y, &colour), InvalidParameter) << at.x << "," << at.y;
    // A refused read leaves the caller's Color untouched.
    EXPECT_EQ(colour.GetValue(), 0x12345678u);
  }
  Color corner;
  EXPECT_EQ(bitmap.GetPixel(4, 3, &corner), Ok);
  EXPECT_EQ(corner.GetValue(), 0u);  // a bitmap without memory of its own starts transparent black
}

TEST_F(GdiplusBitmap, OverCallerMemoryDrawsAtOneToOneInBgraOrder) {
  struct Bad {
    INT width, height, stride, format;
    Status status;
  };
  std::vector<std::uint8_t> scratch(64);
  // The refused cases are a zero width, a negative height, a stride of 4 (narrower than the 8-byte
  // row), a stride of 10 (not a multiple of 4), and a stride of 0 with memory given. The last case
  // is an unsupported format. A zero stride with null memory is accepted elsewhere in this file.
  for (const Bad b : {Bad{0, 2, 8, PixelFormat32bppARGB, InvalidParameter}, Bad{2, -1, 8, PixelFormat32bppARGB, InvalidParameter},
                      Bad{2, 2, 4, PixelFormat32bppARGB, InvalidParameter}, Bad{2, 2, 10, PixelFormat32bppARGB, InvalidParameter},
                      Bad{2, 2, 0, PixelFormat32bppARGB, InvalidParameter}, Bad{2, 2, 8, 0x00021808, NotImplemented}}) {
    Bitmap bitmap(b.width, b.height, b.stride, b.format, scratch.data());
    EXPECT_EQ(bitmap.GetLastStatus(), b.status) << b.width << "x" << b.height << " stride " << b.stride;
  }

  // Translucent pixels land on transparent black unchanged, at (3, 2).
  const Picture picture = testing_support::TranslucentPicture(13, 7);
  testing_support::WritePng(dir.path() / "element.png", picture);
  Bitmap element(File("element.png").c_str());
  constexpr int kWidth = 20, kHeight = 12;
  std::vector<std::uint8_t> buffer(kWidth * kHeight * 4);
  {
    // The scope ends the Graphics and the bitmap before the buffer is read.
    Bitmap target(kWidth, kHeight, kWidth * 4, PixelFormat32bppARGB, buffer.data());
    Graphics graphics(&target);
    ASSERT_EQ(graphics.GetLastStatus(), Ok);
    ASSERT_EQ(graphics.DrawImage(&element, 3, 2), Ok);
  }
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Each pixel is stored as bytes B, G, R, A.
      const std::uint8_t* p = &buffer[(y * kWidth + x) * 4];
      // The 13 × 7 picture drawn at (3, 2) covers columns 3 to 15 and rows 2 to 8.
      const bool inside = x >= 3 && x < 16 && y >= 2 && y < 9;
      const Rgba want = inside ? picture.at(x - 3, y - 2) : Rgba{0, 0, 0, 0};
      ASSERT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), (std::array<int, 4>{want.b, want.g, want.r, want.a}))
          << x << "," << y;
    }
  }

  // Rows bottom-up (a negative stride), a picture partly outside, and source
  // over an opaque background.
  std::vector<std::uint8_t> flipped(4 * 3 * 4);
  for (std::size_t i = 0; i < flipped.size(); i += 4) std::memcpy(&flipped[i], "\xFF\x00\x00\xFF", 4);  // opaque blue
  Picture half(2, 2, {255, 0, 0, 128});
  testing_support::WritePng(dir.path() / "half.png", half);
  Bitmap halfRed(File("half.png").c_str());
  {
    // With a stride of −16 and scan0 pointing at memory row 2, bitmap row 0 is memory row 2 and
    // bitmap row 2 is memory row 0.
    Bitmap target(4, 3, -16, PixelFormat32bppARGB, flipped.data() + 2 * 16);
    Graphics graphics(&target);
    // At (−1, −1) only the source pixel (1, 1) lands on the bitmap, at (0, 0).
    ASSERT_EQ(graphics.DrawImage(&halfRed, -1, -1), Ok);
  }
  // The lambda indexes memory rows, not bitmap rows, and assembles ARGB from the B, G, R, A bytes.
  auto pixel = [&](int x, int row) { return Argb({flipped[row * 16 + x * 4 + 2], flipped[row * 16 + x * 4 + 1], flipped[row * 16 + x * 4], flipped[row * 16 + x * 4 + 3]}); };
  // Half-alpha red over opaque blue gives R = 255 × 128 / 255 = 128 (0x80) and B = 255 × 127 / 255
  // = 127 (0x7F), with alpha 255.
  EXPECT_EQ(pixel(0, 2), 0xFF80007Fu);  // the bitmap's top row is the last in memory
  // Bitmap pixel (1, 0) would need source pixel (2, 1), which is outside the 2 × 2 picture, so the
  // pixel stays blue.
  EXPECT_EQ(pixel(1, 2), 0xFF0000FFu);
  EXPECT_EQ(pixel(0, 1), 0xFF0000FFu);
}

TEST_F(GdiplusBitmap, AGraphicsMayOutliveItsBitmapButNoLongerDraws) {
  std::vector<std::uint8_t> buffer(8 * 8 * 4);
  GpBitmap* bitmap = nullptr;
  ASSERT_EQ(GdipCreateBitmapFromScan0(8, 8, 32, PixelFormat32bppARGB, buffer.data(), &bitmap), Ok);
  GpGraphics* graphics = nullptr;
  ASSERT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
  GpBitmap* source = nullptr;
  ASSERT_EQ(GdipCreateBitmapFromScan0(2, 2, 0, PixelFormat32bppARGB, nullptr, &source), Ok);
  ASSERT_EQ(GdipDisposeImage(bitmap), Ok);
  // Once its bitmap is disposed, the Graphics refuses to draw, yet deleting it still succeeds.
  EXPECT_EQ(GdipDrawImageI(graphics, source, 0, 0), InvalidParameter);
  EXPECT_EQ(GdipDeleteGraphics(graphics), Ok);
  EXPECT_EQ(GdipDisposeImage(source), Ok);
  EXPECT_EQ(GdipDisposeImage(nullptr), InvalidParameter);
}

}  // namespace
