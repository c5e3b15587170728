/*
 * Recognises PNG, JPEG and BMP files by their leading bytes and decodes them into a TextureImage
 * of BGRA pixels. The decoder's picture errors become D3DXERR_INVALIDDATA and allocation failures
 * become E_OUTOFMEMORY.
 */
#include "platform/d3dx9/PictureFile.h"

#include <algorithm>
#include <initializer_list>
#include <new>

#include "platform/d3d9/Image.h"
#include "platform/d3dx9/d3dx9.h"
#include "platform/gdiplus/PictureFile.h"

namespace platform::d3dx9 {
namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> magic) {
  // The size check comes first, so a file shorter than the signature, including an empty one,
  // matches nothing instead of being read past its end.
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

}  // namespace

bool IsPictureFile(std::span<const std::uint8_t> file) {
  return StartsWith(file, {0x89, 'P', 'N', 'G'}) || StartsWith(file, {0xFF, 0xD8, 0xFF}) ||
         StartsWith(file, {'B', 'M'});
}

HRESULT DecodePictureFile(std::span<const std::uint8_t> file, TextureImage& image) {
  picture::DecodeOptions options;
  // Nothing larger than a texture is decoded.
  options.limits.maxSide = d3d9::kMaxSurfaceSize;
  try {
    picture::DecodedPicture decoded = picture::DecodePicture(file, options);
    image.width = decoded.width;
    image.height = decoded.height;
    image.hasAlpha = decoded.format != picture::PictureFormat::Jpeg;
    image.pixels = std::move(decoded.bgra);
    return D3D_OK;
  } catch (const picture::PictureError&) {
    return D3DXERR_INVALIDDATA;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace platform::d3dx9
