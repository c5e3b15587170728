#pragma once
// PNG, JPEG and BMP files for D3DXCreateTextureFromFileA, decoded by the
// layer's picture decoders (platform/gdiplus/PictureFile.h).
#include <cstdint>
#include <span>

#include "platform/base/hresult.h"
#include "platform/d3dx9/TextureImage.h"

namespace platform::d3dx9 {

// Whether the file starts like a PNG, JPEG or BMP file.
bool IsPictureFile(std::span<const std::uint8_t> file);

// Decodes a picture file into `image`: D3DXERR_INVALIDDATA for one that is
// corrupt, of a kind the decoders do not read, or larger than a texture may
// be. A JPEG has no alpha; PNG and BMP files keep theirs.
HRESULT DecodePictureFile(std::span<const std::uint8_t> file, TextureImage& image);

}  // namespace platform::d3dx9
