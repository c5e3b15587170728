/*
 * Places the music's segments on the virtual video axis. SectionTargets asks the selector for one
 * target descriptor per segment. Partition marks both lists and gathers the virtual source's
 * scenes, highlights and shot boundaries, then hands all of it to a DPEngine. The engine's starts,
 * in quanta, move each wanted media range onto the axis, and neighbouring starts decide which
 * pieces continue one another.
 */
#include "engine/construct/PartitionStrategy4.h"

#include <stdexcept>

#include "engine/construct/DPEngine.h"
#include "engine/construct/MediaSelector.h"
#include "engine/construct/VideoVirtualSrc.h"

namespace constr {

void PartitionStrategy4::SectionTargets(MediaSelector& selector, HostDataRef<IMusicData>& music, float musicLength,
                                        const ShotList& segments, std::vector<std::vector<float>>& targets,
                                        std::vector<std::vector<float>>& weights) {
  // One intensity curve over the whole music, read at each segment's start.
  HostDataRef<ITimedData> intensity = music.GetIntensity(0.0f, musicLength);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    // Segments marked with a picture get no row, so rows follow only unmarked segments; Partition
    // clears every mark first, so there each segment gets one.
    if (segments[i].picture) continue;
    HostDataRef<ISlice> target;
    selector.SectionTarget(target, intensity.ValueAt(segments[i].start), static_cast<std::int32_t>(i));
    std::vector<float>& descriptor = targets.emplace_back(target.GetDescriptor());
    std::vector<float>& weight = weights.emplace_back();
    for (float element : descriptor) weight.push_back(element >= 0.0f ? 1.0f : 0.0f);
  }
}

void PartitionStrategy4::Partition(MediaSelector& selector, HostDataRef<IVideoData>&, HostDataRef<IMusicData>& music,
                                   const std::shared_ptr<VideoVirtualSrc>& virtualSource, float musicLength,
                                   ShotList& segments, ShotList& media, std::vector<bool>& continues) {
  // The check comes before either list is touched, so a refused call leaves both lists as they
  // were.
  if (segments.size() != media.size()) throw std::logic_error("constr::PartitionStrategy4: lists of different lengths");
  for (ShotList* list : {&segments, &media}) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      (*list)[i].picture = 0;
      (*list)[i].position = static_cast<std::int32_t>(i);
    }
  }

  std::vector<float> sceneStarts;
  std::vector<std::vector<float>> sceneFeatures;
  virtualSource->SceneData(sceneStarts, sceneFeatures);
  std::vector<std::pair<float, float>> highlights;
  virtualSource->VirtualHighlights(highlights);
  std::vector<float> boundaries;
  virtualSource->ShotBoundaries(boundaries);

  std::vector<std::vector<float>> targets, weights;
  SectionTargets(selector, music, musicLength, segments, targets, weights);

  DPEngine engine;
  engine.Setup(media, virtualSource->TotalLength(), sceneStarts, sceneFeatures, highlights, boundaries, targets,
               weights);
  std::vector<std::int32_t> starts;
  engine.Solve(starts);

  const std::vector<std::int32_t>& lengths = engine.Lengths();
  continues.assign(starts.empty() ? 0 : starts.size() - 1, false);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    // A start of s quanta moves the range [0, length] to [s·kQuantum, s·kQuantum + length].
    const float offset = static_cast<float>(starts[i]) * DPEngine::kQuantum;
    media[i].start += offset;
    media[i].end += offset;
    // Starts and lengths are whole quanta, so this integer comparison finds exactly the pieces
    // with no gap between them.
    if (i + 1 < starts.size()) continues[i] = starts[i] + lengths[i] == starts[i + 1];
  }
}

}  // namespace constr
