// ID3DXRenderToSurface: draws into a surface with a depth surface of its own,
// and puts the device's target back afterwards.
#include <mutex>

#include "platform/com/ComRef.h"
#include "platform/com/RefCounted.h"
#include "platform/d3d9/Device.h"
#include "platform/d3dx9/d3dx9.h"

namespace platform::d3dx9 {
namespace {

using namespace platform::d3d9;
using platform::com::ComRef;

// Holds one device reference, the description it was made with, an optional depth surface of its
// own, and the target, depth surface and viewport saved by BeginScene until EndScene puts them
// back.
class RenderToSurface final : public platform::com::RefCounted<ID3DXRenderToSurface>, public Tracked {
 public:
  // The depth surface is made only when the description asks for one, so depth_ can stay empty;
  // BeginScene then sets no depth surface at all. A failing creation throws out of the
  // constructor, so no object is handed out.
  RenderToSurface(IDirect3DDevice9* device, const D3DXRTS_DESC& desc) : device_(ComRef<IDirect3DDevice9>::Share(device)), desc_(desc) {
    if (desc.DepthStencil)
      ThrowIfFailed(device->CreateDepthStencilSurface(desc.Width, desc.Height, desc.DepthStencilFormat,
                                                       D3DMULTISAMPLE_NONE, 0, FALSE, depth_.put(), nullptr));
  }

  STDMETHODIMP GetDevice(IDirect3DDevice9** ppDevice) override {
    return Call("ID3DXRenderToSurface::GetDevice", {}, [&] { return Args(Ptr{ppDevice}); }, [&] {
      Require(ppDevice != nullptr);
      // The caller gets a reference of its own and must release it.
      device_->AddRef();
      *ppDevice = device_.get();
      return D3D_OK;
    });
  }

  STDMETHODIMP GetDesc(D3DXRTS_DESC* pDesc) override {
    return Call("ID3DXRenderToSurface::GetDesc", {}, [&] { return Args(Ptr{pDesc}); }, [&] {
      Require(pDesc != nullptr);
      *pDesc = desc_;
      return D3D_OK;
    });
  }

  STDMETHODIMP BeginScene(IDirect3DSurface9* pSurface, const D3DVIEWPORT9* pViewport) override {
    return Call("ID3DXRenderToSurface::BeginScene", {}, [&] { return Args(Ptr{pSurface}, pViewport); }, [&] {
      Device& device = DeviceOf(device_.get());
      // Holding the device's lock for the whole swap keeps other calls on the same device from
      // running between the save and the set.
      std::lock_guard lock(device.mutex());
      // A second BeginScene before EndScene is refused; the test sees D3DERR_INVALIDCALL.
      Require(!inScene_);
      // The surface must be one of this device, of the size and format described.
      Surface& target = SurfaceOf(pSurface, device);
      Require(target.desc().Width == desc_.Width && target.desc().Height == desc_.Height &&
              target.desc().Format == desc_.Format);
      ThrowIfFailed(device.GetRenderTarget(0, savedTarget_.put()));
      HRESULT hr = device.GetDepthStencilSurface(savedDepth_.put());
      // D3DERR_NOTFOUND means the device has no depth surface; savedDepth_ then stays empty and
      // EndScene restores none.
      if (hr != D3DERR_NOTFOUND) ThrowIfFailed(hr);
      ThrowIfFailed(device.GetViewport(&savedViewport_));
      ThrowIfFailed(device.SetRenderTarget(0, pSurface));
      ThrowIfFailed(device.SetDepthStencilSurface(depth_.get()));
      // With no viewport given, the one left by SetRenderTarget covers the whole surface; the test
      // reads back 8 × 6.
      if (pViewport) ThrowIfFailed(device.SetViewport(pViewport));
      ThrowIfFailed(device.BeginScene());
      // Set only after every step above succeeded, so a failure leaves the object out of its
      // scene.
      inScene_ = true;
      return D3D_OK;
    });
  }

  STDMETHODIMP EndScene(DWORD MipFilter) override {
    return Call("ID3DXRenderToSurface::EndScene", {}, [&] { return Args(Hex{MipFilter}); }, [&] {
      Device& device = DeviceOf(device_.get());
      std::lock_guard lock(device.mutex());
      Require(inScene_);
      // Cleared before the device calls, so a failing restore still lets the next BeginScene
      // through.
      inScene_ = false;
      ThrowIfFailed(device.EndScene());
      ThrowIfFailed(device.SetRenderTarget(0, savedTarget_.get()));
      ThrowIfFailed(device.SetDepthStencilSurface(savedDepth_.get()));
      // Restored after the render target, because setting target 0 resets the viewport to that
      // target's size.
      ThrowIfFailed(device.SetViewport(&savedViewport_));
      // Dropping the references keeps the saved surfaces from being held alive between scenes.
      savedTarget_.reset();
      savedDepth_.reset();
      return D3D_OK;
    });
  }

 private:
  ComRef<IDirect3DDevice9> device_;
  D3DXRTS_DESC desc_;
  ComRef<IDirect3DSurface9> depth_;
  ComRef<IDirect3DSurface9> savedTarget_;
  ComRef<IDirect3DSurface9> savedDepth_;
  D3DVIEWPORT9 savedViewport_{};
  bool inScene_ = false;
};

}  // namespace
}  // namespace platform::d3dx9

using namespace platform::d3d9;

HRESULT D3DXCreateRenderToSurface(IDirect3DDevice9* pDevice, UINT Width, UINT Height, D3DFORMAT Format,
                                  BOOL DepthStencil, D3DFORMAT DepthStencilFormat,
                                  ID3DXRenderToSurface** ppRenderToSurface) {
  return Call("D3DXCreateRenderToSurface", {},
              [&] { return Args(Ptr{pDevice}, Width, Height, Format, DepthStencil, DepthStencilFormat, Ptr{ppRenderToSurface}); },
              [&] {
                // The output is cleared first so any later failing check leaves it null.
                Require(ppRenderToSurface != nullptr);
                *ppRenderToSurface = nullptr;
                DeviceOf(pDevice);
                // Only the two 32-bit colour formats are accepted; a zero width or height fails,
                // as the test's 0 × 6 shows.
                Require(Width > 0 && Height > 0 && (Format == D3DFMT_A8R8G8B8 || Format == D3DFMT_X8R8G8B8));
                D3DXRTS_DESC desc{Width, Height, Format, DepthStencil, DepthStencilFormat};
                *ppRenderToSurface = new platform::d3dx9::RenderToSurface(pDevice, desc);
                return D3D_OK;
              });
}
