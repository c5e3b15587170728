#include "engine/AppInfoReads.h"

#include <memory>
#include <typeinfo>

#include "platform/atl/CComPtr.h"

namespace {

// One data processor of the media data, through `handOut`. The media data goes
// back at once; the processor stays with the holder.
template <class I>
HostDataRef<I> HoldProcessor(IZRAppInfo* appInfo, HRESULT (IZRMediaData::*handOut)(IZRDataProcessor**)) {
  if (!appInfo) return {};
  ATL::CComPtr<IZRMediaData> media;
  if (FAILED(appInfo->GetMediaData(&media)) || !media) return {};
  IZRDataProcessor* raw = nullptr;
  const HRESULT hr = (media.p->*handOut)(&raw);
  // Whatever was handed out is given back unless the holder takes it over.
  std::unique_ptr<IZRDataProcessor, ReleaseHostObject> handle(raw);
  if (FAILED(hr) || !handle) return {};
  try {
    return HostDataRef<I>::Adopt(handle.release());
  } catch (const std::bad_cast&) {
    return {};  // another kind of data, already given back
  }
}

}  // namespace

HostDataRef<IVideoData> GetVideoData(IZRAppInfo* appInfo) {
  return HoldProcessor<IVideoData>(appInfo, &IZRMediaData::GetVideoDPHandle);
}

HostDataRef<IMusicData> GetMusicData(IZRAppInfo* appInfo) {
  return HoldProcessor<IMusicData>(appInfo, &IZRMediaData::GetMusicDPHandle);
}

DWORD GetPreferencesSeed(IZRAppInfo* appInfo) {
  if (!appInfo) return 0;
  ATL::CComPtr<IZRUserPrefs> prefs;
  if (FAILED(appInfo->QueryInterface(&prefs)) || !prefs) return 0;
  DWORD seed = 0;
  if (FAILED(prefs->GetRandomSeed(&seed))) return 0;
  return seed;
}
