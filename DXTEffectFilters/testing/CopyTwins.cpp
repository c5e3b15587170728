// The twins of testing/Copy.fx, the test source of the renderer's anchors.
#include "platform/d3dx9/hlsl.h"

namespace {

struct CopyTwins : platform::hlsl::Program {
  Uniform<float4x4> gWorldViewProj{this, "gWorldViewProj"};
  Uniform<float> gFAR{this, "gFAR"};
  Sampler videoSampler{this, "videoSampler"};

  VertexOutput CopyVS(const VertexInput& in) const {
    VertexOutput o;
    // Only x is scaled by gFAR, before the world-view-projection multiply; y and z go in unscaled
    // and w is 1.
    o.Position = mul(gWorldViewProj, float4(in.Position.x * gFAR, in.Position.y, in.Position.z, 1));
    o.TexCoord[0] = float4(in.TexCoord[0].xy(), 0, 0);
    return o;
  }
  VertexOutput PassVS(const VertexInput& in) const {
    VertexOutput o;
    // No matrix is applied here, so the input position is used directly as the clip-space
    // position.
    o.Position = float4(in.Position, 1);
    o.TexCoord[0] = float4(in.TexCoord[0].xy(), 0, 0);
    return o;
  }
  // Samples at the first texture coordinate's xy, which both vertex twins pass through with z and
  // w set to 0.
  float4 CopyPS(const PixelInput& in) const { return tex2D(videoSampler, in.TexCoord[0].xy()); }
};

}  // namespace

ZORAL_SHADER_TWINS(CopyTwins, ZORAL_TWIN(CopyTwins, CopyVS), ZORAL_TWIN(CopyTwins, PassVS),
                   ZORAL_TWIN(CopyTwins, CopyPS))
