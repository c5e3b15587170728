/*
 * Checks that an effect compiled from source finds the shader twins of the module whose memory
 * holds the source bytes. The module's resource paints red. The same text in the test's constant
 * or in a heap copy paints green, and it still does after the module is freed. Paint builds the
 * effect, draws a full-frame quad into a 4×4 target and reads back one pixel.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/d3d9/Device.h"
#include "platform/d3d9/testing/DeviceFixture.h"
#include "platform/d3dx9/d3dx9.h"
#include "platform/d3dx9/hlsl.h"
#include "platform/win32/module.h"

namespace {

using platform::d3d9::testing::ComRef;

// The module's source, word for word.
constexpr char kSource[] = R"(// One technique that paints the frame in a colour its twin chooses.
struct Out { float4 Position : POSITION; };
Out PassVS(float3 p : POSITION) { Out o; o.Position = float4(p, 1); return o; }
float4 ColourPS() : COLOR { return float4(1, 0, 0, 1); }
technique paint { pass { VertexShader = compile vs_2_0 PassVS(); PixelShader = compile ps_2_0 ColourPS(); } }
)";

// These have the same names as the module's twins but paint green, so the colour shows whose twins
// the effect used.
struct TestTwins : platform::hlsl::Program {
  VertexOutput PassVS(const VertexInput& in) const {
    VertexOutput o;
    o.Position = float4(in.Position, 1);
    return o;
  }
  float4 ColourPS(const PixelInput&) const { return float4(0, 1, 0, 1); }
};
ZORAL_SHADER_TWINS(TestTwins, ZORAL_TWIN(TestTwins, PassVS), ZORAL_TWIN(TestTwins, ColourPS))

class TwinsOfModules : public platform::d3d9::testing::DeviceTest {
 protected:
  // The colour an effect made from `source` paints.
  std::uint32_t Paint(const void* source, UINT size) {
    ComRef<ID3DXEffect> effect;
    EXPECT_EQ(D3DXCreateEffect(device_.get(), source, size, nullptr, nullptr, 0, nullptr, effect.put(), nullptr),
              D3D_OK);
    // The EXPECT above has already recorded the failure; 0 matches no expected colour.
    if (!effect) return 0;
    auto target = SetTarget(4, 4);
    auto quad = SetVertices(platform::d3d9::testing::FullFrameQuad(), platform::d3d9::testing::kQuadFvf);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->BeginScene();
    UINT passes = 0;
    effect->Begin(&passes, 0);
    effect->Pass(0);
    device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    effect->End();
    device_->EndScene();
    // The quad covers the whole frame, so one of the 16 pixels is enough.
    return ReadBack(target.get())[5];
  }
};

TEST_F(TwinsOfModules, ASourceFindsTheTwinsOfTheModuleThatCarriesIt) {
  HMODULE module = LoadLibraryA(ZORAL_TEST_MODULE_DIR "/TwinModule.dll");
  ASSERT_NE(module, nullptr);
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(201), "RT_RCDATA");
  ASSERT_NE(found, nullptr);
  const void* bytes = LockResource(LoadResource(module, found));
  UINT size = SizeofResource(module, found);
  // With the same text in both places, only the memory it lives in differs between the calls
  // below.
  ASSERT_EQ(std::string(static_cast<const char*>(bytes), size), kSource);

  EXPECT_EQ(Paint(bytes, size), 0xFFFF0000u);             // the module's twins
  // sizeof counts the terminator, one byte more than the resource.
  EXPECT_EQ(Paint(kSource, sizeof kSource), 0xFF00FF00u);  // the test's own
  std::string copy(static_cast<const char*>(bytes), size);
  // The heap copy has the module's exact bytes, yet it gets the test's twins.
  EXPECT_EQ(Paint(copy.data(), size), 0xFF00FF00u);  // in no module's memory: the caller's
  EXPECT_TRUE(FreeLibrary(module));
  // After FreeLibrary the module's twins are gone, and the test's source still finds its own.
  EXPECT_EQ(Paint(kSource, sizeof kSource), 0xFF00FF00u);
}

}  // namespace
