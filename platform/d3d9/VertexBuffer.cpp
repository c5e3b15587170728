/*
 * Backs a vertex buffer with a zero-filled byte array of its full length, made once and never
 * reallocated, so pointers from a lock stay valid for the buffer's life. Lock and Unlock run
 * through Call, which adds the call's log entry and fault rule, and take the device mutex around
 * LockBytes and UnlockBytes, which only check the range and count open locks.
 */
#include "platform/d3d9/VertexBuffer.h"

#include <mutex>

#include "platform/d3d9/Device.h"

namespace platform::d3d9 {

// A vertex buffer larger than this is refused, as a card refuses one larger
// than it can hold.
constexpr UINT kMaxVertexBufferBytes = 64u << 20;

VertexBuffer::VertexBuffer(Device& device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : DeviceObject(device, true), desc_{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage, pool, length, fvf} {
  // Length 0 is refused, as is a pool value past D3DPOOL_SCRATCH.
  Require(length > 0 && pool <= D3DPOOL_SCRATCH);
  Require(length <= kMaxVertexBufferBytes, D3DERR_OUTOFVIDEOMEMORY);
  bytes_ = std::make_unique<std::uint8_t[]>(length);
}

VertexBuffer::~VertexBuffer() = default;

STDMETHODIMP VertexBuffer::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid == IID_IUnknown || riid == IID_IDirect3DResource9 || riid == IID_IDirect3DVertexBuffer9)
    *ppv = static_cast<IDirect3DVertexBuffer9*>(this);
  if (!*ppv) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

STDMETHODIMP VertexBuffer::GetDevice(IDirect3DDevice9** ppDevice) {
  return Call("IDirect3DVertexBuffer9::GetDevice", {}, [&] { return Args(Ptr{ppDevice}); },
              [&] { return GetDeviceRef(ppDevice); });
}

void* VertexBuffer::LockBytes(UINT offset, UINT size) {
  // An offset equal to the size is refused even with size 0, since no byte would be locked.
  Require(offset < desc_.Size);
  // Size 0 means up to the end: with Size 100 and offset 40 it locks 60 bytes, while a size of 70
  // fails the next check. Comparing against Size - offset cannot overflow where offset + size
  // could.
  if (size == 0) size = desc_.Size - offset;
  Require(size <= desc_.Size - offset);
  // Locks nest and exclude nothing; the count only lets UnlockBytes refuse an unlock with no lock
  // open.
  ++locks_;
  return bytes_.get() + offset;
}

void VertexBuffer::UnlockBytes() {
  Require(locks_ > 0);
  --locks_;
}

STDMETHODIMP VertexBuffer::Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) {
  return Call("IDirect3DVertexBuffer9::Lock", {},
              [&] { return Args(OffsetToLock, SizeToLock, Ptr{ppbData}, Hex{Flags}); }, [&] {
                Require(ppbData != nullptr);
                std::lock_guard lock(device().mutex());
                *ppbData = LockBytes(OffsetToLock, SizeToLock);
                return D3D_OK;
              });
}

STDMETHODIMP VertexBuffer::Unlock() {
  // Unlock has no arguments, so its log entry lists none.
  return Call("IDirect3DVertexBuffer9::Unlock", {}, [] { return std::string(); }, [&] {
    std::lock_guard lock(device().mutex());
    UnlockBytes();
    return D3D_OK;
  });
}

STDMETHODIMP VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* pDesc) {
  return Call("IDirect3DVertexBuffer9::GetDesc", {}, [&] { return Args(Ptr{pDesc}); }, [&] {
    Require(pDesc != nullptr);
    *pDesc = desc_;
    return D3D_OK;
  });
}

}  // namespace platform::d3d9
