/*
 * Checks the Direct3D object against the test control: caps, identifier and display mode follow
 * SetAdapter, CheckDeviceType accepts the display format, and CreateDevice validates its
 * arguments. The tests also cover fault injection on each entry point and the call log. Every test
 * opens a ControlScope before it creates anything.
 */
#include "platform/d3d9/Direct3D.h"

#include <gtest/gtest.h>

#include "platform/d3d9/testing/DeviceFixture.h"

namespace platform::d3d9 {
namespace {

using testing::ComRef;
using testing::HiddenWindow;

TEST(Direct3D, ReportsTheAdapterTheTestSets) {
  ControlScope control;
  // The baseline is taken inside the scope, so objects left alive by earlier tests do not shift
  // the count that is checked at the end.
  long baseline = LiveObjectCount();
  {
    ComRef<IDirect3D9> d3d = ComRef<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
    ASSERT_TRUE(d3d);
    EXPECT_EQ(LiveObjectCount(), baseline + 1);
    D3DCAPS9 caps{};
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    // The default adapter reports hardware transform and lighting and version 2.0 vertex and pixel
    // shaders.
    EXPECT_EQ(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_EQ(caps.VertexShaderVersion, D3DVS_VERSION(2, 0));
    EXPECT_EQ(caps.PixelShaderVersion, D3DPS_VERSION(2, 0));

    // These settings change an existing object: the next GetDeviceCaps call already reports them,
    // with no need to recreate d3d.
    AdapterSettings settings;
    settings.devCaps = 0;
    settings.pixelShaderVersion = D3DPS_VERSION(1, 4);
    settings.vendorId = 0x8086;
    settings.deviceId = 0x2572;
    settings.displayFormat = D3DFMT_A8R8G8B8;
    SetAdapter(settings);
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.DevCaps, 0u);
    EXPECT_EQ(caps.PixelShaderVersion, D3DPS_VERSION(1, 4));
    D3DADAPTER_IDENTIFIER9 id{};
    ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
    EXPECT_EQ(id.VendorId, 0x8086u);
    EXPECT_EQ(id.DeviceId, 0x2572u);
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Format, D3DFMT_A8R8G8B8);

    // Index 1 is past the one adapter, so each query returns D3DERR_INVALIDCALL.
    EXPECT_EQ(d3d->GetAdapterDisplayMode(1, &mode), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->GetAdapterIdentifier(1, 0, &id), D3DERR_INVALIDCALL);
  }
  EXPECT_EQ(LiveObjectCount(), baseline);
  // A version argument of 30 makes the factory return null.
  EXPECT_EQ(Direct3DCreate9(30), nullptr);
}

TEST(Direct3D, CheckDeviceTypeOffersTheDisplayFormat) {
  ControlScope control;
  ComRef<IDirect3D9> d3d = ComRef<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
  struct Case {
    UINT adapter;
    D3DDEVTYPE type;
    D3DFORMAT adapterFormat, backFormat;
    BOOL windowed;
    HRESULT want;
  };
  // With the default X8R8G8B8 display, an X8R8G8B8 or A8R8G8B8 back buffer is accepted. A REF
  // device, or an R5G6B5 format on either side, is not available, and adapter 1 is an invalid
  // call.
  const Case cases[] = {
      {0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE, D3D_OK},
      {0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, TRUE, D3D_OK},
      {1, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE, D3DERR_INVALIDCALL},
      {0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE, D3DERR_NOTAVAILABLE},
      {0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, TRUE, D3DERR_NOTAVAILABLE},
      {0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, TRUE, D3DERR_NOTAVAILABLE},
  };
  // The streamed arguments identify which case failed.
  for (const Case& c : cases)
    EXPECT_EQ(d3d->CheckDeviceType(c.adapter, c.type, c.adapterFormat, c.backFormat, c.windowed), c.want)
        << c.adapter << " " << c.type << " " << c.adapterFormat << " " << c.backFormat;
}

TEST(Direct3D, EveryCallCanBeMadeToFail) {
  ControlScope control;
  platform::fault::Scope faults;
  HiddenWindow window;
  // FailNext fails only the next call of the named entry, so the factory call at 112 succeeds.
  platform::fault::FailNext("Direct3DCreate9", E_FAIL);
  EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
  ComRef<IDirect3D9> d3d = ComRef<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
  ASSERT_TRUE(d3d);

  // The second GetDeviceCaps fails, as a rule with a skip count says.
  platform::fault::Inject({"IDirect3D9::GetDeviceCaps", D3DERR_NOTAVAILABLE, 1, 1, ""});
  D3DCAPS9 caps{};
  EXPECT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  // The rule skips one call, fails one, and then lapses, which the third call at 120 shows.
  EXPECT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);

