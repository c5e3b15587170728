#pragma once
// The three picture formats behind PictureFile.h. Each header reader checks
// what it can without decoding and throws PictureError; each decoder checks
// the header again first, so nothing is allocated for a size the limits refuse.
#include <cstdint>
#include <span>

#include "platform/gdiplus/ByteSource.h"
#include "platform/gdiplus/PictureFile.h"

namespace platform::picture {

// Throws TooLarge when a size passes the limits (`format` names the format).
void CheckDimensions(std::uint64_t width, std::uint64_t height, const PictureLimits& limits, const char* format);

PictureHeader ReadPngHeader(ByteSource& source, const PictureLimits& limits);
DecodedPicture DecodePng(std::span<const std::uint8_t> bytes, const DecodeOptions& options);

PictureHeader ReadJpegHeader(ByteSource& source, const PictureLimits& limits);
DecodedPicture DecodeJpeg(std::span<const std::uint8_t> bytes, const DecodeOptions& options);

ZORAL_API PictureHeader ReadBmpHeader(ByteSource& source, const PictureLimits& limits);
ZORAL_API DecodedPicture DecodeBmp(std::span<const std::uint8_t> bytes, const DecodeOptions& options);

}  // namespace platform::picture
