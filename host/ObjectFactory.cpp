/*
 * Builds the empty host objects through Create, which notes the call and may refuse it: video data
 * and music data with no items or music, a target slice, and a series with no points.
 */
#include "host/ObjectFactory.h"

#include "host/MusicData.h"
#include "host/Slice.h"
#include "host/TimedData.h"
#include "host/VideoData.h"

namespace host {

ObjectFactory::ObjectFactory(HostState& host) : DataProcessor(host, "IZRInterfaceObjectFactory") {}

template <class T, class... A>
auto ObjectFactory::Create(const char* call, A... args) -> decltype(std::declval<T&>().HandOut()) {
  Note(call);
  // Checked before Make, so a refused call leaves no new object in the host.
  if (Fault(call)) return nullptr;
  return host_.Make<T>(args...).HandOut();
}

IVideoData* ObjectFactory::CreateVideoData() {
  return Create<VideoData>("IZRInterfaceObjectFactory::CreateVideoData", nullptr);
}

IMusicData* ObjectFactory::CreateMusicData() {
  return Create<MusicData>("IZRInterfaceObjectFactory::CreateMusicData", nullptr);
}

ISlice* ObjectFactory::CreateSlice() { return Create<Slice>("IZRInterfaceObjectFactory::CreateSlice"); }

ITimedData* ObjectFactory::CreateTimedData() {
  return Create<TimedData>("IZRInterfaceObjectFactory::CreateTimedData");
}

}  // namespace host
