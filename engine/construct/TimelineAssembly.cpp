/*
 * Builds the parts of one construction's timeline: a video track and main composition, music and
 * shot-sound tracks, three audio compositions with user ids 4, 5 and 6, and a list of sound-effect
 * clips. The constructor reads the sound-effect switch and, once, which host items are videos with
 * sync sound; HasSound answers from that snapshot. Callers fill the tracks through AddMusicClips,
 * SegmentClip, AddShotSound and PlaceSoundEffects, then call Finish last, which adds the audio
 * compositions in a fixed order and lays the timeline out.
 */
#include "engine/construct/TimelineAssembly.h"

#include <algorithm>

#include "platform/atl/CComPtr.h"
#include "timeline/MPEffectParam.h"
#include "timeline/SettingsKey.h"

namespace constr {
namespace {

// Videos and images together, so the loop index i addresses the host's combined visual list; the
// host's item order must match this source order.
constexpr DWORD kVisualSources = ZR_SOURCE_TYPE_VIDEO | ZR_SOURCE_TYPE_IMAGE;

std::vector<std::uint8_t> ReadHasSound(IZRAppInfo* appInfo, HostDataRef<IVideoData>& videoData) {
  const std::int32_t items = videoData.GetItemCount();
  // Every entry starts at 0, so pictures and failed lookups read as silent; a negative item count
  // gives an empty vector and the loop does not run.
  std::vector<std::uint8_t> hasSound(static_cast<std::size_t>(std::max(items, 0)), 0);
  // A null query result leaves every entry at 0 instead of failing construction.
  ATL::CComQIPtr<IZRSourceList> sources(appInfo);
  for (std::int32_t i = 0; i < items; ++i) {
    if (!videoData.IsVideoItem(i)) continue;
    ATL::CComPtr<IZRMediaSource> source;
    BOOL hasSync = FALSE;
    // A source the host cannot give reads as one without sound.
    if (sources && SUCCEEDED(sources->GetSource(kVisualSources, static_cast<DWORD>(i), &source)) && source &&
        SUCCEEDED(source->GetHasSync(&hasSync)))
      hasSound[static_cast<std::size_t>(i)] = hasSync != 0;
  }
  return hasSound;
}

}  // namespace

// The switch is off only for a value of exactly one; the tests expect 2, or no value at all, to
// leave sound effects on.
TimelineAssembly::TimelineAssembly(IZRAppInfo* appInfo, HostDataRef<IVideoData>& videoData, float end)
    : soundEffects_(!SettingsKey().IsValueOne("SoundEffectsDisable")),
      hasSound_(ReadHasSound(appInfo, videoData)),
      end_(end) {
  videoTrack_.SetKind(destl::Track::kVideo);
  musicTrack_.SetKind(destl::Track::kMusic);
  videoSoundTrack_.SetKind(destl::Track::kShotSound);
  // These ids are what Finish's audio compositions carry; the main composition gets none.
  videoSound_.SetUserId(kVideoSoundUserId);
  music_.SetUserId(kMusicUserId);
  soundEffectsComp_.SetUserId(kSoundEffectsUserId);
}

bool TimelineAssembly::HasSound(std::int32_t source) const {
  // Checks both ends, so a negative index and any index at or past the item count both give false.
  return source >= 0 && static_cast<std::size_t>(source) < hasSound_.size() && hasSound_[source] != 0;
}

void TimelineAssembly::AddMusicClips(HostDataRef<IMusicData>& musicData, const MusicSectionList& sections) {
  for (std::size_t j = 0; j < sections.size(); ++j) {
    const MusicSectionRecord& section = sections[j];
    const float musicStart = section.start.first;
    const float in = section.start.second;
    const float out = section.end.second;
    // Media runs from 0 for the section's timeline length; e.g. start {10, 0} and end {18, 8} give
    // media 0–8 at timeline 0–8. Name j must be the host's section j.
    destl::SrcClip clip(musicData.GetName(static_cast<std::int32_t>(j)), 0.0f, out - in, in, out);
    clip.SetSourceType(destl::SrcClip::kMusicSection);
    // The fades are in music time, counted from the section's start.
    clip.SetEnvelopeTimes(section.fadeInStart.first - musicStart, section.fadeInEnd.first - musicStart,
                          section.fadeOutStart.first - musicStart, section.fadeOutEnd.first - musicStart);
    clip.SetVolume(section.volume);
    clip.SetOrderingKey(section.index);
    clip.SetUserId(section.userId);
    musicTrack_.AddClip(clip);
  }
  musicTrack_.SetVolume(1.0);
  music_.AddTrack(musicTrack_);
}

destl::SrcClip TimelineAssembly::SegmentClip(HostDataRef<IVideoData>& videoData, const ShotRecord& segment,
                                             const ShotRecord& media, std::int32_t index) {
  // GetName reads the current item, so the selection must come first; the name is read even for a
  // picture, which does not use it.
  videoData.SelectItem(media.source);
  const std::string name = videoData.GetName();
  destl::SrcClip clip;
  if (media.picture) {
    // A picture gets media from 0 for the segment's length, e.g. segment 0–3 gives media 0–3 at
    // 0–3.
    clip = destl::SrcClip(ATL::CComBSTR(destl::SrcClip::kColourName), 0.0f, segment.end - segment.start,
                          segment.start, segment.end);
    clip.SetSourceType(destl::SrcClip::kPictureSlot);
    clip.SetColor(0);
  } else {
    // No fitting happens here: media 4–6 in segment 3–5 stays as given.
    clip = destl::SrcClip(name, media.start, media.end, segment.start, segment.end);
    clip.SetSourceType(destl::SrcClip::kVideoShot);
  }
  clip.SetOrderingKey(index);
  clip.SetUserId(media.itemId);
  return clip;
}

destl::VideoEffect TimelineAssembly::TimedEffect(const destl::EffectParam& param, float start, float stop,
                                                 bool swapInputs) {
  destl::VideoEffect effect;
  effect.SetStart(start);
  effect.SetStop(stop);
  effect.SetSwapInputs(swapInputs);
  effect.SetParam(param);
  return effect;
}

// Taken by value, so the caller's clip keeps its own source type.
void TimelineAssembly::AddShotSound(destl::SrcClip clip) {
  clip.SetSourceType(destl::SrcClip::kShotSound);
  videoSoundTrack_.AddClip(clip);
}

void TimelineAssembly::PlaceSoundEffects(const destl::EffectParam* effect, float start, float stop) {
  // Checked here too, so direct callers place nothing when the switch is off.
  if (!soundEffects_) return;
  // Only the transform parameter sets bring sound effects along.
  if (const auto* param = dynamic_cast<const MPEffectParam*>(effect))
    param->PlaceSoundFX(soundClips_, start, stop, end_);
}

void TimelineAssembly::Finish(const EffectList& effects, const SpanList& spans, destl::TimeLine& timeline) {
  videoSoundTrack_.SetVolume(1.0);
  videoSound_.AddTrack(videoSoundTrack_);
  // Removal comes after the track is added, so a shot-sound track with no clips leaves the
  // composition with no tracks.
  videoSound_.RemoveEmptyTracks();

  if (soundEffects_) {
    // Effects and spans pair by position; spans.at throws std::out_of_range if spans is shorter
    // than effects.
    for (std::size_t k = 0; k < effects.size(); ++k)
      PlaceSoundEffects(effects[k].get(), spans.at(k).first, spans.at(k).second);
  }

  // The host finds the videos' sound and the music by their user ids; the
  // video-sound composition goes in even without tracks.
  timeline.AddAudioComposition(videoSound_);
  timeline.AddAudioComposition(music_);
  if (soundEffects_) {
    // Stable, so clips that ClipOrder ranks equal keep the order they were placed in, which is
    // effect-list order.
    std::stable_sort(soundClips_.begin(), soundClips_.end(), destl::ClipOrder);
    soundEffectsComp_.PackClips(soundClips_, destl::Track::kSoundEffects);
    timeline.AddAudioComposition(soundEffectsComp_);
  }
  // Layout runs once every composition, video and audio, is in the timeline.
  timeline.Prepare();
}

}  // namespace constr
