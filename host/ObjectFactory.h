#pragma once
// Makes empty data processors: a video data without items, a music data without
// music, a target slice, an empty series.
#include "host/DataProcessor.h"

namespace host {

class ObjectFactory : public DataProcessor<IZRInterfaceObjectFactory> {
 public:
  explicit ObjectFactory(HostState& host);

  IVideoData* CreateVideoData() override;
  IMusicData* CreateMusicData() override;
  ISlice* CreateSlice() override;
  ITimedData* CreateTimedData() override;

 private:
  // Records the call; a new T handed out, or null when a test made the call fail.
  template <class T, class... Args>
  auto Create(const char* call, Args... args) -> decltype(std::declval<T&>().HandOut());
};

}  // namespace host
