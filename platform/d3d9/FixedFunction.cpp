/*
 * Implements the fixed-function programs and their matrix helpers. The vertex program multiplies
 * each position by world · view · projection, composed once when the program is made. It then
 * passes the chosen texture set on varying 0 and the diffuse colour, or zero under lighting, on
 * varying 1. The pixel program samples stage 0 and modulates the result by varying 1.
 */
#include "platform/d3d9/FixedFunction.h"

#include "platform/d3d9/Rasterizer.h"

namespace platform::d3d9 {

// Each r[i][j] is the sum over k of a[i][k] · b[k][j].
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  return r;
}

D3DMATRIX IdentityMatrix() {
  D3DMATRIX r{};
  r._11 = r._22 = r._33 = r._44 = 1.0f;
  return r;
}

FixedVertexProgram::FixedVertexProgram(const D3DMATRIX& world, const D3DMATRIX& view, const D3DMATRIX& projection,
                                       DWORD texCoordIndex, bool lighting)
    : transform_(Multiply(Multiply(world, view), projection)), texCoordIndex_(texCoordIndex), lighting_(lighting) {}

void FixedVertexProgram::Run(const VertexInput& in, VertexOutput& out) const {
  // w = 1 makes the matrix's fourth row, the translation, take effect.
  const float p[4] = {in.Position.x, in.Position.y, in.Position.z, 1.0f};
  float c[4];
  // The position is a row vector times the matrix: c[j] = Σ p[k] · m[k][j].
  for (int j = 0; j < 4; ++j)
    c[j] = p[0] * transform_.m[0][j] + p[1] * transform_.m[1][j] + p[2] * transform_.m[2][j] + p[3] * transform_.m[3][j];
  // The record is cleared so that every varying past 0 and 1 is zero.
  out = VertexOutput{};
  out.Position = {c[0], c[1], c[2], c[3]};
  // The modulo keeps the read inside TexCoord for any DWORD; an index equal to kMaxTexCoordSets
  // reads set 0.
  out.TexCoord[0] = in.TexCoord[texCoordIndex_ % kMaxTexCoordSets];
  // With lighting on, varying 1 is zero, so the pixel program's RGB comes out black.
  out.TexCoord[1] = lighting_ ? hlsl::float4{0, 0, 0, 0} : in.Diffuse;
}

hlsl::float4 FixedPixelProgram::Run(const PixelInput& in) const {
  hlsl::float4 t = SampleFor(stage0_, stage0_, in.TexCoord[0].x, in.TexCoord[0].y);
  const hlsl::float4& d = in.TexCoord[1];
  // Only RGB is modulated; alpha is the texture's alone.
  return {t.r * d.r, t.g * d.g, t.b * d.b, t.a};
}

void FixedPixelProgram::RunBlockToBytes(const PixelInput* in, std::uint32_t* bgra, int count, int) const {
  // The qualified call binds statically, avoiding a virtual dispatch per pixel; the varying count
  // goes unused.
  for (int i = 0; i < count; ++i) bgra[i] = ColourBytes(FixedPixelProgram::Run(in[i]));
}

}  // namespace platform::d3d9
