#pragma once
// Kids5 for its tests: made as its class factory makes it while the module it
// lives in is a copy of an empty module named like Playset5's, so that its
// style folder is a folder of the test (overlay animations of chosen lengths);
// the test host serves its media, the registry is private, and an editing
// timeline is at hand to write parameter sets into and read them back.
// The test executable defines ZORAL_NAMED_MODULE.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/ThisModule.h"
#include "engine/construct/TimelineAssembly.h"
#include "engine/construct/testing/HostedMedia.h"
#include "engine/construct/testing/MediaItems.h"
#include "engine/testing/HostedStyle.h"
#include "engine/testing/NamedModule.h"
#include "platform/registry/testing/PrivateRegistry.h"
#include "platform/win32/codepage.h"
#include "styles/Playset5/Kids5.h"
#include "tests/fixtures/MooFiles.h"
#include "tests/support/TempDir.h"
#include "timeline/MPEffectParam.h"
#include "timeline/OutsideTransforms.h"
#include "timeline/TransParam.h"
#include "timeline/testing/WriterFixture.h"

// Kids5 with the engine and its own members in reach.
class Kids5Probe : public Kids5 {
 public:
  using Kids5::blockRanges_;
  using Kids5::compositorEntryCount_;
  using Kids5::endEntry_;
  using Kids5::entryEffects_;
  using Kids5::entryLengths_;
  using Kids5::firstMiddleEntry_;
  using Kids5::newTransitions_;
  using Kids5::segmentEffect_;
  using Kids5::slideCycle_;
  using Kids5::slideIndex_;

  float Tempo() const { return defaultTempo_; }
  constr::CutPointSelector& CutPoints() { return *cutPointSelector_; }
  constr::TransitionSelector& Transitions() { return *transitionSelector_; }
  constr::MediaSelector& Media() { return *mediaSelector_; }
  effects::FlatComp& Flat() { return *flatComp_; }
  effects::GlobalComp& Global() { return *globalComp_; }
};

// The working lists of one construction, as the hooks get them.
struct Lists {
  ShotList segments;
  ShotList media;
  EffectList transitions;
  EffectList effects;
  SpanList spans;
  SegmentIndexList indices;
};

// The fourteen animations in entry order, and the slides.
inline constexpr const char* kEntries[] = {"000", "001", "002", "003", "004", "005", "006",
                                           "007", "008", "009", "010", "011", "012", "014"};
inline constexpr const char* kSlides[] = {"trans/slide-left", "trans/slide-right", "trans/slide-up",
                                          "trans/slide-down"};

class Kids5Test : public destl::testing::WriterFixture {
 protected:
  static constexpr const char* kModule = "S00005_Playset5";

  void SetUp() override {
    WriterFixture::SetUp();
    VideoOutput(720, 576);
    std::filesystem::create_directories(Folder() / "trans");
    for (const char* entry : kEntries) WriteAnimation(entry, 4.0);
    for (const char* slide : kSlides) WriteAnimation(slide, 1.0);
    host::MediaDescription media;
    for (std::int32_t id = 1; id <= 3; ++id) media.items.push_back(testmedia::Video(id, 60));
    media.music = testmedia::Song(300, 110);
    Serve(media);
  }
  void TearDown() override {
    style_.Release();
    hosted_.reset();
    WriterFixture::TearDown();
  }

  std::filesystem::path Folder() const { return dir_.path() / kModule; }
  void WriteAnimation(const std::string& name, double seconds) const {
    testing_support::moo::Write(Folder() / (name + ".moo"), testing_support::moo::Minimal(0, seconds));
  }
  void RemoveAnimation(const std::string& name) const { std::filesystem::remove(Folder() / (name + ".moo")); }

  // A new style served by a new host (the style goes first: its selectors
  // hold the host's objects), made while its module is Playset5's copy.
  void Serve(const host::MediaDescription& media) {
    style_.Release();
    hosted_.reset();
    hosted_.emplace(media);
    ScopedThisModule scope(module_.handle());
    kids5_ = MakeStyle<Kids5Probe>(style_);
    ASSERT_NE(kids5_, nullptr);
  }

  void Initialize() { ASSERT_EQ(style_->Initialize(), S_OK); }

  void SetupCompositors(Lists& lists) {
    kids5_->SetupCompositors(hosted_->AppInfo(), lists.segments, lists.media, lists.transitions, lists.effects,
                             lists.spans, lists.indices);
  }

  // What a parameter set is, by what it writes: an animation by its file
  // ("000", "trans/slide-down"), the fade, a test set by its level ("L7").
  std::string Named(const destl::EffectParam* param) {
    if (!param) return "-";
    if (const auto* level = dynamic_cast<const destl::testing::LevelParam*>(param))
      return "L" + std::to_string(level->Level());
    if (const auto* fade = dynamic_cast<const destl::TransParam*>(param))
      return fade->GetTransKind() == destl::TransParam::kFade ? "fade" : "transition";
    auto node = Node(param->IsTransition() ? TIMELINE_MAJOR_TYPE_TRANSITION : TIMELINE_MAJOR_TYPE_EFFECT);
    EXPECT_EQ(node->SetStartStop2(0, 1), S_OK);
    const WriteOptions options{0, -1};
    EXPECT_EQ(param->Clone()->ApplyWithOptions(timeline.get(), nullptr, node.get(), &options), S_OK);
    for (const platform::des::Property& p : platform::des::ReadNode(node.get()).properties) {
      if (p.name != u"MooFile") continue;
      std::string file = platform::WideToUtf8(p.values.at(0).text);
      if (file.ends_with(".moo")) file.resize(file.size() - 4);
      return file;
    }
    return "?";
  }
  std::vector<std::string> Named(const EffectList& params) {
    std::vector<std::string> names;
    for (const auto& param : params) names.push_back(Named(param.get()));
    return names;
  }

  testing_support::PrivateRegistry registry_;
  testing_support::TempDir dir_;
  NamedModule module_{dir_, kModule};
  std::optional<HostedMedia> hosted_;
  CComPtr<IZRStyle> style_;
  Kids5Probe* kids5_ = nullptr;
};

// A test transition or effect that names itself by its level.
inline std::shared_ptr<destl::EffectParam> Level(LONG level, bool transition = true) {
  return std::make_shared<destl::testing::LevelParam>(u"", transition, level);
}

// Segments of `length` seconds starting every `step` seconds (overlapping by
// length - step), each showing video 0 from its start at normal speed.
inline Lists Even(int count, float length, float step) {
  Lists lists;
  for (int j = 0; j < count; ++j) {
    lists.segments.emplace_back(step * j, length, -1);
    lists.media.emplace_back(0.0f, length, 0);
    if (j + 1 < count) lists.transitions.push_back(Level(j + 1));
  }
  return lists;
}
