/*
 * Implements the layer's 2D texture. The constructor checks format, size, usage and pool and then
 * builds the whole chain of levels at once, each one a Surface owned here and counted by the
 * texture. Every per-level call checks its index through Level inside Call, so a bad index fails
 * the way the call fails. Locks take the device mutex before going to the level's own Lock.
 */
#include "platform/d3d9/Texture.h"

#include <algorithm>
#include <mutex>

#include "platform/d3d9/Device.h"

namespace platform::d3d9 {

Texture::Texture(Device& device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : DeviceObject(device, true) {
  Require(format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8, D3DERR_NOTAVAILABLE);
  Require(width > 0 && height > 0 && width <= kMaxSurfaceSize && height <= kMaxSurfaceSize);
  Require((usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC)) == 0 && pool <= D3DPOOL_SCRATCH);
  // Render-target textures live in the default pool, as on a card.
  Require(!(usage & D3DUSAGE_RENDERTARGET) || pool == D3DPOOL_DEFAULT);
  // Levels in a full chain: for 256 x 64, halving 256 down to 1 takes 8 steps, giving 9 levels.
  UINT full = 1;
  for (UINT size = std::max(width, height); size > 1; size /= 2) ++full;
  // Zero asks for the full chain; any larger count is cut down to it.
  UINT count = levels == 0 ? full : std::min(levels, full);
  // A level in the default pool is lockable only when the texture is dynamic.
  bool lockable = pool != D3DPOOL_DEFAULT || (usage & D3DUSAGE_DYNAMIC);
  for (UINT i = 0; i < count; ++i) {
    // Each level halves both sides but never goes below 1: for 256 x 64, level 3 is 32 x 8 and
    // level 7 is 2 x 1.
    D3DSURFACE_DESC desc{format, D3DRTYPE_SURFACE, usage, pool, D3DMULTISAMPLE_NONE, 0,
                         std::max(width >> i, 1u), std::max(height >> i, 1u)};
    levels_.push_back(std::make_unique<Surface>(device, *this, desc, lockable));
  }
}

Texture::~Texture() = default;

STDMETHODIMP Texture::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid == IID_IUnknown || riid == IID_IDirect3DResource9 || riid == IID_IDirect3DBaseTexture9 ||
      riid == IID_IDirect3DTexture9)
    *ppv = static_cast<IDirect3DTexture9*>(this);
  if (!*ppv) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

STDMETHODIMP Texture::GetDevice(IDirect3DDevice9** ppDevice) {
  return Call("IDirect3DTexture9::GetDevice", {}, [&] { return Args(Ptr{ppDevice}); },
              [&] { return GetDeviceRef(ppDevice); });
}

Surface& Texture::Level(UINT level) {
  Require(level < levels_.size());
  return *levels_[level];
}

STDMETHODIMP Texture::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) {
  return Call("IDirect3DTexture9::GetLevelDesc", {}, [&] { return Args(Level, Ptr{pDesc}); }, [&] {
    Require(pDesc != nullptr);
    *pDesc = this->Level(Level).desc();
    return D3D_OK;
  });
}

STDMETHODIMP Texture::GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) {
  return Call("IDirect3DTexture9::GetSurfaceLevel", {}, [&] { return Args(Level, Ptr{ppSurfaceLevel}); }, [&] {
    Require(ppSurfaceLevel != nullptr);
    Surface& level = this->Level(Level);
    // The caller gets its own reference to the level and must release it.
    level.AddRef();
    *ppSurfaceLevel = &level;
    return D3D_OK;
  });
}

STDMETHODIMP Texture::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
  return Call("IDirect3DTexture9::LockRect", {}, [&] { return Args(Level, Ptr{pLockedRect}, Ptr{pRect}, Hex{Flags}); },
              [&] {
                std::lock_guard lock(device().mutex());
                this->Level(Level).Lock(pLockedRect, pRect);
                return D3D_OK;
              });
}

STDMETHODIMP Texture::UnlockRect(UINT Level) {
  return Call("IDirect3DTexture9::UnlockRect", {}, [&] { return Args(Level); }, [&] {
    std::lock_guard lock(device().mutex());
    this->Level(Level).Unlock();
    return D3D_OK;
  });
}

Texture* TextureOf(IDirect3DBaseTexture9* texture, const Device& device) {
  // A null texture gives null rather than a fault, unlike SurfaceOf.
  if (!texture) return nullptr;
  auto* own = dynamic_cast<Texture*>(texture);
  Require(own != nullptr && &own->device() == &device);
  return own;
}

}  // namespace platform::d3d9
