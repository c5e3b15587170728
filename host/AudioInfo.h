#pragma once
// One music section's six points, each (music time, timeline time).
#include "host/DataProcessor.h"

namespace host {

class AudioInfo : public DataProcessor<IAudioInfo> {
 public:
  // `section` outlives the object.
  AudioInfo(HostState& host, const MusicSection& section);

  void GetStart(float* musicTime, float* timelineTime) override;
  void GetFadeInStart(float* musicTime, float* timelineTime) override;
  void GetFadeInEnd(float* musicTime, float* timelineTime) override;
  void GetFadeOutStart(float* musicTime, float* timelineTime) override;
  void GetFadeOutEnd(float* musicTime, float* timelineTime) override;
  void GetEnd(float* musicTime, float* timelineTime) override;

 private:
  void Point(const char* call, MusicSection::Point which, float* musicTime, float* timelineTime);

  const MusicSection& section_;
};

}  // namespace host
