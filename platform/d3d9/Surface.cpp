/*
 * Implements the layer's surface: its own pixel image, the COM identity and descriptor calls, and
 * locking. Public calls go through Call with a logged name and arguments. LockRect and UnlockRect
 * take the device mutex and then use Lock and Unlock, which texture levels also use. A fill left
 * pending by a clear is applied before a lock hands out pixels.
 */
#include "platform/d3d9/Surface.h"

#include <algorithm>
#include <mutex>

#include "platform/d3d9/Device.h"
#include "platform/d3d9/ThreadPool.h"

namespace platform::d3d9 {

Surface::Surface(Device& device, const D3DSURFACE_DESC& desc, bool lockable, bool callerHolds)
    : DeviceObject(device, callerHolds), desc_(desc), image_(desc.Format, desc.Width, desc.Height),
      lockable_(lockable) {}

Surface::Surface(Device& device, DeviceObject& texture, const D3DSURFACE_DESC& desc, bool lockable)
    : DeviceObject(device, texture), desc_(desc), image_(desc.Format, desc.Width, desc.Height), lockable_(lockable) {}

Surface::~Surface() = default;

STDMETHODIMP Surface::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // All three interfaces give the same IDirect3DSurface9 pointer, and a match is AddRef'd for the
  // caller.
  if (riid == IID_IUnknown || riid == IID_IDirect3DResource9 || riid == IID_IDirect3DSurface9)
    *ppv = static_cast<IDirect3DSurface9*>(this);
  if (!*ppv) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

STDMETHODIMP Surface::GetDevice(IDirect3DDevice9** ppDevice) {
  return Call("IDirect3DSurface9::GetDevice", {}, [&] { return Args(Ptr{ppDevice}); },
              [&] { return GetDeviceRef(ppDevice); });
}

STDMETHODIMP Surface::GetDesc(D3DSURFACE_DESC* pDesc) {
  return Call("IDirect3DSurface9::GetDesc", {}, [&] { return Args(Ptr{pDesc}); }, [&] {
    Require(pDesc != nullptr);
    *pDesc = desc_;
    return D3D_OK;
  });
}

STDMETHODIMP Surface::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
  return Call("IDirect3DSurface9::LockRect", {}, [&] { return Args(Ptr{pLockedRect}, Ptr{pRect}, Hex{Flags}); },
              [&] {
                std::lock_guard lock(device().mutex());
                Lock(pLockedRect, pRect);
                return D3D_OK;
              });
}

STDMETHODIMP Surface::UnlockRect() {
  return Call("IDirect3DSurface9::UnlockRect", {}, [] { return std::string(); }, [&] {
    std::lock_guard lock(device().mutex());
    Unlock();
    return D3D_OK;
  });
}

void Surface::ApplyPendingFill() const {
  if (!pendingFill_) return;
  // Cleared before filling, so the fill is applied once; 100 rows make 4 bands of 32, the last
  // covering rows 96 to 99.
  const std::uint32_t value = *std::exchange(pendingFill_, std::nullopt);
  // The const image() calls this, so the image is written through a cast, as the mutable
  // pendingFill_ allows.
  Image& image = const_cast<Image&>(image_);
  constexpr int kBand = 32;
  ParallelFor((image.height() + kBand - 1) / kBand,
              [&](int band) { FillRows(image, band * kBand, std::min(image.height(), (band + 1) * kBand), value); });
}

void Surface::Lock(D3DLOCKED_RECT* locked, const RECT* rect) {
  // Only one lock at a time, and only on a lockable surface; Flags is not used.
  Require(locked != nullptr && lockable_ && !locked_);
  ApplyPendingFill();
  RECT area{0, 0, image_.width(), image_.height()};
  if (rect) {
    // The rectangle must be non-empty and inside the surface, with right and bottom exclusive.
    Require(rect->left >= 0 && rect->top >= 0 && rect->left < rect->right && rect->top < rect->bottom &&
            rect->right <= area.right && rect->bottom <= area.bottom);
    area = *rect;
  }
  locked->Pitch = image_.pitch();
  // Rows keep the image's full pitch; pBits points at (left, top), so left 10 in a 4-byte format
  // is 40 bytes into row top.
  locked->pBits = image_.Row(area.top) + static_cast<std::ptrdiff_t>(area.left) * BytesPerPixel(desc_.Format);
  locked_ = true;
}

void Surface::Unlock() {
  Require(locked_);
  locked_ = false;
}

Surface& SurfaceOf(IDirect3DSurface9* surface, const Device& device) {
  auto* own = dynamic_cast<Surface*>(surface);
  // A null pointer fails the cast and so fails this check too.
  Require(own != nullptr && &own->device() == &device);
  return *own;
}

}  // namespace platform::d3d9
