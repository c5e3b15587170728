/*
 * Tests the public picture API on inputs built by the fixtures' PNG, BMP and JPEG encoders.
 * Decodes are compared pixel by pixel through ExpectPixels: exactly for PNG and BMP, and within a
 * tolerance for JPEG. Each bad input goes through both the header read and the decode, and the
 * PictureFault is checked. The bomb test bounds the growth of peak resident memory. The file test
 * works in a temporary directory and checks the Win32 error code for each path that cannot be
 * opened.
 */
#include "platform/gdiplus/PictureFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>

#include "platform/base/hresult.h"
#include "tests/fixtures/PictureFiles.h"
#include "tests/support/Fifo.h"
#include "tests/support/TempDir.h"

namespace {

using namespace platform::picture;
using testing_support::BmpOptions;
using testing_support::JpegOptions;
using testing_support::Picture;
using testing_support::PngColour;
using testing_support::PngOptions;
using testing_support::Rgba;
using Bytes = std::vector<std::uint8_t>;

// Every channel of every pixel within `tolerance` of the expected picture.
void ExpectPixels(const DecodedPicture& decoded, int width, int height, const std::function<Rgba(int, int)>& expected,
                  int tolerance, const std::string& name) {
  // ASSERT returns from this helper on a size mismatch, so the pixel loop never indexes past
  // decoded.bgra.
  ASSERT_EQ(decoded.width, static_cast<std::uint32_t>(width)) << name;
  ASSERT_EQ(decoded.height, static_cast<std::uint32_t>(height)) << name;
  ASSERT_EQ(decoded.bgra.size(), static_cast<std::size_t>(width) * height * 4) << name;
  const Picture pixels = testing_support::PictureFromBgra(width, height, decoded.bgra);
  int wrong = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba got = pixels.at(x, y), want = expected(x, y);
      // Colour channels may differ by up to `tolerance`, but alpha must match exactly, even in the
      // JPEG cases.
      const bool close = std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
                         std::abs(got.b - want.b) <= tolerance && got.a == want.a;
      // Every mismatch is counted, but only the first three are reported; one report already fails
      // the test.
      if (!close && wrong++ < 3) {
        ADD_FAILURE() << name << " at " << x << "," << y << ": " << int(got.r) << " " << int(got.g) << " "
                      << int(got.b) << " " << int(got.a) << " for " << int(want.r) << " " << int(want.g) << " "
                      << int(want.b) << " " << int(want.a);
      }
    }
  }
}

// Neighbours differ in every channel and alpha; red, green and blue equal in
// every pixel when `grey`.
Picture Varied(int width, int height, bool grey) {
  Picture p = testing_support::TranslucentPicture(width, height);
  if (grey)
    for (Rgba& c : p.pixels) c.g = c.b = c.r;
  return p;
}

// At most four colours, some of them not opaque.
Picture FewColours(int width, int height) {
  const Rgba colours[] = {{200, 30, 40, 255}, {10, 220, 90, 128}, {0, 0, 0, 0}, {250, 250, 250, 255}};
  Picture p(width, height);
  // The index sequence runs 0, 2, 0, 3, 1, 3, 2 for i = 0 to 6 (for example, i = 3 gives 21 / 3 =
  // 7, and 7 % 4 = 3). All four colours appear within five pixels, and no picture needs more than
  // a 2-bit palette.
  for (int i = 0; i < width * height; ++i) p.pixels[static_cast<std::size_t>(i)] = colours[(i * 7 / 3) % 4];
  return p;
}

