#pragma once
// Flexible vertex formats: where each part of a vertex lies.
#include <cstdint>
#include <optional>

#include "platform/base/types.h"
#include "platform/d3d9/Shader.h"
#include "platform/d3d9/d3d9.h"

namespace platform::d3d9 {

struct FvfLayout {
  UINT size = 0;  // bytes per vertex
  int normal = -1;  // byte offsets, -1 when absent; the position is at 0
  int diffuse = -1;
  int specular = -1;
  int texCount = 0;
  int texOffset[kMaxTexCoordSets] = {};
  int texSize[kMaxTexCoordSets] = {};  // floats per set
};

// nullopt for a format the renderer does not read: a position other than
// untransformed XYZ, blend weights, point sizes or reserved bits.
ZORAL_API std::optional<FvfLayout> DecodeFvf(DWORD fvf);

// The vertex at `bytes`; what the format does not have takes its default:
// normal 0, diffuse white, texture coordinates (0, 0, 0, 1).
ZORAL_API void ReadVertex(const FvfLayout& layout, const std::uint8_t* bytes, VertexInput& out);

}  // namespace platform::d3d9
