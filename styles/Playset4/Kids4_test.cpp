// Kids4: the engine as its setup hook leaves it, the fit of an animation to a
// placed length, the tightening of a boundary, and the runs, filters, end
// animation and transitions its compositor hook lays over small segment lists
// from a style folder of chosen animation lengths.
#include "styles/Playset4/Kids4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/ThisModule.h"
#include "engine/construct/testing/HostedMedia.h"
#include "engine/construct/testing/MediaItems.h"
#include "engine/effects/MooSequencer.h"
#include "engine/effects/testing/SoundItems.h"
#include "engine/testing/HostedStyle.h"
#include "engine/testing/NamedModule.h"
#include "platform/win32/codepage.h"
#include "styles/Playset4/FlashParam.h"
#include "tests/fixtures/MooFiles.h"
#include "tests/support/TempDir.h"
#include "timeline/MPEffectParam.h"
#include "timeline/OutsideTransforms.h"
#include "timeline/StringUtil.h"
#include "timeline/TransParam.h"
#include "timeline/testing/WriterFixture.h"

namespace {

namespace moo = testing_support::moo;
using destl::outside::ArtisticFilter;
using destl::outside::ImageEffect;
using destl::outside::MooPlayer;
using destl::outside::PictureRenderer;
using platform::des::Property;

// Kids4 with the engine objects its setup hook configured in reach.
class Kids4Probe : public Kids4 {
 public:
  float Tempo() const { return defaultTempo_; }
  constr::CutPointSelector& CutPoints() { return *cutPointSelector_; }
  constr::TransitionSelector& Transitions() { return *transitionSelector_; }
  constr::MediaSelector& Media() { return *mediaSelector_; }
  const effects::OneOffComp& OneOff() const { return *oneOffComp_; }
  const effects::FlatComp& Flat() const { return *flatComp_; }
};

// "007" for 7, "007t" with the suffix "t".
std::string Numbered(int n, const char* suffix = "") {
  char name[16];
  std::snprintf(name, sizeof name, "%03d%s", n, suffix);
  return name;
}

// Every animation the hook looks up: the cycle, the transition animations and
// the end animation.
std::vector<std::string> AnimationNames() {
  std::vector<std::string> names;
  for (int n = 0; n <= 16; ++n) names.push_back(Numbered(n));
  for (int n = 0; n <= 15; ++n) names.push_back(Numbered(n, "t"));
  names.push_back("017_end");
  return names;
}

// Animation lengths of a style folder by name, seconds; a name without a row
// lasts 4 s ("017_end" 2 s, a transition animation 1 s), and a length of -1 is
// a file that is not an animation.
using Lengths = std::map<std::string, double>;

double LengthOf(const Lengths& lengths, const std::string& name) {
  if (const auto row = lengths.find(name); row != lengths.end()) return row->second;
  if (name == "017_end") return 2.0;
  return name.ends_with("t") ? 1.0 : 4.0;
}

// A Kids4 made as its class factory makes it inside a module of its own name,
// so that its style folder is a private one the test fills; the test host
// serving it; an editing timeline to write parameter sets into.
class Kids4Test : public destl::testing::WriterFixture {
 protected:
  void SetUp() override {
    WriterFixture::SetUp();
    VideoOutput(720, 576);
    module_.emplace(dir_, "S00004_Playset4");
    ASSERT_NE(module_->handle(), nullptr);
    folder_ = dir_.path() / "S00004_Playset4";
    std::filesystem::create_directories(folder_);
    WriteFolder({});
    host::MediaDescription media;
    media.items = {testmedia::Video(1, 600), testmedia::Picture(2)};
    media.music = testmedia::Song(300, 110);
    Serve(media);
  }
  void TearDown() override {
    style_.Release();
    hosted_.reset();
    module_.reset();
    WriterFixture::TearDown();
  }

  void WriteFolder(const Lengths& lengths) {
    for (const std::string& name : AnimationNames()) {
      const std::filesystem::path file = folder_ / (name + ".moo");
      const double seconds = LengthOf(lengths, name);
      if (seconds > 0) {
        moo::Write(file, moo::Minimal(0, seconds));
      } else {
        std::ofstream(file, std::ios::trunc) << "not an animation";
      }
    }
  }

