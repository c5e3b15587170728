/*
 * Reads and writes uncompressed 32-bit DDS files. ReadDds checks the header in a fixed order
 * (size, magic, flags, cube or volume caps, pixel format, channel masks, image size, pitch, data
 * length) and returns the first problem as text. Only after every check passes does it allocate
 * and copy the top level. That copy puts each pixel's bytes in the order blue, green, red, alpha.
 * WriteDds writes one level with masks that make ReadDds take those four bytes unchanged, so a
 * written image reads back equal.
 */
#include "platform/d3dx9/DdsFile.h"

#include <bit>
#include <cstring>

namespace platform::d3dx9 {
namespace {

constexpr std::uint32_t kMagic = 0x20534444;  // "DDS "
constexpr std::size_t kHeaderSize = 128;
constexpr std::uint32_t kDescriptionSize = 124;
constexpr std::uint32_t kPixelFormatSize = 32;
constexpr std::uint32_t kFlagsCaps = 0x1, kFlagsHeight = 0x2, kFlagsWidth = 0x4, kFlagsPitch = 0x8,
                        kFlagsPixelFormat = 0x1000;
constexpr std::uint32_t kPixelAlpha = 0x1, kPixelFourCC = 0x4, kPixelRgb = 0x40;
constexpr std::uint32_t kCapsTexture = 0x1000;
constexpr std::uint32_t kCaps2CubeOrVolume = 0x200 | 0x200000;

// Byte offsets of the fields read.
enum Field : std::size_t {
  kSize = 4,
  kFlags = 8,
  kHeight = 12,
  kWidth = 16,
  kPitch = 20,
  kPixelFormat = 76,
  kPfFlags = 80,
  kPfFourCC = 84,
  kPfBits = 88,
  kPfRed = 92,
  kPfGreen = 96,
  kPfBlue = 100,
  kPfAlpha = 104,
  kCaps = 108,
  kCaps2 = 112,
};

// Reads four bytes in the machine's byte order. Every offset used is below 128, and ReadDds checks
// for at least 128 bytes before its first call.
std::uint32_t Get(std::span<const std::uint8_t> b, std::size_t offset) {
  std::uint32_t v;
  std::memcpy(&v, b.data() + offset, 4);
  return v;
}

void Put(std::vector<std::uint8_t>& b, std::size_t offset, std::uint32_t v) { std::memcpy(b.data() + offset, &v, 4); }

// The byte of a pixel that a channel mask selects, or -1 when the mask is not
// one whole byte.
int ByteOfMask(std::uint32_t mask) {
  // For example, 0x0000FF00 gives 1 and 0x00FF00FF gives -1, because the mask must equal 0xFF
  // shifted by a whole number of bytes.
  for (int i = 0; i < 4; ++i)
    if (mask == (0xFFu << (8 * i))) return i;
  return -1;
}

}  // namespace

ReadResult ReadDds(std::span<const std::uint8_t> file) {
  // Every later header read relies on this length check.
  if (file.size() < kHeaderSize) return std::string("shorter than a DDS header");
  if (Get(file, 0) != kMagic) return std::string("not a DDS file");
  if (Get(file, kSize) != kDescriptionSize || Get(file, kPixelFormat) != kPixelFormatSize)
    return std::string("malformed DDS header");
  std::uint32_t flags = Get(file, kFlags);
  // Height, width and pixel format must all be flagged; the pitch flag is optional.
  if ((flags & (kFlagsHeight | kFlagsWidth | kFlagsPixelFormat)) != (kFlagsHeight | kFlagsWidth | kFlagsPixelFormat))
    return std::string("DDS header without size or pixel format");
  // Checked before the pixel format, so a cube file gets this message even when its pixels are
  // 32-bit.
  if (Get(file, kCaps2) & kCaps2CubeOrVolume) return std::string("cube and volume DDS files are not read");
  std::uint32_t pf = Get(file, kPfFlags);
  // A FourCC format is refused, as is a 32-bit format without the RGB flag.
  if ((pf & kPixelFourCC) || !(pf & kPixelRgb) || Get(file, kPfBits) != 32)
    return std::string("only uncompressed 32-bit DDS files are read");
  int red = ByteOfMask(Get(file, kPfRed)), green = ByteOfMask(Get(file, kPfGreen)), blue = ByteOfMask(Get(file, kPfBlue));
  bool hasAlpha = (pf & kPixelAlpha) != 0;
  int alpha = hasAlpha ? ByteOfMask(Get(file, kPfAlpha)) : -1;
  // Each channel must come from its own byte. Without alpha, only the three colour bytes must
  // differ; the alpha mask is then not looked at.
  if (red < 0 || green < 0 || blue < 0 || (hasAlpha && alpha < 0) || red == green || red == blue || green == blue ||
      (hasAlpha && (alpha == red || alpha == green || alpha == blue)))
    return std::string("DDS channel masks that are not whole bytes");

  TextureImage image;
  image.width = Get(file, kWidth);
  image.height = Get(file, kHeight);
  // The size is checked before anything is allocated, so at most 8192 × 8192 × 4 = 268,435,456
  // bytes.
  if (image.width == 0 || image.height == 0 || image.width > kMaxDdsSide || image.height > kMaxDdsSide)
    return std::string("DDS size out of range");
  // Computed in size_t so that width × 4 cannot wrap in 32 bits.
  std::size_t rowBytes = std::size_t{image.width} * 4;
  // A pitch, when the file gives one, may pad the rows.
  std::size_t pitch = rowBytes;
  // A stated pitch narrower than a row is ignored, and the rows are then read as packed.
  if ((flags & kFlagsPitch) && Get(file, kPitch) > rowBytes) pitch = Get(file, kPitch);
  if (pitch > rowBytes * 2) return std::string("DDS pitch out of range");
  // The last row needs no padding. For example, width 4, height 4 and pitch 20 need 20 × 3 + 16 =
  // 76 bytes.
  std::size_t needed = pitch * (image.height - 1) + rowBytes;
  // This subtraction cannot wrap, because the file holds at least kHeaderSize bytes.
  if (file.size() - kHeaderSize < needed) return std::string("DDS data shorter than its size");

  image.hasAlpha = hasAlpha;
  image.pixels.resize(rowBytes * image.height);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    const std::uint8_t* src = file.data() + kHeaderSize + pitch * y;
    std::uint8_t* dst = image.pixels.data() + rowBytes * y;
    for (std::uint32_t x = 0; x < image.width; ++x, src += 4, dst += 4) {
      dst[0] = src[blue];
      dst[1] = src[green];
      dst[2] = src[red];
      // With no alpha channel, every pixel gets an opaque 255.
      dst[3] = hasAlpha ? src[alpha] : 255;
    }
  }
  return image;
}

