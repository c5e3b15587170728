// BMP, read here: the core (12-byte) and info (40-byte and longer) headers,
// palettes of 1, 4 and 8 bits, 16, 24 and 32 bits with or without bit fields,
// rows bottom-up or top-down. Compressed BMPs (run-length, embedded JPEG or
// PNG) are refused as unsupported. The header read checks every field and
// that the file holds every row, so a decode whose header passed cannot fail.
#include <bit>
#include <cstring>
#include <string>

#include "platform/gdiplus/PictureCodecs.h"

namespace platform::picture {
namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kCoreHeaderBytes = 12;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kLongestHeaderBytes = 124;  // version 5

// These are the values of the info header's compression field.
enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kJpeg = 4, kPng = 5, kAlphaBitFields = 6 };

[[noreturn]] void Corrupt(const std::string& what) { throw PictureError(PictureFault::Corrupt, "BMP: " + what); }
[[noreturn]] void Unsupported(const std::string& what) { throw PictureError(PictureFault::Unsupported, "BMP: " + what); }

// BMP stores every multi-byte field little-endian.
std::uint16_t Little16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Little32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

// One channel of a bit-field pixel: where it lies and how to widen it to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  static Channel Of(std::uint32_t mask) {
    Channel c{mask, 0, 0};
    if (mask == 0) return c;
    // For mask 0x03E0, the shift is 5 and the bits are 5, and 0x1F has five trailing ones, so the
    // mask is accepted. Mask 0x5 has bits 2 but only one trailing one, so it is corrupt.
    c.shift = std::countr_zero(mask);
    c.bits = std::popcount(mask);
    if (std::countr_one(mask >> c.shift) != c.bits) Corrupt("a colour mask is not one run of bits");
    return c;
  }
  std::uint8_t Read(std::uint32_t pixel, std::uint8_t absent) const {
    if (bits == 0) return absent;
    const std::uint32_t v = (pixel & mask) >> shift;
    // A channel wider than 8 bits keeps its top 8 bits; for example, a 10-bit value of 1023 gives
    // 255.
    if (bits >= 8) return static_cast<std::uint8_t>(v >> (bits - 8));
    const std::uint32_t max = (1u << bits) - 1;
    // A narrower channel is scaled with rounding. For 5 bits, 31 gives (7905 + 15) / 31 = 255 and
    // 16 gives (4080 + 15) / 31 = 132.
    return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
  }
};

struct BmpLayout {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool topDown = false;
  int bitsPerPixel = 0;
  Channel red, green, blue, alpha;
  std::uint64_t paletteOffset = 0;
  std::uint32_t paletteEntries = 0;
  std::uint32_t paletteEntryBytes = 4;
  std::uint64_t dataOffset = 0;
  std::uint64_t stride = 0;
};

void SetMasks(BmpLayout& l, std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t alpha = 0) {
  l.red = Channel::Of(red);
  l.green = Channel::Of(green);
  l.blue = Channel::Of(blue);
  l.alpha = Channel::Of(alpha);
}

