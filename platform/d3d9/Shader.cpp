/*
 * Default block shading: Run on each pixel in turn, each colour through ColourBytes; the varyings
 * count is unused.
 */
#include "platform/d3d9/Shader.h"

#include "platform/d3d9/Rasterizer.h"

namespace platform::d3d9 {

void PixelProgram::RunBlockToBytes(const PixelInput* in, std::uint32_t* bgra, int count, int) const {
  for (int i = 0; i < count; ++i) bgra[i] = ColourBytes(Run(in[i]));
}

}  // namespace platform::d3d9
