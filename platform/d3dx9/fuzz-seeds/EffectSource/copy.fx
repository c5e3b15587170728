// A copy technique over a grid.
#define BORDER_BLACK 0x00000000
float4x4 gWorldViewProj : WorldViewProjection;
float gFAR = 1.0;
float3 lookAtVector = float3(0, 0, 1);
texture videoTexture;
#ifndef __GLSLANG__
sampler videoSampler = sampler_state {
  Texture = <videoTexture>;
  MinFilter = LINEAR; MagFilter = LINEAR; MipFilter = LINEAR;
  AddressU = BORDER; AddressV = BORDER; BorderColor = BORDER_BLACK;
};
#else
sampler2D videoSampler;
#endif
struct VS_OUTPUT { float4 Position : POSITION; float2 Tex : TEXCOORD0; };
VS_OUTPUT FlatVS(float3 p : POSITION, float2 t : TEXCOORD0) {
  VS_OUTPUT o;
  o.Position = mul(gWorldViewProj, float4(p.x * gFAR, p.y, p.z, 1));
  o.Tex = t;
  return o;
}
float4 CopyPS(float2 t : TEXCOORD0) : COLOR { return tex2D(videoSampler, t); }
#ifndef __GLSLANG__
technique copy {
  pass P0 {
    VertexShader = compile vs_2_0 FlatVS();
    PixelShader = compile ps_2_0 CopyPS();
    Sampler[0] = (videoSampler);
  }
}
#endif
