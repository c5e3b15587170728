// The transitions of GPUDrivenTransitions: frame A (the outgoing clip) turns
// or dissolves into frame B (the incoming one). The flips draw the quad, the
// other techniques the grid mesh. The C++ twins of the functions are in
// Transitions.cpp beside this file, in the same order and statement by
// statement.
//
// mul(M, v) is the column product with M as the renderer set it:
// gWorldViewProj and gWorldToView are set transposed, gWorldTransform is not.
// mul(M, float4(p, 0)).xyz takes the upper-left 3 x 3 of M only.

float4x4 gWorldViewProj : WorldViewProjection;
float4x4 gWorldTransform;
float4x4 gWorldToView;
float4x4 gWorldViewInverse;
float4 gLightVector;
float gProgress;
float gCentrePointX;
float gCentrePointY;
float gFAR;
float gRippleParam;
float gDepth;
float gBumpAmount;
float4 gEyePosition;
float gRefractiveIndex = 0.5;
int txType;
float3 lookAtVector = {0, 0, 1};
float gAmplitudeFactor;
float gTime;
float gTimeLimit;
float gWaveLengthInv;
float gSourceFreq;
float gSourceDecay;
float gSourceDecayLimit;
float gEnergyLoss;

#ifndef __GLSLANG__
// Geometry turned or rippled past the frame shows transparent black.
texture videoTextureA;
sampler videoSamplerA = sampler_state {
  Texture = <videoTextureA>;
  MipFilter = LINEAR;
  MinFilter = LINEAR;
  MagFilter = LINEAR;
  AddressU = BORDER;
  AddressV = BORDER;
  BorderColor = 0x00000000;
};

texture videoTextureB;
sampler videoSamplerB = sampler_state {
  Texture = <videoTextureB>;
  MipFilter = LINEAR;
  MinFilter = LINEAR;
  MagFilter = LINEAR;
  AddressU = BORDER;
  AddressV = BORDER;
  BorderColor = 0x00000000;
};

// The normals of the watery pane, repeated over it.
texture bumpTexture;
sampler bumpSampler = sampler_state {
  Texture = <bumpTexture>;
  MipFilter = LINEAR;
  MinFilter = LINEAR;
  MagFilter = LINEAR;
};
#else
sampler2D videoSamplerA;
sampler2D videoSamplerB;
sampler2D bumpSampler;
#endif

struct FlipVertex {
  float4 Position : POSITION;
  float2 TexA : TEXCOORD0;
  float2 TexB : TEXCOORD1;
  float Flag : TEXCOORD2;
};

struct LitVertex {
  float4 Position : POSITION;
  float2 Tex : TEXCOORD0;
  float3 Light : TEXCOORD1;
  float3 Halfway : TEXCOORD2;
  float3 Normal : TEXCOORD3;
};

struct WipeVertex {
  float4 Position : POSITION;
  float2 Tex : TEXCOORD0;
  float3 Light : TEXCOORD1;
  float3 Halfway : TEXCOORD2;
  float3 Normal : TEXCOORD3;
  float Wipe : TEXCOORD4;
};

struct PaneVertex {
  float4 Position : POSITION;
  float2 Tex : TEXCOORD0;
  float3 PositionT : TEXCOORD1;
  float3 IncidentT : TEXCOORD2;
  float3 BackS : TEXCOORD3;
  float3 BackT : TEXCOORD4;
};

// ---- flipTx: the quad turns over; B shows on its back through the
// mirrored coordinates, so it is not seen mirrored.

FlipVertex FlipVS(float3 pos : POSITION, float3 normal : NORMAL, float2 tex : TEXCOORD0, float2 mirroredX : TEXCOORD1,
                  float2 mirroredY : TEXCOORD2) {
  FlipVertex o;
  o.Position = mul(gWorldViewProj, float4(pos, 1));
  float4 n = mul(gWorldTransform, float4(normal, 1));
  o.TexA = tex;
  o.TexB = mirroredY;
  if (txType == 0) o.TexB = mirroredX;
  o.Flag = 0;
  if (dot(float3(0, 0, n.z), lookAtVector) <= 0) o.Flag = 1;
  return o;
}

