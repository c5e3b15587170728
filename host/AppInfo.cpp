/*
 * Answers the application-info, user-preference and source-list calls from the host's media
 * description. The constructor builds `sources_` once, so source indexes stay fixed for the
 * object's life. Every call first goes through `Enter`, which records it and may return a failure
 * a test asked for. Scalar getters share `Answer`. `GetSource` creates each source object on first
 * request, caches it in `sources_`, and hands out the same object on later requests.
 */
#include "host/AppInfo.h"

#include "host/MediaData.h"
#include "host/MediaSource.h"

namespace host {

AppInfo::AppInfo(HostState& host) : ComObjectBase(host, "IZRAppInfo", /*pinned=*/true) {
  // Each item becomes a video or image source according to `isVideo`. The music is added last, and
  // only when there is music, with no item pointer. `GetSource` indexes in this order.
  for (const auto& item : host.media().items)
    sources_.push_back({item.isVideo ? DWORD{ZR_SOURCE_TYPE_VIDEO} : DWORD{ZR_SOURCE_TYPE_IMAGE}, &item});
  if (host.media().music) sources_.push_back({ZR_SOURCE_TYPE_MUSIC, nullptr});
}

std::optional<HRESULT> AppInfo::Enter(const char* call, std::string args) {
  Note(call, std::move(args));
  return Fault(call);
}

template <class T>
HRESULT AppInfo::Answer(const char* call, T* out, T value, std::string args) {
  // A requested fault is checked before the null check, so a chosen failure is returned even when
  // `out` is null.
  if (auto hr = Enter(call, std::move(args))) return *hr;
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}

STDMETHODIMP AppInfo::GetRefMusicDuration(float* seconds) {
  const auto& music = host_.media().music;
  // Without music the duration answers 0 rather than failing.
  return Answer("IZRAppInfo::GetRefMusicDuration", seconds, music ? music->duration : 0.0f);
}

STDMETHODIMP AppInfo::GetRefVideoDuration(float* seconds) {
  return Answer("IZRAppInfo::GetRefVideoDuration", seconds, host_.media().UsableVideoSeconds());
}

STDMETHODIMP AppInfo::GetMediaData(IZRMediaData** mediaData) {
  if (auto hr = Enter("IZRAppInfo::GetMediaData")) return *hr;
  if (!mediaData) return E_POINTER;
  return host_.Make<HostComObject<MediaData>>().HandOut(mediaData);
}

STDMETHODIMP AppInfo::GetUserDuration(float* seconds) {
  if (auto hr = Enter("IZRUserPrefs::GetUserDuration")) return *hr;
  if (!seconds) return E_POINTER;
  const auto& wished = host_.media().preferences.duration;
  if (!wished) return E_FAIL;  // the user has not chosen a length
  *seconds = *wished;
  return S_OK;
}

STDMETHODIMP AppInfo::GetShuffleLevel(double* level) {
  return Answer("IZRUserPrefs::GetShuffleLevel", level, host_.media().preferences.shuffle);
}

STDMETHODIMP AppInfo::GetRandomSeed(DWORD* seed) {
  return Answer("IZRUserPrefs::GetRandomSeed", seed, DWORD{host_.media().preferences.seed});
}

STDMETHODIMP AppInfo::GetUserFlags(DWORD* flags) {
  return Answer("IZRUserPrefs::GetUserFlags", flags, DWORD{host_.media().preferences.flags});
}

STDMETHODIMP AppInfo::GetSourceCount(DWORD typeMask, DWORD* count) {
  DWORD n = 0;
  // A source counts when any bit of its type is in `typeMask`, so a mask of 0 counts nothing. The
  // count is computed before `Enter`, but a fault still wins.
  for (const auto& s : sources_) n += (s.type & typeMask) ? 1 : 0;
  return Answer("IZRSourceList::GetSourceCount", count, n, Args(typeMask));
}

STDMETHODIMP AppInfo::GetSource(DWORD typeMask, DWORD index, IZRMediaSource** source) {
  if (auto hr = Enter("IZRSourceList::GetSource", Args(typeMask, index))) return *hr;
  if (!source) return E_POINTER;
  *source = nullptr;
  for (auto& s : sources_) {
    // Short-circuiting means `index` is only decremented for matching sources. For example, with a
    // video mask and `index` 1, the first video sees 1 (becomes 0, skipped) and the second video
    // sees 0 and is taken.
    if (!(s.type & typeMask) || index-- != 0) continue;
    if (!s.object) {
      // A source without an item is the music entry, which exists only when the media has music.
      const auto& file = s.item ? s.item->file : host_.media().music->file;
      s.object = &host_.Make<HostComObject<MediaSource>>(s.type, file, s.item);
    }
    // Every hand-out adds one reference to the cached object.
    return s.object->HandOut(source);
  }
  // An index beyond the matching sources leaves `*source` null.
  return E_INVALIDARG;
}

}  // namespace host
