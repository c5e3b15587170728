#pragma once
// Decides which stretch of the virtual video axis each music segment shows:
// gathers the segments' wanted lengths and target descriptors, the virtual
// source's scenes, highlights and shot boundaries, and lets the DPEngine place
// the pieces.
#include <memory>
#include <vector>

#include "engine/HostDataRef.h"
#include "engine/construct/WorkingLists.h"

namespace constr {

class MediaSelector;
class VideoVirtualSrc;

class PartitionStrategy4 {
 public:
  PartitionStrategy4() = default;
  virtual ~PartitionStrategy4() = default;

  // `segments` (A) holds the music segments, `media` (B) each segment's wanted
  // media length (start 0, end the length), one for one. On return B holds the
  // chosen ranges on the virtual axis, every record of both lists is marked as
  // no picture with its position in its list, and `continues[i]` (for every
  // segment but the last) tells whether segment i + 1's media follows
  // segment i's without a gap.
  virtual void Partition(MediaSelector& selector, HostDataRef<IVideoData>& video, HostDataRef<IMusicData>& music,
                         const std::shared_ptr<VideoVirtualSrc>& virtualSource, float musicLength, ShotList& segments,
                         ShotList& media, std::vector<bool>& continues);

  // Per segment, the target descriptor the selector gives at the music's
  // intensity where the segment starts, and its weights (1 for elements of 0
  // and above, 0 for the free ones).
  static void SectionTargets(MediaSelector& selector, HostDataRef<IMusicData>& music, float musicLength,
                             const ShotList& segments, std::vector<std::vector<float>>& targets,
                             std::vector<std::vector<float>>& weights);
};

}  // namespace constr
