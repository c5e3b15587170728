// The graphics-card probe against the Direct3D stand-in: the level of each kind
// of adapter, the level and the cleanup when a step fails, and the
// installation switch. After every probe nothing of it is left: no window, no
// "TestWindow" class, no Direct3D object.
#include "styles/Playset1/QueryGpuEffectLevel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/fault.h"
#include "platform/d3d9/D3DControl.h"
#include "platform/registry/testing/PrivateRegistry.h"
#include "platform/win32/window.h"
#include "styles/Playset1/testing/ShadeworkSwitch.h"

namespace {

using platform::d3d9::AdapterSettings;

// Device caps without the D3DDEVCAPS_HWTRANSFORMANDLIGHT bit, so ClassifyGpuDevice goes on to ask
// the adapter identifier and the vendor and device ids decide the kind.
constexpr DWORD kNoHardwareVertices = 0;
// Intel's PCI vendor id; with a listed device id and no hardware bit the card classifies as
// kSoftwareVertexCard.
constexpr DWORD kIntel = 0x8086;
// A vendor id other than Intel's, used to show that a listed device id alone does not make a
// software-vertex card.
constexpr DWORD kOtherVendor = 0x1002;
// The key SetShadeworkSwitch writes under HKEY_LOCAL_MACHINE; AMissingOrUnreadableSwitchIsNotSet
// creates it empty and then writes a damaged value for it.
constexpr const char* kSettingsKey = "SOFTWARE\\zoral Technologies\\030625\\STY040419";

// The default vendor is not Intel's, so a profile without the hardware bit and without an explicit
// Intel vendor always rates 0, whatever its shader versions.
AdapterSettings Profile(DWORD devCaps, DWORD vertexShaders, DWORD pixelShaders, DWORD vendor = 0x5A4F,
                        DWORD device = 0x0001) {
  AdapterSettings adapter;
  adapter.devCaps = devCaps;
  adapter.vertexShaderVersion = vertexShaders;
  adapter.pixelShaderVersion = pixelShaders;
  adapter.vendorId = vendor;
  adapter.deviceId = device;
  return adapter;
}

// A hardware card with both shader versions: level 4.
AdapterSettings LevelFourProfile() {
  // Exactly the versions Probe asks for (2.0 and 2.0), so both >= comparisons in LevelOfCard pass
  // and the result is 4.
  return Profile(D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(2, 0), D3DPS_VERSION(2, 0));
}
// A listed Intel part with pixel shaders 2.0: level 3.
AdapterSettings IntelProfile() {
  // Without the hardware bit only the pixel shader version counts for this kind: PS 2.0 meets the
  // 2.0 asked and gives 3, and the VS 2.0 here is never compared.
  return Profile(kNoHardwareVertices, D3DVS_VERSION(2, 0), D3DPS_VERSION(2, 0), kIntel, 0x2582);
}

// Registering fails while the probe's class is still registered, and unregistering fails while a
// window of that class still exists, so true means neither was left; on success the test's own
// registration is removed again.
bool TestWindowClassIsFree() {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.lpszClassName = "TestWindow";
  if (!RegisterClassExA(&windowClass)) return false;
  return UnregisterClassA("TestWindow", nullptr) != 0;
}

// Members are built in declaration order and destroyed in reverse: the private registry, so the
// switch is written into a test's own registry, outlives the Direct3D control and the fault scope.
class GpuProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    // The count of live Direct3D objects before any probe, so ExpectNothingLeft compares against
    // the starting count rather than against zero.
    live_ = platform::d3d9::LiveObjectCount();
    platform::d3d9::StartCallLog();
  }

  // The probe as Kids1 runs it, with the calls it made to Direct3D.
  int Probe() {
    // Drains whatever was logged before this probe, so calls_ holds only the calls of this one
    // call to QueryGpuEffectLevel.
    platform::d3d9::TakeCallLog();
    const int level = QueryGpuEffectLevel(2, 0, 2, 0);
    calls_ = platform::d3d9::TakeCallLog();
    return level;
  }

  // Nothing of the probe is left.
  void ExpectNothingLeft(const std::string& what) {
    EXPECT_EQ(platform::d3d9::LiveObjectCount(), live_) << what << ": a Direct3D object was left";
    EXPECT_TRUE(TestWindowClassIsFree()) << what << ": the class, or a window of it, was left";
    // The probe may only ask the adapter; any logged call naming CreateDevice fails the case.
    for (const std::string& call : calls_)
      EXPECT_EQ(call.find("CreateDevice"), std::string::npos) << what << ": " << call;
  }

  testing_support::PrivateRegistry registry_;
  platform::d3d9::ControlScope control_;
  platform::fault::Scope faults_;
  long live_ = 0;
  std::vector<std::string> calls_;
};

