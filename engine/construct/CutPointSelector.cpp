#include "engine/construct/CutPointSelector.h"

#include "engine/NotYetBuilt.h"

namespace constr {

void CutPointSelector::SetSources(const HostDataRef<IMusicData>& music, const HostDataRef<IVideoData>& video) {
  music_ = music;
  video_ = video;
}

void CutPointSelector::ShotFactors(const ShotList&, std::vector<float>&) {
  throw NotYetBuiltError("constr::CutPointSelector::ShotFactors");
}

float CutPointSelector::AverageCutLength() { throw NotYetBuiltError("constr::CutPointSelector::AverageCutLength"); }

void CutPointSelector::ComputeCutPoints(ShotList&, std::int32_t) {
  throw NotYetBuiltError("constr::CutPointSelector::ComputeCutPoints");
}

}  // namespace constr
