#pragma once
// The test transform's access to a surface's samples, the way the effect
// modules reach theirs: a whole-surface lock, used in place for the 32-bit
// formats and through a private copy (packed back when writing) otherwise.
#include <vector>

#include "platform/atl/CComPtr.h"
#include "platform/dxtrans/dxtrans.h"

class SampleAccess {
 public:
  SampleAccess(IDXSurface* surface, bool write);
  ~SampleAccess();
  SampleAccess(const SampleAccess&) = delete;
  SampleAccess& operator=(const SampleAccess&) = delete;

  // The lock's result; no samples when it failed.
  HRESULT result() const { return result_; }
  LONG width() const { return width_; }
  LONG height() const { return height_; }
  DXSAMPLE& at(LONG x, LONG y) {
    return reinterpret_cast<DXSAMPLE*>(first_ + static_cast<std::ptrdiff_t>(y) * pitch_)[x];
  }

 private:
  HRESULT result_ = E_UNEXPECTED;
  ATL::CComPtr<IDXARGBReadPtr> pointer_;
  bool write_;
  LONG width_ = 0;
  LONG height_ = 0;
  BYTE* first_ = nullptr;
  LONG pitch_ = 0;  // bytes
  std::vector<DXSAMPLE> copy_;
};
