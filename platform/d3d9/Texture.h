#pragma once
// IDirect3DTexture9: a chain of levels, each a surface that shares the
// texture's reference count. Samplers read level 0 only.
#include <memory>
#include <vector>

#include "platform/d3d9/Surface.h"

namespace platform::d3d9 {

class Texture final : public IDirect3DTexture9, public DeviceObject {
 public:
  // `levels` 0 makes the whole chain down to 1 × 1.
  Texture(Device& device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  ~Texture() override;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override { return AddPublic(); }
  STDMETHODIMP_(ULONG) Release() override { return ReleasePublic(); }
  STDMETHODIMP GetDevice(IDirect3DDevice9** ppDevice) override;
  STDMETHODIMP_(D3DRESOURCETYPE) GetType() override { return D3DRTYPE_TEXTURE; }
  STDMETHODIMP_(DWORD) GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
  STDMETHODIMP GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
  STDMETHODIMP GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) override;
  STDMETHODIMP LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
  STDMETHODIMP UnlockRect(UINT Level) override;

  Surface& Level(UINT level);
  const Image& Level0() const { return levels_.front()->image(); }

 private:
  std::vector<std::unique_ptr<Surface>> levels_;
};

// The layer's texture behind an interface pointer (null for none);
// D3DERR_INVALIDCALL for a texture of another device.
Texture* TextureOf(IDirect3DBaseTexture9* texture, const Device& device);

}  // namespace platform::d3d9
