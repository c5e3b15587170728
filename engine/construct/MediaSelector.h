#pragma once
// Turns the cut-point segments into media: for each segment a video item with
// its source range, or a picture; also says how many pictures the movie shows,
// which is the least number of shots the cut points must give.
//
// The selection itself is not built yet: the setters keep what they are given,
// PictureCount and Select throw NotYetBuiltError.
#include <cstdint>
#include <vector>

#include "engine/HostDataRef.h"
#include "engine/construct/WorkingLists.h"
#include "platform/host/hostcom.h"

namespace constr {

class MediaSelector {
 public:
  MediaSelector() = default;
  virtual ~MediaSelector() = default;
  MediaSelector(const MediaSelector&) = delete;
  MediaSelector& operator=(const MediaSelector&) = delete;

  // [0, 1].
  void SetShuffleLevel(float level) { shuffleLevel_ = level; }
  float ShuffleLevel() const { return shuffleLevel_; }
  void SetSources(IZRAppInfo* appInfo, const HostDataRef<IMusicData>& music, const HostDataRef<IVideoData>& video);

  // `musicLength` and `averageCutLength` in seconds; `passes` over the material.
  std::int32_t PictureCount(float musicLength, float share, std::int32_t passes, double materialFactor,
                            float averageCutLength);
  // Chooses the media of every segment: `media` holds the wanted length of each
  // and receives the choices.
  void Select(ShotList& segments, ShotList& media, double materialFactor,
              float materialLength, float averageCutLength, DWORD userFlags);

 protected:
  float shuffleLevel_ = 0.0f;
  IZRAppInfo* appInfo_ = nullptr;  // the host keeps it alive
  HostDataRef<IMusicData> music_;
  HostDataRef<IVideoData> video_;
};

}  // namespace constr
