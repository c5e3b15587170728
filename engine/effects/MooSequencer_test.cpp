// The overlay sequencer: its runs over the movie, the placement and moo
// effects it makes (read back as written editing-timeline nodes), the sounds
// that travel with them, and what ends a run.
#include "engine/effects/MooSequencer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/AppInfoReads.h"
#include "engine/construct/TimelineAssembly.h"
#include "host/TestHost.h"
#include "platform/base/fault.h"
#include "platform/registry/testing/PrivateRegistry.h"
#include "platform/win32/codepage.h"
#include "tests/fixtures/MooFiles.h"
#include "tests/support/TempDir.h"
#include "timeline/MPEffectParam.h"
#include "timeline/OutsideTransforms.h"
#include "timeline/VideoEffect.h"
#include "timeline/testing/WriterFixture.h"

namespace {

namespace moo = testing_support::moo;
using destl::outside::MooPlayer;
using destl::outside::PlacementWrapper;
using platform::des::NodeView;
using platform::des::Property;
using platform::des::PropertyValue;

// REFERENCE_TIME counts 100-ns units, so one second is ten million of them; written node times are
// compared in these units.
constexpr REFERENCE_TIME kSecond = 10'000'000;

// One placed animation: its name and span.
struct Placement {
  std::string name;
  // Seconds, taken from the sequencer's span list rather than from the written nodes, which are
  // always written over (0, 2).
  float start, stop;
};

// Lets PrintToString show a whole placement list when ExpectPlacements finds the wrong count.
std::ostream& operator<<(std::ostream& out, const Placement& p) {
  return out << p.name << " (" << p.start << ", " << p.stop << ")";
}

// Puts the gaps before the speed factor, which defaults to 1, and leaves the wrapper empty.
SequenceEntry Entry(const std::string& name, float leadGap = 0, float trailGap = 0, float speedFactor = 1) {
  return SequenceEntry(name, speedFactor, leadGap, trailGap);
}

// A 300 s song with one constant tempo. At 120 a minute a beat is 0.5 s, so 4 beats of gap are 2 s
// in the expected spans below.
host::Music Song(float tempo, std::vector<host::TimedPoint> intensity = {}) {
  host::Music music;
  music.file = "/media/song.wav";
  music.duration = 300.0f;
  music.tempo = tempo;
  music.tempoCurve = {{0.0f, tempo}};
  music.intensity = std::move(intensity);
  return music;
}

// Returns the first property of that name, or null; some checks expect null, so callers test
// before reading values.
const Property* Find(const NodeView& node, std::u16string_view name) {
  for (const Property& p : node.properties)
    if (p.name == name) return &p;
  return nullptr;
}

// Parallel lists: index k of each belongs to the same placed effect.
struct Outputs {
  EffectList effects;
  SpanList spans;
  SegmentIndexList indices;
};

class MooSequencerTest : public destl::testing::WriterFixture {
 protected:
  // The lengths set the expected spans: a 2 s, b 3 s, c and x1 to x3 1 s each, and hundredth
  // exactly at the 0.01 s limit below which an animation counts as unreadable.
  void SetUp() override {
    WriterFixture::SetUp();
    Animation("a", 2.0);
    Animation("b", 3.0);
    Animation("c", 1.0);
    for (const char* name : {"x1", "x2", "x3"}) Animation(name, 1.0);
    Animation("hundredth", 0.01);
    Serve(Song(120.0f));
  }
  void TearDown() override {
    // Host problems are checked before the writer fixture goes away.
    EndHost();
    WriterFixture::TearDown();
  }

  // name + ".moo" in the folder, of `seconds` (subfolders made as needed).
  void Animation(const std::string& name, double seconds) {
    // A name may hold a subfolder, as "trans/x" does, so the parent can lie deeper than the
    // temporary folder.
    const std::filesystem::path file = folder_.path() / (name + ".moo");
    std::filesystem::create_directories(file.parent_path());
    moo::Write(file, moo::Minimal(0.0, seconds));
  }
  // The trailing separator matters: MakeMooEffect writes this exact string as MooPath.
  std::u16string Folder() const { return platform::Utf8ToWide(folder_.str()) + u"/"; }

