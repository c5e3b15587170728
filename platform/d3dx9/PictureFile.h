#pragma once
// PNG, JPEG and BMP files for D3DXCreateTextureFromFileA, decoded by the
// layer's picture decoders (those of the GDI+ stand-in).
#include <cstdint>
#include <span>

#include "platform/base/hresult.h"
#include "platform/d3dx9/TextureImage.h"

namespace platform::d3dx9 {

// Whether the file starts like a PNG, JPEG or BMP file.
bool IsPictureFile(std::span<const std::uint8_t> file);

// Decodes a picture file into `image`. The decoders are not reached from here
// yet: every picture answers E_NOTIMPL.
HRESULT DecodePictureFile(std::span<const std::uint8_t> file, TextureImage& image);

}  // namespace platform::d3dx9
