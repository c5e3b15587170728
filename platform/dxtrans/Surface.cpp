/*
 * Implements an in-memory IDXSurface whose samples live in one zero-filled byte vector, reached
 * only through SamplePointer objects that LockSurface makes. LockSurface checks the flags, the
 * interface and the area before it takes a reader or writer lock, which is counted under
 * lockMutex_. Each pointer holds a reference on the surface and gives its lock back through Unlock
 * when it goes. Read locks share, a write lock excludes all others, and ending a write lock
 * advances the generation id.
 */
#include "platform/dxtrans/Surface.h"

#include <chrono>
#include <new>

#include "platform/base/fault.h"
#include "platform/dxtrans/SampleFormat.h"
#include "platform/dxtrans/SamplePointer.h"

namespace platform::dxtrans {
namespace {

// The locked area of a surface of the given size, or false when `bounds` reach outside it.
bool LockArea(const DXBNDS* bounds, LONG width, LONG height, RECT& area) {
  // A null bounds locks the whole surface: 0,0 to width,height.
  if (!bounds) {
    area = {0, 0, width, height};
    return true;
  }
  // Only discrete bounds are accepted, and only their x and y ranges are checked and used; z and t
  // are ignored.
  if (bounds->eType != DXBT_DISCRETE) return false;
  const DXDBND& x = bounds->u.D[DXB_X];
  const DXDBND& y = bounds->u.D[DXB_Y];
  // Max may equal the side, so on a 3-wide surface x {0,3} passes while {0,4} and a reversed {2,1}
  // fail; an empty range such as {1,1} passes.
  if (x.Min < 0 || x.Min > x.Max || x.Max > width) return false;
  if (y.Min < 0 || y.Min > y.Max || y.Max > height) return false;
  area = {x.Min, y.Min, x.Max, y.Max};
  return true;
}

}  // namespace

// The vector is value-initialised, so the surface starts zeroed; pitch × height is multiplied in
// size_t so it cannot overflow LONG.
Surface::Surface(LONG width, LONG height, DXSAMPLEFORMATENUM format, LONG pitch)
    : width_(width),
      height_(height),
      format_(format),
      pitch_(pitch),
      bytesPerSample_(BytesPerSample(format)),
      bytes_(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height)) {}

STDMETHODIMP Surface::QueryInterface(REFIID riid, void** ppv) {
  // IDXSurface derives from IDXBaseObject, so base-object requests are answered with the
  // IDXSurface pointer of the same object.
  return LayerObject::QueryInterface(riid == IID_IDXBaseObject ? IID_IDXSurface : riid, ppv);
}

STDMETHODIMP Surface::GetGenerationId(ULONG* pID) {
  if (!pID) return E_POINTER;
  *pID = generation_;
  return S_OK;
}

STDMETHODIMP Surface::IncrementGenerationId(BOOL) {
  ++generation_;
  return S_OK;
}

STDMETHODIMP Surface::GetObjectSize(ULONG* pcbSize) {
  if (!pcbSize) return E_POINTER;
  *pcbSize = static_cast<ULONG>(bytes_.size());
  return S_OK;
}

STDMETHODIMP Surface::GetPixelFormat(GUID* pFormatID, DXSAMPLEFORMATENUM* pSampleFormatEnum) {
  // A pending fault rule for this call returns its code before any output is written.
  if (auto code = fault::Take("IDXSurface::GetPixelFormat")) return *code;
  if (pFormatID) *pFormatID = FormatId(format_);
  if (pSampleFormatEnum) *pSampleFormatEnum = format_;
  return S_OK;
}

STDMETHODIMP Surface::GetBounds(DXBNDS* pBounds) {
  if (!pBounds) return E_POINTER;
  if (auto code = fault::Take("IDXSurface::GetBounds")) return *code;
  *pBounds = DXBNDS{DXBT_DISCRETE, {{{0, width_}, {0, height_}, {0, 1}, {0, 1}}}};
  return S_OK;
}

STDMETHODIMP Surface::LockSurface(const DXBNDS* pBounds, ULONG ulTimeOut, DWORD dwFlags, REFIID riid,
                                  void** ppPointer, ULONG* pulGenerationId) {
  if (!ppPointer) return E_POINTER;
  *ppPointer = nullptr;
  const bool write = (dwFlags & DXLOCKF_READWRITE) != 0;
  // The fault check names the lock kind, so a rule can target read locks or write locks alone.
  if (auto code = fault::Take("IDXSurface::LockSurface", write ? "DXLOCKF_READWRITE" : "DXLOCKF_READ")) return *code;
  // Only DXLOCKF_READWRITE bits are allowed; a flag word of 0 asks for a read lock.
  if ((dwFlags & ~DXLOCKF_READWRITE) != 0) return E_INVALIDARG;
  // A read lock offers only IDXARGBReadPtr, while a write lock offers either pointer interface.
  if (riid != IID_IDXARGBReadPtr && !(write && riid == IID_IDXARGBReadWritePtr)) return E_NOINTERFACE;
  RECT area;
  if (!LockArea(pBounds, width_, height_, area)) return E_INVALIDARG;
  // Every check that needs no undoing comes first, so a refused call never leaves a lock counted.
  // A timeout that passes with the lock still taken gives ERROR_BUSY.
  if (!Lock(write, ulTimeOut)) return HRESULT_FROM_WIN32(ERROR_BUSY);
  try {
    // From here on the pointer owns the lock and gives it back through Unlock when it goes.
    auto pointer = com::ComRef<SamplePointer>::Adopt(new SamplePointer(com::ComRef<Surface>::Share(this), area, write));
    if (pulGenerationId) *pulGenerationId = generation_;
    return pointer->QueryInterface(riid, ppPointer);
  } catch (const std::bad_alloc&) {
    // Only the allocation can throw here, so the lock taken above is given back by hand.
    Unlock(write);
    return E_OUTOFMEMORY;
  }
}

bool Surface::Lock(bool write, ULONG timeout) {
  std::unique_lock lock(lockMutex_);
  // A reader waits only for a writer; a writer waits for the writer and every reader.
  auto free = [&] { return !writer_ && (!write || readers_ == 0); };
  // Any timeout other than INFINITE is a limit in milliseconds; 0 just tests the predicate once.
  if (timeout == INFINITE)
    unlocked_.wait(lock, free);
  else if (!unlocked_.wait_for(lock, std::chrono::milliseconds(timeout), free))
    return false;
  if (write)
    writer_ = true;
  else
    ++readers_;
  return true;
}

void Surface::Unlock(bool write) {
  {
    std::lock_guard lock(lockMutex_);
    if (write) {
      writer_ = false;
      // Advanced so anyone reading the id can tell the samples may have changed.
      ++generation_;
    } else {
      --readers_;
    }
  }
  // Notifies after the mutex is released, and wakes all waiters because several readers may go on
  // together.
  unlocked_.notify_all();
}

}  // namespace platform::dxtrans
