/*
 * Deep-copies and frees AM_MEDIA_TYPE values in COM task memory, and wraps one in MediaType, a
 * value type that owns its format block and pUnk reference. Copying allocates and calls AddRef,
 * moving takes the source's fields and zeroes it, and destruction frees both.
 */
#include <cstring>
#include <new>
#include <utility>

#include "platform/com/com.h"
#include "platform/des/mediatype.h"

HRESULT CopyMediaType(AM_MEDIA_TYPE* dst, const AM_MEDIA_TYPE* src) {
  if (!dst || !src) return E_POINTER;
  if (dst == src) return S_OK;
  // The copy is built aside, so dst is written only once it is complete. On allocation failure dst
  // is zeroed instead.
  AM_MEDIA_TYPE copy = *src;
  copy.pbFormat = nullptr;
  if (src->cbFormat > 0 && src->pbFormat) {
    copy.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(src->cbFormat));
    if (!copy.pbFormat) {
      *dst = AM_MEDIA_TYPE{};
      return E_OUTOFMEMORY;
    }
    std::memcpy(copy.pbFormat, src->pbFormat, src->cbFormat);
  } else {
    // A zero size or a null format pointer both end as a zero size with a null pointer.
    copy.cbFormat = 0;
  }
  if (copy.pUnk) copy.pUnk->AddRef();
  *dst = copy;
  return S_OK;
}

void FreeMediaType(AM_MEDIA_TYPE& mt) {
  if (mt.pbFormat) CoTaskMemFree(mt.pbFormat);
  mt.pbFormat = nullptr;
  mt.cbFormat = 0;
  if (mt.pUnk) mt.pUnk->Release();
  mt.pUnk = nullptr;
}

void DeleteMediaType(AM_MEDIA_TYPE* mt) {
  if (!mt) return;
  FreeMediaType(*mt);
  CoTaskMemFree(mt);
}

namespace platform::des {

MediaType::MediaType() : mt_{} {}

MediaType::MediaType(const AM_MEDIA_TYPE& mt) : mt_{} {
  // Both pointers are non-null here, so a failure can only be E_OUTOFMEMORY.
  if (FAILED(CopyMediaType(&mt_, &mt))) throw std::bad_alloc();
}

MediaType::MediaType(const MediaType& other) : MediaType(other.mt_) {}

MediaType::MediaType(MediaType&& other) noexcept : mt_(other.mt_) { other.mt_ = AM_MEDIA_TYPE{}; }

// The parameter is taken by value, so any throwing copy happens before the call. The swap cannot
// fail, and the old value is freed when the parameter dies.
MediaType& MediaType::operator=(MediaType other) noexcept {
  std::swap(mt_, other.mt_);
  return *this;
}

MediaType::~MediaType() { FreeMediaType(mt_); }

}  // namespace platform::des
