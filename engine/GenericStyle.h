#pragma once
// style::GenericStyle: the base of every style class. It owns the engine's
// selectors and compositors, sizes the movie from the host's material, and runs
// one construction as a chain of steps that a style may override: its setup
// hook, the selection steps, the compositor step and the timeline assembly.
//
// A construction, in order: the host data is prepared; SelectAll chooses the cut
// points, the media and the transitions, lets the compositors lay their effects
// and works out the make status; the music sections are composed (with music);
// BuildTimeline turns the working lists into the timeline. Progress is reported
// at 5, 10, 70, 75 and 80, each a point where a cancel request stops it.
#include <cstdint>
#include <memory>

#include "engine/StyleBase.h"
#include "engine/construct/CutPointSelector.h"
#include "engine/construct/MediaSelector.h"
#include "engine/construct/TransitionSelector.h"
#include "engine/construct/WorkingLists.h"
#include "engine/effects/Compositors.h"

namespace style {

class GenericStyle : public StyleBase {
 public:
  GenericStyle();
  ~GenericStyle() override;

  // IZRStyle: creates the engine's selectors and compositors afresh and runs the
  // style's setup hook on them.
  STDMETHOD(Initialize)() override;

  // Clamped to [0, 1] (not a number: 0), for the media selector.
  void SetShuffleLevel(float level) override;
  // Narrows [minimum, maximum] by what the material and the music can fill and
  // sets the default length; also keeps the average cut length and the
  // material length for the construction.
  void ComputeDurations(IZRAppInfo* appInfo, float& minimum, float& maximum, float& defaultLength) override;
  void ConstructFromMedia(IZRAppInfo* appInfo, HostDataRef<IMusicData>& musicData, HostDataRef<IVideoData>& videoData,
                          DWORD* userFlags, DWORD* makeStatus, destl::TimeLine& timeline) override;

  // ---- the chain of construction steps
  // The style's parameter hook: configures the freshly created engine objects.
  virtual void SetupStyle() = 0;
  // Progress 5, cut points, progress 10, media, progress 70, transitions,
  // compositors, then the make status and the two counts.
  virtual void SelectAll(HostDataRef<IMusicData>& musicData, HostDataRef<IVideoData>& videoData, ShotList& segments,
                         ShotList& media, DWORD* makeStatus, DWORD* userFlags, IZRAppInfo* appInfo,
                         EffectList& effects, SpanList& effectSpans, SegmentIndexList& effectSegments,
                         EffectList& transitions);
  // Fills the segment list and, for each segment, the media list with the
  // wanted source length; keeps the music length. A music or material length
  // that is not a number from 0 to a day, or music of no length, ends the
  // construction (InvalidHostDataError, E_INVALIDARG).
  virtual void SelectCutPoints(IZRAppInfo* appInfo, HostDataRef<IMusicData>& musicData,
                               HostDataRef<IVideoData>& videoData, ShotList& segments, ShotList& media);
  virtual void SelectMedia(ShotList& segments, ShotList& media, double materialFactor, DWORD* userFlags);
  virtual void SelectTransitions(HostDataRef<IMusicData>& musicData, HostDataRef<IVideoData>& videoData,
                                 ShotList& segments, ShotList& media, EffectList& transitions);
  // Runs the five compositors. Styles override it, calling this first.
  virtual void SetupCompositors(IZRAppInfo* appInfo, ShotList& segments, ShotList& media, EffectList& transitions,
                                EffectList& effects, SpanList& effectSpans, SegmentIndexList& effectSegments);
  // Turns the working lists into the timeline: one video composition with the
  // clips of the segments, their effects and the transitions, and the audio
  // compositions of the videos' own sound, the music and the sound effects
  // (constr::TimelineAssembly). Without segments the timeline stays empty.
  virtual void BuildTimeline(IZRAppInfo* appInfo, HostDataRef<IMusicData>& musicData,
                             HostDataRef<IVideoData>& videoData, ShotList& segments, ShotList& media,
                             EffectList& transitions, EffectList& effects, SpanList& effectSpans,
                             SegmentIndexList& effectSegments, MusicSectionList& musicSections,
                             destl::TimeLine& timeline, DWORD* userFlags);

 protected:
  // Passes over the material that the music needs: the least whole number not
  // below music length / material length - 0.02, at least 1 (also when there is
  // no material at all).
  std::int32_t PassCount() const;

 public:
  // The same rule for given lengths. A length that is not a number gives one
  // pass, and a count beyond 32 bits stops at the largest 32-bit count.
  static std::int32_t PassesFor(float musicLength, float materialLength);

 protected:
  // Fits the sound of a shot to the shot's slot on the timeline: the media
  // runs as long as the slot (slowed down when the slot is longer), and a
  // tenth of a second of handle is added at each end (at the start only when
  // both in-times are past it). False when the slot is more than 50 times the
  // media (or a length is not a number): the sound is not usable; the times
  // have changed all the same. With the exact-fit flag only the handles are
  // added. Works in single precision.
  bool FitClip(destl::SrcClip& clip) const;

  // Beats per minute given to the music data when the movie has no music.
  float defaultTempo_ = 99.0f;
  // Seconds, set by SelectCutPoints.
  float musicLength_ = 0.0f;
  float shuffleLevel_ = 0.0f;
  std::unique_ptr<constr::CutPointSelector> cutPointSelector_;
  std::unique_ptr<constr::MediaSelector> mediaSelector_;
  std::unique_ptr<constr::TransitionSelector> transitionSelector_;
  std::unique_ptr<effects::ImageComp> imageComp_;
  std::unique_ptr<effects::FlatComp> flatComp_;
  std::unique_ptr<effects::DecayComp> decayComp_;
  std::unique_ptr<effects::OneOffComp> oneOffComp_;
  std::unique_ptr<effects::GlobalComp> globalComp_;
  // When set, the timeline assembly leaves the media times of clips as they are.
  bool exactFit_ = false;
  // Seconds, set by ComputeDurations.
  float averageCutLength_ = 0.0f;
  // Share of the host's reference video duration that counts as material.
  double materialFactor_ = 0.5;
  // Seconds the pictures and video fill in one pass; set by ComputeDurations.
  float materialLength_ = 0.0f;

 private:
  // The construction under way has music (user flag 0x1).
  bool hasMusic_ = false;
  DWORD MakeStatus(IZRAppInfo* appInfo, HostDataRef<IMusicData>& musicData, HostDataRef<IVideoData>& videoData,
                   const ShotList& media) const;
};

}  // namespace style
