#pragma once
// Tests of a style class's hooks: the style made as its class factory makes
// it, the test host serving media to its selectors, and an editing timeline to
// write its parameter sets into; with what such tests read back: the
// properties a parameter set writes, the transitions the selector hands out in
// turn, and what the setup hook's curves make of cuts, shots and boundaries.
//
//   class Kids3Test : public style_testing::StyleClassTest<Kids3> {};
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/GenericStyle.h"
#include "engine/construct/testing/HostedMedia.h"
#include "engine/construct/testing/MediaItems.h"
#include "engine/construct/testing/TransitionsInTurn.h"
#include "engine/testing/HostedStyle.h"
#include "timeline/VideoEffect.h"
#include "timeline/testing/WriterFixture.h"

namespace style_testing {

using platform::des::Property;

// Draws the media selector's random source takes when Initialize creates it,
// before the setup hook draws.
inline constexpr int kMediaSelectorDraws = 50;

using destl::testing::FindProperty;

// A boundary after a segment, decided at the intensity where that segment
// starts, before a segment of `nextLength` seconds: `overlap` seconds of
// transition, 0 for a cut.
struct BoundaryCase {
  float intensity;
  float nextLength;
  float overlap;
};

// The style class `Style` with the engine objects its setup hook configures
// in reach.
template <class Style>
class StyleProbe : public Style {
 public:
  float Tempo() const { return this->defaultTempo_; }
  constr::CutPointSelector& CutPoints() { return *this->cutPointSelector_; }
  constr::TransitionSelector& Transitions() { return *this->transitionSelector_; }
  constr::MediaSelector& Media() { return *this->mediaSelector_; }
  const effects::ImageComp& Image() const { return *this->imageComp_; }
  const effects::FlatComp& Flat() const { return *this->flatComp_; }
  const effects::DecayComp& Decay() const { return *this->decayComp_; }
  const effects::OneOffComp& OneOff() const { return *this->oneOffComp_; }
  effects::GlobalComp& Global() { return *this->globalComp_; }
};

template <class Style>
class StyleClassTest : public destl::testing::WriterFixture {
 protected:
  // By default the host serves a picture and five minutes of calm music at 110
  // beats a minute.
  void SetUp() override {
    WriterFixture::SetUp();
    VideoOutput(720, 576);
    host::MediaDescription media;
    media.items = {testmedia::Picture(1)};
    media.music = testmedia::Song(300, 110);
    Serve(media);
  }
  void TearDown() override {
    style_.Release();
    hosted_.reset();
    WriterFixture::TearDown();
  }

  // A new style served by a new host (the style goes first: its selectors
  // hold the host's objects).
  void Serve(const host::MediaDescription& media) {
    style_.Release();
    hosted_.reset();
    hosted_.emplace(media);
    probe_ = MakeStyle<StyleProbe<Style>>(style_);
    ASSERT_NE(probe_, nullptr);
  }

  // Initialize from the generator seeded with `seed`.
  void InitializeFrom(unsigned seed) {
    std::srand(seed);
    EXPECT_EQ(style_->Initialize(), S_OK);
  }

  // The properties a parameter set writes on a node over (0, 1) s, and the
  // class it names there, as an effect of the timeline writes them.
  std::vector<Property> Written(const destl::EffectParam& param, CLSID* clsid = nullptr) {
    auto node = Node(param.IsTransition() ? TIMELINE_MAJOR_TYPE_TRANSITION : TIMELINE_MAJOR_TYPE_EFFECT);
    destl::VideoEffect effect;
    effect.SetParam(param);
    effect.SetStop(1);
    const WriteOptions options{0, -1};
    EXPECT_EQ(effect.ApplyParam(timeline.get(), nullptr, node.get(), &options), S_OK);
    const platform::des::NodeView view = platform::des::ReadNode(node.get());
    if (clsid) *clsid = view.subObject;
    return view.properties;
  }

  // The registered transitions in order: the selector hands them out in turn
  // at `count` boundaries that all take a transition (calm music, long
  // pictures).
  EffectList RegisteredTransitions(int count) { return TransitionsInTurn(probe_->Transitions(), *hosted_, count); }

