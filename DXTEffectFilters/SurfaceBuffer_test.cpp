// Surface access: buffers over the surfaces of every sample format and row
// pitch, the GDI+ image over their pixels, the session, and the field sizes.
#include "DXTEffectFilters/SurfaceBuffer.h"

#include <gtest/gtest.h>

#include "DXTEffectFilters/FrameImage.h"
#include "DXTEffectFilters/GdiplusSession.h"
#include "platform/base/fault.h"
#include "platform/d3d9/D3DControl.h"
#include "platform/dxtrans/SurfaceFactory.h"

namespace {

using platform::dxtrans::Picture;
using platform::dxtrans::RowPitch;

// Each sample's channels come from its column and row, so a sample read from the wrong place
// differs from the expected one.
Picture Pattern(LONG width, LONG height) {
  Picture picture{width, height, {}};
  for (LONG y = 0; y < height; ++y)
    for (LONG x = 0; x < width; ++x)
      picture.samples.push_back({static_cast<BYTE>(x * 40), static_cast<BYTE>(y * 50), static_cast<BYTE>(x + y), 255});
  return picture;
}

// EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value; a
// failure leaves the surface null.
CComPtr<IDXSurface> Surface(const Picture& picture, DXSAMPLEFORMATENUM format, RowPitch pitch) {
  CComPtr<IDXSurface> surface;
  EXPECT_EQ(platform::dxtrans::CreateSurface(picture, format, pitch, &surface), S_OK);
  return surface;
}

Picture Read(IDXSurface* surface) {
  Picture picture;
  EXPECT_EQ(platform::dxtrans::ReadSurface(surface, &picture), S_OK);
  return picture;
}

TEST(SurfaceBuffer, GivesRowsOfTheWidthInEveryFormatAndWritesBackOnlyForWriting) {
  struct Case {
    DXSAMPLEFORMATENUM format;
    RowPitch pitch;
    bool inPlace;
  };
  // Index 2 × 5 + 4 = 14 is the last of the 15 samples: row 2, column 4.
  const Picture picture = Pattern(5, 3);
  // Only 32-bit formats at the exact pitch are used in place; padded 32-bit rows are copied, and
  // RGB24 is unpacked at either pitch.
  for (const Case& c : {Case{DXPF_ARGB32, RowPitch::Exact, true}, Case{DXPF_PMARGB32, RowPitch::Exact, true},
                        Case{DXPF_RGB32, RowPitch::Exact, true}, Case{DXPF_ARGB32, RowPitch::Padded, false},
                        Case{DXPF_RGB32, RowPitch::Padded, false}, Case{DXPF_RGB24, RowPitch::Exact, false},
                        Case{DXPF_RGB24, RowPitch::Padded, false}}) {
    const auto what = ::testing::Message() << "format " << std::hex << c.format << (c.pitch == RowPitch::Exact ? " exact" : " padded");
    for (bool readWrite : {false, true}) {
      // A fresh surface for each pass, so the read-write pass's write does not show in the
      // read-only one.
      auto surface = Surface(picture, c.format, c.pitch);
      // Read before the buffer locks the surface, to give the expected samples.
      const Picture before = Read(surface);
      {
        SurfaceBuffer buffer(surface, readWrite);
        ASSERT_NE(buffer.Pixels(), nullptr) << what;
        EXPECT_EQ(buffer.Width(), 5);
        EXPECT_EQ(buffer.Height(), 3);
        EXPECT_EQ(buffer.Pitch(), 5);
        EXPECT_EQ(buffer.OwnsCopy(), !c.inPlace) << what;
        // The samples of row 2, column 4 as the surface holds them (alpha aside).
        EXPECT_EQ(buffer.Pixels()[2 * 5 + 4] & 0xFFFFFF,
                  (std::uint32_t{before.at(4, 2).Red} << 16) | (before.at(4, 2).Green << 8) | before.at(4, 2).Blue)
            << what;
        // In the B, G, R, A word, 0xFF0A0B0C is alpha FF, red 0A, green 0B and blue 0C.
        if (readWrite) buffer.Pixels()[2 * 5 + 4] = 0xFF0A0B0C;
      }
      // Read after the buffer's scope, when any write-back has happened and the surface is
      // unlocked.
      const Picture after = Read(surface);
      // Red and blue must have changed exactly when the buffer was read-write.
      EXPECT_EQ(after.at(4, 2).Red == 0x0A && after.at(4, 2).Blue == 0x0C, readWrite) << what << " rw " << readWrite;
      // The neighbour in the same row stays, so the write-back touched one sample only.
      EXPECT_EQ(after.at(3, 2), before.at(3, 2)) << what;
    }
  }
}

// Padded rows are copied in and back in bands of rows on the fast path: each
// sample still in its place both ways, on both paths, over many bands.
TEST(SurfaceBuffer, CopiesOfPaddedRowsKeepEverySampleInItsPlaceOnBothPaths) {
  using platform::d3d9::RenderPath;
  // 37 × 101 gives 3737 samples, so i >> 8 varies as well and nearby samples do not look alike.
  constexpr LONG kWidth = 37, kHeight = 101;
  Picture picture{kWidth, kHeight, {}};
  for (LONG i = 0; i < kWidth * kHeight; ++i)
    picture.samples.push_back({static_cast<BYTE>(i), static_cast<BYTE>(i >> 8), static_cast<BYTE>(i * 7), 255});
  // The A, R, G, B word the buffer should hold for a sample.
  auto packed = [](const DXSAMPLE& s) {
    return (std::uint32_t{s.Alpha} << 24) | (std::uint32_t{s.Red} << 16) | (std::uint32_t{s.Green} << 8) | s.Blue;
  };
  for (RenderPath path : {RenderPath::Reference, RenderPath::Fast}) {
    platform::d3d9::SetRenderPath(path);
    const char* what = path == RenderPath::Fast ? "fast" : "reference";
    auto surface = Surface(picture, DXPF_ARGB32, RowPitch::Padded);
    {
      SurfaceBuffer buffer(surface, true);
      ASSERT_TRUE(buffer.OwnsCopy());
      for (LONG y = 0; y < kHeight; ++y)
        for (LONG x = 0; x < kWidth; ++x) {
          const std::size_t i = static_cast<std::size_t>(y) * kWidth + x;
          ASSERT_EQ(buffer.Pixels()[i], packed(picture.at(x, y))) << what << " at " << x << ", " << y;
          // Inverting each sample while forcing alpha to FF changes every channel but alpha; after
          // reading, the check expects exactly this value everywhere.
          buffer.Pixels()[i] = ~buffer.Pixels()[i] | 0xFF000000u;
        }
    }
    const Picture after = Read(surface);
    for (LONG y = 0; y < kHeight; ++y)
      for (LONG x = 0; x < kWidth; ++x)
        ASSERT_EQ(packed(after.at(x, y)), ~packed(picture.at(x, y)) | 0xFF000000u) << what << " at " << x << ", " << y;
  }
  // Leaves the fast path set for the tests that follow.
  platform::d3d9::SetRenderPath(RenderPath::Fast);
}

TEST(SurfaceBuffer, ASurfaceThatCannotBeLockedGivesNoPixels) {
  platform::fault::Scope faults;
  auto surface = Surface(Pattern(4, 4), DXPF_ARGB32, RowPitch::Exact);
  // Only the next LockSurface fails, so the first buffer below fails and the second does not.
  platform::fault::FailNext("IDXSurface::LockSurface", E_OUTOFMEMORY, "DXLOCKF_READWRITE");
  {
    SurfaceBuffer buffer(surface, true);
    EXPECT_EQ(buffer.Pixels(), nullptr);
  }
  SurfaceBuffer again(surface, true);  // the failed buffer left the surface unlocked
  EXPECT_NE(again.Pixels(), nullptr);
}

TEST(FrameImage, TextDrawnOnTheImageReachesTheSurfaceBehindIt) {
  GdiplusSession gdiplus;
  ASSERT_TRUE(gdiplus.Started());
  for (RowPitch pitch : {RowPitch::Exact, RowPitch::Padded}) {
    // An all-black, opaque 96 × 48 surface, so any green that is drawn stands out.
    auto surface = Surface(Picture{96, 48, std::vector<DXSAMPLE>(96 * 48, {0, 0, 0, 255})}, DXPF_ARGB32, pitch);
    {
      // Declared before the image, so the image goes first and the buffer then writes any copy
      // back at the end of the scope.
      SurfaceBuffer buffer(surface, true);
      // A pitch of 96 samples, which the buffer gives whether the pixels are in place or a copy.
      FrameImage image(buffer.Pixels(), 96, 48, 96);
      image.AttachGdiplus();
      Gdiplus::GpFontFamily* family = nullptr;
      Gdiplus::GpFont* font = nullptr;
      Gdiplus::GpSolidFill* brush = nullptr;
      ASSERT_EQ(Gdiplus::GdipCreateFontFamilyFromName(u"Arial", nullptr, &family), Gdiplus::Ok);
      ASSERT_EQ(Gdiplus::GdipCreateFont(family, 20, Gdiplus::FontStyleBold, Gdiplus::UnitPoint, &font), Gdiplus::Ok);
      ASSERT_EQ(Gdiplus::GdipCreateSolidFill(0xFF00FF00, &brush), Gdiplus::Ok);
      const Gdiplus::RectF layout(0, 0, 96, 48);
      // A length of −1 means the string is NUL-terminated.
      EXPECT_EQ(Gdiplus::GdipDrawString(image.Graphics(), u"Hi", -1, font, &layout, nullptr, brush), Gdiplus::Ok);
      Gdiplus::GdipDeleteBrush(brush);
      Gdiplus::GdipDeleteFont(font);
      Gdiplus::GdipDeleteFontFamily(family);
    }
    // Read after the buffer and the image are gone, so at the padded pitch the text arrived
    // through the copy's write-back.
    const Picture after = Read(surface);
    const auto green = std::count_if(after.samples.begin(), after.samples.end(),
                                     [](const DXSAMPLE& s) { return s.Green > 128 && s.Red < 64; });
    EXPECT_GT(green, 20) << (pitch == RowPitch::Exact ? "in place" : "through the copy");
  }
}

TEST(GdiplusSession, AFailedStartUpIsNotShutDown) {
  platform::fault::Scope faults;
  // The next GdiplusStartup fails, so the session reports that it did not start.
  platform::fault::FailNext("GdiplusStartup", Gdiplus::GenericError);
  GdiplusSession session;
  EXPECT_FALSE(session.Started());
  // An 8 × 8 image of its own; with GDI+ not started, its Graphics() stays null.
  FrameImage image(8, 8);
  image.AttachGdiplus();
  EXPECT_EQ(image.Graphics(), nullptr) << "GDI+ calls fail quietly";
}

TEST(IsInterlacedFrameSize, FieldsFor480And576LinesExcept640By480) {
  struct Case {
    std::int32_t width, height;
    bool fields;
  };
  // 640 × 480 is the only 480-line size without fields; 486, 1080 and 720 lines have none either.
  for (const Case& c : {Case{720, 480, true}, Case{704, 480, true}, Case{720, 576, true}, Case{768, 576, true},
                        Case{640, 480, false}, Case{720, 486, false}, Case{1920, 1080, false}, Case{1280, 720, false}})
    EXPECT_EQ(IsInterlacedFrameSize(c.width, c.height), c.fields) << c.width << "x" << c.height;
}

}  // namespace
