#pragma once
// Tests of a style class's hooks: the style made as its class factory makes
// it, with the engine objects its setup hook configures in reach
// (StyleProbe), the test host serving media to its selectors, and an editing
// timeline to write its parameter sets into (StyleSetupTest).
#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <vector>

#include "engine/construct/testing/HostedMedia.h"
#include "engine/construct/testing/MediaItems.h"
#include "engine/testing/HostedStyle.h"
#include "timeline/VideoEffect.h"
#include "timeline/testing/WriterFixture.h"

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

// One boundary in a run of picture segments: the music's intensity where the
// segment before it starts, the length of the segment after it, and the
// seconds of overlap it should get (0 for a cut).
struct BoundaryCase {
  float intensity;
  float nextLength;
  float overlap;
};

template <class Style>
class StyleSetupTest : public destl::testing::WriterFixture {
 protected:
  void SetUp() override {
    WriterFixture::SetUp();
    VideoOutput(720, 576);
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

  // The properties a parameter set writes on a node over (0, 1) s, and the
  // class it names.
  std::vector<platform::des::Property> Written(const destl::EffectParam& param, CLSID* clsid = nullptr) {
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

  // Checks the cut-point selector's factors, after a fresh Initialize, for
  // shots that start 5 s into each 10 s of music held at one of `levels`.
  void CheckShotFactors(std::span<const float> levels, std::span<const float> want) {
    host::MediaDescription media;
    media.music = testmedia::Song(10.0f * static_cast<float>(levels.size()), 120);
    ShotList shots;
    for (std::size_t k = 0; k < levels.size(); ++k) {
      const float start = 10.0f * static_cast<float>(k);
      media.music->intensity.push_back({start, levels[k]});
      media.music->intensity.push_back({start + 10, levels[k]});
      shots.emplace_back(start + 5, 5.0f, -1);
    }
    Serve(media);
    EXPECT_EQ(style_->Initialize(), S_OK);
    probe_->CutPoints().SetSources(hosted_->Music(), hosted_->Video());
    std::vector<float> factors;
    probe_->CutPoints().ShotFactors(shots, factors);
    ASSERT_EQ(factors.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(factors[k], want[k], 1e-6) << levels[k];
  }

  // Checks the transitions a fresh Initialize gives a run of pictures at `bpm`
  // whose first segment lasts `firstLength` s: each boundary overlaps as its
  // case says, a cut leaves the segment before it as it was. Gives the
  // transitions, one per boundary.
  EffectList CheckTransitions(std::span<const BoundaryCase> boundaries, float firstLength, float bpm) {
    host::MediaDescription media;
    media.items = {testmedia::Picture(1)};
    media.music = testmedia::Song(300, bpm);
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
    EXPECT_EQ(style_->Initialize(), S_OK);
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

  // Checks the media selector's section targets: a first value drawn from
  // [0.8, 1] and, of the target values, only the second when given.
  void CheckSectionTargets(float secondTargetValue) {
    for (int i = 0; i < 20; ++i) {
      HostDataRef<ISlice> target;
      probe_->Media().SectionTarget(target, 0.5f, i);
      const std::vector<float> d = target.GetDescriptor();
      ASSERT_EQ(d.size(), 5u);
      EXPECT_EQ(d[0], -1.0f) << "no first target values";
      EXPECT_EQ(d[1], secondTargetValue) << "the second target value";
      EXPECT_EQ(d[2], -1.0f) << "the quality is free";
      EXPECT_GE(d[3], 0.8f);
      EXPECT_LE(d[3], 1.0f);
      EXPECT_EQ(d[4], -1.0f) << "the second range is not set";
    }
  }

  std::optional<HostedMedia> hosted_;
  ATL::CComPtr<IZRStyle> style_;
  StyleProbe<Style>* probe_ = nullptr;
};
