#pragma once
// Turns the cut-point segments into media: for each segment a video item with
// its source range, or a picture. Says how many pictures the movie shows (the
// least number of shots the cut points must give), and gives the partition a
// target descriptor per segment from the style's settings.
//
// The selection itself (Select) is not built yet: it throws NotYetBuiltError.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/HostDataRef.h"
#include "engine/construct/TransferCurve.h"
#include "engine/construct/VideoVirtualSrc.h"
#include "engine/construct/WorkingLists.h"
#include "platform/host/hostcom.h"
#include "timeline/RandomSource.h"

namespace constr {

class MediaSelector {
 public:
  // Draws the 50 seeds of the selector's RandomSource.
  MediaSelector();
  virtual ~MediaSelector();
  MediaSelector(const MediaSelector&) = delete;
  MediaSelector& operator=(const MediaSelector&) = delete;

  // The target descriptor of segment `index` at music intensity `intensity`:
  // a fresh slice from the host's factory with the value pair drawn from the
  // target ranges (-1 where a range is not set), the first and second target
  // values (from the curve, else the list in turn, else -1) and a free third
  // value. Negative elements leave the partition free.
  virtual void SectionTarget(HostDataRef<ISlice>& target, float intensity, std::int32_t index);
  // (low 1, low 2, high 1, high 2); a negative bound leaves its value unset.
  virtual void SetTargetRanges(std::span<const float> ranges);
  virtual void SetFirstTargetValues(std::span<const float> values);
  virtual void SetFirstTargetCurve(std::span<const CurvePoint> points);
  virtual void SetSecondTargetValues(std::span<const float> values);

  // [0, 1].
  void SetShuffleLevel(float level) { shuffleLevel_ = level; }
  float ShuffleLevel() const { return shuffleLevel_; }
  void SetSources(IZRAppInfo* appInfo, const HostDataRef<IMusicData>& music, const HostDataRef<IVideoData>& video);

  // The number of pictures to show in music of `musicLength` seconds with
  // `passes` over the material: at most the share the pictures hold of the
  // material, at least `share` of the music when the video cannot fill it;
  // 0 without pictures.
  std::int32_t PictureCount(float musicLength, float share, std::int32_t passes, double materialFactor,
                            float averageCutLength);
  // Chooses the media of every segment: `media` holds the wanted length of each
  // and receives the choices.
  void Select(ShotList& segments, ShotList& media, double materialFactor, float materialLength, float averageCutLength,
              DWORD userFlags);

  const std::shared_ptr<VideoVirtualSrc>& VirtualSource() const { return virtualSource_; }

 protected:
  float shuffleLevel_ = 0.0f;
  std::shared_ptr<VideoVirtualSrc> virtualSource_;
  IZRAppInfo* appInfo_ = nullptr;  // the host keeps it alive
  HostDataRef<IMusicData> music_;
  HostDataRef<IVideoData> video_;
  std::vector<float> firstTargetValues_;
  FloatCurve firstTargetCurve_{true};
  std::vector<float> secondTargetValues_;
  FloatCurve secondTargetCurve_{true};  // no setter: always empty
  std::vector<float> targetRanges_;
  RandomSource random_;
};

}  // namespace constr
