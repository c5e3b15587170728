// The video effects of GPUDrivenEffects: eight techniques drawn on the grid
// mesh. The C++ twins of the functions are in Effects.cpp beside this file,
// in the same order and statement by statement.
//
// mul(M, v) is the column product with M as the renderer set it:
// gWorldViewProj and gWorldToView are set transposed, gWorldTransform is not.
// mul(M, float4(p, 0)).xyz takes the upper-left 3 x 3 of M only.

float4x4 gWorldViewProj : WorldViewProjection;
float4x4 gWorldTransform;
float4x4 gWorldToView;
float4x4 gWorldViewInverse;
float4 gLightVector;
float gCentrePointX = 0.0;
float gCentrePointY = 0.0;
float gFAR;
float gProgress;
float gWarpParam;
float gMaxWarpHeight;
float gSemiDiagonalRange;
float gRange;
float gAmplitudeFactor;
float gWaveLengthFactor;
float gTime;
float gTimeLimit;
float gWaveLengthInv;
float gSourceFreq;
float gSourceDecay;
float gSourceDecayLimit;
float gEnergyLoss;
float gFlutterParam;
float gRandom;
float gInpaintParam;
float gOffsetH;
float gOffsetV;

#ifndef __GLSLANG__
texture videoTexture;
// Warped geometry that samples outside the frame shows transparent black.
sampler videoSampler = sampler_state {
  Texture = <videoTexture>;
  MipFilter = LINEAR;
  MinFilter = LINEAR;
  MagFilter = LINEAR;
  AddressU = BORDER;
  AddressV = BORDER;
  BorderColor = 0x00000000;
};

// What the previous pass of a multi-pass technique drew.
texture intermediateTexture;
sampler intermediateSampler = sampler_state {
  Texture = <intermediateTexture>;
  MipFilter = LINEAR;
  MinFilter = LINEAR;
  MagFilter = LINEAR;
};
#else
sampler2D videoSampler;
sampler2D intermediateSampler;
#endif

struct LitVertex {
  float4 Position : POSITION;
  float2 Tex : TEXCOORD0;
  float3 Light : TEXCOORD1;
  float3 Halfway : TEXCOORD2;
  float3 Normal : TEXCOORD3;
};

struct FlatVertex {
  float4 Position : POSITION;
  float2 Tex : TEXCOORD0;
};

// A displaced grid point with its tangent frame.
struct Surface {
  float3 Position;
  float3 Tangent;
  float3 Binormal;
  float3 Normal;
};

// The 3 x 3 neighbourhood of a texel.
struct Neighbourhood {
  float4 c;
  float4 l;
  float4 r;
  float4 t;
  float4 b;
  float4 tl;
  float4 tr;
  float4 bl;
  float4 br;
};

// ---- Displacements of the lit techniques

// The offset from the centre, kept off zero so that the basis stays defined.
float2 CentreOffset(float3 p) {
  float2 g = float2(p.x - gCentrePointX, p.y - gCentrePointY);
  if (g.x == 0) g.x = 0.01;
  if (g.y == 0) g.y = 0.01;
  return g;
}

// A ring of width gRange running outwards from the centre.
Surface ShockWave(float3 p, float a) {
  float d = distance(p, float3(gCentrePointX, gCentrePointY, 0.1));
  float s = 0;
  float k = 0;
  if (gSemiDiagonalRange <= d && d <= gSemiDiagonalRange + gRange) {
    float theta = (d - gSemiDiagonalRange + a) * gWaveLengthFactor;
    s = sin(theta);
    k = cos(theta);
  }
  Surface o;
  o.Position = float3(p.x, p.y, p.z + a * k);
  o.Tangent = normalize(float3(1, 0, a * 0.1 * s * p.x / d));
  o.Binormal = normalize(float3(0, 1, a * 0.1 * s * p.y / d));
  o.Normal = cross(o.Tangent, o.Binormal);
  return o;
}

// Waves trailing from an oscillating source at the centre, fading with time
// and distance.
Surface TrailingWaves(float3 p, float a) {
  float r = distance(p, float3(gCentrePointX, gCentrePointY, 0.1));
  float t = gTime - gWaveLengthInv * r;
  float s = 0;
  float k = 0;
  float f = 0;
  if (0 < t && t < gTimeLimit) {
    s = sin(gSourceFreq * t);
    k = cos(gSourceFreq * t);
    f = 0.5 * a * (exp(-gSourceDecay * t) - gSourceDecayLimit) * exp(-r * gEnergyLoss * gWaveLengthInv);
  }
  Surface o;
  o.Position = float3(p.x, p.y, p.z + f * (1 - k));
  float2 g = CentreOffset(p);
  o.Tangent = normalize(float3(g.y, -g.x, 0));
  o.Binormal = normalize(float3(g.x, g.y, r * f * s));
  o.Normal = cross(o.Tangent, o.Binormal);
  return o;
}