float4 FlipPS(float2 texA : TEXCOORD0, float2 texB : TEXCOORD1, float flag : TEXCOORD2) : COLOR {
  return lerp(tex2D(videoSamplerA, texA), tex2D(videoSamplerB, texB), flag);
}

// ---- ripple: a lit cross-fade over a grid rippled around the centre.

LitVertex RippleDissolveVS(float3 pos : POSITION, float2 tex : TEXCOORD0) {
  float q = gRippleParam;
  float3 p = float3(pos.x * gFAR, pos.y, pos.z);
  float d = distance(p, float3(gCentrePointX * gFAR, gCentrePointY, 0.1));
  float s = sin((d + q) * 15);
  float c = cos((d + q) * 15);
  float3 displaced = float3(p.x, p.y, p.z + q * 0.25 * c);
  float3 tangent = normalize(float3(1, 0, q * 0.1 * s * p.x / d));
  float3 binormal = normalize(float3(0, 1, q * 0.1 * s * p.y / d));
  float3 normal = cross(tangent, binormal);
  LitVertex o;
  o.Position = mul(gWorldViewProj, float4(displaced, 1));
  o.Tex = tex;
  float3 L = gLightVector.xyz - mul(gWorldTransform, float4(displaced, 0)).xyz;
  L = L / distance(L, float3(0, 0, 0));
  float3 H = normalize(L + float3(0, 0, 10));
  float3x3 basis = float3x3(tangent, binormal, normal);
  o.Light = mul(basis, L);
  o.Halfway = mul(basis, H);
  o.Normal = normalize(mul(basis, normal));
  return o;
}

float4 RippleDissolvePS(float2 tex : TEXCOORD0, float3 light : TEXCOORD1, float3 halfway : TEXCOORD2,
                        float3 normal : TEXCOORD3) : COLOR {
  float3 L = normalize(light);
  float3 H = normalize(halfway);
  float diffuse = dot(normal, L);
  float specular = pow(dot(normal, H), 32);
  float shade = 0.5 * diffuse + 0.75 * specular;
  float4 a = tex2D(videoSamplerA, tex);
  float4 b = tex2D(videoSamplerB, tex);
  a.rgb = a.rgb * shade;
  b.rgb = b.rgb * shade;
  return lerp(a, b, gProgress);
}

// ---- waterydissolve: A dissolves into B seen through a pane of rippled,
// bumpy glass.

PaneVertex WateryDissolveVS(float3 pos : POSITION, float2 tex : TEXCOORD0) {
  float q = gRippleParam;
  float3 p = pos;
  float dist = distance(p, float3(0, 0, 0.1));
  float s = sin((dist + q) * 25);
  float3 tangent = normalize(float3(1, 0, q * 0.1 * s * p.x / dist));
  float3 binormal = normalize(float3(0, 1, q * 0.1 * s * p.y / dist));
  float3 normal = cross(tangent, binormal);
  float3x3 basis = float3x3(tangent, binormal, normal);
  PaneVertex o;
  o.Position = mul(gWorldViewProj, float4(p.x + 0.5, p.y - 0.47, p.z, 1));
  o.Tex = tex;
  o.PositionT = mul(basis, p);
  float3 incident = normalize(mul(gWorldTransform, float4(p, 0)).xyz - gEyePosition.xyz);
  o.IncidentT = normalize(mul(basis, mul(gWorldViewInverse, float4(incident, 0)).xyz));
  o.BackS = mul(basis, float3(1, 0, 0));
  o.BackT = mul(basis, float3(0, 1, 0));
  return o;
}

float4 WateryDissolvePS(float2 tex : TEXCOORD0, float3 positionT : TEXCOORD1, float3 incidentT : TEXCOORD2,
                        float3 backS : TEXCOORD3, float3 backT : TEXCOORD4) : COLOR {
  float3 n = 2 * (tex2D(bumpSampler, tex).rgb - 0.5);
  n = lerp(float3(0, 0, 1), n, gBumpAmount);
  float3 refracted = incidentT + gRefractiveIndex * (-n - incidentT);
  float3 position = gDepth * refracted + positionT;
  float2 lookup = float2(-dot(backS, position) + 0.05, dot(backT, position) + 0.075);
  return lerp(tex2D(videoSamplerA, lookup), tex2D(videoSamplerB, lookup), gProgress);
}

