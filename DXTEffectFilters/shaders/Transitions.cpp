// The C++ twins of the functions of Transitions.fx, in the same order and
// statement by statement. The device runs them for the passes that compile
// them (platform/d3dx9/hlsl.h).
#include "DXTEffectFilters/shaders/Transitions.h"

using platform::d3d9::PixelInput;
using platform::d3d9::VertexInput;
using platform::d3d9::VertexOutput;
using platform::hlsl::float2;
using platform::hlsl::float3;
using platform::hlsl::float3x3;
using platform::hlsl::float4;
using platform::hlsl::PixelLanes;
using platform::hlsl::vec2;
using platform::hlsl::vec3;
using platform::hlsl::vec4;

// Varyings go out by slot in the structure's field order: TexA in TEXCOORD0.xy, TexB in
// TEXCOORD1.xy and Flag in TEXCOORD2.x. These are exactly the slots FlipPS reads, and the unused
// components are 0.
VertexOutput Transitions::Outputs(const FlipVertex& v) {
  VertexOutput o;
  o.Position = v.Position;
  o.TexCoord[0] = float4(v.TexA, 0, 0);
  o.TexCoord[1] = float4(v.TexB, 0, 0);
  o.TexCoord[2] = float4(v.Flag, 0, 0, 0);
  return o;
}

// Tex, Light, Halfway and Normal fill slots 0 to 3, with w 0, matching what RippleDissolvePS reads
// back.
VertexOutput Transitions::Outputs(const LitVertex& v) {
  VertexOutput o;
  o.Position = v.Position;
  o.TexCoord[0] = float4(v.Tex, 0, 0);
  o.TexCoord[1] = float4(v.Light, 0);
  o.TexCoord[2] = float4(v.Halfway, 0);
  o.TexCoord[3] = float4(v.Normal, 0);
  return o;
}

// The lit layout of slots 0 to 3, plus Wipe in TEXCOORD4.x, which is what RippleWipePS reads.
VertexOutput Transitions::Outputs(const WipeVertex& v) {
  VertexOutput o;
  o.Position = v.Position;
  o.TexCoord[0] = float4(v.Tex, 0, 0);
  o.TexCoord[1] = float4(v.Light, 0);
  o.TexCoord[2] = float4(v.Halfway, 0);
  o.TexCoord[3] = float4(v.Normal, 0);
  o.TexCoord[4] = float4(v.Wipe, 0, 0, 0);
  return o;
}

// PositionT, IncidentT, BackS and BackT follow the texture coordinates in slots 1 to 4, and
// WateryDissolvePS reads them back in that order.
VertexOutput Transitions::Outputs(const PaneVertex& v) {
  VertexOutput o;
  o.Position = v.Position;
  o.TexCoord[0] = float4(v.Tex, 0, 0);
  o.TexCoord[1] = float4(v.PositionT, 0);
  o.TexCoord[2] = float4(v.IncidentT, 0);
  o.TexCoord[3] = float4(v.BackS, 0);
  o.TexCoord[4] = float4(v.BackT, 0);
  return o;
}

// Set 0 always addresses A. B uses mirroredX (set 1) when txType is 0 and mirroredY (set 2)
// otherwise. Flag becomes 1 once the dot product of the turned normal's z with lookAtVector is 0
// or less, so an edge-on quad already shows B. With lookAtVector (0, 0, 1), a 45° turn gives n.z ≈
// 0.71 and flag 0.
VertexOutput Transitions::FlipVS(const VertexInput& in) const {
  float3 pos = in.Position;
  float3 normal = in.Normal;
  float2 tex = in.TexCoord[0].xy();
  float2 mirroredX = in.TexCoord[1].xy();
  float2 mirroredY = in.TexCoord[2].xy();
  FlipVertex o;
  o.Position = mul(gWorldViewProj, float4(pos, 1));
  float4 n = mul(gWorldTransform, float4(normal, 1));
  o.TexA = tex;
  o.TexB = mirroredY;
  if (txType == 0) o.TexB = mirroredX;
  o.Flag = 0;
  if (dot(float3(0, 0, n.z), lookAtVector) <= 0) o.Flag = 1;
  return Outputs(o);
}

template <class F>
vec4<F> Transitions::FlipPS(const PixelLanes<F>& in) const {
  vec2<F> texA = in.TexCoord[0].xy();
  vec2<F> texB = in.TexCoord[1].xy();
  F flag = in.TexCoord[2].x;
  // lerp(tex2D(videoSamplerA, texA), tex2D(videoSamplerB, texB), flag); the
  // front (flag 0 everywhere) does not read B.
  return lerpOfReads(videoSamplerA, texA, videoSamplerB, texB, flag);
}

