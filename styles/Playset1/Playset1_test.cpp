// Playset1 as a host uses it: the module, registered into a private registry,
// makes movies of the example media through the host's whole calling order,
// with its generated style folder beside it. On the Direct3D stand-in's default
// adapter the probe gives level 4, so the movie names Shadework's transforms;
// with the installation switch set it names none of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/MediaDescription.h"
#include "host/TestHost.h"
#include "platform/atl/atl.h"
#include "platform/d3d9/D3DControl.h"
#include "platform/des/Xtl.h"
#include "platform/host/style.h"
#include "styles/Playset1/testing/ShadeworkSwitch.h"
#include "tests/support/ServerModuleTest.h"

namespace {

const std::string kModulePath = ZORAL_PLAYSET1;
constexpr const char* kGPUDrivenEffects = "{A7A9F00D-472C-49B3-A808-552E9A2B11AE}";
constexpr const char* kGPUDrivenTransitions = "{30A56242-F8C4-469F-8FD5-425D599534BE}";

class Playset1Module : public testing_support::ServerModuleTest {
 protected:
  Playset1Module() : ServerModuleTest(kModulePath) {}

  void SetUp() override {
    ServerModuleTest::SetUp();
    ASSERT_EQ(module_.CallExport("DllRegisterServer"), S_OK);
  }
  void TearDown() override {
    EXPECT_EQ(module_.CallExport("DllUnregisterServer"), S_OK);
    ServerModuleTest::TearDown();
  }

  // The folder beside the module, as the style names its files.
  std::string Folder() const { return kModulePath.substr(0, kModulePath.rfind('.')) + "\\"; }

  // The saved timeline of the example with the preferences' seed `seed`, made
  // from the generator's start state as a fresh host process has it.
  std::string Make(std::uint32_t seed) {
    host::MediaDescription media = host::LoadMediaDescription(ZORAL_EXAMPLE_DESCRIPTION, ZORAL_EXAMPLE_MEDIA);
    media.preferences.seed = seed;
    std::string xtl;
    host::TestHost host(media);
    {
      CLSID clsid{};
      EXPECT_EQ(CLSIDFromProgID(u"Playset1.Kids1", &clsid), S_OK);
      CComPtr<IZRStyle> style;
      EXPECT_EQ(style.CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER), S_OK);
      if (!style) return xtl;
      std::srand(1);
      EXPECT_EQ(style->Initialize(), S_OK);
      EXPECT_EQ(style->UpdateStyleData(host.AppInfo()), S_OK);
      EXPECT_EQ(style->ConstructZoral(host.AppInfo(), nullptr), S_OK);
      EXPECT_EQ(
          style->SetTimelineFormat(ZR_VIDEO_FORMAT{0, 25, 24, 720, 576, 0, 1, 0, 0}, ZR_AUDIO_FORMAT{44100, 2, 16}),
          S_OK);
      CComPtr<IAMTimeline> timeline;
      LONG preview = 0;
      EXPECT_EQ(style->ProcessZoralTimeLine(host.AppInfo(), &timeline, &preview), S_OK);
      if (timeline) xtl = platform::des::WriteXtl(timeline);
    }
    CoFreeUnusedLibraries();
    EXPECT_EQ(host.Monitor().Problems(), std::vector<std::string>{});
    return xtl;
  }

  platform::d3d9::ControlScope adapter_;
};

TEST_F(Playset1Module, MakesTheExampleWithShadeworksRipplesOnTheDefaultAdapter) {
  const std::string xtl = Make(1234);
  ASSERT_FALSE(xtl.empty());
  for (const std::string& part : {
           std::string("clsid=\"") + kGPUDrivenTransitions + "\"",  // a watery dissolve
           std::string(R"(<param name="TxType" value="watery_dissolve"/>)"),
           R"(<param name="BumpFileName" value=")" + Folder() + R"(Playset1_wateryDissolveBumpMap.dds"/>)",
           std::string("clsid=\"") + kGPUDrivenEffects + "\"",  // a ripple mask's waves
           std::string(R"(<param name="FxType" value="many_ripple_waves"/>)"),
           std::string(R"(clsid="{DE75D012-7A65-11D2-8CEA-00A0C9441E20}")"),  // the ripple masks
           std::string(R"(<param name="MaskNum" value="119"/>)"),
           std::string(R"(<param name="MooFile" value="001.moo"/>)"),  // the intro
           std::string(R"(<param name="MooFile" value="019.moo"/>)"),  // the outro
           Folder() + "sfx\\wave-splwoosh1-3.08.mp3",                  // a splash, named as the style writes it
       })
    EXPECT_NE(xtl.find(part), std::string::npos) << part;
}

TEST_F(Playset1Module, WithTheSwitchSetTheMovieNamesNoShadeworkClass) {
  testing_support::SetShadeworkSwitch();
  const std::string xtl = Make(1234);
  ASSERT_FALSE(xtl.empty());
  EXPECT_EQ(xtl.find(kGPUDrivenTransitions), std::string::npos);
  EXPECT_EQ(xtl.find(kGPUDrivenEffects), std::string::npos);
  EXPECT_EQ(xtl.find("Playset1_wateryDissolveBumpMap.dds"), std::string::npos);
  EXPECT_NE(xtl.find(R"(<param name="MaskNum" value="119"/>)"), std::string::npos) << "the masks stay";
}

TEST_F(Playset1Module, TheSameSeedGivesTheSameMovieAndAnotherSeedAnother) {
  const std::string first = Make(1234);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(Make(1234), first);
  EXPECT_NE(Make(77), first);
}

}  // namespace