// Waves along x that travel with the progress, still at the left edge.
Surface Flutter(float3 p) {
  Surface o;
  o.Position = float3(p.x, p.y, p.z + gFlutterParam * sin((p.x + 25 * gProgress) * 7 * 0.6366197) * (p.x + 2) / 10);
  float2 g = CentreOffset(p);
  o.Tangent = normalize(float3(g.y, -g.x, 0));
  o.Binormal = normalize(float3(g.x, g.y, 0));
  o.Normal = cross(o.Tangent, o.Binormal);
  return o;
}

// The lit vertex: light and half vectors in the surface's tangent space.
LitVertex LitVertexOf(Surface s, float2 tex, float3 c) {
  LitVertex o;
  o.Position = mul(gWorldViewProj, float4(s.Position, 1));
  o.Tex = tex;
  float3 L = gLightVector.xyz - mul(gWorldTransform, float4(s.Position, 0)).xyz;
  L = L / distance(L, c);
  float3 H = normalize(L + float3(0, 0, 10));
  float3x3 basis = float3x3(s.Tangent, s.Binormal, s.Normal);
  o.Light = mul(basis, L);
  o.Halfway = mul(basis, H);
  o.Normal = normalize(mul(basis, s.Normal));
  return o;
}

// ---- Vertex shaders

LitVertex RippleVS(float3 pos : POSITION, float2 tex : TEXCOORD0) {
  float3 p = float3(pos.x * gFAR, pos.y, pos.z);
  return LitVertexOf(ShockWave(p, gAmplitudeFactor), tex, float3(0, 0, 0));
}

LitVertex ManyRipplesVS(float3 pos : POSITION, float2 tex : TEXCOORD0) {
  float3 p = float3(pos.x * gFAR, pos.y, pos.z);
  return LitVertexOf(TrailingWaves(p, gAmplitudeFactor), tex, float3(0, 0, 0.1));
}

LitVertex FlagFlutterVS(float3 pos : POSITION, float2 tex : TEXCOORD0) {
  float3 p = float3(pos.x * gFAR, pos.y, pos.z);
  return LitVertexOf(Flutter(p), tex, float3(0, 0, 0.1));
}

// The relief of the height map (TEXCOORD1.x), flattened as gWarpParam falls.
LitVertex ShapeWarpVS(float3 pos : POSITION, float3 normal : NORMAL, float2 tex : TEXCOORD0,
                      float2 extra : TEXCOORD1) {
  float z = extra.x;
  float w = gWarpParam;
  float zw = 0;
  if (z < 0) zw = z + gMaxWarpHeight * (1 - w);
  zw = min(zw, 0);
  float3 p = float3(pos.x * gFAR, pos.y, zw);
  float bend = 0;
  if (gMaxWarpHeight != 0) bend = abs(zw) / abs(gMaxWarpHeight);
  LitVertex o;
  o.Position = mul(gWorldViewProj, float4(p, 1));
  o.Tex = tex;
  float3 L = gLightVector.xyz - mul(gWorldTransform, float4(p, 0)).xyz;
  L = L / distance(L, float3(0, 0, 16));
  o.Light = L;
  o.Halfway = normalize(L + float3(0, 0, 10));
  o.Normal = normalize(lerp(float3(0, 0, 1), normal, bend));
  return o;
}

FlatVertex FlatVS(float3 pos : POSITION, float2 tex : TEXCOORD0) {
  FlatVertex o;
  o.Position = mul(gWorldViewProj, float4(pos.x * gFAR, pos.y, pos.z, 1));
  o.Tex = tex;
  return o;
}

// ---- Pixel shaders

float4 LitPS(float2 tex : TEXCOORD0, float3 light : TEXCOORD1, float3 halfway : TEXCOORD2,
             float3 normal : TEXCOORD3) : COLOR {
  float3 L = normalize(light);
  float3 H = normalize(halfway);
  float4 colour = tex2D(videoSampler, tex);
  float diffuse = dot(normal, L);
  float specular = pow(dot(normal, H), 32);
  colour.rgb = colour.rgb * (0.45 * diffuse + 0.7 * specular);
  return colour;
}

float4 ShapeWarpPS(float2 tex : TEXCOORD0, float3 light : TEXCOORD1, float3 normal : TEXCOORD3) : COLOR {
  float4 colour = tex2D(videoSampler, tex);
  float diffuse = clamp(max(0, dot(normal, light)), 0.8, 0.9);
  colour.rgb = colour.rgb * diffuse;
  return colour;
}

