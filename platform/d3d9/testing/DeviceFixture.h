#pragma once
// A hidden window and a Direct3D device on it, as the system makes them, for
// the tests of the Direct3D and D3DX stand-ins.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/fault.h"
#include "platform/com/ComRef.h"
#include "platform/d3d9/D3DControl.h"
#include "platform/d3d9/d3d9.h"
#include "platform/win32/window.h"

namespace platform::d3d9::testing {

using platform::com::ComRef;

class HiddenWindow {
 public:
  HiddenWindow(int width = 64, int height = 48) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "zoral_D3DTEST";
    RegisterClassExA(&wc);  // may exist from another fixture
    window_ = CreateWindowExA(0, "zoral_D3DTEST", "test", 0, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
  }
  ~HiddenWindow() {
    DestroyWindow(window_);
    UnregisterClassA("zoral_D3DTEST", nullptr);
  }
  HWND get() const { return window_; }

 private:
  HWND window_;
};

inline D3DPRESENT_PARAMETERS WindowedParameters(D3DFORMAT format = D3DFMT_X8R8G8B8) {
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferFormat = format;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.Windowed = TRUE;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D16;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
  return pp;
}

inline ComRef<IDirect3DDevice9> MakeDevice(IDirect3D9* d3d, HWND window) {
  auto pp = WindowedParameters();
  ComRef<IDirect3DDevice9> device;
  HRESULT hr = d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                                              D3DCREATE_FPU_PRESERVE | D3DCREATE_MULTITHREADED,
                                 &pp, device.put());
  EXPECT_EQ(hr, D3D_OK);
  return device;
}

// A device on a 64 × 48 hidden window; every Direct3D object made in a test is
// gone when the test ends.
class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    baseline_ = LiveObjectCount();
    d3d_ = ComRef<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
    ASSERT_TRUE(d3d_);
    device_ = MakeDevice(d3d_.get(), window_.get());
    ASSERT_TRUE(device_);
  }
  void TearDown() override {
    device_.reset();
    d3d_.reset();
    EXPECT_EQ(LiveObjectCount(), baseline_) << "Direct3D objects left alive";
  }

  // A lockable render target of the size, set with a D16 depth surface and a
  // full viewport.
  ComRef<IDirect3DSurface9> SetTarget(UINT width, UINT height) {
    ComRef<IDirect3DSurface9> target, depth;
    EXPECT_EQ(device_->CreateRenderTarget(width, height, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, target.put(),
                                          nullptr),
              D3D_OK);
    EXPECT_EQ(device_->CreateDepthStencilSurface(width, height, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, FALSE,
                                                 depth.put(), nullptr),
              D3D_OK);
    EXPECT_EQ(device_->SetRenderTarget(0, target.get()), D3D_OK);
    EXPECT_EQ(device_->SetDepthStencilSurface(depth.get()), D3D_OK);
    return target;
  }

  // The target's pixels read back through a system-memory surface, as
  // 0xAARRGGBB values, row after row.
  std::vector<std::uint32_t> ReadBack(IDirect3DSurface9* target) {
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    ComRef<IDirect3DSurface9> copy;
    EXPECT_EQ(device_->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                   copy.put(), nullptr),
              D3D_OK);
    EXPECT_EQ(device_->GetRenderTargetData(target, copy.get()), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(desc.Width) * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y)
      std::memcpy(&pixels[y * desc.Width], static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch,
                  desc.Width * 4);
    copy->UnlockRect();
    return pixels;
  }

  // A managed A8R8G8B8 texture holding `pixels` (0xAARRGGBB, rows top first).
  ComRef<IDirect3DTexture9> MakeTexture(UINT width, UINT height, const std::vector<std::uint32_t>& pixels) {
    ComRef<IDirect3DTexture9> texture;
    EXPECT_EQ(device_->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.put(), nullptr),
              D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < height; ++y)
      std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, &pixels[y * width], width * 4);
    texture->UnlockRect(0);
    return texture;
  }

  // A vertex buffer holding `vertices` as they are, set as stream 0 with `fvf`.
  template <class Vertex>
  ComRef<IDirect3DVertexBuffer9> SetVertices(const std::vector<Vertex>& vertices, DWORD fvf) {
    ComRef<IDirect3DVertexBuffer9> buffer;
    UINT bytes = static_cast<UINT>(vertices.size() * sizeof(Vertex));
    EXPECT_EQ(device_->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_DEFAULT, buffer.put(), nullptr),
              D3D_OK);
    void* data = nullptr;
    EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, vertices.data(), bytes);
    buffer->Unlock();
    EXPECT_EQ(device_->SetStreamSource(0, buffer.get(), 0, sizeof(Vertex)), D3D_OK);
    EXPECT_EQ(device_->SetFVF(fvf), D3D_OK);
    return buffer;
  }

  platform::fault::Scope faults_;
  ControlScope control_;
  HiddenWindow window_;
  long baseline_ = 0;
  ComRef<IDirect3D9> d3d_;
  ComRef<IDirect3DDevice9> device_;
};

// The quad of the system's renderer: position, normal and three texture sets
// (0: the frame, 1: mirrored left to right, 2: mirrored top to bottom).
struct QuadVertex {
  float x, y, z;
  float nx, ny, nz;
  float u0, v0, u1, v1, u2, v2;
};
inline constexpr DWORD kQuadFvf = 0x312;
inline std::vector<QuadVertex> FullFrameQuad(float z = 0.0f) {
  return {{-1, 1, z, 0, 0, 1, 0, 0, 1, 0, 0, 1},
          {1, 1, z, 0, 0, 1, 1, 0, 0, 0, 1, 1},
          {-1, -1, z, 0, 0, 1, 0, 1, 1, 1, 0, 0},
          {1, -1, z, 0, 0, 1, 1, 1, 0, 1, 1, 0}};
}

}  // namespace platform::d3d9::testing
