/*
 * Exercises D3DXCreateEffect and ID3DXEffect on the fixture's test device using one effect source,
 * kSource, and TestEffects, its C++ twin. Every function a technique compiles must have a twin
 * registered by ZORAL_SHADER_TWINS, and the twins read uniforms and samplers by the names the
 * source declares. The tests cover typed parameters and their defaults, the Begin, Pass and End
 * order, when texture and state changes reach the device, what End restores, textures from another
 * device, error messages with line and column, re-shading on the fast render path, and macros from
 * the caller. Several tests end by unbinding the programs and texture 0 on the shared device.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/Device.h"
#include "platform/d3d9/testing/DeviceFixture.h"
#include "platform/d3dx9/d3dx9.h"
#include "platform/d3dx9/hlsl.h"

namespace platform::d3dx9 {
namespace {

using d3d9::testing::ComRef;
using d3d9::testing::FullFrameQuad;
using d3d9::testing::kQuadFvf;

// A test source: a copy technique, passes that read an intermediate texture,
// and a pass that keeps what the one before it set.
constexpr char kSource[] = R"(// Test effects
#define TINT_DEFAULT {1, 1, 1, 1}
float4x4 gWorldViewProj : WorldViewProjection;
float gScale = 2.5;
float4 gTint = TINT_DEFAULT;
int gMode;
texture videoTexture;
texture intermediateTexture;
#ifndef __GLSLANG__
sampler videoSampler = sampler_state {
  Texture = <videoTexture>;
  MinFilter = LINEAR; MagFilter = LINEAR; MipFilter = LINEAR;
  AddressU = BORDER; AddressV = BORDER; BorderColor = 0x00000000;
};
sampler intermediateSampler = sampler_state { Texture = (intermediateTexture); MinFilter = Linear; MagFilter = Linear; };
#else
sampler2D videoSampler;
sampler2D intermediateSampler;
#endif

struct VS_OUTPUT {
  float4 Position : POSITION;
  float2 Tex : TEXCOORD0;
};

VS_OUTPUT CopyVS(float3 pos : POSITION, float2 tex : TEXCOORD0) {
  VS_OUTPUT o;
  o.Position = mul(gWorldViewProj, float4(pos, 1));
  o.Tex = tex;
  return o;
}
float4 CopyPS(float2 tex : TEXCOORD0) : COLOR { return tex2D(videoSampler, tex) * gTint; }
float4 Read(sampler s, float2 tex) { return tex2D(s, tex); }
float4 IntermediatePS(float2 tex : TEXCOORD0) : COLOR { return Read(intermediateSampler, tex); }

#ifndef __GLSLANG__
technique copy {
  pass P0 {
    VertexShader = compile vs_2_0 CopyVS();
    PixelShader = compile ps_2_0 CopyPS();
    Sampler[0] = (videoSampler);
  }
}
technique sequence {
  pass P0 {
    VertexShader = compile vs_2_0 CopyVS();
    PixelShader = compile ps_2_0 CopyPS();
    Sampler[0] = (videoSampler);
  }
  pass P1 { PixelShader = compile ps_2_0 IntermediatePS(); }
  pass P2 { }
}
#endif
)";

// Each member is bound to the source parameter or sampler of the same name. IntermediatePS samples
// intermediateSampler directly, where the source goes through Read(); both reach the same sampler.
struct TestEffects : hlsl::Program {
  Uniform<float4x4> gWorldViewProj{this, "gWorldViewProj"};
  Uniform<float4> gTint{this, "gTint"};
  Sampler videoSampler{this, "videoSampler"};
  Sampler intermediateSampler{this, "intermediateSampler"};

  VertexOutput CopyVS(const VertexInput& in) const {
    VertexOutput o;
    o.Position = mul(gWorldViewProj, float4(in.Position, 1));
    // Only the first two texture coordinates are passed on; the other two are set to 0.
    o.TexCoord[0] = float4(in.TexCoord[0].xy(), 0, 0);
    return o;
  }
  float4 CopyPS(const PixelInput& in) const { return tex2D(videoSampler, in.TexCoord[0].xy()) * gTint; }
  float4 IntermediatePS(const PixelInput& in) const { return tex2D(intermediateSampler, in.TexCoord[0].xy()); }
};
// Registers the three member functions as twins. By the last test, CopyPS is known only as a pixel
// shader, so compiling it as a vertex shader fails.
ZORAL_SHADER_TWINS(TestEffects, ZORAL_TWIN(TestEffects, CopyVS), ZORAL_TWIN(TestEffects, CopyPS),
                   ZORAL_TWIN(TestEffects, IntermediatePS))

class Effects : public d3d9::testing::DeviceTest {
 protected:
  // Compiles the source with no macros, include handler, flags or pool. The error buffer's text is
  // copied when there is one; otherwise errors is set to empty.
  HRESULT Create(std::string_view source, ComRef<ID3DXEffect>& effect, std::string* errors = nullptr) {
    ComRef<ID3DXBuffer> buffer;
    HRESULT hr = D3DXCreateEffect(device_.get(), source.data(), static_cast<UINT>(source.size()), nullptr, nullptr, 0,
                                  nullptr, effect.put(), buffer.put());
    if (errors) *errors = buffer ? static_cast<const char*>(buffer->GetBufferPointer()) : "";
    return hr;
  }
  // Expects kSource to compile and shows the error text if it does not; on failure the returned
  // reference is empty, which callers check with ASSERT_TRUE where they need to.
  ComRef<ID3DXEffect> Create() {
    ComRef<ID3DXEffect> effect;
    std::string errors;
    EXPECT_EQ(Create(kSource, effect, &errors), D3D_OK) << errors;
    return effect;
  }
  // The platform Device behind the COM device, used to read and reset the bound programs.
  d3d9::Device& device() { return d3d9::DeviceOf(device_.get()); }
};

TEST_F(Effects, ParametersAreTypedAndStartAtTheirDefaults) {
  auto effect = Create();
  ASSERT_TRUE(effect);
  float f = 0;
  EXPECT_EQ(effect->GetFloat("gScale", &f), D3D_OK);
  EXPECT_EQ(f, 2.5f);
  D3DXVECTOR4 v;
  EXPECT_EQ(effect->GetVector("gTint", &v), D3D_OK);
  // gTint's default comes from the macro TINT_DEFAULT, {1, 1, 1, 1}.
  EXPECT_EQ(v.w, 1.0f);
  INT n = 7;
  EXPECT_EQ(effect->GetInt("gMode", &n), D3D_OK);
  // n started at 7, so 0 shows that a parameter with no default is read back as zero.
  EXPECT_EQ(n, 0);
  D3DXMATRIX m;
  EXPECT_EQ(effect->GetMatrix("gWorldViewProj", &m), D3D_OK);
  // A matrix with no default is all zeros, not the identity.
  EXPECT_EQ(m._11, 0.0f);

  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  const D3DXVECTOR4 vector(1, 2, 3, 4);
  struct Case {
    const char* what;
    HRESULT got;
    HRESULT want;
  };
  // The calls run in array order, so the vector set here is the one read below, and the technique
  // set last is the current one afterwards. Each wrong-type call names the kind of value and the
  // kind of parameter.
  const Case cases[] = {
      {"float", effect->SetFloat("gScale", 3.0f), D3D_OK},
      {"int", effect->SetInt("gMode", 2), D3D_OK},
      {"vector", effect->SetVector("gTint", &vector), D3D_OK},
      {"matrix", effect->SetMatrix("gWorldViewProj", &identity), D3D_OK},
      {"texture", effect->SetTexture("videoTexture", nullptr), D3D_OK},
      {"unknown float", effect->SetFloat("gMissing", 1.0f), D3DERR_INVALIDCALL},
      {"unknown texture", effect->SetTexture("missingTexture", nullptr), D3DERR_INVALIDCALL},
      {"float as matrix", effect->SetMatrix("gScale", &identity), D3DERR_INVALIDCALL},
      {"vector as float", effect->SetFloat("gTint", 1.0f), D3DERR_INVALIDCALL},
      {"matrix as vector", effect->SetVector("gWorldViewProj", &vector), D3DERR_INVALIDCALL},
      {"texture as float", effect->SetFloat("videoTexture", 1.0f), D3DERR_INVALIDCALL},
      {"sampler as float", effect->SetFloat("videoSampler", 1.0f), D3DERR_INVALIDCALL},
      {"unknown technique", effect->SetTechnique("nothing"), D3DERR_INVALIDCALL},
      {"technique", effect->SetTechnique("sequence"), D3D_OK},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  EXPECT_EQ(effect->GetVector("gTint", &v), D3D_OK);
  // z is 3, from the vector (1, 2, 3, 4) set above.
  EXPECT_EQ(v.z, 3.0f);
  EXPECT_STREQ(effect->GetCurrentTechnique(), "sequence");

  // Only the next SetFloat on gScale is made to fail: the call on gMode just before it still
  // succeeds, and the int parameter also accepts a float.
  platform::fault::FailNext("ID3DXEffect::SetFloat", E_OUTOFMEMORY, "gScale");
  EXPECT_EQ(effect->SetFloat("gMode", 1.0f), D3D_OK);
  EXPECT_EQ(effect->SetFloat("gScale", 1.0f), E_OUTOFMEMORY);
}

TEST_F(Effects, BeginGivesThePassCountAndPassesNeedIt) {
  auto effect = Create();
  UINT passes = 0;
  // Pass before Begin is refused.
  EXPECT_EQ(effect->Pass(0), D3DERR_INVALIDCALL);
  for (auto [technique, count] : {std::pair{"copy", 1u}, std::pair{"sequence", 3u}}) {
    ASSERT_EQ(effect->SetTechnique(technique), D3D_OK);
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    EXPECT_EQ(passes, count);
    // A second Begin before End is refused.
    EXPECT_EQ(effect->Begin(&passes, 0), D3DERR_INVALIDCALL);
    // Pass indices run from 0 to count - 1: one pass for copy, three for sequence.
    EXPECT_EQ(effect->Pass(count), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->Pass(count - 1), D3D_OK);
    EXPECT_EQ(effect->End(), D3D_OK);
  }
  // End with no Begin open is refused.
  EXPECT_EQ(effect->End(), D3DERR_INVALIDCALL);
}

TEST_F(Effects, ATextureSetBetweenPassesTakesEffectAtTheNextPass) {
  // A 4 × 4 target; pixel 5 is row 1, column 1, inside the quad.
  auto target = SetTarget(4, 4);
  auto effect = Create();
  auto red = MakeTexture(1, 1, {0xFFFF0000});
  auto green = MakeTexture(1, 1, {0xFF00FF00});
  auto quad = SetVertices(FullFrameQuad(), kQuadFvf);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  effect->SetMatrix("gWorldViewProj", &identity);
  effect->SetTechnique("sequence");
  effect->SetTexture("intermediateTexture", red.get());
  UINT passes = 0;
  device_->BeginScene();
  effect->Begin(&passes, D3DXFX_DONOTSAVESTATE);
  // Pass 1 binds intermediateTexture, which is red at this point.
  ASSERT_EQ(effect->Pass(1), D3D_OK);
  // Setting a texture after Pass changes nothing on the device until Pass is called again, so this
  // draw is still red.
  effect->SetTexture("intermediateTexture", green.get());
  device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  EXPECT_EQ(ReadBack(target.get())[5], 0xFFFF0000u);
  // Calling the same pass again applies the texture set since, so this draw is green.
  ASSERT_EQ(effect->Pass(1), D3D_OK);
  device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  EXPECT_EQ(ReadBack(target.get())[5], 0xFF00FF00u);
  effect->End();
  device_->EndScene();
  // The effect keeps its texture after the caller lets it go.
  green.reset();
  ComRef<IDirect3DBaseTexture9> kept;
  ASSERT_EQ(effect->GetTexture("intermediateTexture", kept.put()), D3D_OK);
  // The texture comes back from the effect after the test's own reference is gone.
  EXPECT_NE(kept.get(), nullptr);
}

TEST_F(Effects, StateAPassDoesNotSetStays) {
  auto effect = Create();
  auto video = MakeTexture(1, 1, {0xFF102030});
  auto intermediate = MakeTexture(1, 1, {0xFF405060});
  effect->SetTexture("videoTexture", video.get());
  effect->SetTexture("intermediateTexture", intermediate.get());
  effect->SetTechnique("sequence");
  auto boundTexture = [&](DWORD reg) {
    ComRef<IDirect3DBaseTexture9> bound;
    device_->GetTexture(reg, bound.put());
    return bound.get();
  };
  UINT passes = 0;
  effect->Begin(&passes, D3DXFX_DONOTSAVESTATE);
  effect->Pass(0);
  auto afterFirst = device().BoundPrograms();
  // Pass 0 sets both shaders, binds videoTexture at register 0 and applies videoSampler's BORDER
  // address mode.
  ASSERT_TRUE(afterFirst.vertex && afterFirst.pixel);
  EXPECT_EQ(boundTexture(0), video.get());
  DWORD address = 0;
  device_->GetSamplerState(0, D3DSAMP_ADDRESSU, &address);
  EXPECT_EQ(address, static_cast<DWORD>(D3DTADDRESS_BORDER));

  // Pass 1 sets only its pixel shader; the sampler that shader reads without
  // naming a register goes to the lowest one, as a compiler assigns them.
  effect->Pass(1);
  auto afterSecond = device().BoundPrograms();
  EXPECT_EQ(afterSecond.vertex, afterFirst.vertex);
  // Only the pixel shader changes; the vertex shader pass 0 bound stays.
  EXPECT_NE(afterSecond.pixel, afterFirst.pixel);
  EXPECT_EQ(boundTexture(0), intermediate.get());
  // The intermediate sampler names no address mode: register 0 keeps BORDER.
  device_->GetSamplerState(0, D3DSAMP_ADDRESSU, &address);
  EXPECT_EQ(address, static_cast<DWORD>(D3DTADDRESS_BORDER));

  effect->Pass(2);  // sets nothing
  auto afterThird = device().BoundPrograms();
  EXPECT_EQ(afterThird.vertex, afterFirst.vertex);
  EXPECT_EQ(afterThird.pixel, afterSecond.pixel);
  EXPECT_EQ(boundTexture(0), intermediate.get());
  effect->End();
  device().BindPrograms({});
  device_->SetTexture(0, nullptr);
}

TEST_F(Effects, BeginWithoutFlagsRestoresWhatThePassesChanged) {
  auto effect = Create();
  auto mine = MakeTexture(1, 1, {0xFF000000});
  auto video = MakeTexture(1, 1, {0xFFFFFFFF});
  effect->SetTexture("videoTexture", video.get());
  effect->SetTechnique("copy");
  struct Case {
    DWORD flags;
    bool restored;
  };
  // Flags 0 means End puts back what the pass changed; D3DXFX_DONOTSAVESTATE leaves the pass's
  // texture, address mode and shaders in place.
  for (const Case& c : {Case{0, true}, Case{D3DXFX_DONOTSAVESTATE, false}}) {
    // Each case starts with no programs bound, the test's texture at register 0 and CLAMP
    // addressing, so the two outcomes can be told apart.
    device().BindPrograms({});
    device_->SetTexture(0, mine.get());
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, c.flags), D3D_OK);
    effect->Pass(0);
    effect->End();
    ComRef<IDirect3DBaseTexture9> bound;
    device_->GetTexture(0, bound.put());
    DWORD address = 0;
    device_->GetSamplerState(0, D3DSAMP_ADDRESSU, &address);
    auto programs = device().BoundPrograms();
    if (c.restored) {
      EXPECT_EQ(bound.get(), mine.get());
      EXPECT_EQ(address, static_cast<DWORD>(D3DTADDRESS_CLAMP));
      // Nothing was bound before Begin, so restored means no programs at all.
      EXPECT_FALSE(programs.vertex || programs.pixel);
    } else {
      EXPECT_EQ(bound.get(), video.get());
      EXPECT_EQ(address, static_cast<DWORD>(D3DTADDRESS_BORDER));
      EXPECT_TRUE(programs.vertex && programs.pixel);
    }
  }
  device().BindPrograms({});
  device_->SetTexture(0, nullptr);
}

TEST_F(Effects, APassCannotBindATextureOfAnotherDevice) {
  auto effect = Create();
  ComRef<IDirect3DDevice9> other = d3d9::testing::MakeDevice(d3d_.get(), window_.get());
  ComRef<IDirect3DTexture9> stale;
  ASSERT_EQ(D3DXCreateTexture(other.get(), 4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                              stale.put()),
            D3D_OK);
  // The texture belongs to another device.
  effect->SetTexture("intermediateTexture", stale.get());
  effect->SetTechnique("sequence");
  UINT passes = 0;
  effect->Begin(&passes, D3DXFX_DONOTSAVESTATE);
  // Pass 0 reads only videoSampler, so the foreign texture is not bound and the pass succeeds.
  EXPECT_EQ(effect->Pass(0), D3D_OK);
  // Pass 1 would bind the foreign texture, so it is refused.
  EXPECT_EQ(effect->Pass(1), D3DERR_INVALIDCALL);
  effect->End();
  device().BindPrograms({});
  device_->SetTexture(0, nullptr);
}

TEST_F(Effects, MalformedSourcesFailWithWhereAndWhat) {
  struct Case {
    const char* source;
    const char* error;
  };
  // Positions are 1-based line:column. For example, in "float4 F() { return 1;" the brace follows
  // eleven characters, hence 1:12; in "float a = 1 @" the @ is character 13.
  const Case cases[] = {
      {"float a;\n/* open", "2:1: unterminated comment"},
      {"float4 F() { return 1;\n", "1:12: '{' without '}'"},
      {"}", "1:1: '}' without its opening"},
      {"#ifdef X\nfloat a;\n", "1:1: #ifdef without #endif"},
      {"#else\n", "1:1: #else without #ifdef"},
      {"#endif\n", "1:1: #endif without #ifdef"},
      {"#if X\n#endif\n", "1:1: #if is not supported (use #ifdef or #ifndef)"},
      {"#include \"x.fx\"\n", "1:1: unsupported directive #include"},
      {"float5 a;", "1:1: unknown type 'float5'"},
      {"matrix m;", "1:1: unknown type 'matrix'"},
      {"float a = \"x\";", "1:11: a default of the wrong type for float"},
      {"float3 a = {1, 2};", "1:12: a default of the wrong type for float3"},
      {"float3 a = float4(1, 2, 3, 4);", "1:12: a default of the wrong type for float3"},
      {"texture t = 0;", "1:13: a texture has no default"},
      {"float a;\nint a;", "2:5: 'a' is declared twice"},
      {"float a[4];", "1:8: arrays are not read"},
      {"texture t; sampler s = sampler_state { Texture = <t>; Filter = LINEAR; };",
       "1:55: unknown state name 'Filter'"},
      {"sampler s = sampler_state { Texture = <u>; };", "1:40: unknown texture 'u'"},
      {"sampler s = sampler_state { AddressU = SIDEWAYS; };", "1:40: unknown value 'SIDEWAYS' for AddressU"},
      {"float4 P() : COLOR { return 0; } technique t { pass { PixelShader = compile ps_2_0 Q(); } }",
       "1:84: unknown function 'Q'"},
      {"float4 P() : COLOR { return 0; } technique t { pass { PixelShader = compile ps_9_0 P(); } }",
       "1:77: unknown profile 'ps_9_0' for PixelShader"},
      {"float4 P() : COLOR { return 0; } technique t { pass { PixelShader = compile ps_2_0 P(1); } }",
       "1:86: arguments to a compiled function are not read"},
      {"float4 P() : COLOR { return 0; } technique t { pass { Sampler[0] = (s); } }", "1:48: unknown sampler 's'"},
      {"float4 P() : COLOR { return 0; } technique t { pass { CullMode = None; } }",
       "1:55: unknown state name 'CullMode'"},
      {"technique t { }", "1:11: technique 't' has no pass"},
      {"float a = 1 @", "1:13: unexpected character"},
  };
  for (const Case& c : cases) {
    ComRef<ID3DXEffect> effect;
    std::string errors;
    // Every malformed source fails with D3DXERR_INVALIDDATA, creates no effect, and leaves exactly
    // "line:column: what" in the error buffer.
    EXPECT_EQ(Create(c.source, effect, &errors), D3DXERR_INVALIDDATA) << c.source;
    EXPECT_FALSE(effect) << c.source;
    EXPECT_EQ(errors, c.error) << c.source;
  }
}

// On the fast path a draw takes the vertices the last draw shaded when its
// vertex function reads the values the last one read, from the same vertex
// bytes; a parameter it reads or a vertex changed shades them again. Every
// draw gives the reference path's bytes.
TEST_F(Effects, AFastDrawShadesItsVerticesAgainWhenWhatTheyAreMadeFromChanged) {
  // A 16 × 12 target and a 4 × 4 texture whose sixteen texels all differ: texel i has red i × 16,
  // green 255 − i × 16 and blue i, so texel 1 is 0xFF10EF01. This makes any change in sampling or
  // position show in the pixels.
  auto target = SetTarget(16, 12);
  auto effect = Create();
  std::vector<std::uint32_t> gradient;
  for (std::uint32_t i = 0; i < 16; ++i) gradient.push_back(0xFF000000u | (i * 16) << 16 | (255 - i * 16) << 8 | i);
  auto video = MakeTexture(4, 4, gradient);
  auto quad = SetVertices(FullFrameQuad(), kQuadFvf);
  effect->SetTexture("videoTexture", video.get());
  effect->SetTechnique("copy");
  D3DXMATRIX transform;
  D3DXMatrixIdentity(&transform);
  effect->SetMatrix("gWorldViewProj", &transform);
  // Draws the copy technique's single pass once on the given render path and returns the target's
  // pixels.
  auto draw = [&](d3d9::RenderPath path) {
    d3d9::SetRenderPath(path);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device_->BeginScene();
    UINT passes = 0;
    effect->Begin(&passes, D3DXFX_DONOTSAVESTATE);
    effect->Pass(0);
    device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    effect->End();
    device_->EndScene();
    return ReadBack(target.get());
  };
  std::vector<std::uint32_t> last;
  // Each changed draw must match the reference path and differ from the previous result, which
  // shows the fast path did not reuse vertices it should have shaded again.
  auto drawChanged = [&](const char* step) {
    SCOPED_TRACE(step);
    const auto fast = draw(d3d9::RenderPath::Fast);
    EXPECT_EQ(fast, draw(d3d9::RenderPath::Reference));
    EXPECT_NE(fast, last);
    last = fast;
  };
  drawChanged("the first draw");
  // Nothing has changed, so a second fast draw gives the same pixels.
  EXPECT_EQ(draw(d3d9::RenderPath::Fast), last);
  const D3DXVECTOR4 tint(0.5f, 1.0f, 0.25f, 1.0f);
  effect->SetVector("gTint", &tint);  // read by the pixel function only
  drawChanged("a tint");
  // The matrix is read by CopyVS, so the vertices must be shaded again.
  transform._11 = 0.5f;
  transform._22 = 0.75f;
  effect->SetMatrix("gWorldViewProj", &transform);
  drawChanged("a transform");
  auto moved = FullFrameQuad();
  // Only the vertex buffer's bytes change, through Lock and Unlock; the parameters stay the same.
  moved[0].x = -0.25f;
  void* bytes = nullptr;
  ASSERT_EQ(quad->Lock(0, 0, &bytes, 0), D3D_OK);
  std::memcpy(bytes, moved.data(), moved.size() * sizeof moved[0]);
  quad->Unlock();
  drawChanged("a vertex");
  // The render path is left on Fast after the test has switched between paths.
  d3d9::SetRenderPath(d3d9::RenderPath::Fast);
}

TEST_F(Effects, ACompiledFunctionNeedsATwinThatReadsOnlyWhatTheSourceDeclares) {
  struct Case {
    const char* source;
    const char* error;
  };
  const Case cases[] = {
      {"float4 Untwinned() : COLOR { return 0; }\n"
       "technique t { pass { PixelShader = compile ps_2_0 Untwinned(); } }",
       "2:51: no twin for the pixel shader 'Untwinned'"},
      // CopyPS exists as a pixel twin only.
      {"float4 CopyPS() : COLOR { return 0; }\n"
       "technique t { pass { VertexShader = compile vs_2_0 CopyPS(); } }",
       "2:52: no twin for the vertex shader 'CopyPS'"},
      // The twins read gWorldViewProj, gTint and two samplers this source lacks.
      {"float4 CopyPS() : COLOR { return 0; }\n"
       "technique t { pass { PixelShader = compile ps_2_0 CopyPS(); } }",
       "1:1: a twin reads 'gWorldViewProj', which the source does not declare"},
  };
  for (const Case& c : cases) {
    ComRef<ID3DXEffect> effect;
    std::string errors;
    EXPECT_EQ(Create(c.source, effect, &errors), D3DXERR_INVALIDDATA) << c.source;
    // Each case fails with D3DXERR_INVALIDDATA and the quoted error text. The undeclared-name case
    // reports position 1:1.
    EXPECT_EQ(errors, c.error);
  }
  // Macros from the caller take part in the source.
  const D3DXMACRO macros[] = {{"__GLSLANG__", "1"}, {nullptr, nullptr}};
  ComRef<ID3DXEffect> effect;
  ComRef<ID3DXBuffer> errors;
  // The size passed includes kSource's terminating NUL.
  EXPECT_EQ(D3DXCreateEffect(device_.get(), kSource, sizeof kSource, macros, nullptr, 0, nullptr, effect.put(),
                             errors.put()),
            D3D_OK);
  EXPECT_EQ(effect->SetTechnique("copy"), D3DERR_INVALIDCALL);  // the techniques were left out
  // The next D3DXCreateEffect fails with E_OUTOFMEMORY; a null error buffer pointer is accepted.
  platform::fault::FailNext("D3DXCreateEffect", E_OUTOFMEMORY);
  EXPECT_EQ(D3DXCreateEffect(device_.get(), kSource, sizeof kSource, nullptr, nullptr, 0, nullptr, effect.put(),
                             nullptr),
            E_OUTOFMEMORY);
}

}  // namespace
}  // namespace platform::d3dx9