TEST(PictureFile, PngOfEveryColourTypeDepthAndInterlaceBecomesEightBitBgra) {
  struct Case {
    const char* name;
    Picture picture;
    PngOptions options;
  };
  // Together the cases cover each PNG colour type, the legal depths and some interlaced pictures.
  // The 1 x 1 interlaced case leaves all Adam7 passes but the first empty.
  const Case cases[] = {
      {"rgba", Varied(13, 7, false), {PngColour::Rgba, 8}},
      {"rgba 16", Varied(13, 7, false), {PngColour::Rgba, 16}},
      {"rgb", Varied(13, 7, false), {PngColour::Rgb, 8}},
      {"rgb 16 interlaced", Varied(13, 7, false), {PngColour::Rgb, 16, true}},
      {"grey 1", Varied(13, 7, true), {PngColour::Grey, 1}},
      {"grey 2", Varied(13, 7, true), {PngColour::Grey, 2}},
      {"grey 4 interlaced", Varied(13, 7, true), {PngColour::Grey, 4, true}},
      {"grey 8", Varied(13, 7, true), {PngColour::Grey, 8}},
      {"grey 16", Varied(13, 7, true), {PngColour::Grey, 16}},
      {"grey alpha", Varied(13, 7, true), {PngColour::GreyAlpha, 8}},
      {"grey alpha 16", Varied(13, 7, true), {PngColour::GreyAlpha, 16}},
      {"palette 1", Picture(9, 3, {1, 2, 3, 255}), {PngColour::Palette, 1}},
      {"palette 2 transparent", FewColours(11, 5), {PngColour::Palette, 2}},
      {"palette 4 interlaced", FewColours(11, 5), {PngColour::Palette, 4, true}},
      {"palette 8", FewColours(11, 5), {PngColour::Palette, 8}},
      {"rgba interlaced 1 x 1", Varied(1, 1, false), {PngColour::Rgba, 8, true}},
  };
  for (const Case& c : cases) {
    const PngOptions& o = c.options;
    const Bytes png = testing_support::EncodePng(c.picture, o);
    const PictureHeader header = ReadPictureHeader(png);
    EXPECT_EQ(header.format, PictureFormat::Png) << c.name;
    EXPECT_EQ(header.width, static_cast<std::uint32_t>(c.picture.width)) << c.name;
    EXPECT_EQ(header.height, static_cast<std::uint32_t>(c.picture.height)) << c.name;
    const DecodedPicture decoded = DecodePicture(png);
    EXPECT_EQ(decoded.format, PictureFormat::Png) << c.name;
    ExpectPixels(decoded, c.picture.width, c.picture.height, [&](int x, int y) {
      const Rgba s = c.picture.at(x, y);
      // Grey below 8 bits keeps the top bits, widened back to the full range.
      const std::uint8_t grey =
          o.bitDepth >= 8 ? s.r : static_cast<std::uint8_t>((s.r >> (8 - o.bitDepth)) * 255 / ((1 << o.bitDepth) - 1));
      // RGB is expected opaque, and grey with alpha keeps alpha beside the red value. The default
      // branch, RGBA and palette, expects the source pixel unchanged, alpha included.
      switch (o.colour) {
        case PngColour::Rgb: return Rgba{s.r, s.g, s.b, 255};
        case PngColour::Grey: return Rgba{grey, grey, grey, 255};
        case PngColour::GreyAlpha: return Rgba{s.r, s.r, s.r, s.a};
        default: return s;
      }
    }, 0, c.name);
  }
}