  // Each cut length at 60 beats a minute is the pattern's beats times the
  // length factor at the intensity; twelve cuts show the pattern cycle.
  void ExpectCutLengths(std::span<const float> pattern, std::span<const constr::CurvePoint> factors) {
    for (const constr::CurvePoint f : factors) {
      for (std::size_t i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(probe_->CutPoints().CutLength(f.key, static_cast<std::int32_t>(i), 60.0f),
                        pattern[i % pattern.size()] * f.value)
            << f.key << " " << i;
    }
  }

  // Shots starting in the middle of ten-second stretches of music at each of
  // `levels` in turn get the shot factors `want`.
  void ExpectShotFactors(std::span<const float> levels, std::span<const float> want) {
    host::MediaDescription media;
    media.music = testmedia::Song(10.0f * static_cast<float>(levels.size()) + 10, 110);
    ShotList shots;
    for (std::size_t k = 0; k < levels.size(); ++k) {
      const float start = 10.0f * static_cast<float>(k);
      media.music->intensity.push_back({start, levels[k]});
      media.music->intensity.push_back({start + 10, levels[k]});
      shots.emplace_back(start + 5, 5.0f, -1);
    }
    Serve(media);
    InitializeFrom(5);
    probe_->CutPoints().SetSources(hosted_->Music(), hosted_->Video());
    std::vector<float> factors;
    probe_->CutPoints().ShotFactors(shots, factors);
    ASSERT_EQ(factors.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(factors[k], want[k], 1e-6) << levels[k];
  }

  // Pictures at 120 beats a minute (a beat is 0.5 s), the first
  // `firstLength` s long: each boundary is decided as its case says; a cut
  // leaves the segment before it as it was. Gives the transitions, one per
  // boundary.
  EffectList ExpectBoundaries(std::span<const BoundaryCase> boundaries, float firstLength = 4.0f) {
    host::MediaDescription media;
    media.items = {testmedia::Picture(1)};
    media.music = testmedia::Song(300, 120);
    ShotList segments = {ShotRecord(0.0f, firstLength, -1)};
    for (const BoundaryCase& b : boundaries) {
      const ShotRecord& previous = segments.back();
      media.music->intensity.push_back({previous.start, b.intensity});
      media.music->intensity.push_back({previous.end, b.intensity});
      segments.emplace_back(previous.end, b.nextLength, -1);
    }
    ShotList pieces;
    for (const ShotRecord& segment : segments) pieces.emplace_back(0.0f, segment.end - segment.start, 0).picture = 1;
    const ShotList before = segments;

    Serve(media);
    InitializeFrom(5);
    constr::TransitionSelector& selector = probe_->Transitions();
    selector.SetSources(hosted_->Music(), hosted_->Video());
    EffectList transitions;
    selector.AssignTransitions(segments, pieces, transitions);
    EXPECT_EQ(transitions.size(), boundaries.size());
    for (std::size_t j = 0; j < boundaries.size() && j < transitions.size(); ++j) {
      EXPECT_NEAR(segments[j].end - segments[j + 1].start, boundaries[j].overlap, 1e-4) << "boundary " << j;
      EXPECT_EQ(transitions[j] != nullptr, boundaries[j].overlap > 0) << "boundary " << j;
      if (boundaries[j].overlap == 0) {
        EXPECT_EQ(segments[j].end, before[j].end) << "boundary " << j;
      }
    }
    return transitions;
  }

  // The media selector's targets for the first `count` sections at a middle
  // intensity, as slice descriptors.
  std::vector<std::vector<float>> SectionTargets(int count) {
    std::vector<std::vector<float>> targets;
    for (int i = 0; i < count; ++i) {
      HostDataRef<ISlice> target;
      probe_->Media().SectionTarget(target, 0.5f, i);
      targets.push_back(target.GetDescriptor());
    }
    return targets;
  }

  std::optional<HostedMedia> hosted_;
  CComPtr<IZRStyle> style_;
  StyleProbe<Style>* probe_ = nullptr;
};

}  // namespace style_testing
