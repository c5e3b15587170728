#pragma once
// The inputs of pixels kept by their triangle and weights, made again by the
// rows' operations (Interpolated): the straightforward form a varying at a
// time, and with AVX-512 four varyings of a pixel in each operation, every
// lane by the same operations in the same order, so both give the same bits.
#include "platform/d3d9/RasterFast.h"
#include "platform/d3d9/Shader.h"

namespace platform::d3d9 {

// in[k]'s first `varyings` varyings for k < n, from triangles[k]'s corners and
// weights[4k .. 4k + 3] (b0, b1, b2, 1/q); its other varyings untouched.
using WeightedInputs = void (*)(const float* weights, const FastTriangle* const* triangles, int n, PixelInput* in);

// The form for `varyings` (2 to kMaxVaryings) on the instruction set the pixel
// programs run on now (platform::hlsl::CurrentLaneIsa), or the straightforward
// one when `straightforward`.
WeightedInputs WeightedInputsFor(int varyings, bool straightforward = false);

}  // namespace platform::d3d9
