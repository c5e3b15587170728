#pragma once
// The sample formats surfaces are made in, and the conversion of their rows to
// and from 32-bit samples.
#include <span>

#include "platform/dxtrans/dxtrans.h"

namespace platform::dxtrans {

// Bytes one sample takes in a surface of the format; 0 for a format no
// surface is made in.
int BytesPerSample(DXSAMPLEFORMATENUM format);

// The pixel-format id GetPixelFormat gives with the format.
const GUID& FormatId(DXSAMPLEFORMATENUM format);

// Colour times alpha, rounded to nearest, and back (alpha 0 gives black).
DXBASESAMPLE Premultiply(DXBASESAMPLE sample);
DXBASESAMPLE Unpremultiply(DXBASESAMPLE sample);

// One row of `samples.size()` samples from a surface's bytes, premultiplied or not.
void UnpackRow(DXSAMPLEFORMATENUM format, const BYTE* row, std::span<DXBASESAMPLE> samples, bool premultiplied);
// And into them; formats without alpha drop it (RGB32 stores 0xFF in its spare byte).
void PackRow(DXSAMPLEFORMATENUM format, std::span<const DXBASESAMPLE> samples, BYTE* row, bool premultiplied);

}  // namespace platform::dxtrans
