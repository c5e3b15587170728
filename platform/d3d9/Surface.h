#pragma once
// IDirect3DSurface9: render targets, depth surfaces, plain surfaces in system
// memory and the levels of textures.
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/d3d9/DeviceObject.h"
#include "platform/d3d9/Image.h"

namespace platform::d3d9 {

class Surface final : public IDirect3DSurface9, public DeviceObject {
 public:
  // A surface of its own; `callerHolds` as for DeviceObject.
  Surface(Device& device, const D3DSURFACE_DESC& desc, bool lockable, bool callerHolds);
  // A level of a texture, counted by it.
  Surface(Device& device, DeviceObject& texture, const D3DSURFACE_DESC& desc, bool lockable);
  ~Surface() override;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override { return AddPublic(); }
  STDMETHODIMP_(ULONG) Release() override { return ReleasePublic(); }
  STDMETHODIMP GetDevice(IDirect3DDevice9** ppDevice) override;
  STDMETHODIMP_(D3DRESOURCETYPE) GetType() override { return D3DRTYPE_SURFACE; }
  STDMETHODIMP GetDesc(D3DSURFACE_DESC* pDesc) override;
  STDMETHODIMP LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
  STDMETHODIMP UnlockRect() override;

  // The lock without the call's log entry and fault rule (a texture's
  // LockRect has its own).
  void Lock(D3DLOCKED_RECT* locked, const RECT* rect);
  void Unlock();

  const D3DSURFACE_DESC& desc() const { return desc_; }
  // The pixels, a fill that Clear left pending applied first.
  Image& image() {
    ApplyPendingFill();
    return image_;
  }
  const Image& image() const {
    ApplyPendingFill();
    return image_;
  }
  // The pixels as they are, a pending fill not applied: for their size and
  // address, or for a draw that takes the fill (TakePendingFill) and applies
  // it itself.
  Image& storedImage() { return image_; }
  // A fill of every pixel with `value` (as FillRows takes it), left for when
  // the pixels are next looked at: a draw that follows a clear fills each
  // band of rows just before drawing it.
  void SetPendingFill(std::uint32_t value) { pendingFill_ = value; }
  std::optional<std::uint32_t> TakePendingFill() { return std::exchange(pendingFill_, std::nullopt); }
  bool IsRenderTarget() const { return (desc_.Usage & D3DUSAGE_RENDERTARGET) != 0; }
  bool IsDepth() const { return (desc_.Usage & D3DUSAGE_DEPTHSTENCIL) != 0; }

 private:
  D3DSURFACE_DESC desc_;
  Image image_;
  bool lockable_;
  bool locked_ = false;
  // Applied by the const image() too: it changes what the pixels are stored
  // as, not what they are.
  mutable std::optional<std::uint32_t> pendingFill_;

  void ApplyPendingFill() const;
};

// The layer's surface behind an interface pointer; D3DERR_INVALIDCALL for none
// or for a surface of another device.
Surface& SurfaceOf(IDirect3DSurface9* surface, const Device& device);

}  // namespace platform::d3d9
