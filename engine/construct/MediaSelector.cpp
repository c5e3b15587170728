#include "engine/construct/MediaSelector.h"

#include "engine/NotYetBuilt.h"

namespace constr {

void MediaSelector::SetSources(IZRAppInfo* appInfo, const HostDataRef<IMusicData>& music,
                               const HostDataRef<IVideoData>& video) {
  appInfo_ = appInfo;
  music_ = music;
  video_ = video;
}

std::int32_t MediaSelector::PictureCount(float, float, std::int32_t, double, float) {
  throw NotYetBuiltError("constr::MediaSelector::PictureCount");
}

void MediaSelector::Select(ShotList&, ShotList&, double, float, float, DWORD) {
  throw NotYetBuiltError("constr::MediaSelector::Select");
}

}  // namespace constr