// ---- ripplewipe: waves run out from the centre and B spreads behind their
// front.

WipeVertex RippleWipeVS(float3 pos : POSITION, float2 tex : TEXCOORD0) {
  float a = gAmplitudeFactor;
  float3 p = float3(pos.x * gFAR, pos.y, pos.z);
  float r = distance(p, float3(gCentrePointX, gCentrePointY, 0.5));
  float t = gTime - gWaveLengthInv * r;
  float s = 0;
  float c = 0;
  float f = 0;
  if (0 < t && t < gTimeLimit) {
    s = sin(gSourceFreq * t);
    c = cos(gSourceFreq * t);
    f = 0.5 * a * (exp(-gSourceDecay * t) - gSourceDecayLimit) * exp(-r * gEnergyLoss * gWaveLengthInv);
  }
  float3 displaced = float3(p.x, p.y, p.z + f * (1 - c));
  float2 g = float2(p.x - gCentrePointX, p.y - gCentrePointY);
  if (g.x == 0) g.x = 0.01;
  if (g.y == 0) g.y = 0.01;
  float3 tangent = normalize(float3(g.y, -g.x, 0));
  float3 binormal = normalize(float3(g.x, g.y, r * f * s));
  float3 normal = cross(tangent, binormal);
  WipeVertex o;
  o.Position = mul(gWorldViewProj, float4(displaced, 1));
  o.Tex = tex;
  float3 L = gLightVector.xyz - mul(gWorldToView, float4(displaced, 0)).xyz;
  L = L / distance(L, float3(0, 0, 0.5));
  float3 H = normalize(L + float3(0, 0, 10));
  float3x3 basis = float3x3(tangent, binormal, normal);
  o.Light = mul(basis, L);
  o.Halfway = mul(basis, H);
  o.Normal = normalize(mul(basis, normal));
  o.Wipe = 0;
  if (t > 0) o.Wipe = 1;
  return o;
}

float4 RippleWipePS(float2 tex : TEXCOORD0, float3 light : TEXCOORD1, float3 halfway : TEXCOORD2,
                    float3 normal : TEXCOORD3, float wipe : TEXCOORD4) : COLOR {
  float3 L = normalize(light);
  float3 H = normalize(halfway);
  float4 colour = lerp(tex2D(videoSamplerA, tex), tex2D(videoSamplerB, tex), wipe);
  float diffuse = dot(normal, L);
  float specular = pow(dot(normal, H), 32);
  colour.rgb = colour.rgb * (0.5 * diffuse + 0.75 * specular);
  return float4(colour.rgb, 1);
}

#ifndef __GLSLANG__
technique flipTx {
  pass P0 {
    VertexShader = compile vs_2_0 FlipVS();
    PixelShader = compile ps_2_0 FlipPS();
    Sampler[0] = (videoSamplerA);
    Sampler[1] = (videoSamplerB);
  }
}

technique ripple {
  pass P0 {
    VertexShader = compile vs_1_1 RippleDissolveVS();
    PixelShader = compile ps_2_0 RippleDissolvePS();
    Sampler[0] = (videoSamplerA);
    Sampler[1] = (videoSamplerB);
  }
}

technique waterydissolve {
  pass P0 {
    VertexShader = compile vs_1_1 WateryDissolveVS();
    PixelShader = compile ps_2_0 WateryDissolvePS();
    Sampler[0] = (videoSamplerA);
    Sampler[1] = (videoSamplerB);
    Sampler[2] = (bumpSampler);
  }
}

technique ripplewipe {
  pass P0 {
    VertexShader = compile vs_2_0 RippleWipeVS();
    PixelShader = compile ps_2_0 RippleWipePS();
    Sampler[0] = (videoSamplerA);
    Sampler[1] = (videoSamplerB);
  }
}
#endif
