#pragma once
// The sample pointer a lock hands out: a position inside the locked area of a
// surface and rectangles unpacked from it or packed into it. It holds the lock
// (and a reference on the surface) until it is released.
#include "platform/com/ComRef.h"
#include "platform/com/RefCounted.h"
#include "platform/dxtrans/Surface.h"

namespace platform::dxtrans {

class SamplePointer final : public com::RefCounted<IDXARGBReadWritePtr> {
 public:
  // Takes over a lock already held on `area` of the surface; `writable` for a
  // read-write lock, which alone answers IDXARGBReadWritePtr.
  SamplePointer(com::ComRef<Surface> surface, const RECT& area, bool writable);
  ~SamplePointer() override;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;

  STDMETHODIMP_(DXSAMPLEFORMATENUM) GetNativeType(DXNATIVETYPEINFO* pInfo) override;
  STDMETHODIMP_(void) MoveToXY(ULONG x, ULONG y) override;
  STDMETHODIMP_(void) UnpackRect(const DXPACKEDRECTDESC* pRectDesc) override;
  STDMETHODIMP_(void) PackRect(const DXPACKEDRECTDESC* pRectDesc) override;

 private:
  // Whether `rect` lies inside the locked area (coordinates relative to it).
  bool Inside(const RECT& rect) const;
  // Calls `call(surface row, first sample, count)` for each row of the
  // described rectangle; nothing when the description is unusable.
  template <class RowCall>
  void ForEachRow(const DXPACKEDRECTDESC* desc, RowCall&& call);

  com::ComRef<Surface> surface_;
  const RECT area_;
  const bool writable_;
  LONG x_ = 0;
  LONG y_ = 0;
};

}  // namespace platform::dxtrans