  // With no music the host serves media without music data, the "no music data" case below.
  void Serve(std::optional<host::Music> music) {
    EndHost();
    host::MediaDescription media;
    media.music = std::move(music);
    host_.emplace(std::move(media));
  }
  // Every host replacement and teardown checks that the host saw no problems before dropping it.
  void EndHost() {
    if (host_) {
      EXPECT_EQ(host_->Monitor().Problems(), std::vector<std::string>{});
    }
    host_.reset();
  }

  // A movie of two segments from `start` to `end`.
  Outputs Sequence(MooSequencer& sequencer, float start, float end) {
    // Two equal segments; the runs use only the first start and the last end.
    const float middle = start + (end - start) / 2;
    const ShotList segments = {ShotRecord(start, middle - start, 0), ShotRecord(middle, end - middle, 1)};
    Outputs out;
    sequencer.Sequence(host_->AppInfo(), segments, out.effects, out.spans, out.indices);
    // Each effect must have one span and be bound to no segment.
    EXPECT_EQ(out.spans.size(), out.effects.size());
    EXPECT_EQ(out.indices, SegmentIndexList(out.effects.size(), -1)) << "over the whole movie";
    return out;
  }

  // The nodes that `param` writes as an effect over (0, 2) s on a track of its
  // own: itself first, then its children, each followed by its own.
  std::vector<NodeView> Written(const destl::EffectParam& param) {
    // A fresh timeline, so the nodes read back belong to this one effect only.
    NewTimeline();
    auto group = VideoOutput(720, 576);
    auto composition = Node(TIMELINE_MAJOR_TYPE_COMPOSITE);
    EXPECT_EQ(group->VTrackInsBefore(composition.get(), -1), S_OK);
    auto track = Layer(composition.get(), TIMELINE_MAJOR_TYPE_TRACK);
    destl::VideoEffect effect;
    effect.SetParam(param);
    effect.SetStart(0);
    effect.SetStop(2);
    const WriteOptions options{0, -1};
    EXPECT_EQ(effect.Write(timeline.get(), track.get(), &options), S_OK);
    // Nodes come back parent first, so a chain of wrappers ends with the deepest node.
    return platform::des::ReadNode(track.get()).effects;
  }

  // The animation each effect plays (the innermost node's "MooFile" without
  // ".moo"), with its span.
  std::vector<Placement> Placements(const Outputs& out) {
    // Each effect is written on its own timeline to find which animation it plays.
    std::vector<Placement> placements;
    for (std::size_t k = 0; k < out.effects.size(); ++k) {
      const std::vector<NodeView> nodes = Written(*out.effects[k]);
      // The last node is the innermost one, so the moo node is found under any wrapper or
      // placement; "?" makes a missing one fail the name check instead of crashing.
      const Property* file = nodes.empty() ? nullptr : Find(nodes.back(), u"MooFile");
      std::string name = file ? platform::WideToUtf8(file->values.at(0).text) : "?";
      // Strips ".moo" so names compare with the entry names.
      if (name.ends_with(".moo")) name.resize(name.size() - 4);
      // The span comes from the sequencer's outputs.
      placements.push_back({name, out.spans[k].first, out.spans[k].second});
    }
    return placements;
  }

  // The size assertion returns from this helper only; after it, names and both ends are compared
  // within 1e-5 s.
  static void ExpectPlacements(const std::vector<Placement>& got, const std::vector<Placement>& want,
                               const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what << ": " << ::testing::PrintToString(got);
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i].name, want[i].name) << what << " " << i;
      EXPECT_NEAR(got[i].start, want[i].start, 1e-5) << what << " " << i;
      EXPECT_NEAR(got[i].stop, want[i].stop, 1e-5) << what << " " << i;
    }
  }

  testing_support::TempDir folder_;
  std::optional<host::TestHost> host_;
};

// ---- runs

