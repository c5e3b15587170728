// Effects.fx against what the renderer sets and what the twins read: every
// parameter with its type and default, the textures and sampler settings, the
// techniques with their passes and profiles, a twin for every compiled
// function, and twins that name only what the source declares.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "DXTEffectFilters/shaders/Effects.h"
#include "DXTEffectFilters/testing/ShadeworkFixture.h"
#include "platform/d3dx9/EffectSource.h"

namespace {

using platform::d3dx9::EffectDescription;
using platform::d3dx9::ValueKind;

std::string SourceText() {
  std::ifstream in(ZORAL_EFFECT_SOURCE, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

EffectDescription Description() {
  auto read = platform::d3dx9::ReadEffectSource(SourceText());
  if (auto* error = std::get_if<platform::d3dx9::SourceError>(&read)) {
    ADD_FAILURE() << error->Text();
    return {};
  }
  return std::get<EffectDescription>(read);
}

struct ParameterRow {
  const char* name;
  const char* type;
  const char* semantic;
  std::optional<float> defaultValue;
};

// The parameters the effect renderer sets, as the effect source must declare them.
constexpr ParameterRow kParameters[] = {
    {"gWorldViewProj", "float4x4", "WorldViewProjection", std::nullopt},
    {"gWorldTransform", "float4x4", "", std::nullopt},
    {"gWorldToView", "float4x4", "", std::nullopt},
    {"gWorldViewInverse", "float4x4", "", std::nullopt},
    {"gLightVector", "float4", "", std::nullopt},
    {"gCentrePointX", "float", "", 0.0f},
    {"gCentrePointY", "float", "", 0.0f},
    {"gFAR", "float", "", std::nullopt},
    {"gProgress", "float", "", std::nullopt},
    {"gWarpParam", "float", "", std::nullopt},
    {"gMaxWarpHeight", "float", "", std::nullopt},
    {"gSemiDiagonalRange", "float", "", std::nullopt},
    {"gRange", "float", "", std::nullopt},
    {"gAmplitudeFactor", "float", "", std::nullopt},
    {"gWaveLengthFactor", "float", "", std::nullopt},
    {"gTime", "float", "", std::nullopt},
    {"gTimeLimit", "float", "", std::nullopt},
    {"gWaveLengthInv", "float", "", std::nullopt},
    {"gSourceFreq", "float", "", std::nullopt},
    {"gSourceDecay", "float", "", std::nullopt},
    {"gSourceDecayLimit", "float", "", std::nullopt},
    {"gEnergyLoss", "float", "", std::nullopt},
    {"gFlutterParam", "float", "", std::nullopt},
    {"gRandom", "float", "", std::nullopt},
    {"gInpaintParam", "float", "", std::nullopt},
    {"gOffsetH", "float", "", std::nullopt},
    {"gOffsetV", "float", "", std::nullopt},
    {"videoTexture", "texture", "", std::nullopt},
    {"intermediateTexture", "texture", "", std::nullopt},
};

struct PassRow {
  const char* vertexShader;  // null: the pass keeps the vertex shader bound before
  const char* pixelShader;
  std::vector<std::pair<int, std::string>> samplers;
};
struct TechniqueRow {
  const char* name;
  std::vector<PassRow> passes;
};

const std::vector<std::pair<int, std::string>> kVideo = {{0, "videoSampler"}};
const std::vector<std::pair<int, std::string>> kBoth = {{0, "videoSampler"}, {1, "intermediateSampler"}};

const TechniqueRow kTechniques[] = {
    {"ripplewave", {{"RippleVS", "LitPS", kVideo}}},
    {"manyripplewaves", {{"ManyRipplesVS", "LitPS", kVideo}}},
    {"flagflutter", {{"FlagFlutterVS", "LitPS", kVideo}}},
    {"shapewarp", {{"ShapeWarpVS", "ShapeWarpPS", kVideo}}},
    {"edgedetect", {{"FlatVS", "EdgeDetectPS", kVideo}}},
    {"sepiatone", {{"FlatVS", "SepiaPS", kVideo}}},
    {"medianfilter",
     {{"FlatVS", "MedianRedPS", kVideo},
      {nullptr, "MedianGreenPS", kBoth},
      {nullptr, "MedianBluePS", kBoth},
      {nullptr, "MedianRedAgainPS", kBoth},
      {nullptr, "MedianGreenAgainPS", kBoth},
      {nullptr, "MedianBlueAgainPS", kBoth}}},
    {"posterize", {{"FlatVS", "PosterizeRedPS", kVideo}, {nullptr, "PosterizeGreenPS", {}}, {nullptr, "PosterizeBluePS", {}}}},
};

TEST(EffectSource, DeclaresEveryParameterTheRendererSets) {
  const EffectDescription source = Description();
  for (const ParameterRow& row : kParameters) {
    const auto* p = source.FindParameter(row.name);
    ASSERT_NE(p, nullptr) << row.name;
    EXPECT_EQ(p->type, row.type) << row.name;
    EXPECT_EQ(p->semantic, row.semantic) << row.name;
    if (row.defaultValue)
      EXPECT_EQ(p->defaultValue, std::vector<float>{*row.defaultValue}) << row.name;
    else
      EXPECT_FALSE(p->defaultValue) << row.name << " starts at 0";
  }
  EXPECT_EQ(source.parameters.size(), std::size(kParameters)) << "no parameter the Parts do not name";
}

TEST(EffectSource, SamplersFilterLinearlyAndTheVideoOneBordersInTransparentBlack) {
  const EffectDescription source = Description();
  const auto* video = source.FindSampler("videoSampler");
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->texture, "videoTexture");
  EXPECT_EQ(video->minFilter, DWORD{D3DTEXF_LINEAR});
  EXPECT_EQ(video->magFilter, DWORD{D3DTEXF_LINEAR});
  EXPECT_EQ(video->mipFilter, DWORD{D3DTEXF_LINEAR});
  EXPECT_EQ(video->addressU, DWORD{D3DTADDRESS_BORDER});
  EXPECT_EQ(video->addressV, DWORD{D3DTADDRESS_BORDER});
  EXPECT_EQ(video->borderColor, DWORD{0x00000000});
  const auto* intermediate = source.FindSampler("intermediateSampler");
  ASSERT_NE(intermediate, nullptr);
  EXPECT_EQ(intermediate->texture, "intermediateTexture");
  EXPECT_EQ(intermediate->minFilter, DWORD{D3DTEXF_LINEAR});
  EXPECT_EQ(intermediate->magFilter, DWORD{D3DTEXF_LINEAR});
  EXPECT_FALSE(intermediate->addressU) << "default addressing: wrap";
  EXPECT_FALSE(intermediate->addressV);
  EXPECT_EQ(source.samplers.size(), 2u);
}

TEST(EffectSource, TechniquesHaveTheirPassesAndProfiles) {
  const EffectDescription source = Description();
  ASSERT_EQ(source.techniques.size(), std::size(kTechniques));
  for (const TechniqueRow& row : kTechniques) {
    const auto* t = source.FindTechnique(row.name);
    ASSERT_NE(t, nullptr) << row.name;
    ASSERT_EQ(t->passes.size(), row.passes.size()) << row.name;
    for (std::size_t i = 0; i < row.passes.size(); ++i) {
      const auto& pass = t->passes[i];
      const PassRow& want = row.passes[i];
      EXPECT_EQ(pass.vertexShader.has_value(), want.vertexShader != nullptr) << row.name << " pass " << i;
      if (pass.vertexShader && want.vertexShader) {
        EXPECT_EQ(pass.vertexShader->function, want.vertexShader) << row.name << " pass " << i;
        EXPECT_EQ(pass.vertexShader->profile, "vs_2_0") << row.name << " pass " << i;
      }
      ASSERT_TRUE(pass.pixelShader) << row.name << " pass " << i;
      EXPECT_EQ(pass.pixelShader->function, want.pixelShader) << row.name << " pass " << i;
      EXPECT_EQ(pass.pixelShader->profile, "ps_2_0") << row.name << " pass " << i;
      EXPECT_EQ(pass.samplers, want.samplers) << row.name << " pass " << i;
    }
  }
}

TEST(EffectSource, TwinsNameOnlyWhatTheSourceDeclares) {
  const EffectDescription source = Description();
  const Effects twins;
  for (const auto* uniform : twins.uniforms()) {
    const auto* p = source.FindParameter(uniform->name());
    ASSERT_NE(p, nullptr) << uniform->name();
    EXPECT_EQ(p->rows, uniform->rows()) << uniform->name();
    EXPECT_EQ(p->columns, uniform->columns()) << uniform->name();
    EXPECT_EQ(p->kind, ValueKind::Float) << uniform->name();
  }
  for (const auto* sampler : twins.samplers()) EXPECT_NE(source.FindSampler(sampler->name()), nullptr) << sampler->name();
}

// Creating the effect binds every compiled function to a twin of its stage:
// a function without one makes the creation fail.
class EffectCreation : public shadework_testing::RendererTest {};

TEST_F(EffectCreation, EveryCompiledFunctionHasATwin) {
  ASSERT_EQ(renderer_.Initialize(201, false), S_OK);
  ASSERT_NE(renderer_.Effect(), nullptr);
  const std::string source = SourceText();
  CComPtr<ID3DXBuffer> errors;
  CComPtr<ID3DXEffect> effect;
  EXPECT_EQ(D3DXCreateEffect(renderer_.Device(), source.data(), static_cast<UINT>(source.size()), nullptr, nullptr,
                             0, nullptr, &effect, &errors),
            S_OK);
  // The same source with a pass compiling a function the twins lack.
  std::string renamed = source;
  renamed.replace(renamed.find("compile ps_2_0 SepiaPS()"), 24, "compile ps_2_0 SepiaXPS()");
  renamed.replace(renamed.find("float4 SepiaPS("), 15, "float4 SepiaXPS(");
  effect.Release();
  errors.Release();
  EXPECT_EQ(D3DXCreateEffect(renderer_.Device(), renamed.data(), static_cast<UINT>(renamed.size()), nullptr, nullptr,
                             0, nullptr, &effect, &errors),
            D3DXERR_INVALIDDATA);
}

}  // namespace
