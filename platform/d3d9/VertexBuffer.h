#pragma once
// IDirect3DVertexBuffer9: bytes that a draw reads as vertices of the FVF.
#include <cstdint>
#include <memory>
#include <span>

#include "platform/d3d9/DeviceObject.h"

namespace platform::d3d9 {

class VertexBuffer final : public IDirect3DVertexBuffer9, public DeviceObject {
 public:
  VertexBuffer(Device& device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
  ~VertexBuffer() override;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override { return AddPublic(); }
  STDMETHODIMP_(ULONG) Release() override { return ReleasePublic(); }
  STDMETHODIMP GetDevice(IDirect3DDevice9** ppDevice) override;
  STDMETHODIMP_(D3DRESOURCETYPE) GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  STDMETHODIMP Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override;
  STDMETHODIMP Unlock() override;
  STDMETHODIMP GetDesc(D3DVERTEXBUFFER_DESC* pDesc) override;

  // The lock without the call's log entry and fault rule (a mesh locks its
  // buffers through calls of its own).
  void* LockBytes(UINT offset, UINT size);
  void UnlockBytes();
  std::span<const std::uint8_t> bytes() const { return {bytes_.get(), desc_.Size}; }

 private:
  D3DVERTEXBUFFER_DESC desc_;
  std::unique_ptr<std::uint8_t[]> bytes_;
  int locks_ = 0;
};

}  // namespace platform::d3d9
