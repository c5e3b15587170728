// PNG through libpng. Every colour type and depth becomes 8-bit B, G, R, A:
// palettes and grey are expanded, transparency chunks become alpha, 16-bit
// samples are scaled (rounded) to 8 bits, interlaced pictures are assembled.
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gdiplus/PictureCodecs.h"

namespace platform::picture {
namespace {

constexpr std::size_t kSignatureBytes = 8;
constexpr std::size_t kHeaderChunkBytes = 8 + 13 + 4;  // length, type, fields, checksum
// Deflate packs at most about 1032 bytes into one; data that would have to
// expand further than this cannot hold the rows its header promises.
constexpr std::uint64_t kMaxInflation = 1100;
// Ancillary chunks (profiles, compressed texts) may not ask for more than this.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;

[[noreturn]] void Corrupt(const std::string& what) { throw PictureError(PictureFault::Corrupt, "PNG: " + what); }

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

bool ValidDepth(int colourType, int depth) {
  switch (colourType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;  // grey
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;                 // palette
    case 2:                                                                               // RGB
    case 4:                                                                               // grey + alpha
    case 6: return depth == 8 || depth == 16;                                             // RGBA
    default: return false;
  }
}

int Channels(int colourType) {
  switch (colourType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
  }
}

// What the decoder needs of the header besides the size.
struct PngLayout {
  PictureHeader header;
  int colourType;
  int depth;
};

PngLayout ReadLayout(ByteSource& source, const PictureLimits& limits) {
  std::uint8_t bytes[kSignatureBytes + kHeaderChunkBytes];
  source.ReadExact(0, bytes, "PNG header");
  const std::uint8_t* chunk = bytes + kSignatureBytes;
  if (BigEndian32(chunk) != 13 || std::memcmp(chunk + 4, "IHDR", 4) != 0) Corrupt("the first chunk is not IHDR");
  const std::uint8_t* fields = chunk + 8;
  if (crc32(crc32(0, nullptr, 0), chunk + 4, 4 + 13) != BigEndian32(fields + 13)) Corrupt("IHDR checksum mismatch");
  const std::uint32_t width = BigEndian32(fields), height = BigEndian32(fields + 4);
  const int depth = fields[8], colourType = fields[9];
  if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) Corrupt("invalid size");
  if (!ValidDepth(colourType, depth)) Corrupt("invalid colour type or bit depth");
  if (fields[10] != 0 || fields[11] != 0 || fields[12] > 1) Corrupt("unknown compression, filter or interlace method");
  CheckDimensions(width, height, limits, "PNG");
  return {{PictureFormat::Png, width, height}, colourType, depth};
}

// libpng reads each chunk before the image data whole, and a chunk over its
// allocation cap is only a warning to it while reading: it would still
// allocate and clear what the length claims. The chunk headers up to the first
// image data are walked here first; a chunk that the rest of the file cannot
// hold, or an ancillary one over the cap, makes the picture undecodable.
void CheckChunksBeforeData(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kFraming = 12;  // length, type and checksum around the data
  for (std::size_t at = kSignatureBytes;;) {
    if (bytes.size() - at < kFraming) Corrupt("truncated before the image data");
    const std::uint32_t length = BigEndian32(bytes.data() + at);
    const std::string type(reinterpret_cast<const char*>(bytes.data() + at + 4), 4);
    if (length > bytes.size() - at - kFraming)
      Corrupt(type + " chunk of " + std::to_string(length) + " bytes runs past the end of the file");
    if (type == "IDAT") return;
    if (length > kMaxChunkBytes) Corrupt(type + " chunk of " + std::to_string(length) + " bytes is too large");
    at += kFraming + length;
  }
}

struct Reader {
  std::span<const std::uint8_t> bytes;
  std::size_t position = 0;
  char message[200] = {};
};

void ReadData(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
  if (reader->bytes.size() - reader->position < length) png_error(png, "truncated data");
  std::memcpy(out, reader->bytes.data() + reader->position, length);
  reader->position += length;
}

void OnError(png_structp png, png_const_charp message) {
  auto* reader = static_cast<Reader*>(png_get_error_ptr(png));
  std::snprintf(reader->message, sizeof reader->message, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

struct ReadStruct {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~ReadStruct() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Decodes into `rows`, which point into a buffer of the picture's size. libpng
// reports errors by a jump back here: everything with a destructor lives in
// the caller, so the jump skips no object's end. False with reader.message set
// on failure.
bool DecodeRows(ReadStruct& rs, Reader& reader, std::uint32_t width, std::vector<png_bytep>& rows) {
  png_structp png = rs.png;
  png_infop info = rs.info;
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &reader, ReadData);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_read_info(png, info);

  const int colourType = png_get_color_type(png, info);
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  png_set_expand(png);
  png_set_scale_16(png);
  if (!(colourType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  if (!(colourType & PNG_COLOR_MASK_ALPHA) && !transparency) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != std::size_t{width} * 4) png_error(png, "unexpected row layout");

  png_read_image(png, rows.data());
  return true;
}

}  // namespace

PictureHeader ReadPngHeader(ByteSource& source, const PictureLimits& limits) {
  return ReadLayout(source, limits).header;
}

DecodedPicture DecodePng(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
  MemorySource source(bytes);
  const PngLayout layout = ReadLayout(source, options.limits);
  const std::uint32_t width = layout.header.width, height = layout.header.height;
  const std::uint64_t rawRowBytes = (std::uint64_t{width} * Channels(layout.colourType) * layout.depth + 7) / 8;
  if (std::uint64_t{height} * (rawRowBytes + 1) > bytes.size() * kMaxInflation)
    Corrupt("too little data for " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
  CheckChunksBeforeData(bytes);

  Reader reader{bytes};
  ReadStruct rs;
  rs.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, OnError, OnWarning);
  if (rs.png) rs.info = png_create_info_struct(rs.png);
  if (!rs.info) throw std::bad_alloc();
  png_set_user_limits(rs.png, options.limits.maxSide, options.limits.maxSide);

  DecodedPicture picture{PictureFormat::Png, width, height, {}};
  picture.bgra.resize(std::size_t{width} * height * 4);
  std::vector<png_bytep> rows(height);
  for (std::uint32_t y = 0; y < height; ++y) rows[y] = picture.bgra.data() + std::size_t{y} * width * 4;
  if (!DecodeRows(rs, reader, width, rows)) Corrupt(reader.message);
  return picture;
}

}  // namespace platform::picture