std::vector<std::uint8_t> WriteDds(const TextureImage& image) {
  // Zero-filled, so every header field not set below reads as 0.
  std::vector<std::uint8_t> file(kHeaderSize + image.pixels.size(), 0);
  Put(file, 0, kMagic);
  Put(file, kSize, kDescriptionSize);
  Put(file, kFlags, kFlagsCaps | kFlagsHeight | kFlagsWidth | kFlagsPitch | kFlagsPixelFormat);
  Put(file, kHeight, image.height);
  Put(file, kWidth, image.width);
  // Rows are written packed, with a pitch of exactly width × 4.
  Put(file, kPitch, image.width * 4);
  Put(file, kPixelFormat, kPixelFormatSize);
  Put(file, kPfFlags, kPixelRgb | (image.hasAlpha ? kPixelAlpha : 0));
  Put(file, kPfBits, 32);
  Put(file, kPfRed, 0x00FF0000);
  Put(file, kPfGreen, 0x0000FF00);
  Put(file, kPfBlue, 0x000000FF);
  // The reader ignores this mask unless the alpha flag is set.
  Put(file, kPfAlpha, image.hasAlpha ? 0xFF000000 : 0);
  Put(file, kCaps, kCapsTexture);
  // The masks above make ReadDds take blue, green, red and alpha from bytes 0 to 3, the order the
  // pixels already have, so they are copied as they are.
  std::memcpy(file.data() + kHeaderSize, image.pixels.data(), image.pixels.size());
  return file;
}

}  // namespace platform::d3dx9