TEST(PictureFile, BmpOfEveryDepthAndHeaderBecomesEightBitBgra) {
  struct Case {
    const char* name;
    Picture picture;
    BmpOptions options;
  };
  // Only the 32-bit case keeps alpha (see the expectation below), so the palette BMPs are compared
  // with opaque colours.
  Picture opaqueFew = FewColours(11, 5);
  for (Rgba& c : opaqueFew.pixels) c.a = 255;
  const Case cases[] = {
      {"1 bit", Picture(9, 3, {1, 2, 3, 255}), {1}},
      {"4 bits", opaqueFew, {4}},
      {"8 bits top-down", opaqueFew, {8, true}},
      {"16 bits", Varied(13, 7, false), {16}},
      {"24 bits", Varied(13, 7, false), {24}},
      {"24 bits top-down", Varied(13, 7, false), {24, true}},
      {"32 bits with alpha", Varied(13, 7, false), {32}},
      {"core header 24 bits", Varied(13, 7, false), {24, false, true}},
      {"core header 4 bits", opaqueFew, {4, false, true}},
  };
  for (const Case& c : cases) {
    const int bits = c.options.bitsPerPixel;
    const Bytes bmp = testing_support::EncodeBmp(c.picture, c.options);
    const PictureHeader header = ReadPictureHeader(bmp);
    EXPECT_EQ(header.format, PictureFormat::Bmp) << c.name;
    EXPECT_EQ(header.width, static_cast<std::uint32_t>(c.picture.width)) << c.name;
    // The height is not compared with the header here; ExpectPixels asserts it on the decode.
    ExpectPixels(DecodePicture(bmp), c.picture.width, c.picture.height, [&](int x, int y) {
      const Rgba s = c.picture.at(x, y);
      // 5 bits a channel, widened back to the full range.
      auto five = [](std::uint8_t v) { return static_cast<std::uint8_t>(((v >> 3) * 255 + 15) / 31); };
      if (bits == 16) return Rgba{five(s.r), five(s.g), five(s.b), 255};
      return Rgba{s.r, s.g, s.b, bits == 32 ? s.a : std::uint8_t{255}};
    }, 0, c.name);
  }
}

TEST(PictureFile, JpegOfEveryColourSpaceDecodesCloseToItsPictureAndProgressiveEqualsBaseline) {
  const Picture picture = testing_support::GradientPicture(40, 24);
  const Bytes baseline = testing_support::EncodeJpeg(picture, {100});
  const PictureHeader header = ReadPictureHeader(baseline);
  EXPECT_EQ(header.format, PictureFormat::Jpeg);
  EXPECT_EQ(header.width, 40u);
  EXPECT_EQ(header.height, 24u);
  const DecodedPicture decoded = DecodePicture(baseline);
  ExpectPixels(decoded, 40, 24, [&](int x, int y) { return picture.at(x, y); }, 6, "colour");

  // The same coefficients in several scans decode to the same pixels.
  const DecodedPicture progressive = DecodePicture(testing_support::EncodeJpeg(picture, {100, false, true}));
  // Progressive must equal baseline byte for byte, not just within the tolerance used above.
  EXPECT_EQ(progressive.bgra, decoded.bgra);

  const DecodedPicture cmyk = DecodePicture(testing_support::EncodeJpeg(picture, {100, false, false, true}));
  ExpectPixels(cmyk, 40, 24, [&](int x, int y) { return picture.at(x, y); }, 3, "cmyk");

  // The grey decode is expected to equal the source's red channel, repeated and opaque, within 3.
  const DecodedPicture grey = DecodePicture(testing_support::EncodeJpeg(picture, {100, true}));
  ExpectPixels(grey, 40, 24, [&](int x, int y) {
    const std::uint8_t r = picture.at(x, y).r;
    return Rgba{r, r, r, 255};
  }, 3, "grey");
}

// The full size is 64 x 48, and the scales 1/8, 1/4 and 1/2 give 8 x 6, 16 x 12 and 32 x 24.
TEST(PictureFile, JpegDecodesAtTheSmallestScaleThatKeepsTheSizeAskedFor) {
  const Bytes jpeg = testing_support::EncodeJpeg(testing_support::GradientPicture(64, 48));
  struct Case {
    std::uint32_t atLeastWidth, atLeastHeight, width, height;
  };
  // {9, 6}: 8 is under 9, so 1/4 is used. {16, 13}: a height of 12 is under 13, so 1/2 is used.
  // {40, 30}: a width of 32 is too small, so the full size is used. {100, 100} is never scaled up,
  // and a zero in {0, 6} turns the hint off.
  for (const Case c : {Case{8, 6, 8, 6}, Case{9, 6, 16, 12}, Case{16, 13, 32, 24}, Case{40, 30, 64, 48},
                       Case{100, 100, 64, 48}, Case{0, 6, 64, 48}}) {
    DecodeOptions options;
    options.atLeastWidth = c.atLeastWidth;
    options.atLeastHeight = c.atLeastHeight;
    const DecodedPicture d = DecodePicture(jpeg, options);
    EXPECT_EQ(d.width, c.width) << c.atLeastWidth << "x" << c.atLeastHeight;
    EXPECT_EQ(d.height, c.height) << c.atLeastWidth << "x" << c.atLeastHeight;
  }
  // Other formats ignore the hint.
  DecodeOptions options;
  options.atLeastWidth = 8;
  options.atLeastHeight = 6;
  EXPECT_EQ(DecodePicture(testing_support::EncodePng(testing_support::GradientPicture(64, 48)), options).width, 64u);
}

