/* Two passes that read each other's result. */
static const float3x3 kMatrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
float gOffsetH, gOffsetV;
int txType;
bool gFlag = true;
half2 gPair = {0.5, -1e-3};
float2x2 gSmall = 1;
texture videoTexture;
texture intermediateTexture;
sampler videoSampler = sampler_state { Texture = (videoTexture); AddressU = Clamp; AddressV = Wrap; BorderColor = {1, 0, 0, 1}; };
sampler intermediateSampler = sampler_state { Texture = intermediateTexture; MinFilter = Point; };
float Median(float a, float b, float c) { return a < b ? (b < c ? b : max(a, c)) : (a < c ? a : max(b, c)); }
float4 First(float2 t : TEXCOORD0) : COLOR { return tex2D(videoSampler, t + float2(gOffsetH, gOffsetV)); }
float4 Second(float2 t : TEXCOORD0) : COLOR { return float4(Median(tex2D(intermediateSampler, t).r, 0, 1), 0, 0, 1); }
technique median <string note = "two passes";> {
  pass { PixelShader = compile ps_2_0 First(); Sampler[0] = <videoSampler>; }
  pass second { PixelShader = compile ps_2_0 Second(); Sampler[1] = (intermediateSampler); }
  pass { }
}