// Each case is traced through ClassifyGpuDevice and LevelOfCard; for example hardware vertices
// with VS 2.0 and PS 1.4 classify as kHardwareVertexCard, pass 0x200 >= 0x200 for the vertex
// shaders, fail PS 1.4 < 2.0, and give 2.
TEST_F(GpuProbe, RatesEachKindOfAdapter) {
  struct Case {
    const char* what;
    AdapterSettings adapter;
    int level;
  };
  // Intel 0x2563 is one off the listed 0x2562 and rates 0, and 0x2582 under another vendor also
  // rates 0: both vendor and device id must match for the software kind.
  const Case cases[] = {
      {"the stand-in's default adapter", AdapterSettings{}, 4},
      {"hardware vertices, VS 2.0, PS 2.0", LevelFourProfile(), 4},
      {"hardware vertices, VS 2.0, PS 1.4",
       Profile(D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(2, 0), D3DPS_VERSION(1, 4)), 2},
      {"hardware vertices, VS 1.1, PS 2.0",
       Profile(D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(1, 1), D3DPS_VERSION(2, 0)), 1},
      {"hardware vertices, VS 3.0, PS 3.0",
       Profile(D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(3, 0), D3DPS_VERSION(3, 0)), 4},
      {"hardware vertices among other caps",
       Profile(D3DDEVCAPS_HWTRANSFORMANDLIGHT | 0x80000, D3DVS_VERSION(2, 0), D3DPS_VERSION(2, 0)), 4},
      {"a listed Intel part, PS 2.0", IntelProfile(), 3},
      {"a listed Intel part, PS 1.4", Profile(kNoHardwareVertices, 0, D3DPS_VERSION(1, 4), kIntel, 0x2582), 2},
      {"Intel 0x2562", Profile(kNoHardwareVertices, 0, D3DPS_VERSION(2, 0), kIntel, 0x2562), 3},
      {"Intel 0x2572", Profile(kNoHardwareVertices, 0, D3DPS_VERSION(2, 0), kIntel, 0x2572), 3},
      {"Intel 0x2782", Profile(kNoHardwareVertices, 0, D3DPS_VERSION(2, 0), kIntel, 0x2782), 3},
      {"Intel 0x3577", Profile(kNoHardwareVertices, 0, D3DPS_VERSION(2, 0), kIntel, 0x3577), 3},
      {"Intel 0x3582", Profile(kNoHardwareVertices, 0, D3DPS_VERSION(2, 0), kIntel, 0x3582), 3},
      {"an Intel part not listed", Profile(kNoHardwareVertices, 0, D3DPS_VERSION(2, 0), kIntel, 0x2563), 0},
      {"a listed id of another vendor", Profile(kNoHardwareVertices, 0, D3DPS_VERSION(2, 0), kOtherVendor, 0x2582), 0},
      {"another card without hardware vertices", Profile(kNoHardwareVertices, D3DVS_VERSION(3, 0), D3DPS_VERSION(3, 0)),
       0},
      // Zeroed versions compare below every version: compared as signed
      // numbers, 0 would pass 0xFFFE0200.
      {"hardware vertices, versions 0", Profile(D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0, 0), 1},
      {"hardware vertices, VS 2.0, PS 0", Profile(D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(2, 0), 0), 2},
      {"a listed Intel part, PS 0", Profile(kNoHardwareVertices, 0, 0, kIntel, 0x3582), 2},
  };
  // All cases run in one test, one after another, so anything a probe leaves behind is caught by
  // that case's ExpectNothingLeft before the next case runs.
  for (const Case& c : cases) {
    platform::d3d9::SetAdapter(c.adapter);
    EXPECT_EQ(Probe(), c.level) << c.what;
    ExpectNothingLeft(c.what);
  }
}