  D3DDISPLAYMODE mode{};
  D3DADAPTER_IDENTIFIER9 id{};
  platform::fault::FailNext("IDirect3D9::GetAdapterDisplayMode", E_FAIL);
  EXPECT_EQ(d3d->GetAdapterDisplayMode(0, &mode), E_FAIL);
  platform::fault::FailNext("IDirect3D9::GetAdapterIdentifier", E_FAIL);
  EXPECT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), E_FAIL);
  platform::fault::FailNext("IDirect3D9::CheckDeviceType", D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE), D3DERR_NOTAVAILABLE);
  platform::fault::FailNext("IDirect3D9::CreateDevice", D3DERR_OUTOFVIDEOMEMORY);
  auto pp = testing::WindowedParameters();
  ComRef<IDirect3DDevice9> device;
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window.get(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, device.put()),
            D3DERR_OUTOFVIDEOMEMORY);
  // A failed CreateDevice leaves the out pointer empty.
  EXPECT_FALSE(device);

  device = testing::MakeDevice(d3d.get(), window.get());
  platform::fault::FailNext("IDirect3DDevice9::Present", D3DERR_DEVICELOST);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  // The injected failure covers one Present only, so the next Present succeeds.
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST(Direct3D, CreateDeviceChecksItsArguments) {
  ControlScope control;
  // The window is 700 × 500, and the implicit back buffer, viewport and depth surface take that
  // size.
  HiddenWindow window(700, 500);
  ComRef<IDirect3D9> d3d = ComRef<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
  auto pp = testing::WindowedParameters();
  ComRef<IDirect3DDevice9> device;
  struct Case {
    HWND window;
    DWORD flags;
    HRESULT want;
  };
  // CreateDevice rejects a null focus window, no vertex-processing flag, and both
  // vertex-processing flags together.
  const Case cases[] = {
      {nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DERR_INVALIDCALL},
      {window.get(), 0, D3DERR_INVALIDCALL},
      {window.get(), D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DERR_INVALIDCALL},
  };
  for (const Case& c : cases)
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, c.window, c.flags, &pp, device.put()), c.want);

  // Hardware vertex processing needs an adapter that has it.
  AdapterSettings settings;
  // Clearing devCaps removes hardware transform and lighting, so hardware vertex processing is
  // refused while software processing is still accepted.
  settings.devCaps = 0;
  SetAdapter(settings);
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window.get(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, device.put()),
            D3DERR_INVALIDCALL);
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window.get(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, device.put()),
            D3D_OK);

  // The implicit back buffer takes the window's size and the display format.
  ComRef<IDirect3DSurface9> back;
  ASSERT_EQ(device->GetRenderTarget(0, back.put()), D3D_OK);
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 700u);
  EXPECT_EQ(desc.Height, 500u);
  EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
  D3DVIEWPORT9 viewport{};
  device->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 700u);
  EXPECT_EQ(viewport.Height, 500u);
  ComRef<IDirect3DSurface9> depth;
  ASSERT_EQ(device->GetDepthStencilSurface(depth.put()), D3D_OK);
  depth->GetDesc(&desc);
  EXPECT_EQ(desc.Format, D3DFMT_D16);
  EXPECT_EQ(desc.Width, 700u);
}

TEST(Direct3D, TheCallLogKeepsNamedCallsInOrder) {
  ControlScope control;
  HiddenWindow window;
  ComRef<IDirect3D9> d3d = ComRef<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
  auto device = testing::MakeDevice(d3d.get(), window.get());
  // Only calls made between StartCallLog and StopCallLog are logged, so the BeginScene at 202 does
  // not appear.
  StartCallLog();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_ARGB(255, 214, 214, 221), 1.0f, 0);
  device->BeginScene();
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->EndScene();
  device->Present(nullptr, nullptr, nullptr, nullptr);
  StopCallLog();
  device->BeginScene();
  // Clear's flags TARGET | ZBUFFER print as 0x3, and ARGB(255, 214, 214, 221) prints as
  // 0xFFD6D6DD. The z value 1.0f prints as 1. SetRenderState prints its state and value in
  // decimal: cull mode 22, none 1.
  const std::vector<std::string> want = {
      "IDirect3DDevice9::Clear(0, NULL, 0x3, 0xFFD6D6DD, 1, 0)",
      "IDirect3DDevice9::BeginScene()",
      "IDirect3DDevice9::SetRenderState(22, 1)",
      "IDirect3DDevice9::EndScene()",
      "IDirect3DDevice9::Present(NULL, NULL, NULL, NULL)",
  };
  EXPECT_EQ(TakeCallLog(), want);
  // TakeCallLog empties the log, so a second take is empty.
  EXPECT_TRUE(TakeCallLog().empty());
}

}  // namespace
}  // namespace platform::d3d9
