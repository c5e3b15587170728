#pragma once
// A style for tests of the construction chain. It overrides the steps whose
// selectors and compositors are not part of the engine yet, as a style class
// may: its cut points, media choices, transitions and effects are what the test
// scripted (or, by default, plain cuts of the average cut length with the items
// in turn), and every step records that it ran. Its cut-point selector gives a
// fixed average cut length. Its compositor step runs the engine's flat and
// global compositors with the scripted candidates, and the engine's timeline
// assembly builds the timeline. Used by the engine's tests and the test module.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GenericStyle.h"
#include "engine/ProgressState.h"

// A cut-point selector whose average cut length the test chooses.
class FixedCutLengthSelector final : public constr::CutPointSelector {
 public:
  explicit FixedCutLengthSelector(float seconds) : seconds_(seconds) {}
  float AverageCutLength() override { return seconds_; }

 private:
  float seconds_;
};

class ScriptedStyle : public style::GenericStyle {
 public:
  struct Script {
    float averageCutLength = 2.0f;
    float tempo = 99.0f;  // the setup hook's default tempo
    // Laid by SelectCutPoints, each wanting its own length of media; none: one
    // segment per choice, back to back, or without choices cuts of the average
    // cut length over the music.
    ShotList segments;
    // Seconds by which each even cut but the last runs into the next one.
    float overlap = 0.0f;
    // SelectMedia's choices, one per segment; none: the items in turn, each
    // from its start.
    ShotList choices;
    // Laid by the transition step in turn over the boundaries (an empty entry
    // is a cut); none: `transitions` cuts, -1 one per boundary.
    EffectList transitionCycle;
    int transitions = -1;
    // Candidates of the engine's flat and global compositors.
    EffectList flatCandidates;
    EffectList globalCandidates;
    // Empty entries over the whole movie that the compositor step lays after
    // the compositors' own.
    int effects = 0;
    // Sections handed to the timeline assembly in place of the composed ones.
    MusicSectionList musicSections;
    // Runs at the start of every step, with the step's name.
    std::function<void(const std::string& step)> during;
  };

  // What the timeline assembly was handed.
  struct Handed {
    std::size_t segments = 0, media = 0, transitions = 0, effects = 0, effectSpans = 0, effectSegments = 0,
                musicSections = 0;
    DWORD userFlags = 0;
  };

  Script script;
  std::vector<std::string> steps;
  Handed handed;
  // The timeline of the last construction, while the style keeps it.
  const destl::TimeLine* built = nullptr;

  using GenericStyle::FitClip;
  void SetExactFit(bool exact) { exactFit_ = exact; }

  float MusicLength() const { return musicLength_; }
  float MaterialLength() const { return materialLength_; }
  float ShuffleLevel() const { return shuffleLevel_; }
  float MediaSelectorShuffleLevel() const { return mediaSelector_->ShuffleLevel(); }
  const constr::CutPointSelector* CutPointSelector() const { return cutPointSelector_.get(); }
  void SetStyleShuffleLevel(double level) { styleShuffleLevel_ = level; }

  void SetupStyle() override {
    Step("SetupStyle");
    defaultTempo_ = script.tempo;
    cutPointSelector_ = std::make_unique<FixedCutLengthSelector>(script.averageCutLength);
    for (const auto& candidate : script.flatCandidates) flatComp_->AddCandidate(candidate);
    for (const auto& candidate : script.globalCandidates) globalComp_->AddCandidate(candidate);
  }

  void ComputeDurations(IZRAppInfo* appInfo, float& minimum, float& maximum, float& defaultLength) override {
    Step("ComputeDurations");
    GenericStyle::ComputeDurations(appInfo, minimum, maximum, defaultLength);
  }

  void SelectCutPoints(IZRAppInfo*, HostDataRef<IMusicData>& musicData, HostDataRef<IVideoData>& videoData,
                       ShotList& segments, ShotList& media) override {
    Step("SelectCutPoints");
    musicLength_ = musicData.GetDuration();
    if (script.choices.empty()) items_ = Items(videoData);
    if (!script.segments.empty())
      segments = script.segments;
    else if (!script.choices.empty())
      segments = BackToBack(script.choices);
    else
      segments = EvenCuts(musicLength_, averageCutLength_, script.overlap);
    for (const ShotRecord& segment : segments) media.emplace_back(0.0f, segment.end - segment.start, -1);
  }

