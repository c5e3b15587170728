#pragma once
// What one timeline assembly builds before it goes into the timeline: the video
// track and the main composition, the music and video-sound tracks, the three
// audio compositions (user ids 4 the videos' own sound, 5 the music, 6 the sound
// effects) and the sound clips that effects and transitions bring along. All of
// it is local to one assembly and copied into the timeline at the end.
//
// The steps that every assembly shares are operations of their own, so that a
// style that lays the video out its own way reuses the rest: the constructor,
// AddMusicClips, SegmentClip, AddShotSound, PlaceSoundEffects and Finish.
#include <cstdint>
#include <vector>

#include "engine/HostDataRef.h"
#include "engine/construct/WorkingLists.h"
#include "platform/host/hostcom.h"
#include "timeline/Composition.h"
#include "timeline/SrcClip.h"
#include "timeline/TimeLine.h"
#include "timeline/Track.h"
#include "timeline/VideoEffect.h"

namespace constr {

class TimelineAssembly {
 public:
  static constexpr LONG kVideoSoundUserId = 4;
  static constexpr LONG kMusicUserId = 5;
  static constexpr LONG kSoundEffectsUserId = 6;

  // Reads the sound-effect switch of the installation and which visual items
  // carry sound, and makes the empty tracks and compositions. `end` is the
  // movie's end, the limit of the sound effects placed.
  TimelineAssembly(IZRAppInfo* appInfo, HostDataRef<IVideoData>& videoData, float end);

  // False when the installation disables sound effects ("SoundEffectsDisable" 1).
  bool SoundEffectsEnabled() const { return soundEffects_; }
  // Whether the visual item with this source index is a video with its own
  // sound; false for an index outside the host's items.
  bool HasSound(std::int32_t source) const;
  float End() const { return end_; }

  // One clip per music section, in order, onto the music track; then the music
  // composition gets the track (at full volume).
  void AddMusicClips(HostDataRef<IMusicData>& musicData, const MusicSectionList& sections);

  // The clip of segment `index` without its effects: a black "Color" slot for
  // a picture, the item's media range for a video (the item becomes current),
  // over the segment's span, ordered by `index`, with the item's id as user id.
  static destl::SrcClip SegmentClip(HostDataRef<IVideoData>& videoData, const ShotRecord& segment,
                                    const ShotRecord& media, std::int32_t index);
  // A timed effect or transition over (start, stop) with a copy of `param`.
  static destl::VideoEffect TimedEffect(const destl::EffectParam& param, float start, float stop,
                                        bool swapInputs = false);

  // A copy of a shot's clip, already fitted to its slot, onto the video-sound
  // track as the shot's own sound.
  void AddShotSound(destl::SrcClip clip);
  // Places the sound effects that `effect` (a transform parameter set) brings
  // along over (start, stop), up to the movie's end, into the sound clips,
  // when sound effects are enabled.
  void PlaceSoundEffects(const destl::EffectParam* effect, float start, float stop);

  // The last steps, after the video compositions are in the timeline: the
  // video-sound composition (without empty tracks), the sounds of every effect
  // over its span, the audio compositions in the order 4, 5 and (when enabled)
  // 6 with the sound clips packed on tracks, and the timeline's layout.
  void Finish(const EffectList& effects, const SpanList& spans, destl::TimeLine& timeline);

  destl::Track& VideoTrack() { return videoTrack_; }
  destl::Composition& MainComposition() { return main_; }
  const std::vector<destl::SrcClip>& SoundClips() const { return soundClips_; }

 private:
  bool soundEffects_;
  std::vector<std::uint8_t> hasSound_;  // per visual item, in the host's order
  float end_;
  destl::Track videoTrack_;
  destl::Track musicTrack_;
  destl::Track videoSoundTrack_;
  destl::Composition videoSound_;
  destl::Composition music_;
  destl::Composition soundEffectsComp_;
  destl::Composition main_;
  std::vector<destl::SrcClip> soundClips_;
};

}  // namespace constr
