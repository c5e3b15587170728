#pragma once
// A style for tests of the construction chain. It overrides the steps whose
// selectors and compositors are not part of the engine yet, as a style class
// may: its cut points, media choices, transitions and effects are what the test
// scripted (or, by default, plain cuts of the average cut length with the items
// in turn), and every step records that it ran. Its cut-point selector gives a
// fixed average cut length. Used by the engine's tests and the test module.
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
    // Laid by SelectCutPoints, each wanting its own length of media; none: cuts
    // of the average cut length over the music.
    ShotList segments;
    // SelectMedia's choices, one per segment; none: the items in turn.
    ShotList choices;
    // Cuts the transition step lays; -1: one per boundary.
    int transitions = -1;
    // Effects over the whole movie that the compositor step lays.
    int effects = 0;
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
  }

  void ComputeDurations(IZRAppInfo* appInfo, float& minimum, float& maximum, float& defaultLength) override {
    Step("ComputeDurations");
    GenericStyle::ComputeDurations(appInfo, minimum, maximum, defaultLength);
  }

  void SelectCutPoints(IZRAppInfo*, HostDataRef<IMusicData>& musicData, HostDataRef<IVideoData>& videoData,
                       ShotList& segments, ShotList& media) override {
    Step("SelectCutPoints");
    musicLength_ = musicData.GetDuration();
    if (script.choices.empty()) items_ = videoData.GetItemCount();
    segments = script.segments.empty() ? EvenCuts(musicLength_, averageCutLength_) : script.segments;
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
    transitions.resize(script.transitions < 0 ? boundaries : script.transitions);
  }

  void SetupCompositors(IZRAppInfo*, ShotList& segments, ShotList&, EffectList&, EffectList& effects,
                        SpanList& effectSpans, SegmentIndexList& effectSegments) override {
    Step("SetupCompositors");
    const float end = segments.empty() ? 0.0f : segments.back().end;
    for (int i = 0; i < script.effects; ++i) {
      effects.emplace_back();
      effectSpans.emplace_back(0.0f, end);
      effectSegments.push_back(-1);
    }
  }

  void BuildTimeline(IZRAppInfo*, HostDataRef<IMusicData>&, HostDataRef<IVideoData>&, ShotList& segments,
                     ShotList& media, EffectList& transitions, EffectList& effects, SpanList& effectSpans,
                     SegmentIndexList& effectSegments, MusicSectionList& musicSections, destl::TimeLine&,
                     DWORD* userFlags) override {
    Step("BuildTimeline");
    handed = {segments.size(),    media.size(),          transitions.size(), effects.size(),
              effectSpans.size(), effectSegments.size(), musicSections.size(), *userFlags};
  }

 private:
  void Step(const std::string& name) {
    steps.push_back(name);
    if (script.during) script.during(name);
  }

  static ShotList EvenCuts(float length, float cut) {
    ShotList cuts;
    for (float start = 0.0f; cut > 0.0f && start < length; start += cut)
      cuts.emplace_back(start, std::min(cut, length - start), -1);
    return cuts;
  }

  // The items in turn, one per segment, each from its start.
  ShotList ItemsInTurn(const ShotList& wanted) const {
    ShotList chosen;
    for (std::size_t i = 0; i < wanted.size(); ++i)
      chosen.emplace_back(0.0f, wanted[i].end, items_ > 0 ? static_cast<std::int32_t>(i % items_) : -1);
    return chosen;
  }

  std::int32_t items_ = 0;
};
