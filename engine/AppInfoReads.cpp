#include "engine/AppInfoReads.h"

#include <memory>
#include <typeinfo>

#include "platform/atl/CComPtr.h"

HostDataRef<IVideoData> GetVideoData(IZRAppInfo* appInfo) {
  if (!appInfo) return {};
  ATL::CComPtr<IZRMediaData> media;
  if (FAILED(appInfo->GetMediaData(&media)) || !media) return {};
  IZRDataProcessor* raw = nullptr;
  const HRESULT hr = media->GetVideoDPHandle(&raw);
  // Whatever was handed out is given back unless the holder takes it over.
  std::unique_ptr<IZRDataProcessor, ReleaseHostObject> handle(raw);
  if (FAILED(hr) || !handle) return {};
  try {
    return HostDataRef<IVideoData>::Adopt(handle.release());
  } catch (const std::bad_cast&) {
    return {};  // another kind of data, already given back
  }
}

DWORD GetPreferencesSeed(IZRAppInfo* appInfo) {
  if (!appInfo) return 0;
  ATL::CComPtr<IZRUserPrefs> prefs;
  if (FAILED(appInfo->QueryInterface(&prefs)) || !prefs) return 0;
  DWORD seed = 0;
  if (FAILED(prefs->GetRandomSeed(&seed))) return 0;
  return seed;
}