  // A new style, initialized, served by a new host (the style goes first: its
  // selectors hold the host's objects).
  void Serve(const host::MediaDescription& media) {
    style_.Release();
    hosted_.reset();
    hosted_.emplace(media);
    {
      ScopedThisModule scope(module_->handle());
      kids4_ = MakeStyle<Kids4Probe>(style_);
    }
    ASSERT_NE(kids4_, nullptr);
    std::srand(1);
    ASSERT_EQ(style_->Initialize(), S_OK);
  }

  // The animation a moo effect plays, without ".moo"; empty for anything else.
  std::string AnimationOf(const destl::EffectParam* param) {
    const auto* mp = dynamic_cast<const MPEffectParam*>(param);
    if (!mp || mp->GetClassId() != MooPlayer::kClsid) return "";
    const platform::des::NodeView node = WrittenNode(*mp);
    const Property* file = destl::testing::FindProperty(node.properties, MooPlayer::kMooFile);
    if (!file) return "?";
    const std::string name = platform::WideToUtf8(file->values.at(0).text);
    return name.substr(0, name.size() - 4);
  }

  // One laid entry: "comic 3" and "grain 3" (the filters on segment 3),
  // "picture 1", "flash", or the animation with its span ("000 0-6").
  std::string Describe(const destl::EffectParam* param, std::pair<float, float> span, std::int32_t index) {
    char text[96];
    if (dynamic_cast<const destl::FlashParam*>(param)) return "flash";
    const auto* mp = dynamic_cast<const MPEffectParam*>(param);
    const CLSID clsid = mp ? mp->GetClassId() : GUID_NULL;
    const char* kind = clsid == ArtisticFilter::kCartoon   ? "comic"
                       : clsid == ImageEffect::kClsid      ? "grain"
                       : clsid == PictureRenderer::kClsid  ? "picture"
                                                           : nullptr;
    if (kind) {
      std::snprintf(text, sizeof text, "%s %d", kind, index);
    } else {
      std::snprintf(text, sizeof text, "%s %g-%g", AnimationOf(param).c_str(), span.first, span.second);
    }
    return text;
  }

  std::vector<std::string> DescribeEffects() {
    std::vector<std::string> all;
    for (std::size_t k = 0; k < effects_.size(); ++k) all.push_back(Describe(effects_[k].get(), spans_[k], indices_[k]));
    return all;
  }
  // "fade", "cut", or the transition animation.
  std::vector<std::string> DescribeTransitions(const EffectList& transitions) {
    std::vector<std::string> all;
    for (const auto& t : transitions) {
      if (!t) {
        all.push_back("cut");
      } else if (const auto* fade = dynamic_cast<const destl::TransParam*>(t.get())) {
        all.push_back(fade->GetTransKind() == destl::TransParam::kFade ? "fade" : "?");
      } else {
        all.push_back(AnimationOf(t.get()));
      }
    }
    return all;
  }

  // Runs the compositor hook on the lists.
  void Compose(ShotList& segments, ShotList& media, EffectList& transitions) {
    effects_.clear();
    spans_.clear();
    indices_.clear();
    kids4_->SetupCompositors(hosted_->AppInfo(), segments, media, transitions, effects_, spans_, indices_);
    ASSERT_EQ(spans_.size(), effects_.size());
    ASSERT_EQ(indices_.size(), effects_.size());
  }