// Takes a copy and only ever shortens it here.
Bytes Cut(Bytes b, std::size_t size) {
  b.resize(size);
  return b;
}

Bytes Changed(Bytes b, std::size_t at, std::uint8_t value) {
  // at() throws std::out_of_range for an offset past the end instead of writing beyond it.
  b.at(at) = value;
  return b;
}

TEST(PictureFile, BadPicturesFailWithTheirReasonAndAllocateNothingHuge) {
  const Picture picture = Varied(13, 7, false);
  const Bytes png = testing_support::EncodePng(picture), jpeg = testing_support::EncodeJpeg(testing_support::GradientPicture(40, 24));
  const Bytes bmp = testing_support::EncodeBmp(picture);
  // Returns a copy whose header size fields the given fixture function rewrites to w x h.
  auto claimed = [](Bytes b, auto claim, auto w, auto h) {
    claim(b, w, h);
    return b;
  };
  struct Case {
    const char* name;
    Bytes bytes;
    PictureFault fault;
    bool headerFails;  // else the header reads and only decoding fails
  };
  // When headerFails is true, the header read must throw the same fault the decode throws.
  // Otherwise the header must read and only the decode may fail. In the PNG code, offset 24 is the
  // IHDR depth byte, and its checksum test runs first, so the damaged header fails on the
  // checksum. 8000 x 8000 is 64,000,000 pixels, under 2^26 = 67,108,864, so only the short data
  // fails. 65500 x 65500 passes the side limit but not the pixel count. BMP offsets 14, 28 and 30
  // are the info header's size, bit count and compression fields.
  const Case cases[] = {
      {"empty", {}, PictureFault::NotAPicture, true},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, PictureFault::NotAPicture, true},
      {"png cut in its header", Cut(png, 20), PictureFault::Corrupt, true},
      {"png with a damaged header", Changed(png, 24, 9), PictureFault::Corrupt, true},
      {"png cut in its data", Cut(png, png.size() - 30), PictureFault::Corrupt, false},
      {"png with damaged data", Changed(png, png.size() - 30, png[png.size() - 30] ^ 0x55), PictureFault::Corrupt, false},
      {"png of 100000 x 100000", claimed(png, testing_support::ClaimPngSize, 100000u, 100000u), PictureFault::TooLarge, true},
      {"png of 8000 x 8000 in 200 bytes", claimed(png, testing_support::ClaimPngSize, 8000u, 8000u),
       PictureFault::Corrupt, false},
      {"png of width 0", claimed(png, testing_support::ClaimPngSize, 0u, 7u), PictureFault::Corrupt, true},
      {"jpeg cut in its header", Cut(jpeg, 12), PictureFault::Corrupt, true},
      {"jpeg without a frame", Bytes{0xFF, 0xD8, 0xFF, 0xD9}, PictureFault::Corrupt, true},
      {"jpeg cut in its data", Cut(jpeg, jpeg.size() - 40), PictureFault::Corrupt, false},
      {"jpeg of 65500 x 65500", claimed(jpeg, testing_support::ClaimJpegSize, 65500, 65500), PictureFault::TooLarge, true},
      {"jpeg of height 0", claimed(jpeg, testing_support::ClaimJpegSize, 40, 0), PictureFault::Unsupported, true},
      {"bmp cut in its rows", Cut(bmp, bmp.size() - 1), PictureFault::Corrupt, true},
      {"bmp cut in its header", Cut(bmp, 30), PictureFault::Corrupt, true},
      {"bmp of 100000 x 100000", claimed(bmp, testing_support::ClaimBmpSize, 100000, 100000), PictureFault::TooLarge, true},
      {"bmp of width 0", claimed(bmp, testing_support::ClaimBmpSize, 0, 7), PictureFault::Corrupt, true},
      {"bmp of height -2^31", claimed(bmp, testing_support::ClaimBmpSize, 13, INT32_MIN), PictureFault::Corrupt, true},
      {"bmp of 7 bits", Changed(bmp, 28, 7), PictureFault::Corrupt, true},
      {"bmp run-length coded", Changed(bmp, 30, 1), PictureFault::Unsupported, true},
      {"bmp with a header of 64 bytes", Changed(bmp, 14, 64), PictureFault::Unsupported, true},
  };
  for (const Case& c : cases) {
    DecodeOptions options;
    if (c.headerFails) {
      try {
        ReadPictureHeader(c.bytes);
        ADD_FAILURE() << c.name << ": the header reads";
      } catch (const PictureError& e) {
        EXPECT_EQ(e.fault(), c.fault) << c.name << ": " << e.what();
      }
    } else {
      EXPECT_NO_THROW(ReadPictureHeader(c.bytes)) << c.name;
    }
    // The decode is tried in every case, and its message must not be empty.
    try {
      DecodePicture(c.bytes);
      ADD_FAILURE() << c.name << ": decodes";
    } catch (const PictureError& e) {
      EXPECT_EQ(e.fault(), c.fault) << c.name << ": " << e.what();
      EXPECT_NE(std::string(e.what()), "") << c.name;
    }
  }
}

