#pragma once
// The fixed-function pipeline as a pair of programs: the transform
// world · view · projection (row vectors), and stage 0 = texture × diffuse with
// the texture's alpha. Varying 0 carries the texture coordinates that
// D3DTSS_TEXCOORDINDEX of stage 0 selects, varying 1 the diffuse colour.
#include "platform/d3d9/SampleInline.h"
#include "platform/d3d9/Sampler.h"
#include "platform/d3d9/d3d9.h"

namespace platform::d3d9 {

class FixedVertexProgram final : public VertexProgram {
 public:
  FixedVertexProgram(const D3DMATRIX& world, const D3DMATRIX& view, const D3DMATRIX& projection, DWORD texCoordIndex,
                     bool lighting);
  void Run(const VertexInput& in, VertexOutput& out) const override;

 private:
  D3DMATRIX transform_;
  DWORD texCoordIndex_;
  bool lighting_;
};

class FixedPixelProgram final : public PixelProgram {
 public:
  explicit FixedPixelProgram(const SamplerUnit& stage0) : stage0_(&stage0) {}
  hlsl::float4 Run(const PixelInput& in) const override;
  void RunBlockToBytes(const PixelInput* in, std::uint32_t* bgra, int count, int varyings) const override;
  std::vector<const SamplerUnit*> SamplersRead() const override { return {stage0_}; }

 private:
  const SamplerUnit* stage0_;
};

// a · b in the row-vector order of Direct3D.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b);
D3DMATRIX IdentityMatrix();

}  // namespace platform::d3d9
