#pragma once
// Gives every picture segment its own effect on the picture transform: a slow
// pan or zoom that starts or ends on the region of interest the host marked,
// the motion the host planned, or else one of a few fixed pan and zoom
// recipes drawn at random. The generator is reseeded for every segment (the
// user's seed plus the segment's index, one draw discarded), so a segment's
// effect depends only on the seed, its index and its own picture.
//
// The pictures' sizes come from their files' headers, read once per Compose;
// a picture that cannot be read is 0 x 0 and gets a recipe. No value written
// is NaN or infinite: a motion that would write one gives way to a recipe.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/effects/Compositor.h"
#include "engine/effects/RegionMotion.h"

class MPEffectParam;

namespace effects {

class ImageComp final : public Compositor {
 public:
  // One entry for every picture segment, with the segment's span and index;
  // video segments get none.
  void Compose(IZRAppInfo* appInfo, const ShotList& segments, const ShotList& media, EffectList& effects,
               SpanList& spans, SegmentIndexList& segmentIndices) override;

  // What the survey of the last Compose learnt of one visual source.
  struct SurveyedSource {
    double rotation = 0;    // degrees; 0 unless the host gives a finite one
    bool portrait = false;  // taller than wide after rotation
    // Pixels after rotation; -1 for a source that is not a picture, 0 for a
    // picture whose file cannot be read.
    std::int32_t width = -1;
    std::int32_t height = -1;
  };
  // One per visual source, in the host's order.
  const std::vector<SurveyedSource>& Survey() const { return survey_; }

 private:
  void SurveyPictures(IZRSourceList* sources);
  const SurveyedSource& Surveyed(std::int32_t source) const;

  std::shared_ptr<MPEffectParam> PictureEffect(IZRSourceList* sources, const ShotList& segments,
                                               std::size_t index, std::int32_t source,
                                               const std::string& path) const;
  std::shared_ptr<MPEffectParam> DefaultEffect(std::int32_t source, const std::string& path, float length) const;
  std::shared_ptr<MPEffectParam> RegionMotion(const PictureRect& region, std::int32_t source, const std::string& path,
                                              float length, float inShare, float outShare) const;
  std::shared_ptr<MPEffectParam> PlannedMotion(std::vector<PictureRect> path, std::int32_t source,
                                               const std::string& file, float inShare, float outShare) const;
  std::shared_ptr<MPEffectParam> MotionEffect(const ParamKeyframes& keyframes, std::int32_t source,
                                              const std::string& path) const;

  std::vector<SurveyedSource> survey_;
};

}  // namespace effects
