#pragma once
// Turns the cut-point segments into media: for each segment a video item with
// its source range, or a picture. Says how many pictures the movie shows (the
// least number of shots the cut points must give), lets SmartPic choose them,
// builds the virtual source, runs the partition and reshapes the lists so that
// every piece of media lies inside one virtual shot. Gives the partition a
// target descriptor per segment from the style's settings.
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
  // Chooses the media of every segment. `segments` (A) holds the music
  // segments, `media` (B) the wanted media length of each (start 0). On
  // return both hold one record per piece of the movie: A its music times and
  // picture flag, B the chosen item (source index, id), its source range or
  // (0, 0) for a picture, and its picture flag; positions number both lists.
  // Segments may merge (a continuing piece, a run in one picture) or split (at
  // the ends of the virtual shots a piece spans).
  //
  // Throws the integer 0 when there is no usable media, InvalidHostDataError
  // when the material is more than one construction lays out; the partition's
  // InsufficientDiskSpaceError and CancelException pass through.
  void Select(ShotList& segments, ShotList& media, double materialFactor, float materialLength, float averageCutLength,
              DWORD userFlags);

  // ---- steps of Select
  // The item indices of the pictures to show on `passes` passes, `count` in
  // all: every picture of the host's while more are wanted than there are,
  // else those SmartPic chooses (one object per call, made when a pass first
  // needs a choice, so each picture is analysed once). Empty without
  // pictures. InvalidHostDataError when they would not fit on one axis at
  // `pictureLength` seconds each.
  std::vector<std::int32_t> PickPictures(std::int32_t count, std::int32_t passes, float pictureLength);
  // How the virtual source lays out the material for `segmentCount` segments:
  // pieces of at most passes x (video + pictures x average cut / material
  // factor) / trunc(1.5 x segments) seconds (no splitting without material or
  // segments), pictures of average cut / material factor seconds, spread
  // evenly unless the user flags ask for the pictures' own places.
  VideoVirtualSrc::Parameters SourceParameters(std::size_t segmentCount, std::int32_t passes, double materialFactor,
                                               float averageCutLength, DWORD userFlags,
                                               std::vector<std::int32_t> pictures);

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