TEST_F(MooSequencerTest, RunsOpenFillAndCloseTheMovie) {
  struct Case {
    const char* what;
    std::vector<SequenceEntry> intro, middle, outro;
    float start, end;
    // Order is the order of appending: intro, outro, then middle.
    std::vector<Placement> want;  // intro, outro, then middle
    float minGapBeats = 0;
    // Empty curves leave the sequencer's own, so the first case runs on gap factor 0 and speed 1:
    // a fills 1 to 3 and b 3 to 6.
    std::vector<constr::CurvePoint> gapCurve = {};
    std::vector<constr::CurvePoint> speedCurve = {};
    std::vector<host::TimedPoint> intensity = {};
  };
  // For the short intro: a takes 0 to 2, b would need 3 s but only 2 remain, so the middle starts
  // at 2. For room for seven: seven 1 s entries end exactly at 7, so an entry ending at the limit
  // still fits.
  const Case cases[] = {
      {"back to back from S with the default curves",
       {Entry("a"), Entry("b")}, {}, {}, 1, 20,
       {{"a", 1, 3}, {"b", 3, 6}}},
      // 4 beats at 120 a minute: 2 s before the first intro entry and between neighbours.
      {"a minimum gap of 4 beats",
       {Entry("a")}, {Entry("c")}, {Entry("b")}, 0, 20,
       {{"a", 2, 4}, {"b", 15, 18}, {"c", 6, 7}, {"c", 9, 10}, {"c", 12, 13}}, 4},
      {"an intro entry that does not fit ends the intro; the middle goes on from there",
       {Entry("a"), Entry("b"), Entry("c")}, {Entry("c")}, {}, 0, 4,
       {{"a", 0, 2}, {"c", 2, 3}, {"c", 3, 4}}},
      // The gap before B's start is B's lead (1 s) and A's trail (2 s) at factor 1.
      {"two outro entries end the movie, the last one last",
       {}, {}, {Entry("a", 0, 4), Entry("b", 2, 0)}, 0, 20,
       {{"b", 17, 20}, {"a", 12, 14}}, 0, {{0, 1}, {1, 1}}},
      {"three middle entries with room for seven",
       {}, {Entry("x1"), Entry("x2"), Entry("x3")}, {}, 0, 7,
       {{"x1", 0, 1}, {"x2", 1, 2}, {"x3", 2, 3}, {"x1", 3, 4}, {"x2", 4, 5}, {"x3", 5, 6}, {"x1", 6, 7}}},
      {"an empty intro: the middle starts at S and fills the movie to E",
       {}, {Entry("c"), Entry("a")}, {}, 3, 9,
       {{"c", 3, 4}, {"a", 4, 6}, {"c", 6, 7}, {"a", 7, 9}}},
      // Intensity 1: speed 2 by the curve, times the entry's own 2.
      {"the speed curve at the music's intensity and the entry's speed factor",
       {Entry("a", 0, 0, 2)}, {}, {}, 0, 10,
       {{"a", 0, 0.5f}}, 0, {}, {{0, 0.5f}, {1, 2}}, {{0, 1}, {300, 1}}},
      // Calm music up to 2 s, loud after: the first gap starts at 1 s, where
      // the factor 3 makes 4.5 s of c's trail and a's lead (3 beats); from
      // 7.5 s on the factor is 0.
      {"the gap curve at the intensity where the gap begins",
       {Entry("c", 0, 1)}, {Entry("a", 2, 0)}, {}, 0, 10,
       {{"c", 0, 1}, {"a", 5.5f, 7.5f}, {"a", 7.5f, 9.5f}}, 0, {{0, 3}, {1, 0}}, {},
       {{0, 0}, {2, 0}, {2, 1}, {300, 1}}},
  };
  // Each case gets its own host, to serve its intensity series, and a fresh sequencer.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Serve(Song(120.0f, c.intensity));
    MooSequencer sequencer(Folder());
    sequencer.SetIntro(c.intro);
    sequencer.SetMiddle(c.middle);
    sequencer.SetOutro(c.outro);
    sequencer.SetMinGapBeats(c.minGapBeats);
    // Curves are set only when given, so the defaults stay in force for the other cases.
    if (!c.gapCurve.empty()) sequencer.SetGapCurve(c.gapCurve);
    if (!c.speedCurve.empty()) sequencer.SetSpeedCurve(c.speedCurve);
    ExpectPlacements(Placements(Sequence(sequencer, c.start, c.end)), c.want, c.what);
  }
}