  // Reports progress as the partition does, before each segment but the first.
  void SelectMedia(ShotList& segments, ShotList& media, double, DWORD*) override {
    Step("SelectMedia");
    const auto count = static_cast<LONG>(segments.size());
    for (LONG g = 1; g < count; ++g) {
      ProgressState::Module().TestCancel();
      ProgressState::Module().UpdateWithoutCancelTest(10 + g * 60 / count, 100);
      Step("Partition");
    }
    media = script.choices.empty() ? ItemsInTurn(media) : script.choices;
  }

  void SelectTransitions(HostDataRef<IMusicData>&, HostDataRef<IVideoData>&, ShotList& segments, ShotList&,
                         EffectList& transitions) override {
    Step("SelectTransitions");
    const int boundaries = std::max(0, static_cast<int>(segments.size()) - 1);
    if (script.transitionCycle.empty()) {
      transitions.resize(script.transitions < 0 ? boundaries : script.transitions);
      return;
    }
    for (int j = 0; j < boundaries; ++j)
      transitions.push_back(script.transitionCycle[static_cast<std::size_t>(j) % script.transitionCycle.size()]);
  }

  void SetupCompositors(IZRAppInfo* appInfo, ShotList& segments, ShotList& media, EffectList&, EffectList& effects,
                        SpanList& effectSpans, SegmentIndexList& effectSegments) override {
    Step("SetupCompositors");
    flatComp_->Compose(appInfo, segments, media, effects, effectSpans, effectSegments);
    globalComp_->Compose(appInfo, segments, media, effects, effectSpans, effectSegments);
    const float end = segments.empty() ? 0.0f : segments.back().end;
    for (int i = 0; i < script.effects; ++i) {
      effects.emplace_back();
      effectSpans.emplace_back(0.0f, end);
      effectSegments.push_back(-1);
    }
  }

  void BuildTimeline(IZRAppInfo* appInfo, HostDataRef<IMusicData>& musicData, HostDataRef<IVideoData>& videoData,
                     ShotList& segments, ShotList& media, EffectList& transitions, EffectList& effects,
                     SpanList& effectSpans, SegmentIndexList& effectSegments, MusicSectionList& musicSections,
                     destl::TimeLine& timeline, DWORD* userFlags) override {
    Step("BuildTimeline");
    handed = {segments.size(),    media.size(),          transitions.size(), effects.size(),
              effectSpans.size(), effectSegments.size(), musicSections.size(), *userFlags};
    if (!script.musicSections.empty()) musicSections = script.musicSections;
    built = &timeline;
    GenericStyle::BuildTimeline(appInfo, musicData, videoData, segments, media, transitions, effects, effectSpans,
                                effectSegments, musicSections, timeline, userFlags);
  }

 protected:
  void Step(const std::string& name) {
    steps.push_back(name);
    if (script.during) script.during(name);
  }

 private:

  // Cuts of `cut` seconds over `length`, each but the last running `overlap`
  // into the next.
  static ShotList EvenCuts(float length, float cut, float overlap) {
    ShotList cuts;
    for (float start = 0.0f; cut > 0.0f && start < length; start += cut) {
      const bool last = start + cut >= length;
      cuts.emplace_back(start, last ? length - start : cut + overlap, -1);
    }
    return cuts;
  }

  static ShotList BackToBack(const ShotList& choices) {
    ShotList segments;
    float start = 0.0f;
    for (const ShotRecord& choice : choices) {
      segments.emplace_back(start, choice.end - choice.start, -1);
      start = segments.back().end;
    }
    return segments;
  }

  // Whether each item is a picture, and its id.
  struct Item {
    bool picture;
    std::int32_t id;
  };
  static std::vector<Item> Items(HostDataRef<IVideoData>& videoData) {
    std::vector<Item> items;
    const std::int32_t count = videoData.GetItemCount();
    for (std::int32_t i = 0; i < count; ++i) {
      videoData.SelectItem(i);
      items.push_back({!videoData.IsVideoItem(i), videoData.GetItemId()});
    }
    return items;
  }

  // The items in turn, one per segment, each from its start.
  ShotList ItemsInTurn(const ShotList& wanted) const {
    ShotList chosen;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      const std::int32_t source = items_.empty() ? -1 : static_cast<std::int32_t>(i % items_.size());
      ShotRecord& choice = chosen.emplace_back(0.0f, wanted[i].end, source);
      if (source < 0) continue;
      choice.picture = items_[static_cast<std::size_t>(source)].picture;
      choice.itemId = items_[static_cast<std::size_t>(source)].id;
    }
    return chosen;
  }

  std::vector<Item> items_;
};