// Checks the exact sequence of Direct3D calls, arguments included; the first argument 0 throughout
// is the default adapter.
TEST_F(GpuProbe, AsksTheDefaultAdapterAndCreatesNoDevice) {
  struct Case {
    const char* what;
    AdapterSettings adapter;
    std::vector<std::string> calls;
  };
  // GetDeviceCaps appears twice: first the unchecked call in QueryGpuEffectLevel, then the one
  // inside ClassifyGpuDevice, which runs while LevelOfCard's arguments are evaluated.
  // CheckDeviceType gets the display mode's format twice because the code passes mode.Format for
  // both.
  const std::vector<std::string> common = {
      "Direct3DCreate9(31)",
      "IDirect3D9::GetAdapterDisplayMode(0, ptr)",
      "IDirect3D9::CheckDeviceType(0, 1, 22, 22, 1)",
      "IDirect3D9::GetDeviceCaps(0, 1, ptr)",
      "IDirect3D9::GetDeviceCaps(0, 1, ptr)",
  };
  // Only a card without the hardware bit reaches GetAdapterIdentifier; a hardware card returns
  // from ClassifyGpuDevice before it.
  std::vector<std::string> withIdentifier = common;
  withIdentifier.push_back("IDirect3D9::GetAdapterIdentifier(0, 0x0, ptr)");
  for (const Case& c : {Case{"hardware vertices", LevelFourProfile(), common},
                        Case{"a listed Intel part", IntelProfile(), withIdentifier}}) {
    platform::d3d9::SetAdapter(c.adapter);
    Probe();
    EXPECT_EQ(calls_, c.calls) << c.what;
  }
}

// The calls column counts logged Direct3D calls up to the failure: a failed class registration
// comes before Direct3DCreate9 (0), while the window is created after it (1). A failed first caps
// call leaves zeroed versions, giving level 1 for hardware and 2 for Intel, whereas a failed
// second call makes ClassifyGpuDevice return E_FAIL and the level 0.
TEST_F(GpuProbe, AFailingStepGivesItsLevelAndLeavesNothing) {
  struct Case {
    const char* what;
    platform::fault::Rule rule;
    AdapterSettings adapter;
    int level;
    std::size_t calls;  // Direct3D calls made
  };
  using Rule = platform::fault::Rule;
  const Case cases[] = {
      {"the class registration", Rule{"RegisterClassExA", ERROR_NOT_ENOUGH_MEMORY, 0, 1, "TestWindow"},
       LevelFourProfile(), 0, 0},
      {"Direct3DCreate9", Rule{"Direct3DCreate9", E_FAIL, 0, 1, ""}, LevelFourProfile(), 0, 1},
      {"the window", Rule{"CreateWindowExA", ERROR_NOT_ENOUGH_MEMORY, 0, 1, "TestWindow"}, LevelFourProfile(), 0, 1},
      {"the display mode", Rule{"IDirect3D9::GetAdapterDisplayMode", D3DERR_INVALIDCALL, 0, 1, ""}, LevelFourProfile(),
       0, 2},
      {"CheckDeviceType", Rule{"IDirect3D9::CheckDeviceType", D3DERR_NOTAVAILABLE, 0, 1, ""}, LevelFourProfile(), 0, 3},
      // The first caps stay unchecked and read as zero versions.
      {"the first caps, hardware vertices", Rule{"IDirect3D9::GetDeviceCaps", D3DERR_INVALIDCALL, 0, 1, ""},
       LevelFourProfile(), 1, 5},
      {"the first caps, a listed Intel part", Rule{"IDirect3D9::GetDeviceCaps", D3DERR_INVALIDCALL, 0, 1, ""},
       IntelProfile(), 2, 6},
      {"the second caps", Rule{"IDirect3D9::GetDeviceCaps", D3DERR_INVALIDCALL, 1, 1, ""}, LevelFourProfile(), 0, 5},
      {"both caps", Rule{"IDirect3D9::GetDeviceCaps", D3DERR_INVALIDCALL, 0, 2, ""}, LevelFourProfile(), 0, 5},
      {"the identifier", Rule{"IDirect3D9::GetAdapterIdentifier", D3DERR_INVALIDCALL, 0, 1, ""}, IntelProfile(), 0, 6},
  };
  for (const Case& c : cases) {
    platform::d3d9::SetAdapter(c.adapter);
    platform::fault::Inject(c.rule);
    EXPECT_EQ(Probe(), c.level) << c.what;
    EXPECT_EQ(calls_.size(), c.calls) << c.what;
    // A rule still pending would mean the probe never reached the step meant to fail, so the case
    // would have tested nothing.
    EXPECT_FALSE(platform::fault::Take(c.rule.call, c.rule.subject)) << c.what << ": the rule was reached";
    // Cleared before ExpectNothingLeft, whose own RegisterClassExA of "TestWindow" would otherwise
    // meet a leftover rule.
    platform::fault::Reset();
    ExpectNothingLeft(c.what);
  }
}