// The grid's x is stretched by gFAR, and the centre's x with it. The centre's height of 0.1 keeps
// d at least 0.1 for a vertex in the z 0 plane, so the slope divisions by d stay defined. Height
// and slopes share the phase (d + q) × 15, so at gRippleParam 0 the grid stays flat, with tangent
// (1, 0, 0) and binormal (0, 1, 0).
VertexOutput Transitions::RippleDissolveVS(const VertexInput& in) const {
  float3 pos = in.Position;
  float2 tex = in.TexCoord[0].xy();
  float q = gRippleParam;
  float3 p = float3(pos.x * gFAR, pos.y, pos.z);
  float d = distance(p, float3(gCentrePointX * gFAR, gCentrePointY, 0.1f));
  float s = sin((d + q) * 15);
  float c = cos((d + q) * 15);
  float3 displaced = float3(p.x, p.y, p.z + q * 0.25f * c);
  float3 tangent = normalize(float3(1, 0, q * 0.1f * s * p.x / d));
  float3 binormal = normalize(float3(0, 1, q * 0.1f * s * p.y / d));
  float3 normal = cross(tangent, binormal);
  LitVertex o;
  o.Position = mul(gWorldViewProj, float4(displaced, 1));
  o.Tex = tex;
  // The light is taken relative to the displaced vertex turned by gWorldTransform with w 0, then
  // divided by its own length.
  float3 L = gLightVector.get().xyz() - mul(gWorldTransform, float4(displaced, 0)).xyz();
  L = L / distance(L, float3(0, 0, 0));
  float3 H = normalize(L + float3(0, 0, 10));
  // The basis rows are tangent, binormal and normal, so mul(basis, v) expresses v in that frame.
  // Because normal is the cross product of the other two, mul(basis, normal) is (0, 0, |normal|²)
  // up to rounding, and o.Normal comes out near (0, 0, 1).
  float3x3 basis = float3x3(tangent, binormal, normal);
  o.Light = mul(basis, L);
  o.Halfway = mul(basis, H);
  o.Normal = normalize(mul(basis, normal));
  return Outputs(o);
}

// Both frames get the same shade, with their alpha left unshaded, and gProgress blends them: 0
// gives A only and 1 gives B only.
template <class F>
vec4<F> Transitions::RippleDissolvePS(const PixelLanes<F>& in) const {
  vec2<F> tex = in.TexCoord[0].xy();
  vec3<F> light = in.TexCoord[1].xyz();
  vec3<F> halfway = in.TexCoord[2].xyz();
  vec3<F> normal = in.TexCoord[3].xyz();
  vec3<F> L = normalize(light);
  vec3<F> H = normalize(halfway);
  F diffuse = dot(normal, L);
  F specular = pow(dot(normal, H), 32.0f);
  F shade = 0.5f * diffuse + 0.75f * specular;
  vec4<F> a = tex2D(videoSamplerA, tex);
  vec4<F> b = tex2D(videoSamplerB, tex);
  a = vec4<F>(a.rgb() * shade, a.a);
  b = vec4<F>(b.rgb() * shade, b.a);
  return lerp(a, b, gProgress);
}

// Like the ripple dissolve, but centred on (0, 0) without gFAR, with a phase of 25 per unit, and
// with the vertex never moved in z. The pane is instead shifted by (0.5, −0.47) before projection.
// The eye-to-vertex direction, taken through gWorldViewInverse, and the plane's x and y axes are
// carried into the basis frame. At gRippleParam 0 the basis is the identity, and BackS and BackT
// are (1, 0, 0) and (0, 1, 0).
VertexOutput Transitions::WateryDissolveVS(const VertexInput& in) const {
  float3 pos = in.Position;
  float2 tex = in.TexCoord[0].xy();
  float q = gRippleParam;
  float3 p = pos;
  float dist = distance(p, float3(0, 0, 0.1f));
  float s = sin((dist + q) * 25);
  float3 tangent = normalize(float3(1, 0, q * 0.1f * s * p.x / dist));
  float3 binormal = normalize(float3(0, 1, q * 0.1f * s * p.y / dist));
  float3 normal = cross(tangent, binormal);
  float3x3 basis = float3x3(tangent, binormal, normal);
  PaneVertex o;
  o.Position = mul(gWorldViewProj, float4(p.x + 0.5f, p.y - 0.47f, p.z, 1));
  o.Tex = tex;
  o.PositionT = mul(basis, p);
  float3 incident = normalize(mul(gWorldTransform, float4(p, 0)).xyz() - gEyePosition.get().xyz());
  o.IncidentT = normalize(mul(basis, mul(gWorldViewInverse, float4(incident, 0)).xyz()));
  o.BackS = mul(basis, float3(1, 0, 0));
  o.BackT = mul(basis, float3(0, 1, 0));
  return Outputs(o);
}

// The bump texel's rgb, in 0 to 1, is mapped to a normal in −1 to 1 and blended from the flat (0,
// 0, 1) by gBumpAmount. refracted moves the incident direction toward −n by gRefractiveIndex: 0
// keeps the incident ray and 1 gives −n. Walking gDepth along it from the pane point and
// projecting onto BackS and BackT gives one lookup, which A and B share before the gProgress
// blend.
template <class F>
vec4<F> Transitions::WateryDissolvePS(const PixelLanes<F>& in) const {
  vec2<F> tex = in.TexCoord[0].xy();
  vec3<F> positionT = in.TexCoord[1].xyz();
  vec3<F> incidentT = in.TexCoord[2].xyz();
  vec3<F> backS = in.TexCoord[3].xyz();
  vec3<F> backT = in.TexCoord[4].xyz();
  vec3<F> n = 2 * (tex2D(bumpSampler, tex).rgb() - 0.5f);
  n = lerp(vec3<F>(0, 0, 1), n, gBumpAmount);
  vec3<F> refracted = incidentT + gRefractiveIndex * (-n - incidentT);
  vec3<F> position = gDepth * refracted + positionT;
  vec2<F> lookup = vec2<F>(-dot(backS, position) + 0.05f, dot(backT, position) + 0.075f);
  return lerp(tex2D(videoSamplerA, lookup), tex2D(videoSamplerB, lookup), gProgress);
}