// The second SetMiddle drops a and b, AddMiddle appends x2 after x1, and the second SetIntro drops
// b.
TEST_F(MooSequencerTest, AddMiddleAppendsAndTheListsAreReplacedAsAWhole) {
  MooSequencer sequencer(Folder());
  sequencer.SetMiddle(std::array{Entry("a"), Entry("b")});
  sequencer.SetMiddle(std::array{Entry("x1")});
  sequencer.AddMiddle(Entry("x2"));
  sequencer.SetIntro(std::array{Entry("b")});
  sequencer.SetIntro(std::array{Entry("c")});
  // c fills 0 to 1, then the middle cycles x1, x2, x1 until 4.
  ExpectPlacements(Placements(Sequence(sequencer, 0, 4)), {{"c", 0, 1}, {"x1", 1, 2}, {"x2", 2, 3}, {"x1", 3, 4}},
                   "lists");
}

// ---- what ends a run

TEST_F(MooSequencerTest, ARunStopsAtAnEntryWithoutARealSpanAndPlacesNoInvertedOne) {
  struct Case {
    const char* what;
    std::string bad;  // the entry that cannot be placed
    std::vector<constr::CurvePoint> speedCurve;
    std::optional<float> tempo;  // none: no music
    float start;
    // Counts the placements of "a", the only entry that can be placed.
    std::size_t placed;  // of the good entry "a" in the middle
  };
  // Intro and outro hold only the bad entry, so they place nothing; the middle places "a" and
  // stops at the bad entry after it. Where the speed or tempo is bad, "a" is hit as well and
  // nothing is placed.
  const Case cases[] = {
      {"an unreadable .moo (length -1)", "missing", {}, 120.0f, 0, 1},
      {"a speed of 0", "a", {{0, 0}, {1, 0}}, 120.0f, 0, 0},
      {"a speed below 0", "a", {{0, -1}, {1, -1}}, 120.0f, 0, 0},
      // At 100 s a float moves by 7.6e-6 s at least; 0.01 s at speed 5000 is less.
      {"an animation too short to move the position", "hundredth", {{0, 5000}, {1, 5000}}, 120.0f, 100, 1},
      {"a tempo of 0 (a beat of 60 / 0)", "a", {}, 0.0f, 0, 0},
      {"no music data", "a", {}, std::nullopt, 0, 0},
  };
  for (const Case& c : cases) {
    // Kids' own minimum gaps: none, and 4 beats at a slow speed.
    for (const float minGap : {0.0f, 4.0f}) {
      SCOPED_TRACE(std::string(c.what) + ", minimum gap " + std::to_string(minGap));
      // No tempo means a host with no music at all.
      Serve(c.tempo ? std::optional(Song(*c.tempo)) : std::nullopt);
      MooSequencer sequencer(Folder());
      sequencer.SetIntro(std::array{Entry(c.bad)});
      sequencer.SetOutro(std::array{Entry(c.bad)});
      // "a" comes first, so at most one "a" is placed before the bad entry stops the run.
      sequencer.SetMiddle(std::array{Entry("a"), Entry(c.bad)});
      sequencer.SetMinGapBeats(minGap);
      if (!c.speedCurve.empty()) sequencer.SetSpeedCurve(c.speedCurve);
      const Outputs out = Sequence(sequencer, c.start, c.start + 30);
      // Whatever does get placed has finite ends and a positive length.
      for (const auto& [start, stop] : out.spans) {
        EXPECT_TRUE(std::isfinite(start) && std::isfinite(stop) && stop > start) << start << ", " << stop;
      }
      EXPECT_EQ(out.effects.size(), c.placed);
      // The bad entry itself is never among the placements.
      for (const Placement& p : Placements(out)) EXPECT_EQ(p.name, "a");
    }
  }
}

