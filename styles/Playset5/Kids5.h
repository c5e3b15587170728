#pragma once
// Kids5, the style of Playset5: peekaboo: windows open, blinds roll up and
// scenes slide in, one little story after another. Cuts fall on a four-step
// pattern at 110 beats a minute, and every boundary may fade.
//
// Its fourteen overlay animations are not laid over the music by the overlay
// sequencer. After the engine's compositors, the compositor hook groups
// consecutive segments into blocks, one block per animation (an intro, a cycle
// of twelve, an ending sized by the last animation), so that each animation
// plays over about its own length; it tightens the cuts inside a block and
// gives each block end the next slide of a fixed cycle. Its own timeline
// assembly lays the blocks alternately into two video compositions, each
// block's animation over its composition and the slides between them.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "StyleModuleIds.h"
#include "engine/GenericStyle.h"
#include "engine/frame/StyleModule.h"
#include "timeline/Composition.h"
#include "timeline/EffectParam.h"
#include "timeline/Track.h"

namespace constr {
class TimelineAssembly;
}

class Kids5 : public CComObjectRootEx<CComSingleThreadModel>,
              public CComCoClass<Kids5, &CLSID_Kids5>,
              public style::GenericStyle {
 public:
  ZORAL_STYLE_CLASS_SCRIPT()
  ZORAL_STYLE_COM_MAP(Kids5)

  // The compositor hook's own lists, as it hands them to SegmentMerge for the
  // length of the hook.
  struct CurrentLists {
    ShotList& segments;
    ShotList& media;
    EffectList& transitions;
    EffectList& effects;
    SpanList& effectSpans;
    SegmentIndexList& effectSegments;
    const EffectList& entryEffects;  // the hook's copy of the animations
  };

  // A block composition while the assembly fills it: the composition and its
  // first and second track, each made when something first goes onto it.
  struct BlockComposition {
    static constexpr int kFirst = 0;
    static constexpr int kSecond = 1;

    destl::Composition composition;
    std::array<std::optional<destl::Track>, 2> slots;

    destl::Track& Slot(int slot);
    // The composition with the tracks made, first before second.
    destl::Composition Finished() const;
  };

  Kids5();

  // The setup hook: tempo, cut pattern, curves, media targets, the animations
  // and the slides.
  void SetupStyle() override;
  // The engine's compositors, then the blocks: the intro over the first
  // segments, the middle cycle up to the end region, the ending over the rest.
  // The transition list becomes the blocks' (slides at block ends).
  void SetupCompositors(IZRAppInfo* appInfo, ShotList& segments, ShotList& media, EffectList& transitions,
                        EffectList& effects, SpanList& effectSpans, SegmentIndexList& effectSegments) override;
  // The shared steps of constr::TimelineAssembly around a video part of its
  // own: the blocks alternate between two compositions, A and B.
  void BuildTimeline(IZRAppInfo* appInfo, HostDataRef<IMusicData>& musicData, HostDataRef<IVideoData>& videoData,
                     ShotList& segments, ShotList& media, EffectList& transitions, EffectList& effects,
                     SpanList& effectSpans, SegmentIndexList& effectSegments, MusicSectionList& musicSections,
                     destl::TimeLine& timeline, DWORD* userFlags) override;

  // The fourteen animations with their sounds and lengths.
  void BuildSequenceList();
  // The four slides with their sounds, the slide cycle, and the transition
  // selector's one fade.
  void BuildSlideTransitions();
  // Places animations block by block from segment `position` up to (not
  // including) segment `end`, starting with animation `entry`: each block
  // takes segments until it lasts 0.85 of its animation, tightening the
  // boundaries it takes in. `remaining` animations are placed (negative: until
  // `end`); with a negative count and a positive `wrapEnd`, the animation after
  // the one before `wrapEnd` (or after the last one) is `wrapFirst` again.
  // `position` and `entry` are left where the next call goes on. Nothing
  // happens for a range that is not inside the segments.
  void SegmentMerge(CurrentLists& lists, std::int32_t& position, std::int32_t end, std::int32_t& entry,
                    std::int32_t remaining, std::int32_t wrapFirst, std::int32_t wrapEnd);
  // Appends `clip` to the block's track `slot` and, when the clip has sound
  // that FitClip can fit, the fitted copy as the shot's own sound.
  void AddClip(BlockComposition& block, int slot, destl::SrcClip clip, constr::TimelineAssembly& assembly,
               bool hasSound) const;
  // A timed effect or transition of `param` over (start, stop): an effect of
  // the block's composition, or a transition of its track `slot`; with
  // `placeSound` the sounds it brings along are placed over the span.
  void AddTimedEffect(const destl::EffectParam& param, BlockComposition& block, int slot, float start, float stop,
                      bool swapInputs, bool asCompositionEffect, bool placeSound,
                      constr::TimelineAssembly& assembly) const;

 protected:
  // The thirteen slides laid at block ends, in cycle order (shared objects).
  std::vector<std::shared_ptr<destl::EffectParam>> slideCycle_;
  std::int32_t firstMiddleEntry_ = 0;
  std::int32_t endEntry_ = -1;
  // Seconds of each animation; -1 for one whose file cannot be read.
  std::vector<float> entryLengths_;
  // Per placed segment: its block, as (first segment, one past the last).
  std::vector<std::pair<std::int32_t, std::int32_t>> blockRanges_;
  // The animation of each entry; empty for one whose file cannot be read.
  std::vector<std::shared_ptr<destl::EffectParam>> entryEffects_;
  // The transition of each boundary after merging.
  std::vector<std::shared_ptr<destl::EffectParam>> newTransitions_;
  std::int32_t slideIndex_ = -1;  // next place in slideCycle_
  // Per segment, the compositors' effect for it (empty when none).
  std::vector<std::shared_ptr<destl::EffectParam>> segmentEffect_;
  // How many output entries the engine's compositors made.
  std::int32_t compositorEntryCount_ = 0;
};
