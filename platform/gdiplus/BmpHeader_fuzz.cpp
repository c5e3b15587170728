// BMP bytes from outside. The header reader either refuses them or promises a
// picture that the decoder then reads completely; the decoded pixels come back
// unchanged through the project's BMP writer (32 bits with alpha).
#include <cstdint>
#include <cstdlib>

#include "platform/gdiplus/ByteSource.h"
#include "platform/gdiplus/PictureCodecs.h"
#include "tests/fixtures/PictureFiles.h"

using namespace platform::picture;

namespace {

constexpr PictureLimits kLimits{4096, std::uint64_t{1} << 20};

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  MemorySource source(bytes);
  PictureHeader header;
  try {
    header = ReadBmpHeader(source, kLimits);
  } catch (const PictureError&) {
    return 0;
  }
  DecodeOptions options;
  options.limits = kLimits;
  DecodedPicture picture;
  try {
    picture = DecodeBmp(bytes, options);
  } catch (const PictureError&) {
    std::abort();  // the header promised a readable picture
  }
  Require(picture.width == header.width && picture.height == header.height);
  Require(picture.bgra.size() == std::size_t{picture.width} * picture.height * 4);

  const testing_support::Picture copy = testing_support::PictureFromBgra(
      static_cast<int>(picture.width), static_cast<int>(picture.height), picture.bgra);
  const std::vector<std::uint8_t> written = testing_support::EncodeBmp(copy, {32});
  Require(DecodeBmp(written, options).bgra == picture.bgra);
  return 0;
}
