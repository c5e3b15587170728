#include "platform/d3dx9/PictureFile.h"

#include <algorithm>
#include <initializer_list>

namespace platform::d3dx9 {
namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

}  // namespace

bool IsPictureFile(std::span<const std::uint8_t> file) {
  return StartsWith(file, {0x89, 'P', 'N', 'G'}) || StartsWith(file, {0xFF, 0xD8, 0xFF}) ||
         StartsWith(file, {'B', 'M'});
}

HRESULT DecodePictureFile(std::span<const std::uint8_t>, TextureImage&) { return E_NOTIMPL; }

}  // namespace platform::d3dx9
