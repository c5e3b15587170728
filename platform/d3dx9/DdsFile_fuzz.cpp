// DDS files from outside. A file that reads gives exactly width × height
// pixels, and writing them reads back to the same image.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>

#include "platform/d3dx9/DdsFile.h"

using namespace platform::d3dx9;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto read = ReadDds(std::span(data, size));
  auto* image = std::get_if<TextureImage>(&read);
  if (!image) return 0;
  if (image->width == 0 || image->height == 0 || image->width > kMaxDdsSide || image->height > kMaxDdsSide ||
      image->pixels.size() != std::size_t{image->width} * image->height * 4)
    std::abort();
  auto again = ReadDds(WriteDds(*image));
  auto* back = std::get_if<TextureImage>(&again);
  if (!back || back->width != image->width || back->height != image->height || back->hasAlpha != image->hasAlpha ||
      back->pixels != image->pixels)
    std::abort();
  return 0;
}
