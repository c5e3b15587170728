#pragma once
// Picture files (PNG, JPEG, BMP) read into 8-bit B, G, R, A samples: the
// decoders behind the GDI+ bitmaps, free of the GDI+ object model so that other
// parts of the layer (texture files) read pictures through them too.
//
// Pixels come out as rows from top to bottom, 4 x width bytes a row, in the
// memory order of a 32-bit ARGB sample (B, G, R, A), alpha not premultiplied.
// Palette, grey, 16-bit and interlaced PNGs, colour, grey and CMYK JPEGs, and
// uncompressed or bit-field BMPs of 1 to 32 bits all become that form.
//
// A size can be read from the header alone, without decoding the pixels. The
// header read checks everything that can be checked cheaply: the signature,
// the header's own fields, the dimensions against the limits and, for BMP,
// that the file holds all the rows its header promises. A PNG or JPEG whose
// compressed data is truncated or corrupt is found only by decoding it.
//
// Every failure throws PictureError with a reason and a message that names
// what is wrong; nothing is allocated before the dimensions passed the limits.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/types.h"

namespace platform::picture {

enum class PictureFormat { Png, Jpeg, Bmp };

enum class PictureFault {
  Unreadable,   // the file cannot be opened or read
  NotAPicture,  // no PNG, JPEG or BMP signature
  Unsupported,  // a variant these readers do not decode (a compressed BMP, ...)
  Corrupt,      // broken structure or data, truncation included
  TooLarge,     // dimensions beyond the limits
};

class ZORAL_API PictureError : public std::runtime_error {
 public:
  // `win32Error` is the system's error code for Unreadable, else 0.
  PictureError(PictureFault fault, const std::string& message, DWORD win32Error = 0);
  PictureFault fault() const { return fault_; }
  DWORD win32Error() const { return win32Error_; }

 private:
  PictureFault fault_;
  DWORD win32Error_;
};

struct PictureLimits {
  std::uint32_t maxSide = 65535;
  std::uint64_t maxPixels = std::uint64_t{1} << 26;  // 256 MiB of samples
};

struct PictureHeader {
  PictureFormat format;
  std::uint32_t width;
  std::uint32_t height;
};

struct DecodedPicture {
  PictureFormat format;
  std::uint32_t width;
  std::uint32_t height;
  std::vector<std::uint8_t> bgra;  // height rows of 4 x width bytes
};

struct DecodeOptions {
  PictureLimits limits;
  // When both are non-zero a JPEG may be decoded at a reduced scale (1/2, 1/4,
  // 1/8) whose size is still at least this large; other formats ignore them.
  std::uint32_t atLeastWidth = 0;
  std::uint32_t atLeastHeight = 0;
};

// Pictures in memory.
ZORAL_API PictureHeader ReadPictureHeader(std::span<const std::uint8_t> bytes, const PictureLimits& limits = {});
ZORAL_API DecodedPicture DecodePicture(std::span<const std::uint8_t> bytes, const DecodeOptions& options = {});

// Picture files by their path on this system (see platform::NativePath). The
// header read reads only the parts of the file it needs.
ZORAL_API PictureHeader ReadPictureFileHeader(const std::string& nativePath, const PictureLimits& limits = {});
ZORAL_API DecodedPicture DecodePictureFile(const std::string& nativePath, const DecodeOptions& options = {});

}  // namespace platform::picture
