/*
 * Sends picture bytes or files to the PNG, JPEG or BMP reader chosen by their first bytes. Sniff
 * reads up to eight bytes through a ByteSource. ReadHeader and DecodePicture switch on the format
 * Sniff returns. Header reads go through a memory or file source, so a file is read only as far as
 * its reader needs. A file decode sniffs first, checks the file's size, reads the whole file into
 * memory and then goes through DecodePicture, which sniffs the copy again.
 */
#include "platform/gdiplus/PictureFile.h"

#include <array>

#include "platform/gdiplus/ByteSource.h"
#include "platform/gdiplus/PictureCodecs.h"

namespace platform::picture {
namespace {

// A whole file is read for decoding; none of the formats needs more than this
// for a picture within the default limits.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 30;

// ReadAt may return fewer than eight bytes. PNG needs all eight to match, while JPEG and BMP need
// only two. A three-byte input starting "BM" is taken as BMP, and an empty input matches nothing
// and throws NotAPicture.
PictureFormat Sniff(ByteSource& source) {
  std::array<std::uint8_t, 8> head{};
  const std::size_t n = source.ReadAt(0, head);
  constexpr std::array<std::uint8_t, 8> kPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (n == head.size() && head == kPng) return PictureFormat::Png;
  if (n >= 2 && head[0] == 0xFF && head[1] == 0xD8) return PictureFormat::Jpeg;
  if (n >= 2 && head[0] == 'B' && head[1] == 'M') return PictureFormat::Bmp;
  throw PictureError(PictureFault::NotAPicture, "not a PNG, JPEG or BMP picture");
}

PictureHeader ReadHeader(ByteSource& source, const PictureLimits& limits) {
  switch (Sniff(source)) {
    case PictureFormat::Png: return ReadPngHeader(source, limits);
    case PictureFormat::Jpeg: return ReadJpegHeader(source, limits);
    case PictureFormat::Bmp: return ReadBmpHeader(source, limits);
  }
  // Reached only by a value outside the three enumerators; it also keeps the function from ending
  // without a return.
  throw PictureError(PictureFault::NotAPicture, "not a picture");
}

}  // namespace

PictureError::PictureError(PictureFault fault, const std::string& message, DWORD win32Error)
    : std::runtime_error(message), fault_(fault), win32Error_(win32Error) {}

// The product is only evaluated once both sides are within maxSide, a 32-bit value, so it cannot
// overflow 64 bits. At the defaults, 65535 x 65535 passes both side checks, but its 4,294,836,225
// pixels exceed 2^26, so it throws TooLarge.
void CheckDimensions(std::uint64_t width, std::uint64_t height, const PictureLimits& limits, const char* format) {
  if (width > limits.maxSide || height > limits.maxSide || width * height > limits.maxPixels) {
    throw PictureError(PictureFault::TooLarge, std::string(format) + " of " + std::to_string(width) + " x " +
                                                   std::to_string(height) + " pixels is too large");
  }
}

PictureHeader ReadPictureHeader(std::span<const std::uint8_t> bytes, const PictureLimits& limits) {
  MemorySource source(bytes);
  return ReadHeader(source, limits);
}

DecodedPicture DecodePicture(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
  MemorySource source(bytes);
  switch (Sniff(source)) {
    case PictureFormat::Png: return DecodePng(bytes, options);
    case PictureFormat::Jpeg: return DecodeJpeg(bytes, options);
    case PictureFormat::Bmp: return DecodeBmp(bytes, options);
  }
  throw PictureError(PictureFault::NotAPicture, "not a picture");
}

PictureHeader ReadPictureFileHeader(const std::string& nativePath, const PictureLimits& limits) {
  FileSource file(nativePath);
  return ReadHeader(file, limits);
}

DecodedPicture DecodePictureFile(const std::string& nativePath, const DecodeOptions& options) {
  FileSource file(nativePath);
  // Refuse what is not a picture before reading a large file whole.
  Sniff(file);
  // The size is checked before the vector is allocated, so a huge file never reaches the
  // allocation.
  if (file.Size() > kMaxFileBytes) throw PictureError(PictureFault::TooLarge, nativePath + ": file too large");
  std::vector<std::uint8_t> bytes(file.Size());
  // Shrinking to the count actually read keeps a file that became shorter after Size() from ending
  // in zero bytes.
  bytes.resize(file.ReadAt(0, bytes));
  return DecodePicture(bytes, options);
}

}  // namespace platform::picture
