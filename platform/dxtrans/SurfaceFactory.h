#pragma once
// Surfaces made from sizes or pixels, and their pixels read back.
#include "platform/dxtrans/Picture.h"

namespace platform::dxtrans {

// Rows padded beyond the width (the default, so that code ignoring the pitch
// fails), or exactly as wide as the samples.
enum class RowPitch { Padded, Exact };

// The largest width or height of a surface.
inline constexpr LONG kMaxSurfaceSide = 16384;

// A zero-filled surface. E_INVALIDARG for a negative or too large size or a
// format no surface is made in.
ZORAL_API HRESULT CreateSurface(LONG width, LONG height, DXSAMPLEFORMATENUM format, RowPitch pitch,
                                IDXSurface** surface);
// A surface holding the picture's samples, packed into the format.
ZORAL_API HRESULT CreateSurface(const Picture& picture, DXSAMPLEFORMATENUM format, RowPitch pitch,
                                IDXSurface** surface);
// Any surface's samples, unpacked not premultiplied (through a read lock).
ZORAL_API HRESULT ReadSurface(IDXSurface* surface, Picture* picture);

}  // namespace platform::dxtrans
