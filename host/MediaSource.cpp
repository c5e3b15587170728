/*
 * MediaSource answers media-source and picture-info calls for one file. Every method first passes
 * through Enter, which records the call and may return a failure a test asked for. It then checks
 * its out-pointer and answers from the MediaItem. When there is no item, as for music, it gives
 * zero-like defaults. Region queries select regions by kind and then by index among those of that
 * kind.
 */
#include "host/MediaSource.h"

#include "platform/win32/codepage.h"

namespace host {

MediaSource::MediaSource(HostState& host, DWORD type, std::filesystem::path file, const MediaItem* item)
    : ComObjectBase(host, "IZRMediaSource"), type_(type), file_(std::move(file)), subject_(file_.filename().string()),
      item_(item) {}

// Every interface except IZRPictureInfo is offered, and IZRPictureInfo only for image sources.
bool MediaSource::Offers(REFIID riid) const { return riid != IID_IZRPictureInfo || type_ == ZR_SOURCE_TYPE_IMAGE; }

std::optional<HRESULT> MediaSource::Enter(const char* call, std::string args) {
  Note(call, std::move(args));
  return Fault(call, subject_);
}

STDMETHODIMP MediaSource::GetType(DWORD* type) {
  if (auto hr = Enter("IZRMediaSource::GetType")) return *hr;
  if (!type) return E_POINTER;
  *type = type_;
  return S_OK;
}

STDMETHODIMP MediaSource::GetName(BSTR* path, BSTR* displayName) {
  if (auto hr = Enter("IZRMediaSource::GetName")) return *hr;
  if (!path) return E_POINTER;
  *path = SysAllocString(platform::Utf8ToWide(file_.string()).c_str());
  // On failure, nothing is handed out.
  if (!*path) return E_OUTOFMEMORY;
  if (displayName) {
    *displayName = SysAllocString(platform::Utf8ToWide(file_.stem().string()).c_str());
    if (!*displayName) {
      // If the display name cannot be allocated, the path is freed, so the caller never receives
      // one string without the other.
      SysFreeString(*path);
      *path = nullptr;
      return E_OUTOFMEMORY;
    }
  }
  return S_OK;
}

STDMETHODIMP MediaSource::GetCountExclusions(DWORD* count) {
  if (auto hr = Enter("IZRMediaSource::GetCountExclusions")) return *hr;
  if (!count) return E_POINTER;
  *count = item_ ? item_->ExclusionCount() : 0;
  return S_OK;
}

STDMETHODIMP MediaSource::GetHasSync(BOOL* hasSync) {
  if (auto hr = Enter("IZRMediaSource::GetHasSync")) return *hr;
  if (!hasSync) return E_POINTER;
  *hasSync = (item_ && item_->isVideo && item_->hasSync) ? TRUE : FALSE;
  return S_OK;
}

STDMETHODIMP MediaSource::GetRotation(double* degrees) {
  if (auto hr = Enter("IZRMediaSource2::GetRotation")) return *hr;
  if (!degrees) return E_POINTER;
  *degrees = item_ ? item_->rotation : 0.0;
  return S_OK;
}

// The index counts only regions of the wanted kind. With kinds [1, 2, 1], index 1 of kind 1 is the
// third region.
const Region* MediaSource::RegionOfKind(DWORD index, LONG kind) const {
  if (!item_) return nullptr;
  for (const auto& r : item_->regions)
    if (r.kind == kind && index-- == 0) return &r;
  return nullptr;
}

STDMETHODIMP MediaSource::GetRegionCount(DWORD* count, LONG kind) {
  if (auto hr = Enter("IZRPictureInfo::GetRegionCount", Args(kind))) return *hr;
  if (!count) return E_POINTER;
  *count = 0;
  while (RegionOfKind(*count, kind)) ++*count;
  return S_OK;
}

STDMETHODIMP MediaSource::GetRegion(DWORD index, float* left, float* top, float* right, float* bottom,
                                    ULONGLONG* tag, LONG kind) {
  if (auto hr = Enter("IZRPictureInfo::GetRegion", Args(index, kind))) return *hr;
  const Region* r = RegionOfKind(index, kind);
  // If there is no such region, no output is written.
  if (!r) return E_INVALIDARG;
  if (left) *left = r->left;
  if (top) *top = r->top;
  if (right) *right = r->right;
  if (bottom) *bottom = r->bottom;
  // The tag is the region's position in the full list, not its position among regions of that
  // kind.
  if (tag) *tag = static_cast<ULONGLONG>(r - item_->regions.data());  // its place in the picture's list
  return S_OK;
}

STDMETHODIMP MediaSource::GetRegionKind(LONG* kind) {
  if (auto hr = Enter("IZRPictureInfo::GetRegionKind")) return *hr;
  if (!kind) return E_POINTER;
  *kind = item_ ? item_->regionKind : zr_region::kNone;
  return S_OK;
}

}  // namespace host