// The probe's RegisterClassExA fails on the existing class, so Register returns false and
// registered_ stays false; the destructor then does not unregister a class the probe did not make.
TEST_F(GpuProbe, ATestWindowClassAlreadyThereGivesZeroAndStays) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.lpszClassName = "TestWindow";
  ASSERT_NE(RegisterClassExA(&windowClass), 0);
  EXPECT_EQ(Probe(), 0);
  EXPECT_TRUE(calls_.empty()) << "no Direct3D object";
  // The test removes its own class here, since ExpectNothingLeft needs "TestWindow" to be free.
  EXPECT_NE(UnregisterClassA("TestWindow", nullptr), 0) << "the class the probe found is still there";
  ExpectNothingLeft("a class already there");
}

// Level 4 means the switch was read as not set and the probe ran on the level-four profile; only a
// 4-byte DWORD or binary value of 1 skips it.
TEST_F(GpuProbe, OnlyTheFourBytesOfOneInTheSwitchSkipTheProbe) {
  struct Case {
    const char* what;
    DWORD type;
    std::vector<BYTE> data;
    int level;
  };
  const Case cases[] = {
      {"DWORD 1", REG_DWORD, {1, 0, 0, 0}, 0},
      {"4 bytes of binary 1", REG_BINARY, {1, 0, 0, 0}, 0},
      {"DWORD 2", REG_DWORD, {2, 0, 0, 0}, 4},
      {"DWORD 0", REG_DWORD, {0, 0, 0, 0}, 4},
      {"the string \"1\"", REG_SZ, {'1', 0}, 4},
      {"2 bytes of binary 1", REG_BINARY, {1, 0}, 4},
      {"8 bytes of binary 1", REG_BINARY, {1, 0, 0, 0, 0, 0, 0, 0}, 4},
  };
  platform::d3d9::SetAdapter(LevelFourProfile());
  for (const Case& c : cases) {
    testing_support::SetShadeworkSwitch(c.type, c.data);
    // A switch that is set reaches neither the window nor Direct3D: the rule
    // for the window class stays untouched.
    const bool set = c.level == 0;
    // A probe that went past the switch would also give 0 here, by failing to register its class;
    // the pending rule is what tells the two apart.
    if (set) platform::fault::FailNext("RegisterClassExA", ERROR_NOT_ENOUGH_MEMORY, "TestWindow");
    EXPECT_EQ(Probe(), c.level) << c.what;
    if (set) {
      EXPECT_TRUE(calls_.empty()) << c.what;
      EXPECT_TRUE(platform::fault::Take("RegisterClassExA", "TestWindow"))
          << c.what << ": a window class was asked for";
    }
    // Runs for the not-set cases too, where the probe went through the whole path on the
    // level-four adapter.
    ExpectNothingLeft(c.what);
  }
}

// Three states in turn: no key at all, an empty key, and a value the private registry cannot
// parse; each must read as not set and leave the probe at level 4.
TEST_F(GpuProbe, AMissingOrUnreadableSwitchIsNotSet) {
  platform::d3d9::SetAdapter(LevelFourProfile());
  EXPECT_EQ(Probe(), 4) << "no key";
  {
    // The key is only created; ScopedKey closes it at the end of the block, leaving the key with
    // no values.
    platform::registry::ScopedKey key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, key.out(), nullptr),
              ERROR_SUCCESS);
  }
  EXPECT_EQ(Probe(), 4) << "no value";
  // "dword:zz" is not hexadecimal, so the value cannot be read as a DWORD.
  registry_.dir().Write("registry.reg", "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\" +
                                            std::string(kSettingsKey) + "]\n\"ShadeworkDisable\"=dword:zz\n");
  EXPECT_EQ(Probe(), 4) << "a damaged registry file";
  ExpectNothingLeft("a missing switch");
}

}  // namespace
