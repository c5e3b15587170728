/*
 * Tests ReadEffectSource and WriteEffectSource on small sources: parameter types, semantics and
 * defaults; sampler states and technique passes; the samplers and parameters a function reaches
 * through its calls; conditionals and macros; and a write that reads back the same. Read wraps the
 * reader so each test can assert on a description directly.
 */
#include "platform/d3dx9/EffectSource.h"

#include <gtest/gtest.h>

namespace platform::d3dx9 {
namespace {

// A read error fails the test but still returns an empty description, so the test goes on and
// reports its own expectations too.
EffectDescription Read(std::string_view source, const std::vector<Macro>& macros = {}) {
  auto read = ReadEffectSource(source, macros);
  if (auto* error = std::get_if<SourceError>(&read)) ADD_FAILURE() << error->Text();
  return std::get_if<EffectDescription>(&read) ? std::get<EffectDescription>(read) : EffectDescription{};
}

TEST(EffectSource, ReadsParametersWithTypesSemanticsAndDefaults) {
  auto d = Read(R"(
#define ONE 1.0
#pragma anything at all
float4x4 gWorldViewProj : WorldViewProjection < string ui = "matrix"; >;
uniform float gCentrePointX = 0.0;
extern float3 lookAtVector = float3(0, 0, ONE);
float4 gSplat = -2;
int txType = 1.9;
bool gOn = true;
float2x2 gRows = {{1, 2}, {3, 4}};
static const float kConstant = 3;
texture videoTexture;
)");
  // Eight, not nine: kConstant is static, so it is a constant and not a parameter.
  ASSERT_EQ(d.parameters.size(), 8u);
  const ParameterDecl& wvp = *d.FindParameter("gWorldViewProj");
  EXPECT_EQ(wvp.rows, 4);
  EXPECT_EQ(wvp.columns, 4);
  EXPECT_EQ(wvp.semantic, "WorldViewProjection");
  EXPECT_FALSE(wvp.defaultValue);
  EXPECT_EQ(wvp.at, (Position{4, 10}));
  EXPECT_EQ(*d.FindParameter("gCentrePointX")->defaultValue, std::vector<float>{0.0f});
  // ONE is expanded inside the constructor, so the last component is 1.0.
  EXPECT_EQ(*d.FindParameter("lookAtVector")->defaultValue, (std::vector<float>{0, 0, 1}));
  // A single number fills every component: -2 becomes four values of -2.
  EXPECT_EQ(*d.FindParameter("gSplat")->defaultValue, (std::vector<float>{-2, -2, -2, -2}));
  EXPECT_EQ(d.FindParameter("txType")->kind, ValueKind::Int);
  // The int default 1.9 is stored as 1, not rounded to 2.
  EXPECT_EQ(*d.FindParameter("txType")->defaultValue, std::vector<float>{1});
  // true reads as 1.
  EXPECT_EQ(*d.FindParameter("gOn")->defaultValue, std::vector<float>{1});
  // Nested lists are flattened by rows: {{1, 2}, {3, 4}} gives 1, 2, 3, 4.
  EXPECT_EQ(*d.FindParameter("gRows")->defaultValue, (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(d.FindParameter("kConstant"), nullptr);  // a constant of the source
  EXPECT_EQ(d.FindParameter("videoTexture")->kind, ValueKind::Texture);
}

TEST(EffectSource, ReadsSamplersTechniquesAndWhatFunctionsRead) {
  auto d = Read(R"(
texture videoTexture;
texture intermediateTexture;
sampler videoSampler = sampler_state {
  Texture = <videoTexture>; MinFilter = LINEAR; MagFilter = linear; MipFilter = Linear;
  AddressU = BORDER; AddressV = BORDER; BorderColor = float4(1, 0, 0, 0.5);
};
sampler2D intermediateSampler = sampler_state { Texture = (intermediateTexture); };
sampler unused;
float4 Sample(sampler s, float2 t) { return tex2D(s, t); }
float4 Median(float2 t) { return Sample(intermediateSampler, t); }
float4 Pass1PS(float2 t : TEXCOORD0) : COLOR { return Median(t) + tex2D(videoSampler, t); }
float4 Pass0PS(float2 t : TEXCOORD0) : COLOR { return tex2D(videoSampler, t); }
technique medianfilter {
  pass P0 { PixelShader = compile ps_2_0 Pass0PS(); Sampler[0] = (videoSampler); }
  pass P1 { PixelShader = compile ps_2_0 Pass1PS(); Sampler[0] = (videoSampler); Sampler[1] = (intermediateSampler); }
}
)");
  const SamplerDecl& video = *d.FindSampler("videoSampler");
  EXPECT_EQ(video.texture, "videoTexture");
  // State names are matched regardless of case (LINEAR, linear and Linear all read), and LINEAR is
  // D3DTEXF_LINEAR, 2.
  EXPECT_EQ(video.minFilter, DWORD{2});
  // BORDER is D3DTADDRESS_BORDER, 4.
  EXPECT_EQ(video.addressU, DWORD{4});
  // float4(1, 0, 0, 0.5) packs as 0xAARRGGBB: alpha 0.5 gives 0x80, red 1 gives 0xFF, green and
  // blue 0, so 0x80FF0000.
  EXPECT_EQ(video.borderColor, DWORD{0x80FF0000});
  // A state the block does not name stays absent.
  EXPECT_FALSE(d.FindSampler("intermediateSampler")->minFilter);
  // A sampler declared without sampler_state has no texture.
  EXPECT_TRUE(d.FindSampler("unused")->texture.empty());

  const TechniqueDecl& t = *d.FindTechnique("medianfilter");
  ASSERT_EQ(t.passes.size(), 2u);
  EXPECT_EQ(t.passes[1].pixelShader->profile, "ps_2_0");
  EXPECT_EQ(t.passes[1].pixelShader->function, "Pass1PS");
  EXPECT_FALSE(t.passes[1].vertexShader);
  EXPECT_EQ(t.passes[1].samplers, (std::vector<std::pair<int, std::string>>{{0, "videoSampler"}, {1, "intermediateSampler"}}));
  // Through the functions it calls.
  EXPECT_EQ(d.SamplersReadBy("Pass1PS"), (std::set<std::string>{"intermediateSampler", "videoSampler"}));
  EXPECT_EQ(d.SamplersReadBy("Pass0PS"), std::set<std::string>{"videoSampler"});
  EXPECT_EQ(d.FindFunction("Median")->returnType, "float4");
}

// What a function reads is found through the functions it calls, parameters
// as samplers; a cycle of calls (no program can run one) ends the walk.
TEST(EffectSource, WhatAFunctionReadsIsFoundThroughItsCalls) {
  // G is declared before F uses it, F and G call each other, and H is called by neither. So F
  // collects a from itself and b and s from G, never c, and the walk stops when it reaches F
  // again.
  const EffectDescription d = Read(R"(float a; float b; float c; sampler s;
float G();
float F() { return G() + a; }
float G() { return F() + b + tex2D(s, float2(0, 0)).x; }
float H() { return c; }
)");
  EXPECT_EQ(d.ParametersReadBy("F"), (std::set<std::string>{"a", "b"}));
  EXPECT_EQ(d.SamplersReadBy("F"), std::set<std::string>{"s"});
  EXPECT_EQ(d.ParametersReadBy("H"), std::set<std::string>{"c"});
  // An unknown function reads nothing rather than failing.
  EXPECT_TRUE(d.ParametersReadBy("Missing").empty());
}

TEST(EffectSource, ConditionalsAndMacrosChooseTheText) {
  constexpr char kSource[] = R"(
#ifndef __GLSLANG__
texture t;
#ifdef NESTED
float nested;
#else
float plain;
#endif
#else
float glslang;
#endif
#define NAME renamed
float NAME;
#undef NAME
)";
  // With no macros __GLSLANG__ is undefined, so the #ifndef branch is kept, and inside it NESTED
  // is undefined, so plain is declared, not nested.
  auto effect = Read(kSource);
  EXPECT_TRUE(effect.FindParameter("t"));
  EXPECT_TRUE(effect.FindParameter("plain"));
  // NAME is expanded in the declaration, so the parameter is called renamed.
  EXPECT_TRUE(effect.FindParameter("renamed"));
  EXPECT_FALSE(effect.FindParameter("glslang"));
  // Defining __GLSLANG__ from the caller selects the #else branch instead, dropping t.
  auto other = Read(kSource, {{"__GLSLANG__", ""}});
  EXPECT_TRUE(other.FindParameter("glslang"));
  EXPECT_FALSE(other.FindParameter("t"));

  // A expands to B and B back to A, so the expansion is refused rather than looping.
  auto loop = ReadEffectSource("#define A B\n#define B A\nfloat A;");
  ASSERT_TRUE(std::holds_alternative<SourceError>(loop));
  EXPECT_EQ(std::get<SourceError>(loop).what, "macro 'A' expands without end");
}

TEST(EffectSource, WritesWhatReadsBackTheSame) {
  // Covers what writing has to carry: a semantic, a half vector with an exponent and a negative
  // default, a bool, an integer border colour, a structure, functions whose bodies are replaced on
  // writing, and a pass without a name.
  auto d = Read(R"(
float4x4 m : WorldViewProjection;
half3 h = {0.5, -1.25e-3, 7};
bool b = false;
texture t;
sampler s = sampler_state { Texture = <t>; AddressU = MIRROR; BorderColor = 0x12345678; };
struct Out { float4 p : POSITION; };
Out V(float3 p : POSITION) { Out o; o.p = mul(m, float4(p, 1)); return o; }
float4 P() : COLOR { return tex2D(s, float2(0, 0)); }
technique a { pass first { VertexShader = compile vs_1_1 V(); PixelShader = compile ps_2_0 P(); Sampler[3] = (s); } pass { } }
)");
  auto again = ReadEffectSource(WriteEffectSource(d));
  ASSERT_TRUE(std::holds_alternative<EffectDescription>(again)) << std::get<SourceError>(again).Text();
  const auto& back = std::get<EffectDescription>(again);
  EXPECT_EQ(back.parameters.size(), d.parameters.size());
  // -1.25e-3 comes back as the same float.
  EXPECT_EQ(*back.FindParameter("h")->defaultValue, *d.FindParameter("h")->defaultValue);
  EXPECT_EQ(back.FindSampler("s")->borderColor, DWORD{0x12345678});
  // V's body is written as its identifier list alone, yet reads back to the same set.
  EXPECT_EQ(back.FindFunction("V")->identifiers, d.FindFunction("V")->identifiers);
  EXPECT_EQ(back.techniques[0].passes[0].samplers, d.techniques[0].passes[0].samplers);
  EXPECT_EQ(back.structs, d.structs);
}

}  // namespace
}  // namespace platform::d3dx9