// No movie shows a frame of less than 0.01 s; a shorter animation would make a
// run without count lay one effect per float step.
TEST_F(MooSequencerTest, AnAnimationShorterThanAHundredthOfASecondCountsAsUnreadable) {
  struct Case {
    const char* name;
    double seconds;
    bool laid;
  };
  const Case cases[] = {
      {"nano", 1e-9, false},
      {"tenmicro", 1e-5, false},
      {"milli", 1e-3, false},
      {"hundredth", 0.01, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rewrites the file each time, so "hundredth" stays at exactly 0.01 s.
    Animation(c.name, c.seconds);
    MooSequencer sequencer(Folder());
    sequencer.SetIntro(std::array{Entry(c.name)});
    sequencer.SetOutro(std::array{Entry(c.name)});
    sequencer.SetMiddle(std::array{Entry(c.name)});
    // Only the 0.01 s file keeps its length; anything shorter reads as -1.
    EXPECT_EQ(sequencer.GetEntryValue(c.name), c.laid ? static_cast<float>(c.seconds) : -1.0f);
    // One second at 100 s, where floats are coarse enough that the count of 0.01 s spans can
    // drift.
    const Outputs out = Sequence(sequencer, 100, 101);
    if (!c.laid) {
      EXPECT_EQ(out.effects.size(), 0u);
      continue;
    }
    // Intro, outro and the middle between them, each span 0.01 s long.
    EXPECT_GE(out.effects.size(), 90u);
    EXPECT_LE(out.effects.size(), 100u);
    for (const auto& [start, stop] : out.spans) EXPECT_NEAR(stop - start, 0.01f, 1e-4f);
  }
}

TEST_F(MooSequencerTest, AMiddleRunEndsWhenNegativeGapsWouldTakeItBackwards) {
  MooSequencer sequencer(Folder());
  sequencer.SetMiddle(std::array{Entry("a", 1, 1)});
  // Gap factor -4 at any intensity; the minimum gap of -8 beats (-4 s) lets negative gaps through.
  sequencer.SetGapCurve(std::array{constr::CurvePoint{0, -4}, constr::CurvePoint{1, -4}});
  sequencer.SetMinGapBeats(-8);
  // The first gap of -2 s still moves on from the start; the next one does not.
  ExpectPlacements(Placements(Sequence(sequencer, 0, 20)), {{"a", -2, 0}}, "negative gaps");
}

TEST_F(MooSequencerTest, WithoutSegmentsMusicOrHostCallsNothingIsPlacedOrThrown) {
  MooSequencer sequencer(Folder());
  sequencer.SetMiddle(std::array{Entry("a")});
  Outputs none;
  // Empty segments: nothing is placed.
  EXPECT_NO_THROW(sequencer.Sequence(host_->AppInfo(), {}, none.effects, none.spans, none.indices));
  EXPECT_TRUE(none.effects.empty()) << "no segments";
  // Null application info is handled in the same way, without throwing.
  EXPECT_NO_THROW(sequencer.Sequence(nullptr, {ShotRecord(0, 10, 0)}, none.effects, none.spans, none.indices));
  EXPECT_TRUE(none.effects.empty()) << "no application info";

  const platform::fault::Rule failures[] = {
      {"IZRAppInfo::GetMediaData", E_FAIL, 0, -1, {}},
      {"IZRMediaData::GetMusicDPHandle", E_FAIL, 0, -1, {}},
  };
  for (const auto& rule : failures) {
    SCOPED_TRACE(rule.call);
    Serve(Song(120.0f));
    // Makes the named host call fail until Reset, so the next Serve starts clean.
    platform::fault::Inject(rule);
    EXPECT_TRUE(Sequence(sequencer, 0, 10).effects.empty());
    platform::fault::Reset();
  }
  Serve(Song(120.0f));
  // The host hands out a data processor of another kind than music data.
  host_->Monitor().HandOutWrongKind("IZRMediaData::GetMusicDPHandle");
  EXPECT_TRUE(Sequence(sequencer, 0, 10).effects.empty()) << "a data processor of another kind";

  // Music without an intensity series reads as calm music (intensity 0).
  Serve(Song(120.0f, {{0, 1}, {300, 1}}));
  platform::fault::Inject({"IMusicData::GetIntensity", E_FAIL, 0, -1, {}});
  // The sequencer keeps its middle list across Sequence calls; only the speed curve changes here.
  sequencer.SetSpeedCurve(std::array{constr::CurvePoint{0, 0.5f}, constr::CurvePoint{1, 2}});
  // Intensity 0 gives speed 0.5, so a lasts 4 s: 0 to 4, 4 to 8, and 8 to 12 would pass 10.
  ExpectPlacements(Placements(Sequence(sequencer, 0, 10)), {{"a", 0, 4}, {"a", 4, 8}}, "no intensity");
  platform::fault::Reset();
}

// ---- entries

TEST_F(MooSequencerTest, EntriesReadTheirLengthOnceAndStartWithTheIdentity) {
  Animation("trans/x", 2.5);
  MooSequencer sequencer(Folder());
  // A name with a subfolder is read from that subfolder.
  EXPECT_FLOAT_EQ(sequencer.GetEntryValue("trans/x"), 2.5f) << "a name with a subfolder";
  EXPECT_FLOAT_EQ(sequencer.GetEntryValue("missing"), -1.0f);
  const MooSequencer::EntryInfo& info = sequencer.FindEntry("a");
  EXPECT_FLOAT_EQ(info.length, 2.0f);
  EXPECT_EQ(info.transform.name, "a");
  EXPECT_EQ(info.transform.rampIn, 0);
  EXPECT_EQ(info.transform.rampOut, 0);
  EXPECT_EQ(info.transform.centreX, 0.5f);
  EXPECT_EQ(info.transform.centreY, 0.5f);
  EXPECT_EQ(info.transform.scale, 1.0f);
  EXPECT_EQ(info.transform.angle, 0);
  EXPECT_EQ(info.sound, nullptr);

  // The length is kept by name: a file changed later is not read again.
  Animation("a", 9.0);
  // The stored length is used, not the rewritten 9 s file.
  EXPECT_FLOAT_EQ(sequencer.GetEntryValue("a"), 2.0f);
  // Map nodes stay put, so the reference taken above is the same entry.
  EXPECT_EQ(&sequencer.FindEntry("a"), &info);

  constexpr MooSequencer::TransformRow kRows[] = {{"a", 0.5f, 0.25f, 0.4f, 0.6f, 0.8f, 10.0f}};
  // The transform changes in place, as seen through the earlier reference.
  sequencer.SetTransforms(kRows);
  EXPECT_EQ(info.transform.name, "a");
  EXPECT_EQ(info.transform.rampOut, 0.25f);
  EXPECT_EQ(info.transform.angle, 10.0f);
}

TEST(SequenceEntry, FourArgumentsLeaveTheWrapperEmptyAndCopiesShareIt) {
  const SequenceEntry plain("001", 1.0f, 0.0f, 0.0f);
  EXPECT_EQ(plain.name, "001");
  EXPECT_EQ(plain.speedFactor, 1.0f);
  EXPECT_EQ(plain.wrapper, nullptr);

  auto wrapper = std::make_shared<MPEffectParam>(PlacementWrapper::kClsid, MPEffectParam::kPlainEffect);
  const SequenceEntry wrapped("002", 0.5f, 1.0f, 2.0f, wrapper);
  // Copying shares the same wrapper object rather than cloning it.
  const SequenceEntry copy = wrapped;
  EXPECT_EQ(copy.wrapper, wrapper);
  EXPECT_EQ(copy.leadGap, 1.0f);
  EXPECT_EQ(copy.trailGap, 2.0f);
}

// ---- effects

TEST_F(MooSequencerTest, AMooEffectNamesItsFileAndFolderAndTheFormItIsMadeIn) {
  MooSequencer sequencer(Folder());
  // Only kTransitionForm gives a transition; 0, 3 and kEffectForm all give a plain effect.
  for (const std::int32_t mode : {0, 1, 2, 3}) {
    const auto effect = sequencer.MakeMooEffect("a", mode, false);
    EXPECT_EQ(effect->GetClassId(), MooPlayer::kClsid);
    EXPECT_EQ(effect->IsTransition(), mode == MooSequencer::kTransitionForm) << mode;
  }
  // "trans/x" keeps the identity transform, so even with withTransform it is written as one node.
  const std::vector<NodeView> nodes = Written(*sequencer.MakeMooEffect("trans/x", MooSequencer::kEffectForm, true));
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].subObject, MooPlayer::kClsid);
  // The file is named relative to the folder, with ".moo" added and the subfolder kept.
  EXPECT_EQ(Find(nodes[0], u"MooFile")->values.at(0).text, u"trans/x.moo");
  EXPECT_EQ(Find(nodes[0], u"MooPath")->values.at(0).text, Folder());
  EXPECT_EQ(Find(nodes[0], u"UseDXTDuration")->values.at(0).integer, 1);
  EXPECT_EQ(Find(nodes[0], u"Copyright")->values.at(0).integer, destl::outside::kCopyright);
  EXPECT_NE(Find(nodes[0], u"Progress"), nullptr);
}

