#pragma once
// A surface in memory: width × height samples of one format, rows `pitch`
// bytes apart, zero-filled when made. Locks are counted here; the sample
// pointers (SamplePointer) reach the rows.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/com/LayerObject.h"
#include "platform/dxtrans/dxtrans.h"

namespace platform::dxtrans {

class Surface final : public com::LayerObject<IDXSurface> {
 public:
  // `pitch` is at least width × BytesPerSample(format). Throws std::bad_alloc.
  Surface(LONG width, LONG height, DXSAMPLEFORMATENUM format, LONG pitch);

  // IDXBaseObject is answered by the surface's IDXSurface.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;

  // IDXBaseObject
  STDMETHODIMP GetGenerationId(ULONG* pID) override;
  STDMETHODIMP IncrementGenerationId(BOOL bRefresh) override;
  STDMETHODIMP GetObjectSize(ULONG* pcbSize) override;
  // IDXSurface
  STDMETHODIMP GetPixelFormat(GUID* pFormatID, DXSAMPLEFORMATENUM* pSampleFormatEnum) override;
  STDMETHODIMP GetBounds(DXBNDS* pBounds) override;
  STDMETHODIMP LockSurface(const DXBNDS* pBounds, ULONG ulTimeOut, DWORD dwFlags, REFIID riid, void** ppPointer,
                           ULONG* pulGenerationId) override;

  DXSAMPLEFORMATENUM format() const { return format_; }
  LONG pitch() const { return pitch_; }
  BYTE* At(LONG x, LONG y) { return bytes_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch_) +
                                    static_cast<std::size_t>(x) * static_cast<std::size_t>(bytesPerSample_); }
  // Called by the sample pointer that held the lock, when it goes.
  void Unlock(bool write);

 private:
  bool Lock(bool write, ULONG timeout);

  const LONG width_;
  const LONG height_;
  const DXSAMPLEFORMATENUM format_;
  const LONG pitch_;
  const int bytesPerSample_;
  std::vector<BYTE> bytes_;
  std::atomic<ULONG> generation_{1};

  std::mutex lockMutex_;
  std::condition_variable unlocked_;
  int readers_ = 0;
  bool writer_ = false;
};

}  // namespace platform::dxtrans
