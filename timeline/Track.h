#pragma once
// One track: source clips in order, the effects and transitions laid on it and,
// on the audio side, a volume envelope over its clips.
#include <memory>
#include <optional>
#include <vector>

#include "platform/atl/atl.h"
#include "platform/des/des.h"
#include "timeline/ParamProperties.h"
#include "timeline/SrcClip.h"
#include "timeline/TLObject.h"
#include "timeline/VideoEffect.h"
#include "timeline/WriteOptions.h"

namespace destl {

class Track : public TLObject {
 public:
  // Track kinds as the builders use them (bit flags).
  static constexpr LONG kVideo = 1;          // no volume envelope
  static constexpr LONG kMusic = 2;          // clip envelopes from the clips' fade times
  static constexpr LONG kShotSound = 8;      // ramps over each clip
  static constexpr LONG kSoundEffects = 16;  // clip envelopes; packed, not laid out A/B

  Track() = default;
  // Copies leave out the working state of the A/B pass and the envelope properties.
  Track(const Track& other);
  Track& operator=(const Track& other);
  Track(Track&&) noexcept = default;
  Track& operator=(Track&&) noexcept = default;
  ~Track() override;

  void SetKind(LONG kind) { kind_ = kind; }
  LONG GetKind() const { return kind_; }
  void SetVolume(double volume) { volume_ = volume; }
  double GetVolume() const { return volume_; }

  // Refuses a clip without a name.
  bool AddClip(const SrcClip& clip);
  // By value: a temporary moves in, with its parameter set, without a clone.
  bool AddEffect(VideoEffect effect);
  // Empties clips, effects and cut points.
  void Clear();
  void ClearClips();
  bool IsEmpty() const { return clips_.empty() && effects_.empty(); }
  void SortClips();

  const std::vector<SrcClip>& GetClips() const { return clips_; }
  const std::vector<VideoEffect>& GetEffects() const { return effects_; }
  const std::vector<float>& GetCutPoints() const { return cutPoints_; }
  // The clips the last deferring step set aside (see TakeNextClip).
  const std::vector<SrcClip>& GetScratch() const { return scratch_; }

  // One step of the A/B pass over this track's clips in order. A taking step
  // removes and returns the first clip that overlaps the clip visited before
  // it; a deferring step sets the clips that do not overlap aside (removed
  // into the scratch list) and returns, without removing it, the first clip
  // that does. Nothing is found at the end of the list, which ends the pass.
  std::optional<SrcClip> TakeNextClip(bool defer);
  // Keeps the clip ends that meet no other clip end, and lets each effect that
  // starts at one run from the lower track and each that ends at one run into it.
  int MarkCutPoints();

  // Adds the track node on top of `parent` and writes the clips, their
  // effects, the volume envelope (not on video tracks) and the track's effects
  // under it.
  HRESULT Write(IAMTimeline* timeline, IAMTimelineComp* parent, const WriteOptions* options);
  // An audio-mixer effect over the clips whose "Vol" follows the envelope of
  // the track's kind (see VolumeEnvelope.h). A track without clips gets none.
  HRESULT WriteVolumeEnvelope(IAMTimeline* timeline, IAMTimelineTrack* track, const WriteOptions* options);

 private:
  // What the A/B pass keeps between its steps; back at the start whenever a
  // pass has run to the end of the list.
  struct PassState {
    LONG lastKey = -1;
    float keptStop = -0.1f;
  };

  std::vector<SrcClip> scratch_;
  std::vector<float> cutPoints_;
  std::vector<SrcClip> clips_;
  std::vector<VideoEffect> effects_;
  bool clipsSorted_ = false;
  LONG kind_ = kVideo;
  double volume_ = 1.0;
  std::shared_ptr<ParamProperties> envelope_;  // of the last written envelope
  PassState pass_;
};

}  // namespace destl