BmpLayout ReadLayout(ByteSource& source, const PictureLimits& limits) {
  // The buffer has room for the file header, the longest info header and 16 mask bytes after a
  // 40-byte header. It is zeroed, so any unread mask reads as 0.
  std::uint8_t head[kFileHeaderBytes + kLongestHeaderBytes + 16] = {};
  // This first read takes 18 bytes: the file header plus the info header's size field.
  source.ReadExact(0, {head, kFileHeaderBytes + 4}, "BMP header");
  const std::uint32_t headerBytes = Little32(head + kFileHeaderBytes);
  if (headerBytes < kCoreHeaderBytes) Corrupt("header too short");
  if (headerBytes != kCoreHeaderBytes && headerBytes != kInfoHeaderBytes && headerBytes != 52 && headerBytes != 56 &&
      headerBytes != 108 && headerBytes != kLongestHeaderBytes)
    Unsupported("header of " + std::to_string(headerBytes) + " bytes");
  // The second read takes the whole info header, including its size field again.
  source.ReadExact(kFileHeaderBytes, {head + kFileHeaderBytes, headerBytes}, "BMP header");
  const std::uint8_t* info = head + kFileHeaderBytes;

  BmpLayout l;
  std::int64_t width = 0, height = 0;
  std::uint32_t compression = kRgb, coloursUsed = 0;
  // The core header has unsigned 16-bit sizes, 3-byte palette entries and no compression field.
  if (headerBytes == kCoreHeaderBytes) {
    width = Little16(info + 4);
    height = Little16(info + 6);
    l.bitsPerPixel = Little16(info + 10);
    l.paletteEntryBytes = 3;
    if (l.bitsPerPixel != 1 && l.bitsPerPixel != 4 && l.bitsPerPixel != 8 && l.bitsPerPixel != 24)
      Corrupt(std::to_string(l.bitsPerPixel) + " bits a pixel");
  } else {
    // The size fields are signed, and a negative height marks rows stored top-down.
    width = static_cast<std::int32_t>(Little32(info + 4));
    height = static_cast<std::int32_t>(Little32(info + 8));
    l.bitsPerPixel = Little16(info + 14);
    compression = Little32(info + 16);
    coloursUsed = Little32(info + 32);
  }
  if (width <= 0) Corrupt("width " + std::to_string(width));
  if (height == 0 || height == INT32_MIN) Corrupt("height " + std::to_string(height));
  l.topDown = height < 0;
  l.width = static_cast<std::uint32_t>(width);
  l.height = static_cast<std::uint32_t>(height < 0 ? -height : height);

  std::uint64_t afterHeader = kFileHeaderBytes + headerBytes;
  switch (compression) {
    case kRgb:
      // 16 bits are 5-5-5; 32 bits leave the top byte unused (opaque).
      if (l.bitsPerPixel == 16) SetMasks(l, 0x7C00, 0x03E0, 0x001F);
      if (l.bitsPerPixel == 32) SetMasks(l, 0xFF0000, 0xFF00, 0xFF);
      break;
    case kBitFields:
    case kAlphaBitFields: {
      if (l.bitsPerPixel != 16 && l.bitsPerPixel != 32) Corrupt("bit fields with " + std::to_string(l.bitsPerPixel) + " bits");
      // A mask for alpha is used with ALPHABITFIELDS, or with any header of 56 bytes or more,
      // which holds one.
      const bool alpha = compression == kAlphaBitFields || headerBytes >= 56;
      // Only a 40-byte header has its masks after it. Longer headers hold them at the same offset
      // 40, so masks are always read from info + 40.
      if (headerBytes == kInfoHeaderBytes) {
        // The masks follow a 40-byte header.
        const std::uint32_t maskBytes = compression == kAlphaBitFields ? 16 : 12;
        source.ReadExact(afterHeader, {head + afterHeader, maskBytes}, "BMP colour masks");
        afterHeader += maskBytes;
      }
      const std::uint8_t* masks = info + 40;
      SetMasks(l, Little32(masks), Little32(masks + 4), Little32(masks + 8), alpha ? Little32(masks + 12) : 0);
      break;
    }
    case kRle8:
    case kRle4: Unsupported("run-length compressed pixels");
    case kJpeg:
    case kPng: Unsupported("embedded JPEG or PNG pixels");
    default: Corrupt("compression " + std::to_string(compression));
  }
  // The info header path has not checked the depth yet; a value such as 0 or 2 is refused here.
  if (l.bitsPerPixel != 1 && l.bitsPerPixel != 4 && l.bitsPerPixel != 8 && l.bitsPerPixel != 16 &&
      l.bitsPerPixel != 24 && l.bitsPerPixel != 32)
    Corrupt(std::to_string(l.bitsPerPixel) + " bits a pixel");
  CheckDimensions(l.width, l.height, limits, "BMP");

  const std::uint64_t size = source.Size();
  if (l.bitsPerPixel <= 8) {
    const std::uint32_t most = 1u << l.bitsPerPixel;
    l.paletteOffset = afterHeader;
    // A palette count of zero, or one above 2^bits, means the full 2^bits. For example, 8 bits
    // with 300 colours gives 256 entries.
    l.paletteEntries = coloursUsed == 0 || coloursUsed > most ? most : coloursUsed;
    if (l.paletteOffset + std::uint64_t{l.paletteEntries} * l.paletteEntryBytes > size) Corrupt("truncated palette");
  }
  // Rows are padded to 4 bytes. For 13 pixels at 24 bits, (312 + 31) / 32 × 4 = 40 bytes.
  l.stride = (std::uint64_t{l.width} * l.bitsPerPixel + 31) / 32 * 4;
  l.dataOffset = Little32(head + 10);
  // An offset of zero is taken to mean the rows start right after the palette.
  if (l.dataOffset == 0) l.dataOffset = afterHeader + std::uint64_t{l.paletteEntries} * l.paletteEntryBytes;
  // This check runs in 64 bits and makes sure every row is inside the file, so DecodeBmp never
  // reads past it.
  if (l.dataOffset + l.stride * l.height > size) Corrupt("truncated pixel data");
  return l;
}

