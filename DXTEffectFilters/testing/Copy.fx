// A test source with the parameters the renderer's camera and filter setter
// set: "copy" draws the geometry through the camera, "passthrough" draws
// positions as clip coordinates; both copy the video texture.
float4x4 gWorldViewProj : WorldViewProjection;
float4x4 gWorldTransform;
float4x4 gWorldToView;
float4x4 gWorldViewInverse;
float4 gLightVector;
float gFAR;
float gProgress;
float gRandom;
float gInpaintParam;
float gOffsetH;
float gOffsetV;
texture videoTexture;
texture intermediateTexture;
sampler videoSampler = sampler_state {
  Texture = <videoTexture>;
  MinFilter = LINEAR;
  MagFilter = LINEAR;
  AddressU = BORDER;
  AddressV = BORDER;
  BorderColor = 0x00000000;
};
struct CopyVertex {
  float4 Position : POSITION;
  float2 Tex : TEXCOORD0;
};
CopyVertex CopyVS(float3 pos : POSITION, float2 tex : TEXCOORD0) {
  CopyVertex o;
  o.Position = mul(gWorldViewProj, float4(pos.x * gFAR, pos.y, pos.z, 1));
  o.Tex = tex;
  return o;
}
CopyVertex PassVS(float3 pos : POSITION, float2 tex : TEXCOORD0) {
  CopyVertex o;
  o.Position = float4(pos, 1);
  o.Tex = tex;
  return o;
}
float4 CopyPS(float2 tex : TEXCOORD0) : COLOR { return tex2D(videoSampler, tex); }
technique copy {
  pass P0 {
    VertexShader = compile vs_2_0 CopyVS();
    PixelShader = compile ps_2_0 CopyPS();
  }
}
technique passthrough {
  pass P0 {
    VertexShader = compile vs_2_0 PassVS();
    PixelShader = compile ps_2_0 CopyPS();
  }
}
// Two passes that each copy: what a multi-pass render makes of a copy.
technique copytwice {
  pass P0 {
    VertexShader = compile vs_2_0 CopyVS();
    PixelShader = compile ps_2_0 CopyPS();
  }
  pass P1 {
    PixelShader = compile ps_2_0 CopyPS();
  }
}
