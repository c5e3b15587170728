#pragma once
// A composition of tracks and effects, written as one composition node of the
// editing timeline under its group. Before writing, overlapping clips of its
// track are laid out on alternating tracks, as the editing timeline needs.
#include <limits>
#include <vector>

#include "platform/atl/atl.h"
#include "platform/des/des.h"
#include "timeline/SrcClip.h"
#include "timeline/TLObject.h"
#include "timeline/Track.h"
#include "timeline/VideoEffect.h"
#include "timeline/WriteOptions.h"

namespace destl {

class Composition : public TLObject {
 public:
  static constexpr LONG kNoUserId = std::numeric_limits<LONG>::min();

  void AddTrack(const Track& track) { tracks_.push_back(track); }
  bool AddEffect(VideoEffect effect);
  void SetUserId(LONG userId) { userId_ = userId; }
  LONG GetUserId() const { return userId_; }
  // Appends an empty track of `kind`; the pointer stays valid until the next
  // track is added.
  Track* NewTrack(LONG kind);
  // Places each clip on the first track made by this call whose last clip
  // ends before the clip starts, or on a new track of `kind`.
  void PackClips(const std::vector<SrcClip>& clips, LONG kind);
  void RemoveEmptyTracks();

  const std::vector<Track>& GetTracks() const { return tracks_; }
  const std::vector<VideoEffect>& GetEffects() const { return effects_; }
  // True when there is nothing to write: no effects, no track with content.
  bool IsEmpty() const;

  // Lays the tracks out and marks their cut points; once, before writing.
  int Prepare();
  // Appends the composition node on top of `parent` and writes the tracks
  // with content and the effects under it.
  HRESULT Write(IAMTimeline* timeline, IAMTimelineComp* parent, const WriteOptions* options);

 private:
  void LayoutABTracks();

  std::vector<Track> tracks_;  // bottom to top
  std::vector<VideoEffect> effects_;
  LONG userId_ = kNoUserId;
};

}  // namespace destl