// The process's peak resident memory in MB.
long PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // ru_maxrss is in kilobytes on Linux. Peak memory never falls, so a difference taken across the
  // decodes bounds what they added to it.
  return usage.ru_maxrss / 1024;
}

// Files whose headers claim far more than they hold: each fails as a damaged
// picture before anything near its claim is allocated and written.
TEST(PictureFile, PictureBombsAreDamagedPicturesAndCostNoMemory) {
  // 65000 x 1024 is 66,560,000 pixels, under 2^26 and 65535 a side. The header must read, and only
  // the data may fail.
  Bytes wide = testing_support::EncodeJpeg(testing_support::GradientPicture(400, 300));
  // 266 MB once decoded, within the limits; the data runs into the end marker.
  testing_support::ClaimJpegSize(wide, 65000, 1024);
  const struct {
    const char* name;
    Bytes bytes;
  } bombs[] = {
      {"png whose sPLT chunk claims 1.9 GB", testing_support::ChunkBombPng()},
      {"jpeg of 400 x 300 whose frame header says 65000 x 1024", wide},
  };
  const long before = PeakMegabytes();
  for (const auto& bomb : bombs) {
    EXPECT_NO_THROW(ReadPictureHeader(bomb.bytes)) << bomb.name;
    try {
      DecodePicture(bomb.bytes);
      ADD_FAILURE() << bomb.name << ": decodes";
    } catch (const PictureError& e) {
      EXPECT_EQ(e.fault(), PictureFault::Corrupt) << bomb.name << ": " << e.what();
    }
  }
  // Allocating and writing a 266 MB buffer or the 1.9 GB chunk would raise the peak far beyond
  // this bound.
  EXPECT_LT(PeakMegabytes() - before, 64) << "MB of peak memory";

  // Chunks that fit stay readable: a damaged colour profile is passed over, as
  // is text of a megabyte; a cut after the image data is not read.
  const Bytes png = testing_support::EncodePng(Varied(13, 7, false));
  const std::uint8_t profile[] = {'s', 'R', 'G', 'B', 0, 0, 0xDE, 0xAD, 0xBE, 0xEF};
  // A megabyte of text stays under the 8 MiB cap the PNG reader puts on ancillary chunks.
  const Bytes text(1 << 20, 'x');
  for (const Bytes& good : {testing_support::WithPngChunk(png, "iCCP", profile),
                            testing_support::WithPngChunk(png, "tEXt", text), Cut(png, png.size() - 12)}) {
    // Cutting 12 bytes removes exactly the IEND chunk (length 0, type, checksum), which follows
    // the image data.
    EXPECT_EQ(DecodePicture(good).bgra, DecodePicture(png).bgra);
  }
}

