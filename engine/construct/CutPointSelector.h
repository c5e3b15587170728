#pragma once
// Decides where the movie cuts: lays cut points on the music in a rhythmic
// pattern, and gives the average cut length that sizes the movie and a factor
// per shot on its wanted length.
//
// The selection itself is not built yet: SetSources keeps the sources, the other
// operations throw NotYetBuiltError.
#include <cstdint>
#include <vector>

#include "engine/HostDataRef.h"
#include "engine/construct/WorkingLists.h"

namespace constr {

class CutPointSelector {
 public:
  CutPointSelector() = default;
  virtual ~CutPointSelector() = default;
  CutPointSelector(const CutPointSelector&) = delete;
  CutPointSelector& operator=(const CutPointSelector&) = delete;

  virtual void SetSources(const HostDataRef<IMusicData>& music, const HostDataRef<IVideoData>& video);
  // One factor per shot on its wanted length.
  virtual void ShotFactors(const ShotList& shots, std::vector<float>& factors);
  // Seconds.
  virtual float AverageCutLength();
  // Fills `shots` with at least `minimumShots` shots over the music.
  void ComputeCutPoints(ShotList& shots, std::int32_t minimumShots);

 protected:
  HostDataRef<IMusicData> music_;
  HostDataRef<IVideoData> video_;
};

}  // namespace constr