void DecodeRow(const BmpLayout& l, const std::uint8_t* in, const std::uint8_t* palette, std::uint8_t* out) {
  for (std::uint32_t x = 0; x < l.width; ++x, out += 4) {
    switch (l.bitsPerPixel) {
      case 1:
      case 4:
      case 8: {
        const std::uint32_t bit = x * l.bitsPerPixel;
        // Indices are packed most-significant first. At 4 bits, x = 1 starts at bit 4, and the
        // shift 8 − 4 − 4 = 0 selects the low nibble.
        const unsigned index = (in[bit / 8] >> (8 - l.bitsPerPixel - bit % 8)) & ((1u << l.bitsPerPixel) - 1);
        // An index past the palette reads as black, as Windows shows it.
        const std::uint8_t* entry = index < l.paletteEntries ? palette + index * l.paletteEntryBytes : nullptr;
        out[0] = entry ? entry[0] : 0;
        out[1] = entry ? entry[1] : 0;
        out[2] = entry ? entry[2] : 0;
        out[3] = 255;
        break;
      }
      case 24:
        // 24-bit pixels are already in B, G, R order, so they are copied as they are.
        std::memcpy(out, in + std::size_t{x} * 3, 3);
        out[3] = 255;
        break;
      default: {
        // 16- and 32-bit pixels go through the masks, and a missing alpha mask means opaque.
        const std::uint32_t pixel = l.bitsPerPixel == 16 ? Little16(in + std::size_t{x} * 2) : Little32(in + std::size_t{x} * 4);
        out[0] = l.blue.Read(pixel, 0);
        out[1] = l.green.Read(pixel, 0);
        out[2] = l.red.Read(pixel, 0);
        out[3] = l.alpha.Read(pixel, 255);
      }
    }
  }
}

}  // namespace

// The full layout is parsed even for the header alone, so a truncated file is found already at
// open.
PictureHeader ReadBmpHeader(ByteSource& source, const PictureLimits& limits) {
  const BmpLayout l = ReadLayout(source, limits);
  return {PictureFormat::Bmp, l.width, l.height};
}

DecodedPicture DecodeBmp(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
  MemorySource source(bytes);
  const BmpLayout l = ReadLayout(source, options.limits);
  DecodedPicture picture{PictureFormat::Bmp, l.width, l.height, {}};
  // The output rows are width × 4 bytes with no padding.
  const std::size_t stride = std::size_t{l.width} * 4;
  picture.bgra.resize(stride * l.height);
  const std::uint8_t* palette = bytes.data() + l.paletteOffset;
  for (std::uint32_t row = 0; row < l.height; ++row) {
    // For a bottom-up file, file row 0 goes to the last output row.
    const std::uint32_t y = l.topDown ? row : l.height - 1 - row;
    DecodeRow(l, bytes.data() + l.dataOffset + l.stride * row, palette, picture.bgra.data() + stride * y);
  }
  return picture;
}

}  // namespace platform::picture
