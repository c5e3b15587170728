#pragma once
// One piece of media on a track: a video shot, a picture slot (a solid-colour
// source), a music section or a sound, with the effects laid on it and the
// fade times of its volume envelope.
#include <string>
#include <string_view>
#include <vector>

#include "platform/atl/atl.h"
#include "platform/des/des.h"
#include "timeline/VideoEffect.h"
#include "timeline/WriteOptions.h"

namespace destl {

class SrcClip {
 public:
  // Source types the builders give clips.
  static constexpr LONG kPictureSlot = 1;
  static constexpr LONG kVideoShot = 2;
  static constexpr LONG kMusicSection = 4;  // media times as given, no clip effects
  static constexpr LONG kShotSound = 16;    // as music, and no user id
  // Sound effects share the type of a shot's own sound: the writer treats both alike.
  static constexpr LONG kSoundEffect = kShotSound;
  // The name that makes a clip a solid-colour source.
  static constexpr std::u16string_view kColourName = u"Color";

  SrcClip() = default;
  explicit SrcClip(BSTR name);
  // The name in the ANSI code page.
  explicit SrcClip(const std::string& name);
  SrcClip(BSTR name, float mediaIn, float mediaOut, float timelineIn, float timelineOut);
  SrcClip(const std::string& name, float mediaIn, float mediaOut, float timelineIn, float timelineOut);
  SrcClip(const SrcClip&) = default;
  SrcClip& operator=(const SrcClip&) = default;
  SrcClip(SrcClip&&) noexcept = default;
  SrcClip& operator=(SrcClip&&) noexcept = default;
  virtual ~SrcClip();

  void SetMediaTimes(float mediaIn, float mediaOut);
  void SetTimelineTimes(float timelineIn, float timelineOut);
  void SetTimes(float mediaIn, float mediaOut, float timelineIn, float timelineOut);
  // By value, as Track::AddEffect.
  bool AddEffect(VideoEffect effect);

  CComBSTR GetName() const { return name_; }
  void SetName(const CComBSTR& name) { name_ = name; }
  float GetMediaIn() const { return mediaIn_; }
  float GetMediaOut() const { return mediaOut_; }
  float GetTimelineIn() const { return timelineIn_; }
  float GetTimelineOut() const { return timelineOut_; }
  LONG GetColor() const { return color_; }
  void SetColor(LONG color) { color_ = color; }
  LONG GetOrderingKey() const { return orderingKey_; }
  void SetOrderingKey(LONG key) { orderingKey_ = key; }
  LONG GetUserId() const { return userId_; }
  void SetUserId(LONG userId) { userId_ = userId; }
  float GetSlowMotionFactor() const { return slowMotionFactor_; }
  void SetSlowMotionFactor(float factor) { slowMotionFactor_ = factor; }
  LONG GetSourceType() const { return sourceType_; }
  void SetSourceType(LONG type) { sourceType_ = type; }
  const std::vector<VideoEffect>& GetEffects() const { return effects_; }

  // Fade times of the clip's volume envelope, seconds from its timeline in.
  void SetEnvelopeTimes(float fadeInStart, float fadeInEnd, float fadeOutStart, float fadeOutEnd);
  float GetFadeInStart() const { return fadeInStart_; }
  float GetFadeInEnd() const { return fadeInEnd_; }
  float GetFadeOutStart() const { return fadeOutStart_; }
  float GetFadeOutEnd() const { return fadeOutEnd_; }
  float GetVolume() const { return volume_; }
  void SetVolume(float volume) { volume_ = volume; }

  // Adds the clip's source node to `track` and returns the result of that
  // addition; a clip stretched on a standard-definition output also gets a
  // slow-motion node on the track (not in preview).
  HRESULT Write(IAMTimeline* timeline, IAMTimelineTrack* track, const WriteOptions* options) const;
  // Writes the clip's own effects onto `track`.
  HRESULT WriteEffects(IAMTimeline* timeline, IAMTimelineTrack* track, const WriteOptions* options) const;
  // A slow-motion effect on `track` over the timeline range when the media is
  // shorter than the timeline range; times in seconds, `scale` units a second.
  static HRESULT AddSlowMotion(double mediaIn, double mediaOut, double timelineIn, double timelineOut, double scale,
                               IAMTimeline* timeline, IAMTimelineTrack* track);

 private:
  HRESULT WriteMedia(IAMTimeline* timeline, IAMTimelineSrc* source, float& mediaOut, bool& slowMotionOutput) const;
  void WriteColour(IAMTimelineObj* node) const;

  CComBSTR name_;
  float mediaIn_ = 0;
  float mediaOut_ = 0;
  float timelineIn_ = 0;
  float timelineOut_ = 0;
  LONG color_ = 0;
  LONG orderingKey_ = -1;
  LONG userId_ = -1;
  float slowMotionFactor_ = 1.0f;
  LONG sourceType_ = 0;
  std::vector<VideoEffect> effects_;
  float fadeInStart_ = 0;
  float fadeInEnd_ = 0;
  float fadeOutStart_ = 0;
  float fadeOutEnd_ = 0;
  float volume_ = 1.0f;
};

// The clip order: by ordering key, then by timeline in.
bool ClipOrder(const SrcClip& x, const SrcClip& y);

}  // namespace destl