  testing_support::TempDir dir_;
  std::optional<NamedModule> module_;
  std::filesystem::path folder_;
  std::optional<HostedMedia> hosted_;
  CComPtr<IZRStyle> style_;
  Kids4Probe* kids4_ = nullptr;
  EffectList effects_;
  SpanList spans_;
  SegmentIndexList indices_;
};

// ---- the setup hook

TEST_F(Kids4Test, SetupGivesTheEngineItsTempoCutsAndCurves) {
  EXPECT_EQ(kids4_->Tempo(), 110.0f);
  const float pattern[] = {6.0f, 4.0f, 4.0f, 3.5f, 6.5f, 4.0f, 6.0f, 8.0f, 2.5f, 3.5f, 4.0f};
  struct Factor {
    float intensity, factor;
  };
  for (const Factor f : {Factor{0.0f, 2.0f}, Factor{0.2f, 2.0f}, Factor{0.5f, 1.5f}, Factor{1.0f, 1.0f}}) {
    for (int i = 0; i < 13; ++i)
      EXPECT_FLOAT_EQ(kids4_->CutPoints().CutLength(f.intensity, i, 60.0f), pattern[i % 11] * f.factor)
          << f.intensity << " " << i;
  }

  // Shot factors by the intensity where each shot starts.
  host::MediaDescription media;
  media.items = {testmedia::Picture(1)};
  media.music = testmedia::Song(60, 110);
  const float levels[] = {0.0f, 0.2f, 0.4f, 0.9f};
  ShotList shots;
  for (int k = 0; k < 4; ++k) {
    media.music->intensity.push_back({10.0f * k, levels[k]});
    media.music->intensity.push_back({10.0f * k + 10, levels[k]});
    shots.emplace_back(10.0f * k + 5, 5.0f, -1);
  }
  Serve(media);
  kids4_->CutPoints().SetSources(hosted_->Music(), hosted_->Video());
  std::vector<float> factors;
  kids4_->CutPoints().ShotFactors(shots, factors);
  const std::vector<float> want = {0.5f, 0.75f, 1.0f, 1.0f};
  ASSERT_EQ(factors.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(factors[k], want[k], 1e-6) << levels[k];

  for (int i = 0; i < 10; ++i) {
    HostDataRef<ISlice> target;
    kids4_->Media().SectionTarget(target, 0.5f, i);
    const std::vector<float> d = target.GetDescriptor();
    ASSERT_EQ(d.size(), 5u);
    EXPECT_GE(d[3], 0.8f);
    EXPECT_LE(d[3], 1.0f);
    EXPECT_EQ(d[4], -1.0f) << "the second range is not set";
  }
  EXPECT_TRUE(kids4_->Flat().Candidates().empty());
}

TEST_F(Kids4Test, SetupGivesEveryBoundaryTheOneFadeOverBeatsByIntensity) {
  // Pictures at 120 beats a minute (a beat is 0.5 s): 3 beats of fade when
  // calm, 2 when loud, and no more than 0.8 of a segment, which takes one
  // however short it is.
  struct Case {
    float intensity;
    float length;   // of every segment
    float overlap;  // at every boundary
  };
  for (const Case c : {Case{0.0f, 4.0f, 1.5f}, Case{0.5f, 4.0f, 1.25f}, Case{1.0f, 4.0f, 1.0f}, Case{1.0f, 0.5f, 0.4f}}) {
    SCOPED_TRACE("intensity " + std::to_string(c.intensity) + ", segments of " + std::to_string(c.length));
    host::MediaDescription media;
    media.items = {testmedia::Picture(1)};
    media.music = testmedia::Song(300, 120);
    media.music->intensity = {{0, c.intensity}, {300, c.intensity}};
    Serve(media);
    ShotList segments, pictures;
    for (int k = 0; k < 4; ++k) {
      segments.emplace_back(c.length * k, c.length, -1);
      pictures.emplace_back(0.0f, c.length, 0).picture = 1;
    }
    kids4_->Transitions().SetSources(hosted_->Music(), hosted_->Video());
    EffectList transitions;
    kids4_->Transitions().AssignTransitions(segments, pictures, transitions);
    ASSERT_EQ(transitions.size(), 3u);
    for (std::size_t j = 0; j < transitions.size(); ++j) {
      EXPECT_NEAR(segments[j].end - segments[j + 1].start, c.overlap, 1e-4) << "boundary " << j;
      EXPECT_EQ(transitions[j], transitions[0]) << "one transition for all";
    }
    const auto* fade = dynamic_cast<const destl::TransParam*>(transitions[0].get());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->GetTransKind(), destl::TransParam::kFade);
  }
}

TEST_F(Kids4Test, SetupGivesTheOneOffCompositorASmallFlashFifteenTimesAMinute) {
  EXPECT_EQ(kids4_->OneOff().GetEventsPerMinute(), 15.0);
  ASSERT_EQ(kids4_->OneOff().Candidates().size(), 1u);
  const auto* flash = dynamic_cast<const destl::FlashParam*>(kids4_->OneOff().Candidates()[0].get());
  ASSERT_NE(flash, nullptr);
  EXPECT_EQ(flash->GetSizeScale(), 0.2);
  EXPECT_FALSE(flash->IsColourEnabled());
  EXPECT_EQ(flash->GetLength(), 0.2f);
}

// ---- fit and tightening

TEST(Kids4, FitScoreFallsInTheLogOfTheRatioMoreSteeplyBelowThanAbove) {
  // A 5-second animation played from 0.8 to 1.1 of its length.
  const Kids4::Animation entry{"001", 5.0f, Kids4::kComicFilter, std::log(0.8), std::log(1.1)};
  const double c = std::log(0.8), d = std::log(1.1), e = 0.0001;
  struct Case {
    const char* what;
    double placed, want;
  };
  const Case cases[] = {
      {"the natural length", 5.0, d / (d + e)},
      {"the shortest", 4.0, 0.0},
      {"the longest", 5.5, 0.0},
      {"inside, shorter", 4.5, (c - std::log(0.9)) / (c - e)},
      {"inside, longer", 5.25, (d - std::log(1.05)) / (d + e)},
      {"below the range, ten times as steep", 3.0, 10 * (c - std::log(0.6)) / (c - e)},
      {"above the range, five times as steep", 6.5, -5 * (std::log(1.3) - d) / (d + e)},
  };
  for (const Case& k : cases) EXPECT_NEAR(Kids4::FitScore(entry, k.placed), k.want, 1e-9) << k.what;
  EXPECT_NEAR(Kids4::FitScore(entry, 5.0), 1.0, 2e-3) << "the guard against a bound of 0 keeps it just below";
  EXPECT_LT(Kids4::FitScore(entry, 0.0), -1e300) << "no length at all fits nothing";
  EXPECT_LT(Kids4::FitScore(entry, -1.0), -1e300);
}

TEST(Kids4, ReducedOverlapAndTightenBoundaryAreTheEnginesArithmetic) {
  struct Case {
    const char* what;
    double laterStart, earlierEnd, earlierRate, laterRate;
    double wantOverlap, wantStart, wantEnd, wantMediaEnd, wantMediaStart;
  };
  const Case cases[] = {
      // h = (0.8 - 0.2) / 2 = 0.3 either way, still centred on 10.4.
      {"0.8 s becomes 0.2 s", 10.0, 10.8, 1.0, 2.0, 0.2, 10.3, 10.5, 5.0 - 0.3, 7.0 + 0.6},
      // 0.125 s would be kept: below a fifth of a second it is a cut; h = 0.25.
      {"0.5 s becomes a cut at its midpoint", 10.0, 10.5, 0.5, 1.0, 0.0, 10.25, 10.25, 5.0 - 0.125, 7.0 + 0.25},
      {"2 s keeps half a second", 10.0, 12.0, 1.0, 1.0, 0.5, 10.75, 11.25, 5.0 - 0.75, 7.0 + 0.75},
      {"a picture's rate of 0 keeps its media times", 10.0, 10.8, 0.0, 0.0, 0.2, 10.3, 10.5, 5.0, 7.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double overlap = Kids4::ReducedOverlap(c.earlierEnd - c.laterStart);
    EXPECT_NEAR(overlap, c.wantOverlap, 1e-12);
    double start = c.laterStart, end = c.earlierEnd, mediaEnd = 5.0, mediaStart = 7.0;
    Kids4::TightenBoundary(start, end, mediaEnd, mediaStart, c.earlierRate, c.laterRate, overlap);
    EXPECT_NEAR(start, c.wantStart, 1e-12);
    EXPECT_NEAR(end, c.wantEnd, 1e-12);
    EXPECT_NEAR(mediaEnd, c.wantMediaEnd, 1e-12);
    EXPECT_NEAR(mediaStart, c.wantMediaStart, 1e-12);
  }
}

// ---- the runs

// Segments k of the table's starts and ends; media of each as long as its
// segment from media second 0 (a picture where the table says), and a fade
// at every boundary unless the table gives a cut.
struct Segment {
  float start, end;
  bool picture = false;
};

struct BuildCase {
  const char* what;
  Lengths lengths;
  std::vector<Segment> segments;
  std::vector<bool> cuts;  // by boundary; missing: a fade
  std::vector<std::string> wantEffects;
  std::vector<std::string> wantTransitions;
  std::vector<std::pair<float, float>> wantSegments;  // empty: unchanged
};

// Segment k from 3k to 3k + 4: a second of overlap at each boundary.
std::vector<Segment> Overlapping(int count) {
  std::vector<Segment> segments;
  for (int k = 0; k < count; ++k) segments.push_back({3.0f * k, 3.0f * k + 4});
  return segments;
}

TEST_F(Kids4Test, BuildSequencesLaysRunsFiltersTransitionsAndTheEnd) {
  const BuildCase cases[] = {
      {"no segments", {}, {}, {}, {}, {}, {}},
      {"one segment: the end region alone",
       {},
       {{0, 5}},
       {},
       {"comic 0", "017_end 0-5"},
       {},
       {}},
      // The end starts where segment 0 ends; segment 0 is also the last run,
      // so it carries the comic filter twice.
      {"two segments with a short end animation",
       {},
       {{0, 5}, {4, 9}},
       {},
       {"comic 0", "comic 1", "017_end 5-9", "comic 0", "016 0-4"},
       {"015t"},
       {}},
      {"an end animation too long for any end region covers the movie",
       {{"017_end", 20}},
       {{0, 5}, {4, 9}},
       {},
       {"comic 0", "comic 1", "017_end 0-9"},
       {"fade"},
       {}},
      // "000" (7 s) grows to two segments and "001" (5 s) to two; the last
      // run plays "016". Each grown boundary keeps a quarter of its second.
      {"runs grow while the fit does",
       {{"000", 7}, {"001", 5}},
       Overlapping(6),
       {},
       {"comic 4", "comic 5", "017_end 16-19", "comic 0", "comic 1", "000 0-6", "comic 2", "comic 3", "001 7-12",
        "comic 4", "016 13-15"},
       {"fade", "000t", "fade", "001t", "015t"},
       {{0, 3.625f}, {3.375f, 7}, {6, 9.625f}, {9.375f, 13}, {12, 16}, {15, 19}}},
      // Runs of one segment each: "000" to "007" (the grain filter), then the
      // last run on segment 8.
      {"a run each",
       {{"000", 3}, {"001", 2}, {"002", 2}, {"003", 2}, {"004", 2}, {"005", 2}, {"006", 2}, {"007", 2}},
       Overlapping(10),
       {},
       {"comic 8", "comic 9", "017_end 28-31", "comic 0", "000 0-3", "comic 1", "001 4-6", "comic 2", "002 7-9",
        "comic 3", "003 10-12", "comic 4", "004 13-15", "comic 5", "005 16-18", "comic 6", "006 19-21", "grain 7",
        "007 22-24", "comic 8", "016 25-27"},
       {"000t", "001t", "002t", "003t", "004t", "005t", "006t", "007t", "015t"},
       {}},
      // The end of the first run is a cut: it stays one, without "000t".
      {"a transition animation only where a run's end overlaps",
       {{"000", 7}, {"001", 5}},
       {{0, 4}, {3, 7}, {7, 11}, {10, 14}, {13, 17}},
       {false, true},
       {"comic 3", "comic 4", "017_end 14-17", "comic 0", "comic 1", "000 0-7", "comic 2", "comic 3", "016 7-13"},
       {"fade", "cut", "fade", "015t"},
       {{0, 3.625f}, {3.375f, 7}, {7, 10.625f}, {10.375f, 14}, {13, 17}}},
      // A run grows over a cut, which stays where it was.
      {"cuts at every boundary",
       {{"000", 8}},
       {{0, 4}, {4, 8}, {8, 12}, {12, 16}, {16, 20}},
       {true, true, true, true},
       {"comic 3", "comic 4", "017_end 16-20", "comic 0", "comic 1", "000 0-8", "comic 2", "001 8-12", "comic 3",
        "016 12-16"},
       {"cut", "cut", "cut", "cut"},
       {}},
      // Half a second of overlap inside a run becomes a cut at its middle; the
      // picture after it keeps its media times, and the picture compositor's
      // entry comes before the hook's own.
      {"an overlap under 0.8 s inside a run becomes a cut",
       {{"000", 7}},
       {{0, 4}, {3.5f, 8, true}, {7.5f, 12}},
       {},
       {"picture 1", "comic 1", "comic 2", "017_end 8-12", "comic 0", "comic 1", "016 0-7.5"},
       {"cut", "015t"},
       {{0, 3.75f}, {3.75f, 8}, {7.5f, 12}}},
      // An unreadable "000" lays no animation and no "000t", and its run does
      // not grow; "001" carries on.
      {"an unreadable animation",
       {{"000", -1}, {"001", 5}},
       Overlapping(6),
       {},
       {"comic 4", "comic 5", "017_end 16-19", "comic 0", "comic 1", "comic 2", "001 4-9", "comic 3", "comic 4",
        "016 10-15"},
       {"fade", "fade", "001t", "fade", "015t"},
       {{0, 4}, {3, 6.625f}, {6.375f, 10}, {9, 12.625f}, {12.375f, 16}, {15, 19}}},
      {"an unreadable end animation",
       {{"017_end", -1}},
       {{0, 5}, {4, 9}},
       {},
       {"comic 0", "comic 1", "comic 0", "016 0-4"},
       {"015t"},
       {}},
      {"an unreadable last animation leaves the last run as it is",
       {{"016", -1}},
       {{0, 5}, {4, 9}},
       {},
       {"comic 0", "comic 1", "017_end 5-9", "comic 0"},
       {"fade"},
       {}},
      {"an unreadable transition animation leaves the fade",
       {{"015t", -1}},
       {{0, 5}, {4, 9}},
       {},
       {"comic 0", "comic 1", "017_end 5-9", "comic 0", "016 0-4"},
       {"fade"},
       {}},
  };
  for (const BuildCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFolder(c.lengths);
    ShotList segments, media;
    EffectList transitions;
    const auto fade = std::make_shared<destl::TransParam>(destl::TransParam::kFade);
    for (std::size_t k = 0; k < c.segments.size(); ++k) {
      const Segment& s = c.segments[k];
      segments.emplace_back(s.start, s.end - s.start, s.picture ? 1 : 0);
      media.emplace_back(0.0f, s.end - s.start, s.picture ? 1 : 0).picture = s.picture ? 1 : 0;
      segments.back().picture = media.back().picture;
      if (k > 0) transitions.push_back(k - 1 < c.cuts.size() && c.cuts[k - 1] ? nullptr : fade);
    }
    const ShotList mediaBefore = media;
    Compose(segments, media, transitions);
    EXPECT_EQ(DescribeEffects(), c.wantEffects);
    EXPECT_EQ(DescribeTransitions(transitions), c.wantTransitions);
    ASSERT_EQ(segments.size(), c.segments.size());
    for (std::size_t k = 0; k < segments.size(); ++k) {
      const std::pair<float, float> want =
          c.wantSegments.empty() ? std::pair{c.segments[k].start, c.segments[k].end} : c.wantSegments[k];
      EXPECT_FLOAT_EQ(segments[k].start, want.first) << "segment " << k;
      EXPECT_FLOAT_EQ(segments[k].end, want.second) << "segment " << k;
      // Video media (rate 1) moves with its segment; pictures keep theirs.
      const float shift = media[k].picture ? 0 : segments[k].start - c.segments[k].start;
      const float cut = media[k].picture ? 0 : c.segments[k].end - segments[k].end;
      EXPECT_FLOAT_EQ(media[k].start, mediaBefore[k].start + shift) << "media " << k;
      EXPECT_FLOAT_EQ(media[k].end, mediaBefore[k].end - cut) << "media " << k;
    }
  }
}

TEST_F(Kids4Test, MediaOfAGrownBoundaryMovesAtItsOwnRate) {
  WriteFolder({{"000", 7}});
  // Segment 0 shows 8 s of video in 4 s, segment 1 2 s; the run of "000"
  // cuts their half-second overlap at its middle (h = 0.25 s).
  ShotList segments = {ShotRecord(0, 4, 0), ShotRecord(3.5f, 4.5f, 0), ShotRecord(7.5f, 4.5f, 0)};
  ShotList media = {ShotRecord(10, 8, 0), ShotRecord(20, 2.25f, 0), ShotRecord(30, 4.5f, 0)};
  const auto fade = std::make_shared<destl::TransParam>(destl::TransParam::kFade);
  EffectList transitions = {fade, fade};
  Compose(segments, media, transitions);
  EXPECT_FLOAT_EQ(media[0].end, 18.0f - 0.25f * 2);
  EXPECT_FLOAT_EQ(media[1].start, 20.0f + 0.25f * 0.5f);
  EXPECT_EQ(media[0].start, 10.0f);
  EXPECT_EQ(media[1].end, 22.25f) << "the run's end is not tightened";
}

TEST_F(Kids4Test, TheCycleStartsAgainAfterItsSeventeenAnimations) {
  // Runs of one segment each (as in "a run each"), for all of the cycle.
  Lengths lengths = {{"000", 3}};
  for (int n = 1; n <= 16; ++n) lengths[Numbered(n)] = 2;
  WriteFolder(lengths);
  const int count = 21;
  ShotList segments, media;
  EffectList transitions;
  const auto fade = std::make_shared<destl::TransParam>(destl::TransParam::kFade);
  for (int k = 0; k < count; ++k) {
    segments.emplace_back(3.0f * k, 4.0f, 0);
    media.emplace_back(0.0f, 4.0f, 0);
    if (k > 0) transitions.push_back(fade);
  }
  Compose(segments, media, transitions);
  std::vector<std::string> played;
  for (const auto& effect : effects_) {
    const std::string animation = AnimationOf(effect.get());
    if (!animation.empty() && animation != "017_end") played.push_back(animation);
  }
  std::vector<std::string> want;
  for (int n = 0; n < 17; ++n) want.push_back(Numbered(n));
  want.push_back("000");
  want.push_back("001");
  want.push_back("016");
  EXPECT_EQ(played, want);
  const std::vector<std::string> described = DescribeTransitions(transitions);
  EXPECT_EQ(described[15], "015t");
  EXPECT_EQ(described[16], "015t") << "\"016\" ends with the transition of \"015\"";
  EXPECT_EQ(described[17], "000t");
}

TEST_F(Kids4Test, ListsTooShortForTheSegmentsAreRefusedUntouched) {
  struct Case {
    const char* what;
    std::size_t media, transitions;
  };
  for (const Case c : {Case{"a media record short", 2, 2}, Case{"a transition short", 3, 1}}) {
    SCOPED_TRACE(c.what);
    ShotList segments = {ShotRecord(0, 4, 0), ShotRecord(3, 4, 0), ShotRecord(6, 4, 0)};
    ShotList media(c.media, ShotRecord(0, 4, 0));
    EffectList transitions(c.transitions, std::make_shared<destl::TransParam>(destl::TransParam::kFade));
    const ShotList before = segments;
    EXPECT_THROW(kids4_->SetupCompositors(hosted_->AppInfo(), segments, media, transitions, effects_, spans_, indices_),
                 std::out_of_range);
    EXPECT_TRUE(effects_.empty());
    for (std::size_t k = 0; k < segments.size(); ++k) EXPECT_EQ(segments[k].start, before[k].start);
  }
}

TEST_F(Kids4Test, TheEnginesEntriesComeFirstWithFlashesOfAFifthOfASecondFifteenAMinute) {
  // An event every two seconds for two minutes, each stronger than both its
  // neighbours' windows: 60 local maxima, of which 15 a minute over the 118 s
  // between the first and the last are kept.
  host::MediaDescription media;
  media.items = {testmedia::Video(1, 600)};
  media.music = testmedia::Song(300, 110);
  for (int k = 0; k < 60; ++k) media.music->events.push_back({2.0f * k + 1, 0.2f + 0.01f * (k % 37)});
  Serve(media);

  ShotList segments = {ShotRecord(0, 5, 0), ShotRecord(4, 5, 0)};
  ShotList shots = {ShotRecord(0, 5, 0), ShotRecord(0, 5, 0)};
  EffectList transitions = {std::make_shared<destl::TransParam>(destl::TransParam::kFade)};
  effects_.push_back(nullptr);  // something the hook was handed
  spans_.emplace_back(0.0f, 1.0f);
  indices_.push_back(-1);
  kids4_->SetupCompositors(hosted_->AppInfo(), segments, shots, transitions, effects_, spans_, indices_);

  const std::size_t flashes = 118 * 15 / 60;
  ASSERT_EQ(effects_.size(), flashes + 1 + 5);
  for (std::size_t k = 0; k < flashes; ++k) {
    EXPECT_NE(dynamic_cast<const destl::FlashParam*>(effects_[k].get()), nullptr) << k;
    EXPECT_EQ(effects_[k], kids4_->OneOff().Candidates()[0]) << "the candidate itself";
    EXPECT_NEAR(spans_[k].second - spans_[k].first, 0.2f, 1e-4) << k;
    EXPECT_EQ(indices_[k], -1);
    if (k > 0) {
      EXPECT_GT(spans_[k].first, spans_[k - 1].first) << "in time order";
    }
  }
  EXPECT_EQ(effects_[flashes], nullptr) << "what the hook was handed comes next";
  EXPECT_EQ(Describe(effects_[flashes + 1].get(), spans_[flashes + 1], indices_[flashes + 1]), "comic 0");
  EXPECT_EQ(Describe(effects_.back().get(), spans_.back(), indices_.back()), "016 0-4");
}

// ---- sounds

TEST_F(Kids4Test, SoundsOfTheAnimationsAreFractionsOfTheirUnits) {
  // Seconds as the table gives them, s.ff converted by hand.
  const double kids4 = 0.251189, robot = 0.158489, carpet = 0.177828, hero = 0.199526;
  struct Item {
    const char16_t* file;
    double start, fadeIn, fadeOut, end, mediaStop, level;
  };
  struct Case {
    const char* entry;
    double unit;
    std::vector<Item> items;
  };
  const Case cases[] = {
      {"003", 1.0, {{u"003-frog-8.01.mp3", 0, 0, 0, -1, 8.03333, kids4}}},
      {"004", 23.33333, {{u"004-superhero-8.01.mp3", 4.86667, 0.8, 0.8, -1, 8.03333, kids4}}},
      {"005", 8.73333, {{u"005-robot1-5.08.mp3", 1, 0, 0, -1, 5.26667, robot}}},
      {"008", 6.16667, {{u"008-pirate-5.02.mp3", 0, 0.66667, 0.66667, 5.66667, -1, kids4}}},
      {"017_end", 1.0, {{u"017_end-end-woosh-7.00.mp3", 0, 0.15, 0.15, 1, -1, kids4}}},
      {"012t", 1.0, {{u"012t-aladdin-flying-carpet-3.15.mp3", -0.1, 0.15, 0.15, 1.2, -1, carpet}}},
      {"013t", 1.0, {{u"004-superhero-8.01.mp3", -0.1, 0.15, 0.15, 1.2, -1, hero}}},
      {"014",
       32.4,
       {{u"014-comical-dragon-3.15.mp3", 1.9, 0, 0, 10, -1, kids4},
        {u"014-magic-lamp-sliding-1.04.mp3", 14.8, 0, 0, -1, 1.13333, kids4},
        {u"014-anvil-fall-01-1.03.mp3", 21.66667, 0, 0.33333, 23.93333, -1, kids4},
        {u"014-anvil-fall-02-2.11.mp3", 23.96667, 0, 0.33333, -1, 2.66667, kids4}}},
  };
  MooSequencer sequencer(kids4_->StylePath(nullptr));
  kids4_->AttachSounds(sequencer);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    const auto& sound = sequencer.FindEntry(c.entry).sound;
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->Folder(), kids4_->StylePath(nullptr) + u"sfx/");
    ASSERT_EQ(sound->Items().size(), c.items.size());
    for (std::size_t k = 0; k < c.items.size(); ++k) {
      SCOPED_TRACE("item " + std::to_string(k));
      const Item& want = c.items[k];
      // The media always plays from its start.
      const testing_support::WantedSound row = {want.file, want.start, want.fadeIn, want.fadeOut,
                                                want.end, 0, want.mediaStop, want.level};
      testing_support::ExpectSoundItem(sound->Items()[k], row, c.unit);
    }
  }
  for (const char* entry : {"000", "001", "002", "004t", "007", "010", "015"})
    EXPECT_NE(sequencer.FindEntry(entry).sound, nullptr) << entry;
  for (const char* entry : {"006", "009", "011", "016", "000t", "015t"})
    EXPECT_EQ(sequencer.FindEntry(entry).sound, nullptr) << entry;
}

}  // namespace
