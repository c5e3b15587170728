// Effects.fx and Transitions.fx against what their renderers set and what the
// twins read: every parameter with its type and default, the textures and
// sampler settings, the techniques with their passes and profiles, a twin for
// every compiled function, and twins that name only what the source declares.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <typeinfo>
#include <variant>
#include <vector>

#include "DXTEffectFilters/shaders/Effects.h"
#include "DXTEffectFilters/shaders/Transitions.h"
#include "DXTEffectFilters/testing/ShadeworkFixture.h"
#include "platform/d3dx9/EffectSource.h"
#include "platform/d3dx9/TwinRegistry.h"

namespace {

using platform::d3dx9::EffectDescription;
using platform::d3dx9::ValueKind;

// Reads the file in binary mode so the parser gets the bytes as stored; a file that cannot be
// opened yields an empty string, not an error. The vertex-twin test also passes this function's
// address to TwinSetsOf.
std::string SourceText(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A parse error is recorded as a non-fatal failure and a default-constructed description is
// returned, so the calling test goes on and its own lookups report what is missing.
EffectDescription Description(const char* path) {
  auto read = platform::d3dx9::ReadEffectSource(SourceText(path));
  if (auto* error = std::get_if<platform::d3dx9::SourceError>(&read)) {
    ADD_FAILURE() << error->Text();
    return {};
  }
  return std::get<EffectDescription>(read);
}

// One expected declaration. Type and semantic are compared as strings, and an empty semantic means
// none is declared. A non-empty default must match the source's initializer exactly, so
// gCentrePointX with {0.0f} needs an explicit "= 0" in the effect source, while gCentrePointX in
// the transition table, with {}, must have no initializer.
struct ParameterRow {
  const char* name;
  const char* type;
  const char* semantic;
  std::vector<float> defaultValue;  // none: the parameter starts at 0
};

// The parameters the effect renderer sets, as the effect source must declare them.
const ParameterRow kEffectParameters[] = {
    {"gWorldViewProj", "float4x4", "WorldViewProjection", {}},
    {"gWorldTransform", "float4x4", "", {}},
    {"gWorldToView", "float4x4", "", {}},
    {"gWorldViewInverse", "float4x4", "", {}},
    {"gLightVector", "float4", "", {}},
    {"gCentrePointX", "float", "", {0.0f}},
    {"gCentrePointY", "float", "", {0.0f}},
    {"gFAR", "float", "", {}},
    {"gProgress", "float", "", {}},
    {"gWarpParam", "float", "", {}},
    {"gMaxWarpHeight", "float", "", {}},
    {"gSemiDiagonalRange", "float", "", {}},
    {"gRange", "float", "", {}},
    {"gAmplitudeFactor", "float", "", {}},
    {"gWaveLengthFactor", "float", "", {}},
    {"gTime", "float", "", {}},
    {"gTimeLimit", "float", "", {}},
    {"gWaveLengthInv", "float", "", {}},
    {"gSourceFreq", "float", "", {}},
    {"gSourceDecay", "float", "", {}},
    {"gSourceDecayLimit", "float", "", {}},
    {"gEnergyLoss", "float", "", {}},
    {"gFlutterParam", "float", "", {}},
    {"gRandom", "float", "", {}},
    {"gInpaintParam", "float", "", {}},
    {"gOffsetH", "float", "", {}},
    {"gOffsetV", "float", "", {}},
    {"videoTexture", "texture", "", {}},
    {"intermediateTexture", "texture", "", {}},
};

// The parameters of the transition source: what the transition renderer sets,
// and the two it leaves at their defaults.
const ParameterRow kTransitionParameters[] = {
    {"gWorldViewProj", "float4x4", "WorldViewProjection", {}},
    {"gWorldTransform", "float4x4", "", {}},
    {"gWorldToView", "float4x4", "", {}},
    {"gWorldViewInverse", "float4x4", "", {}},
    {"gLightVector", "float4", "", {}},
    {"gProgress", "float", "", {}},
    {"gCentrePointX", "float", "", {}},
    {"gCentrePointY", "float", "", {}},
    {"gFAR", "float", "", {}},
    {"gRippleParam", "float", "", {}},
    {"gDepth", "float", "", {}},
    {"gBumpAmount", "float", "", {}},
    {"gEyePosition", "float4", "", {}},
    {"gRefractiveIndex", "float", "", {0.5f}},
    {"txType", "int", "", {}},
    {"lookAtVector", "float3", "", {0, 0, 1}},
    {"gAmplitudeFactor", "float", "", {}},
    {"gTime", "float", "", {}},
    {"gTimeLimit", "float", "", {}},
    {"gWaveLengthInv", "float", "", {}},
    {"gSourceFreq", "float", "", {}},
    {"gSourceDecay", "float", "", {}},
    {"gSourceDecayLimit", "float", "", {}},
    {"gEnergyLoss", "float", "", {}},
    {"videoTextureA", "texture", "", {}},
    {"videoTextureB", "texture", "", {}},
    {"bumpTexture", "texture", "", {}},
};

// A sampler's states; absent ones are the sampler's defaults (wrap addressing).
struct SamplerRow {
  const char* name;
  const char* texture;
  // An absent state is compared too: the parsed sampler must also leave it unset, so a source that
  // writes the default addressing out explicitly fails the row.
  std::optional<DWORD> minFilter, magFilter, mipFilter, addressU, addressV, borderColor;
};

constexpr DWORD kLinear = D3DTEXF_LINEAR;
constexpr DWORD kBorder = D3DTADDRESS_BORDER;
// D3DCOLOR is ARGB, so a zero alpha makes reads outside the texture transparent.
constexpr DWORD kTransparentBlack = 0x00000000;

// Video samplers filter linearly and border in transparent black.
const SamplerRow kEffectSamplers[] = {
    {"videoSampler", "videoTexture", kLinear, kLinear, kLinear, kBorder, kBorder, kTransparentBlack},
    {"intermediateSampler", "intermediateTexture", kLinear, kLinear, kLinear, {}, {}, {}},
};
// The bump sampler keeps default addressing, so it repeats, while both video samplers clamp to the
// transparent border.
const SamplerRow kTransitionSamplers[] = {
    {"videoSamplerA", "videoTextureA", kLinear, kLinear, kLinear, kBorder, kBorder, kTransparentBlack},
    {"videoSamplerB", "videoTextureB", kLinear, kLinear, kLinear, kBorder, kBorder, kTransparentBlack},
    {"bumpSampler", "bumpTexture", kLinear, kLinear, kLinear, {}, {}, {}},
};

using SamplerBindings = std::vector<std::pair<int, std::string>>;

struct PassRow {
  const char* vertexShader;  // null: the pass keeps the vertex shader bound before
  // Every pass must compile a pixel shader; the techniques test asserts one is present.
  const char* pixelShader;
  // Register index and sampler name pairs, compared in order with the parsed pass; an empty list
  // means the pass binds no sampler.
  SamplerBindings samplers;
  // Rows override only the vertex profile, as "ripple" does by giving "vs_1_1" as its fourth
  // member.
  const char* vertexProfile = "vs_2_0";
  const char* pixelProfile = "ps_2_0";
};
struct TechniqueRow {
  const char* name;
  std::vector<PassRow> passes;
};

const SamplerBindings kVideo = {{0, "videoSampler"}};
// The median passes after the first also read the intermediate texture on register 1.
const SamplerBindings kBoth = {{0, "videoSampler"}, {1, "intermediateSampler"}};

// In medianfilter and posterize only the first pass sets a vertex shader; the later passes keep
// FlatVS, and posterize's green and blue passes bind no samplers.
const TechniqueRow kEffectTechniques[] = {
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

const SamplerBindings kAB = {{0, "videoSamplerA"}, {1, "videoSamplerB"}};
const SamplerBindings kABBump = {{0, "videoSamplerA"}, {1, "videoSamplerB"}, {2, "bumpSampler"}};

// Two transitions expect vs_1_1 for their vertex shader while their pixel shaders stay at ps_2_0.
const TechniqueRow kTransitionTechniques[] = {
    {"flipTx", {{"FlipVS", "FlipPS", kAB}}},
    {"ripple", {{"RippleDissolveVS", "RippleDissolvePS", kAB, "vs_1_1"}}},
    {"waterydissolve", {{"WateryDissolveVS", "WateryDissolvePS", kABBump, "vs_1_1"}}},
    {"ripplewipe", {{"RippleWipeVS", "RippleWipePS", kAB}}},
};

// One source with what it must declare and the twins of its functions.
struct SourceRow {
  const char* file;
  std::span<const ParameterRow> parameters;
  std::span<const SamplerRow> samplers;
  std::span<const TechniqueRow> techniques;
  // Builds a fresh twin program as its base class; the twin tests use it to read uniforms,
  // samplers and the program's dynamic type.
  std::unique_ptr<platform::hlsl::Program> (*twins)();
};

// Each entry pairs a source path with its tables; the lambdas turn the derived unique_ptr into the
// base one.
const SourceRow kSources[] = {
    {ZORAL_EFFECT_SOURCE, kEffectParameters, kEffectSamplers, kEffectTechniques,
     [] { return std::unique_ptr<platform::hlsl::Program>(std::make_unique<Effects>()); }},
    {ZORAL_TRANSITION_SOURCE, kTransitionParameters, kTransitionSamplers, kTransitionTechniques,
     [] { return std::unique_ptr<platform::hlsl::Program>(std::make_unique<Transitions>()); }},
};

// Finding every row and then matching the counts means the source declares nothing beyond the
// table, given the table's names are distinct.
TEST(EffectSources, DeclareEveryParameterTheRenderersSet) {
  for (const SourceRow& from : kSources) {
    const EffectDescription source = Description(from.file);
    for (const ParameterRow& row : from.parameters) {
      const auto* p = source.FindParameter(row.name);
      // ASSERT returns from the whole test, so a missing parameter in the first source leaves the
      // second unchecked.
      ASSERT_NE(p, nullptr) << from.file << ": " << row.name;
      EXPECT_EQ(p->type, row.type) << row.name;
      EXPECT_EQ(p->semantic, row.semantic) << row.name;
      // A listed default is compared value for value; an empty one requires that the source gives
      // no initializer at all.
      if (!row.defaultValue.empty())
        EXPECT_EQ(p->defaultValue, row.defaultValue) << row.name;
      else
        EXPECT_FALSE(p->defaultValue) << row.name << " starts at 0";
    }
    EXPECT_EQ(source.parameters.size(), from.parameters.size()) << from.file << ": a parameter the table does not list";
  }
}

TEST(EffectSources, SamplersHaveTheirTexturesAndStates) {
  for (const SourceRow& from : kSources) {
    const EffectDescription source = Description(from.file);
    for (const SamplerRow& row : from.samplers) {
      const auto* s = source.FindSampler(row.name);
      ASSERT_NE(s, nullptr) << from.file << ": " << row.name;
      EXPECT_EQ(s->texture, row.texture) << row.name;
      EXPECT_EQ(s->minFilter, row.minFilter) << row.name;
      EXPECT_EQ(s->magFilter, row.magFilter) << row.name;
      EXPECT_EQ(s->mipFilter, row.mipFilter) << row.name;
      EXPECT_EQ(s->addressU, row.addressU) << row.name;
      EXPECT_EQ(s->addressV, row.addressV) << row.name;
      EXPECT_EQ(s->borderColor, row.borderColor) << row.name;
    }
    // As with parameters, the count catches a sampler the table omits.
    EXPECT_EQ(source.samplers.size(), from.samplers.size()) << from.file;
  }
}

TEST(EffectSources, TechniquesHaveTheirPassesAndProfiles) {
  for (const SourceRow& from : kSources) {
    const EffectDescription source = Description(from.file);
    // The count is asserted first, so the name lookups below also rule out extra techniques.
    ASSERT_EQ(source.techniques.size(), from.techniques.size()) << from.file;
    for (const TechniqueRow& row : from.techniques) {
      const auto* t = source.FindTechnique(row.name);
      ASSERT_NE(t, nullptr) << row.name;
      ASSERT_EQ(t->passes.size(), row.passes.size()) << row.name;
      for (std::size_t i = 0; i < row.passes.size(); ++i) {
        const auto& pass = t->passes[i];
        const PassRow& want = row.passes[i];
        // A null vertex shader in the row must match a pass that sets none; function and profile
        // are compared only when both sides have one.
        EXPECT_EQ(pass.vertexShader.has_value(), want.vertexShader != nullptr) << row.name << " pass " << i;
        if (pass.vertexShader && want.vertexShader) {
          EXPECT_EQ(pass.vertexShader->function, want.vertexShader) << row.name << " pass " << i;
          EXPECT_EQ(pass.vertexShader->profile, want.vertexProfile) << row.name << " pass " << i;
        }
        ASSERT_TRUE(pass.pixelShader) << row.name << " pass " << i;
        EXPECT_EQ(pass.pixelShader->function, want.pixelShader) << row.name << " pass " << i;
        EXPECT_EQ(pass.pixelShader->profile, want.pixelProfile) << row.name << " pass " << i;
        // Compared as ordered pairs, so the same bindings listed in another order fail.
        EXPECT_EQ(pass.samplers, want.samplers) << row.name << " pass " << i;
      }
    }
  }
}

// The reverse direction: each uniform a twin declares must exist in the source with the same shape
// and must not be a texture, and each twin sampler must be declared. Source parameters the twins
// never name are allowed.
TEST(EffectSources, TwinsNameOnlyWhatTheSourceDeclares) {
  for (const SourceRow& from : kSources) {
    const EffectDescription source = Description(from.file);
    const auto twins = from.twins();
    for (const auto* uniform : twins->uniforms()) {
      const auto* p = source.FindParameter(uniform->name());
      ASSERT_NE(p, nullptr) << from.file << ": " << uniform->name();
      EXPECT_EQ(p->rows, uniform->rows()) << uniform->name();
      EXPECT_EQ(p->columns, uniform->columns()) << uniform->name();
      EXPECT_NE(p->kind, ValueKind::Texture) << uniform->name();
    }
    for (const auto* sampler : twins->samplers())
      EXPECT_NE(source.FindSampler(sampler->name()), nullptr) << from.file << ": " << sampler->name();
  }
}

// A vertex twin reads only the parameters its function (and what it calls)
// names in the source: the fast render path shades a draw's vertices again
// only when one of those, or a vertex, changed. Each parameter the function
// does not name is changed in turn under probe vertices; changing those it
// names changes the outputs, so the probes do see what the twin reads.
TEST(EffectSources, VertexTwinsReadOnlyTheParametersTheirFunctionsName) {
  const auto sets = platform::d3dx9::TwinSetsOf(reinterpret_cast<const void*>(&SourceText));
  for (const SourceRow& from : kSources) {
    const EffectDescription source = Description(from.file);
    const auto made = from.twins();
    const platform::hlsl::TwinSet* set = nullptr;
    // The set is chosen by comparing the dynamic type of what it creates with the program from the
    // table; the last match wins.
    for (const auto* s : sets)
      if (typeid(*s->Create()) == typeid(*made)) set = s;
    ASSERT_NE(set, nullptr) << from.file;
    const auto program = set->Create();
    // Each parameter gets a 16-float slot, room for a float4x4. at(name) is the parameter's index
    // in the description times 16, so the third parameter starts at float 32.
    constexpr std::size_t kFloats = 16;
    std::vector<float> values(source.parameters.size() * kFloats);
    // Fills every slot with varied non-zero values: i = 0 gives 0.25, i = 1 gives 0.25 + 14/16 =
    // 1.125, i = 2 gives 0.25 + 5/16 = 0.5625; all lie between 0.25 and 1.625.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = 0.25f + static_cast<float>((i * 37) % 23) / 16.0f;
    auto at = [&](const std::string& name) {
      return static_cast<std::size_t>(source.FindParameter(name) - source.parameters.data()) * kFloats;
    };
    // Each twin uniform is bound to its parameter's slot; the checks below change values in place
    // and expect the outputs to follow.
    for (auto* uniform : program->uniforms()) uniform->Bind(&values[at(uniform->name())]);
    // Four distinct probes: k = 0 puts a vertex at (-0.5, 0.2, 0), k = 3 at (0.4, -0.55, 0.3), and
    // every texture coordinate set is filled.
    std::vector<platform::d3d9::VertexInput> probes(4);
    for (std::size_t k = 0; k < probes.size(); ++k) {
      const float f = static_cast<float>(k);
      probes[k].Position = {0.3f * f - 0.5f, 0.2f - 0.25f * f, 0.1f * f};
      probes[k].Normal = {0.1f * f, 0.2f, 0.9f - 0.1f * f};
      for (auto& t : probes[k].TexCoord) t = {0.2f + 0.15f * f, 0.7f - 0.1f * f, 0.5f, 1.0f};
    }
    // Runs the twin on each probe and concatenates the raw output bytes, so the comparisons below
    // are bitwise.
    auto outputs = [&](int twin) {
      std::vector<std::uint8_t> bytes(probes.size() * sizeof(platform::d3d9::VertexOutput));
      for (std::size_t k = 0; k < probes.size(); ++k) {
        platform::d3d9::VertexOutput out;
        set->RunVertex(*program, twin, probes[k], out);
        std::memcpy(&bytes[k * sizeof out], &out, sizeof out);
      }
      return bytes;
    };
    const auto& twins = set->twins();
    for (std::size_t twin = 0; twin < twins.size(); ++twin) {
      // Only vertex twins are probed.
      if (twins[twin].stage != platform::hlsl::Stage::Vertex) continue;
      const auto named = source.ParametersReadBy(twins[twin].name);
      const auto before = outputs(static_cast<int>(twin));
      // The snapshot restores values after each change, so each unnamed parameter is tested alone.
      const std::vector<float> kept = values;
      for (const auto& p : source.parameters) {
        // Named parameters may change the outputs, and textures have no uniform slot to write.
        if (named.count(p.name) || p.kind == ValueKind::Texture) continue;
        // The whole slot is overwritten, so a twin reading any component or matrix element of the
        // parameter would show in the outputs.
        for (std::size_t i = 0; i < kFloats; ++i) values[at(p.name) + i] = -3.5f + static_cast<float>(i);
        EXPECT_EQ(outputs(static_cast<int>(twin)), before) << twins[twin].name << " reads " << p.name;
        values = kept;
      }
      // Scaling every named parameter by 1.5 changes each of them, as no fill value is zero; a
      // vertex function naming no parameter would fail the check that follows.
      for (const std::string& name : named)
        for (std::size_t i = 0; i < kFloats; ++i) values[at(name) + i] *= 1.5f;
      // Shows the probes reach what the twin reads, so the equalities above mean something.
      EXPECT_NE(outputs(static_cast<int>(twin)), before) << twins[twin].name;
      values = kept;
    }
  }
}

// Creating the effect binds every compiled function to a twin of its stage:
// a function without one makes the creation fail.
class EffectCreation : public shadework_testing::RendererTest {};

// The unmodified source must create an effect, and the same source with one function renamed must
// fail with D3DXERR_INVALIDDATA.
TEST_F(EffectCreation, EveryCompiledFunctionHasATwin) {
  ASSERT_EQ(renderer_.Initialize(201, false), S_OK);
  ASSERT_NE(renderer_.Effect(), nullptr);
  const std::string source = SourceText(ZORAL_EFFECT_SOURCE);
  CComPtr<ID3DXBuffer> errors;
  CComPtr<ID3DXEffect> effect;
  EXPECT_EQ(D3DXCreateEffect(renderer_.Device(), source.data(), static_cast<UINT>(source.size()), nullptr, nullptr,
                             0, nullptr, &effect, &errors),
            S_OK);
  // The same source with a pass compiling a function the twins lack.
  std::string renamed = source;
  // "compile ps_2_0 SepiaPS()" is 24 characters and "float4 SepiaPS(" is 15. A missing text makes
  // find return npos and replace throw std::out_of_range. Renaming both the compile and the
  // definition keeps the source valid, so only the twin lookup can fail.
  renamed.replace(renamed.find("compile ps_2_0 SepiaPS()"), 24, "compile ps_2_0 SepiaXPS()");
  renamed.replace(renamed.find("float4 SepiaPS("), 15, "float4 SepiaXPS(");
  // Both pointers are released before reuse, since ATL's CComPtr asserts in debug builds when its
  // address is taken while it still holds an interface.
  effect.Release();
  errors.Release();
  EXPECT_EQ(D3DXCreateEffect(renderer_.Device(), renamed.data(), static_cast<UINT>(renamed.size()), nullptr, nullptr,
                             0, nullptr, &effect, &errors),
            D3DXERR_INVALIDDATA);
}

}  // namespace