TEST_F(MooSequencerTest, WithItsTransformAMooEffectIsThePlacementsChild) {
  MooSequencer sequencer(Folder());
  // a's transform is far from the identity; b's differs from it by at most 0.0004.
  constexpr MooSequencer::TransformRow kRows[] = {{"a", 0.5f, 0.5f, 0.478f, 0.467f, 0.84f, 0},
                                                  {"b", 0.5f, 0.5f, 0.5002f, 0.4998f, 1.0004f, 0.0004f}};
  sequencer.SetTransforms(kRows);

  const std::vector<NodeView> placed = Written(*sequencer.MakeMooEffect("a", MooSequencer::kEffectForm, true));
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[0].subObject, PlacementWrapper::kClsid);
  EXPECT_EQ(Find(placed[0], u"Copyright"), nullptr) << "a plain effect";
  EXPECT_EQ(placed[1].subObject, MooPlayer::kClsid);
  // The moo child spans the whole 2 s node, in 100-ns units.
  EXPECT_EQ(placed[1].start, 0);
  EXPECT_EQ(placed[1].stop, 2 * kSecond);

  EXPECT_EQ(Written(*sequencer.MakeMooEffect("a", MooSequencer::kEffectForm, false)).size(), 1u) << "not asked for";
  EXPECT_EQ(Written(*sequencer.MakeMooEffect("b", MooSequencer::kEffectForm, true)).size(), 1u)
      << "within 0.0005 of the identity";

  // The same holds for placed animations.
  MooSequencer run(Folder());
  run.SetTransforms(kRows);
  run.SetMiddle(std::array{Entry("b"), Entry("a")});
  const Outputs out = Sequence(run, 0, 5);
  ASSERT_EQ(out.effects.size(), 2u);
  EXPECT_EQ(Written(*out.effects[0]).size(), 1u);
  EXPECT_EQ(Written(*out.effects[1]).size(), 2u);
}