TEST(PictureFile, FilesAreReadByPathAndTheHeaderAloneGivesTheSize) {
  testing_support::TempDir dir;
  // A sound header followed by rubbish: the size is read, the pixels are not.
  Bytes png = testing_support::EncodePng(Varied(13, 7, false));
  // The signature and IHDR take 33 bytes and stay intact, so the header reads while the decode
  // must fail.
  std::fill(png.begin() + 40, png.end(), 0xEE);
  testing_support::WriteBytes(dir.path() / "header-only.png", png);
  const PictureHeader header = ReadPictureFileHeader((dir.path() / "header-only.png").string());
  EXPECT_EQ(header.width, 13u);
  EXPECT_EQ(header.height, 7u);
  EXPECT_THROW(DecodePictureFile((dir.path() / "header-only.png").string()), PictureError);

  // A JPEG whose frame header lies behind 70 KB of other segments.
  Bytes jpeg = testing_support::EncodeJpeg(testing_support::GradientPicture(40, 24));
  Bytes comments;
  // Each comment segment is the FF FE marker and a length of FFFF, which counts its own two bytes,
  // followed by 0xFFFD filler bytes.
  for (int i = 0; i < 2; ++i) {
    comments.insert(comments.end(), {0xFF, 0xFE, 0xFF, 0xFF});
    comments.resize(comments.size() + 0xFFFD, 'x');
  }
  // Inserting at offset 2, just after the FF D8 start marker, makes the header read skip both
  // segments to reach the frame.
  jpeg.insert(jpeg.begin() + 2, comments.begin(), comments.end());
  testing_support::WriteBytes(dir.path() / "commented.jpg", jpeg);
  EXPECT_EQ(ReadPictureFileHeader((dir.path() / "commented.jpg").string()).width, 40u);
  EXPECT_EQ(DecodePictureFile((dir.path() / "commented.jpg").string()).height, 24u);

  struct Case {
    std::string path;
    DWORD error;
  };
  std::filesystem::create_directory(dir.path() / "folder");
  // A named pipe would block the read: it is no file.
  const testing_support::Fifo pipe(dir.path() / "pipe.png");
  std::filesystem::create_symlink(pipe.path(), dir.path() / "link.png");
  // A missing file and a missing parent folder report different codes. A folder is refused with
  // access denied, and the pipe and a link to it are reported as not found.
  for (const Case& c : {Case{(dir.path() / "missing.png").string(), ERROR_FILE_NOT_FOUND},
                        Case{(dir.path() / "nowhere" / "missing.png").string(), ERROR_PATH_NOT_FOUND},
                        Case{(dir.path() / "folder").string(), ERROR_ACCESS_DENIED},
                        Case{pipe.path().string(), ERROR_FILE_NOT_FOUND},
                        Case{(dir.path() / "link.png").string(), ERROR_FILE_NOT_FOUND}}) {
    // Both the header read and the decode are tried on each path.
    for (int decode = 0; decode < 2; ++decode) {
      try {
        if (decode) DecodePictureFile(c.path);
        else ReadPictureFileHeader(c.path);
        ADD_FAILURE() << c.path << " reads";
      } catch (const PictureError& e) {
        EXPECT_EQ(e.fault(), PictureFault::Unreadable) << c.path;
        EXPECT_EQ(e.win32Error(), c.error) << c.path;
      }
    }
  }
  // Blocked reports whether any open or read waited on the pipe.
  EXPECT_FALSE(pipe.Blocked()) << "a read waited for the pipe's other end";
}

}  // namespace
