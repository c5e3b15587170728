// Picture bytes from outside, read as GDI+ bitmaps and textures read them.
// A decode that succeeds must have had a readable header of the same format
// and size; its pixels must come back unchanged through the project's PNG
// writer (on a sample of the inputs, tests/fuzz/FuzzSample.h); a reduced JPEG decode is never larger than the full one; a thumbnail
// has the size asked for and, at the picture's own size, is an exact copy.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/gdiplus/PictureFile.h"
#include "platform/gdiplus/Resample.h"
#include "tests/fixtures/PictureFiles.h"
#include "tests/fuzz/FuzzSample.h"

using namespace platform::picture;

namespace {

// Small limits keep each run quick; the checks are the same at any size.
constexpr PictureLimits kLimits{4096, std::uint64_t{1} << 20};
constexpr std::uint64_t kRoundTripEvery = 8;  // inputs per PNG round trip

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  std::optional<PictureHeader> header;
  try {
    header = ReadPictureHeader(bytes, kLimits);
  } catch (const PictureError&) {
  }
  DecodeOptions options;
  options.limits = kLimits;
  std::optional<DecodedPicture> picture;
  try {
    picture = DecodePicture(bytes, options);
  } catch (const PictureError&) {
    return 0;
  }
  Require(header && header->format == picture->format && header->width == picture->width &&
          header->height == picture->height);
  Require(picture->bgra.size() == std::size_t{picture->width} * picture->height * 4);

  const int width = static_cast<int>(picture->width), height = static_cast<int>(picture->height);
  if (testing_support::FuzzSample(data, size, kRoundTripEvery)) {
    const auto written = testing_support::EncodePng(testing_support::PictureFromBgra(width, height, picture->bgra));
    const DecodedPicture again = DecodePicture(written, options);
    Require(again.width == picture->width && again.height == picture->height && again.bgra == picture->bgra);
  }

  options.atLeastWidth = 8;
  options.atLeastHeight = 6;
  try {
    const DecodedPicture reduced = DecodePicture(bytes, options);
    Require(reduced.width <= picture->width && reduced.height <= picture->height);
    Require(reduced.width >= std::min(8u, picture->width) && reduced.height >= std::min(6u, picture->height));
  } catch (const PictureError&) {
  }

  using platform::gdiplus::Surface;
  const auto surface = Surface::Adopt(width, height, picture->bgra);
  Require(platform::gdiplus::ResampleArea(*surface, 40, 30).size() == 40 * 30 * 4);
  Require(platform::gdiplus::ResampleArea(*surface, width, height) == picture->bgra);
  return 0;
}