// t = gTime − gWaveLengthInv × r is how long ago the front passed this vertex. r is measured to a
// centre 0.5 above the plane, so r ≥ 0.5 for a vertex at z 0. s, c and f leave 0 only for 0 < t <
// gTimeLimit; outside that window the vertex stays put and the binormal lies in the plane.
VertexOutput Transitions::RippleWipeVS(const VertexInput& in) const {
  float3 pos = in.Position;
  float2 tex = in.TexCoord[0].xy();
  float a = gAmplitudeFactor;
  float3 p = float3(pos.x * gFAR, pos.y, pos.z);
  float r = distance(p, float3(gCentrePointX, gCentrePointY, 0.5f));
  float t = gTime - gWaveLengthInv * r;
  float s = 0;
  float c = 0;
  float f = 0;
  if (0 < t && t < gTimeLimit) {
    s = sin(gSourceFreq * t);
    c = cos(gSourceFreq * t);
    f = 0.5f * a * (exp(-gSourceDecay * t) - gSourceDecayLimit) * exp(-r * gEnergyLoss * gWaveLengthInv);
  }
  float3 displaced = float3(p.x, p.y, p.z + f * (1 - c));
  float2 g = float2(p.x - gCentrePointX, p.y - gCentrePointY);
  // A zero offset component becomes 0.01, so at the centre itself g is (0.01, 0.01) and both
  // tangent and binormal have a nonzero length to normalise.
  if (g.x == 0) g.x = 0.01f;
  if (g.y == 0) g.y = 0.01f;
  float3 tangent = normalize(float3(g.y, -g.x, 0));
  float3 binormal = normalize(float3(g.x, g.y, r * f * s));
  float3 normal = cross(tangent, binormal);
  WipeVertex o;
  o.Position = mul(gWorldViewProj, float4(displaced, 1));
  o.Tex = tex;
  float3 L = gLightVector.get().xyz() - mul(gWorldToView, float4(displaced, 0)).xyz();
  L = L / distance(L, float3(0, 0, 0.5f));
  float3 H = normalize(L + float3(0, 0, 10));
  float3x3 basis = float3x3(tangent, binormal, normal);
  o.Light = mul(basis, L);
  o.Halfway = mul(basis, H);
  o.Normal = normalize(mul(basis, normal));
  // Wipe turns 1 as soon as the front has arrived (t > 0), and stays 1 after gTimeLimit, when the
  // surface no longer moves.
  o.Wipe = 0;
  if (t > 0) o.Wipe = 1;
  return Outputs(o);
}

// Unlike the dissolve, the shade is applied after choosing between the frames, and alpha is forced
// to 1.
template <class F>
vec4<F> Transitions::RippleWipePS(const PixelLanes<F>& in) const {
  vec2<F> tex = in.TexCoord[0].xy();
  vec3<F> light = in.TexCoord[1].xyz();
  vec3<F> halfway = in.TexCoord[2].xyz();
  vec3<F> normal = in.TexCoord[3].xyz();
  F wipe = in.TexCoord[4].x;
  vec3<F> L = normalize(light);
  vec3<F> H = normalize(halfway);
  // lerp(tex2D(videoSamplerA, tex), tex2D(videoSamplerB, tex), wipe); where
  // the front has not arrived (wipe 0 everywhere) B is not read.
  vec4<F> colour = lerpOfReads(videoSamplerA, tex, videoSamplerB, tex, wipe);
  F diffuse = dot(normal, L);
  F specular = pow(dot(normal, H), 32.0f);
  colour = vec4<F>(colour.rgb() * (0.5f * diffuse + 0.75f * specular), colour.a);
  return vec4<F>(colour.rgb(), 1);
}

// Lists each technique's vertex twin (ZORAL_TWIN) and lane-templated pixel twin (ZORAL_LANE_TWIN)
// in the source's order.
ZORAL_SHADER_TWINS(Transitions,
                   ZORAL_TWIN(Transitions, FlipVS),
                   ZORAL_LANE_TWIN(Transitions, FlipPS),
                   ZORAL_TWIN(Transitions, RippleDissolveVS),
                   ZORAL_LANE_TWIN(Transitions, RippleDissolvePS),
                   ZORAL_TWIN(Transitions, WateryDissolveVS),
                   ZORAL_LANE_TWIN(Transitions, WateryDissolvePS),
                   ZORAL_TWIN(Transitions, RippleWipeVS),
                   ZORAL_LANE_TWIN(Transitions, RippleWipePS))
