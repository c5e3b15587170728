/*
 * Decodes a flexible vertex format into byte offsets and sizes for each vertex part, refusing
 * formats the renderer cannot read. ReadVertex then uses that layout to fill a VertexInput, with
 * defaults for every absent part. DecodeFvf must succeed before ReadVertex is given its result.
 */
#include "platform/d3d9/Fvf.h"

#include <cstring>

namespace platform::d3d9 {
namespace {

// The format's position bits must equal D3DFVF_XYZ exactly.
constexpr DWORD kPositionMask = 0x400E;
// The high 16 bits hold a 2-bit size code for each texture set.
constexpr DWORD kTexSizeBits = 0xFFFF0000;
// Any set bit outside this mask makes DecodeFvf refuse the format.
constexpr DWORD kKnownBits = kPositionMask | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR |
                             D3DFVF_TEXCOUNT_MASK | kTexSizeBits;

float ReadFloat(const std::uint8_t* p) {
  float v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

hlsl::float4 ReadColour(const std::uint8_t* p) {
  DWORD c;
  std::memcpy(&c, p, sizeof c);
  constexpr float k = 1.0f / 255.0f;
  // The dword is read as ARGB: 0x44332211 gives r = 0x33/255, g = 0x22/255, b = 0x11/255 and a =
  // 0x44/255.
  return {static_cast<float>((c >> 16) & 0xFF) * k, static_cast<float>((c >> 8) & 0xFF) * k,
          static_cast<float>(c & 0xFF) * k, static_cast<float>(c >> 24) * k};
}

}  // namespace

std::optional<FvfLayout> DecodeFvf(DWORD fvf) {
  if ((fvf & ~kKnownBits) != 0 || (fvf & kPositionMask) != D3DFVF_XYZ) return std::nullopt;
  FvfLayout layout;
  // The position's three floats fill bytes 0 to 11.
  UINT offset = 12;
  if (fvf & D3DFVF_NORMAL) {
    layout.normal = static_cast<int>(offset);
    offset += 12;
  }
  if (fvf & D3DFVF_DIFFUSE) {
    layout.diffuse = static_cast<int>(offset);
    offset += 4;
  }
  if (fvf & D3DFVF_SPECULAR) {
    layout.specular = static_cast<int>(offset);
    offset += 4;
  }
  int count = static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
  if (count > kMaxTexCoordSets) return std::nullopt;
  // Size bits of sets the format does not have must be clear.
  if (count < kMaxTexCoordSets && (fvf >> (16 + 2 * count)) != 0) return std::nullopt;
  // Size code 0 means 2 floats, 1 means 3, 2 means 4, and 3 means 1.
  constexpr int kFloats[4] = {2, 3, 4, 1};
  for (int i = 0; i < count; ++i) {
    layout.texOffset[i] = static_cast<int>(offset);
    layout.texSize[i] = kFloats[(fvf >> (16 + 2 * i)) & 3];
    // For XYZ | NORMAL | TEX1, the normal is at 12, set 0 is at 24 with 2 floats, and size ends at
    // 32.
    offset += static_cast<UINT>(layout.texSize[i]) * 4;
  }
  layout.texCount = count;
  layout.size = offset;
  return layout;
}

void ReadVertex(const FvfLayout& layout, const std::uint8_t* bytes, VertexInput& out) {
  // Each part is assigned whole: the draw reads every vertex of every pass
  // through here, and a cleared record filled float by float would cost more
  // than the vertex program.
  out.Position = {ReadFloat(bytes), ReadFloat(bytes + 4), ReadFloat(bytes + 8)};
  out.Normal = {};
  if (layout.normal >= 0) {
    const std::uint8_t* p = bytes + layout.normal;
    out.Normal = {ReadFloat(p), ReadFloat(p + 4), ReadFloat(p + 8)};
  }
  // Without a diffuse colour, the vertex is opaque white.
  out.Diffuse = layout.diffuse >= 0 ? ReadColour(bytes + layout.diffuse) : hlsl::float4{1, 1, 1, 1};
  for (int i = 0; i < kMaxTexCoordSets; ++i) {
    // The components a short set lacks keep these values, so a 2-float set reads as (u, v, 0, 1).
    hlsl::float4 c{0, 0, 0, 1};
    if (i < layout.texCount) {
      const std::uint8_t* p = bytes + layout.texOffset[i];
      const int size = layout.texSize[i];
      c.x = ReadFloat(p);
      if (size > 1) c.y = ReadFloat(p + 4);
      if (size > 2) c.z = ReadFloat(p + 8);
      if (size > 3) c.w = ReadFloat(p + 12);
    }
    out.TexCoord[i] = c;
  }
}

}  // namespace platform::d3d9