Neighbourhood Around(sampler2D s, float2 tex) {
  float h = gOffsetH;
  float v = gOffsetV;
  Neighbourhood n;
  n.c = tex2D(s, tex);
  n.l = tex2D(s, tex + float2(-h, 0));
  n.r = tex2D(s, tex + float2(h, 0));
  n.t = tex2D(s, tex + float2(0, v));
  n.b = tex2D(s, tex + float2(0, -v));
  n.tl = tex2D(s, tex + float2(-h, v));
  n.tr = tex2D(s, tex + float2(h, v));
  n.bl = tex2D(s, tex + float2(-h, -v));
  n.br = tex2D(s, tex + float2(h, -v));
  return n;
}

// Dark edges (the Sobel operator) on a light, slightly yellow ground, blended
// with the picture by gInpaintParam.
float4 EdgeDetectPS(float2 tex : TEXCOORD0) : COLOR {
  Neighbourhood n = Around(videoSampler, tex);
  float3 gv = -(n.tl.rgb + 2 * n.t.rgb + n.tr.rgb) + (n.bl.rgb + 2 * n.b.rgb + n.br.rgb);
  float3 gh = -(n.tl.rgb + 2 * n.l.rgb + n.bl.rgb) + (n.tr.rgb + 2 * n.r.rgb + n.br.rgb);
  float3 m = sqrt(gv * gv + gh * gh);
  float grey = 1 - 0.333 * (m.r + m.g + m.b);
  float3 rgb = lerp(n.c.rgb, float3(grey, grey, grey), gInpaintParam) * float3(0.98, 1.0, 0.8);
  return float4(rgb, 1);
}

static const float3x3 RgbToYiq = float3x3(float3(0.299, 0.587, 0.114), float3(0.596, -0.275, -0.321),
                                          float3(0.212, -0.523, 0.311));
static const float3x3 YiqToRgb = float3x3(float3(1, 0.95568806, 0.61985809), float3(1, -0.27158180, -0.64687382),
                                          float3(1, -1.10817733, 1.70506456));

float4 SepiaPS(float2 tex : TEXCOORD0) : COLOR {
  float4 s = tex2D(videoSampler, tex);
  float3 yiq = mul(RgbToYiq, s.rgb);
  yiq.y = 0.1;
  yiq.z = 0;
  float3 rgb = mul(YiqToRgb, yiq) * 1.1;
  return float4(rgb, 0.9);
}

float Median3(float a, float b, float c) {
  if (a < b) {
    if (b < c) return b;
    return max(a, c);
  }
  if (a < c) return a;
  return max(b, c);
}

// The median of the row medians of one channel (picked by a unit mask).
float Median9(Neighbourhood n, float4 channel) {
  float top = Median3(dot(n.tl, channel), dot(n.t, channel), dot(n.tr, channel));
  float middle = Median3(dot(n.l, channel), dot(n.c, channel), dot(n.r, channel));
  float bottom = Median3(dot(n.bl, channel), dot(n.b, channel), dot(n.br, channel));
  return Median3(top, middle, bottom);
}

float4 MedianRedPS(float2 tex : TEXCOORD0) : COLOR {
  Neighbourhood n = Around(videoSampler, tex);
  return float4(Median9(n, float4(1, 0, 0, 0)), 0, 0, 1);
}

float4 MedianGreenPS(float2 tex : TEXCOORD0) : COLOR {
  Neighbourhood n = Around(videoSampler, tex);
  float4 i = tex2D(intermediateSampler, tex);
  return float4(i.r, Median9(n, float4(0, 1, 0, 0)), 0, 1);
}

float4 MedianBluePS(float2 tex : TEXCOORD0) : COLOR {
  Neighbourhood n = Around(videoSampler, tex);
  float4 i = tex2D(intermediateSampler, tex);
  return float4(i.r, i.g, Median9(n, float4(0, 0, 1, 0)), 1);
}

float4 MedianRedAgainPS(float2 tex : TEXCOORD0) : COLOR {
  Neighbourhood n = Around(intermediateSampler, tex);
  return float4(Median9(n, float4(1, 0, 0, 0)), n.c.g, n.c.b, 1);
}

float4 MedianGreenAgainPS(float2 tex : TEXCOORD0) : COLOR {
  Neighbourhood n = Around(intermediateSampler, tex);
  return float4(n.c.r, Median9(n, float4(0, 1, 0, 0)), n.c.b, 1);
}

float4 MedianBlueAgainPS(float2 tex : TEXCOORD0) : COLOR {
  Neighbourhood n = Around(intermediateSampler, tex);
  return float4(n.c.r, n.c.g, Median9(n, float4(0, 0, 1, 0)), 1);
}