TEST_F(MooSequencerTest, PlacementsRampInAndOutOrStayStill) {
  // Over a node of 2 s; T = (0.4, 0.6, 0.8, 10), the identity (0.5, 0.5, 1, 0).
  struct Key {
    double time;  // fraction of the span
    bool identity;
  };
  struct Case {
    const char* what;
    float length, rampIn, rampOut;
    std::vector<Key> keys;  // empty: the four plain values of T
  };
  const Case cases[] = {
      {"ramp in only", 2, 0.5f, 0, {{0, true}, {0.25, false}, {1, false}}},
      {"ramp in and out", 2, 0.5f, 0.5f, {{0, true}, {0.25, false}, {0.75, false}, {1, true}}},
      {"ramp out only", 2, 0, 0.5f, {{0, false}, {0.75, false}, {1, true}}},
      {"ramps too short", 2, 0.004f, 0.005f, {}},
      {"ramps longer than the animation", 2, 1.5f, 1.0f, {}},
      {"an unreadable animation", -1, 0.5f, 0.5f, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An unreadable name still gets its placement node, written with plain values.
    const std::string name = c.length < 0 ? "missing" : "a";
    MooSequencer sequencer(Folder());
    // The row points into `name`, which outlives the sequencer's use of it in this iteration.
    const MooSequencer::TransformRow row = {name.c_str(), c.rampIn, c.rampOut, 0.4f, 0.6f, 0.8f, 10.0f};
    sequencer.SetTransforms(std::span(&row, 1));
    const std::vector<NodeView> nodes = Written(*sequencer.MakeMooEffect(name, MooSequencer::kEffectForm, true));
    ASSERT_EQ(nodes.size(), 2u);
    struct Value {
      std::u16string_view name;
      double placed, identity;
    };
    for (const Value v : {Value{u"CentreX", 0.4, 0.5}, Value{u"CentreY", 0.6, 0.5}, Value{u"Scale", 0.8, 1.0},
                          Value{u"AngleOfRotation", 10.0, 0.0}}) {
      const Property* p = Find(nodes[0], v.name);
      ASSERT_NE(p, nullptr) << platform::WideToUtf8(std::u16string(v.name));
      if (c.keys.empty()) {
        ASSERT_EQ(p->values.size(), 1u);
        EXPECT_NEAR(p->values[0].real, v.placed, 1e-6);
        continue;
      }
      ASSERT_EQ(p->values.size(), c.keys.size());
      for (std::size_t k = 0; k < c.keys.size(); ++k) {
        EXPECT_NEAR(p->values[k].real, c.keys[k].identity ? v.identity : v.placed, 1e-6) << k;
        // Times must match within one 100-ns unit.
        EXPECT_NEAR(static_cast<double>(p->values[k].time), c.keys[k].time * 2 * kSecond, 1) << k;
        // The first key is not interpolated; each later one interpolates from the one before.
        EXPECT_EQ(p->values[k].interpolate, k > 0) << k;
      }
    }
  }
}

TEST_F(MooSequencerTest, WrappedAnimationsShareTheirSoundsWhichTheAssemblyPlacesOverTheirSpans) {
  testing_support::PrivateRegistry registry;
  constexpr SoundFX::Row kWhoosh[] = {{u"whoosh.mp3", 0, 0, 0, 1, 0, -1, 0, 0.5f}};
  const auto sound = SoundFX::Create(u"/sfx/", 1.0f, kWhoosh);
  auto wrapper = std::make_shared<MPEffectParam>(destl::outside::ColourMix::kClsid, MPEffectParam::kPlainEffect);
  constexpr MooSequencer::TransformRow kRows[] = {{"a", 0.5f, 0.5f, 0.478f, 0.467f, 0.84f, 0}};

  MooSequencer sequencer(Folder());
  sequencer.AttachSoundFX("a", sound);
  sequencer.SetTransforms(kRows);
  // a fills 0 to 2, c 2 to 3 and a 3 to 5; c would need 5 to 6, past 5.5.
  sequencer.SetMiddle(std::array{SequenceEntry("a", 1.0f, 0.0f, 0.0f, wrapper), Entry("c")});
  const Outputs out = Sequence(sequencer, 0, 5.5f);
  ExpectPlacements(Placements(out), {{"a", 0, 2}, {"c", 2, 3}, {"a", 3, 5}}, "wrapped");
  // A moo effect made by name carries the same sound object that was attached.
  EXPECT_EQ(sequencer.MakeMooEffect("a", MooSequencer::kEffectForm, false)->GetSoundFX(), sound);

  // The wrapper copy, the placement, then the animation.
  const std::vector<NodeView> nodes = Written(*out.effects[0]);
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].subObject, destl::outside::ColourMix::kClsid);
  EXPECT_EQ(nodes[1].subObject, PlacementWrapper::kClsid);
  EXPECT_EQ(nodes[2].subObject, MooPlayer::kClsid);

  HostDataRef<IVideoData> videoData = GetVideoData(host_->AppInfo());
  // The assembly covers the 5.5 s movie and lays each effect's sounds over the span it is given.
  constr::TimelineAssembly assembly(host_->AppInfo(), videoData, 5.5f);
  for (std::size_t k = 0; k < out.effects.size(); ++k)
    assembly.PlaceSoundEffects(out.effects[k].get(), out.spans[k].first, out.spans[k].second);
  const auto& clips = assembly.SoundClips();
  // Only "a" has a sound, so c adds no clip.
  ASSERT_EQ(clips.size(), 2u) << "one for each placed \"a\"";
  EXPECT_EQ(clips[0].GetName().View(), u"/sfx/whoosh.mp3");
  // Each clip starts and ends with the span of its placed "a".
  EXPECT_EQ(clips[0].GetTimelineIn(), 0.0f);
  EXPECT_EQ(clips[0].GetTimelineOut(), 2.0f);
  EXPECT_EQ(clips[1].GetTimelineIn(), 3.0f);
  EXPECT_EQ(clips[1].GetTimelineOut(), 5.0f);
}

}  // namespace