// The five-sample cross average of every channel, around the centre sample c.
float4 CrossAverage(float4 c, sampler2D s, float2 tex) {
  float h = gOffsetH;
  float v = gOffsetV;
  float4 l = tex2D(s, tex + float2(-h, 0));
  float4 t = tex2D(s, tex + float2(0, v));
  float4 r = tex2D(s, tex + float2(h, 0));
  float4 b = tex2D(s, tex + float2(0, -v));
  return (c + l + t + r + b) * 0.2;
}

// Eight levels: (n + 1) / 8, n the number of the steps 1/8 .. 7/8 not above x.
float Level(float x) {
  float n = 0;
  for (int i = 1; i < 8; i++) {
    if (i * 0.125 <= x) n = n + 1;
  }
  return (n + 1) * 0.125;
}

float4 PosterizeRedPS(float2 tex : TEXCOORD0) : COLOR {
  float4 c = tex2D(videoSampler, tex);
  float4 average = CrossAverage(c, videoSampler, tex);
  return float4(Level(average.r), c.g, c.b, 1);
}

float4 PosterizeGreenPS(float2 tex : TEXCOORD0) : COLOR {
  float4 c = tex2D(intermediateSampler, tex);
  float4 average = CrossAverage(c, intermediateSampler, tex);
  return float4(c.r, Level(average.g), c.b, 1);
}

float4 PosterizeBluePS(float2 tex : TEXCOORD0) : COLOR {
  float4 c = tex2D(intermediateSampler, tex);
  float4 average = CrossAverage(c, intermediateSampler, tex);
  return float4(c.r, c.g, Level(average.b), 1);
}

#ifndef __GLSLANG__
technique ripplewave {
  pass P0 {
    VertexShader = compile vs_2_0 RippleVS();
    PixelShader = compile ps_2_0 LitPS();
    Sampler[0] = (videoSampler);
  }
}

technique manyripplewaves {
  pass P0 {
    VertexShader = compile vs_2_0 ManyRipplesVS();
    PixelShader = compile ps_2_0 LitPS();
    Sampler[0] = (videoSampler);
  }
}

technique flagflutter {
  pass P0 {
    VertexShader = compile vs_2_0 FlagFlutterVS();
    PixelShader = compile ps_2_0 LitPS();
    Sampler[0] = (videoSampler);
  }
}

technique shapewarp {
  pass P0 {
    VertexShader = compile vs_2_0 ShapeWarpVS();
    PixelShader = compile ps_2_0 ShapeWarpPS();
    Sampler[0] = (videoSampler);
  }
}

technique edgedetect {
  pass P0 {
    VertexShader = compile vs_2_0 FlatVS();
    PixelShader = compile ps_2_0 EdgeDetectPS();
    Sampler[0] = (videoSampler);
  }
}

technique sepiatone {
  pass P0 {
    VertexShader = compile vs_2_0 FlatVS();
    PixelShader = compile ps_2_0 SepiaPS();
    Sampler[0] = (videoSampler);
  }
}

// Each pass reads what the one before drew as intermediateTexture; the later
// passes keep pass 0's vertex shader.
technique medianfilter {
  pass P0 {
    VertexShader = compile vs_2_0 FlatVS();
    PixelShader = compile ps_2_0 MedianRedPS();
    Sampler[0] = (videoSampler);
  }
  pass P1 {
    PixelShader = compile ps_2_0 MedianGreenPS();
    Sampler[0] = (videoSampler);
    Sampler[1] = (intermediateSampler);
  }
  pass P2 {
    PixelShader = compile ps_2_0 MedianBluePS();
    Sampler[0] = (videoSampler);
    Sampler[1] = (intermediateSampler);
  }
  pass P3 {
    PixelShader = compile ps_2_0 MedianRedAgainPS();
    Sampler[0] = (videoSampler);
    Sampler[1] = (intermediateSampler);
  }
  pass P4 {
    PixelShader = compile ps_2_0 MedianGreenAgainPS();
    Sampler[0] = (videoSampler);
    Sampler[1] = (intermediateSampler);
  }
  pass P5 {
    PixelShader = compile ps_2_0 MedianBlueAgainPS();
    Sampler[0] = (videoSampler);
    Sampler[1] = (intermediateSampler);
  }
}

// No effect type selects it.
technique posterize {
  pass P0 {
    VertexShader = compile vs_2_0 FlatVS();
    PixelShader = compile ps_2_0 PosterizeRedPS();
    Sampler[0] = (videoSampler);
  }
  pass P1 {
    PixelShader = compile ps_2_0 PosterizeGreenPS();
  }
  pass P2 {
    PixelShader = compile ps_2_0 PosterizeBluePS();
  }
}
#endif
