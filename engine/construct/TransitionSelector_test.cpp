/*
 * Tests TransitionSelector at three levels. TransitionLength is called directly on AtTempo, a
 * subclass that sets the protected tempo, so no host data is involved. The TransitionSelection
 * fixture serves media items and music through HostedMedia and builds a fresh selector per Serve;
 * Assign then runs SetSources before AssignTransitions, as a construction does. Its cases trace
 * lengths through the one-beat fade default, the 0.8 share of the shorter segment, the spare
 * source and the scene check. The last test runs a whole construction through a scripted style
 * that records what the engine's selector chose.
 */
#include "engine/construct/TransitionSelector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ProgressState.h"
#include "engine/construct/testing/HostedMedia.h"
#include "engine/construct/testing/MediaItems.h"
#include "engine/frame/StyleModule.h"
#include "engine/testing/HostedStyle.h"
#include "engine/testing/ScriptedStyle.h"
#include "platform/atl/atl.h"
#include "platform/base/fault.h"
#include "platform/registry/testing/PrivateRegistry.h"
#include "timeline/TransParam.h"

namespace {

using constr::CurvePoint;
using constr::TransitionSelector;
using constr::TypePoint;
using destl::TransParam;
using testmedia::Picture;
using testmedia::Video;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

// Segments of the given lengths, end to end from 0.
ShotList Segments(std::initializer_list<float> lengths) {
  ShotList segments;
  float start = 0.0f;
  for (float length : lengths) {
    segments.emplace_back(start, length, -1);
    start = segments.back().end;
  }
  return segments;
}

// The piece [start, end] of video item `item`.
ShotRecord Piece(std::int32_t item, float start, float end) {
  ShotRecord piece(start, end - start, item);
  // End is assigned after construction so the piece ends exactly at `end`, whatever the
  // constructor made of start plus length.
  piece.end = end;
  return piece;
}

ShotRecord PicturePiece(std::int32_t item, float length) {
  ShotRecord piece(0.0f, length, item);
  // A picture piece is skipped by the scene check, by the source-room limit and by widening, so
  // its record keeps its start and end.
  piece.picture = 1;
  return piece;
}

// Each call makes a new object, so two transitions of one kind are still distinct pointers, as
// blinds and blinds2 are below.
std::shared_ptr<destl::EffectParam> Transition(LONG kind) { return std::make_shared<TransParam>(kind); }

// The name of each entry; "" for a cut.
std::vector<std::string> Names(const EffectList& transitions) {
  std::vector<std::string> names;
  // An empty pointer is a cut and shows as "".
  for (const auto& t : transitions) names.push_back(t ? t->GetName() : "");
  return names;
}

host::SceneSlice Scene(float start, float end, std::vector<std::uint16_t> signature) {
  host::SceneSlice slice;
  slice.range = {start, end};
  slice.signature = std::move(signature);
  return slice;
}

host::MediaItem WithBoundaries(host::MediaItem video, std::vector<float> boundaries) {
  video.shotBoundaries = std::move(boundaries);
  return video;
}

// A selector whose tempo a test sets, as a construction does per boundary.
class AtTempo : public TransitionSelector {
 public:
  // AssignTransitions sets tempo_ per boundary from the music's tempo series; calling
  // TransitionLength directly needs it set here instead.
  explicit AtTempo(float bpm) { tempo_ = bpm; }
};

TEST(TransitionLength, BeatsOfTheLengthCurveAtTheCurrentTempo) {
  struct Case {
    const char* name;
    float bpm, intensity, previous, next;
    float want;
    const char* wantType;
  };
  // The reference style's curves: a transition below 0.4, 2 beats at 0
  // falling to 1 beat at 0.3; segments need 0.7 beats.
  const TypePoint types[] = {{0.0f, "TRANSITION"}, {0.4f, "CUT"}, {1.0f, "CUT"}};
  const CurvePoint beats[] = {{0.0f, 2.0f}, {0.3f, 1.0f}, {0.4f, 1.0f}, {1.0f, 1.0f}};
  // At 120 bpm a beat is 0.5 s and a 2 s segment is 4 beats. Intensity 0.15 lies halfway from (0,
  // 2) to (0.3, 1): 1.5 beats, 0.75 s. A 0.3 s segment is 0.6 beats, not above 0.7, so the length
  // is 0; at 0.4 s it is 0.8 beats and the full 2 beats, 1 s, come out, since only
  // AssignTransitions limits a length by its segments.
  const Case cases[] = {
      {"two beats at 120 bpm", 120, 0.0f, 2, 2, 1.0f, "TRANSITION"},
      {"interpolated beats", 120, 0.15f, 2, 2, 0.75f, "TRANSITION"},
      {"one beat at 60 bpm", 60, 0.35f, 2, 2, 1.0f, "TRANSITION"},
      {"a cut", 120, 0.5f, 2, 2, 0.0f, "CUT"},
      {"a previous segment of 0.6 beats", 120, 0.0f, 0.3f, 2, 0.0f, "TRANSITION"},
      {"a next segment of 0.6 beats", 120, 0.0f, 2, 0.3f, 0.0f, "TRANSITION"},
      {"segments of 0.8 beats", 120, 0.0f, 0.4f, 0.4f, 1.0f, "TRANSITION"},
      {"no tempo", 0, 0.0f, 2, 2, 0.0f, "TRANSITION"},
      {"the tempo before any boundary", -1, 0.0f, 2, 2, 0.0f, "TRANSITION"},
      {"a tempo that is not a number", kNaN, 0.0f, 2, 2, 0.0f, "TRANSITION"},
      {"an infinite tempo", kInfinity, 0.0f, 2, 2, 0.0f, "TRANSITION"},
  };
  for (const Case& c : cases) {
    AtTempo selector(c.bpm);
    selector.SetTypeCurve(types);
    selector.SetLengthCurve(beats);
    selector.SetMinShotBeats(0.7f);
    EXPECT_FLOAT_EQ(selector.TransitionLength(c.intensity, c.previous, c.next), c.want) << c.name;
    // The type is set from the type curve before the tempo is checked, so even the cases that get
    // 0 from a bad tempo report TRANSITION.
    EXPECT_EQ(selector.CurrentType(), c.wantType) << c.name;
  }

  // Unconfigured: one beat, for segments longer than 0.1 beat, times the scale.
  AtTempo plain(120);
  // Before any call the current type is the initial CUT.
  EXPECT_EQ(plain.CurrentType(), "CUT");
  // With no curve points Evaluate leaves the defaults in place: type TRANSITION and a factor of 1
  // beat, 0.5 s at 120 bpm.
  EXPECT_FLOAT_EQ(plain.TransitionLength(0.9f, 2, 2), 0.5f);
  EXPECT_EQ(plain.CurrentType(), "TRANSITION");
  // 0.04 s is 0.08 beats, not above the default 0.1.
  EXPECT_FLOAT_EQ(plain.TransitionLength(0.9f, 0.04f, 2), 0.0f);
  plain.SetLengthScale(1.5f);
  // 1.5 × 1 beat at 0.5 s a beat is 0.75 s.
  EXPECT_FLOAT_EQ(plain.TransitionLength(0.9f, 2, 2), 0.75f);
}

class TransitionSelection : public ::testing::Test {
 protected:
  // Serves `items` and a minute of music at `bpm` (at 120 a beat is 0.5 s)
  // with the given intensity, and makes a new selector.
  TransitionSelector& Serve(std::vector<host::MediaItem> items, std::vector<host::TimedPoint> intensity = {},
                            float bpm = 120) {
    host::MediaDescription media;
    media.items = std::move(items);
    media.music = testmedia::Song(60, bpm);
    media.music->intensity = std::move(intensity);
    return Serve(std::move(media));
  }
  TransitionSelector& Serve(host::MediaDescription media) {
    // The old selector goes before the old host data, so its references to that data are released
    // first.
    selector_.reset();
    hosted_.reset();
    hosted_.emplace(std::move(media));
    selector_ = std::make_unique<TransitionSelector>();
    return *selector_;
  }

  EffectList Assign(ShotList& segments, ShotList& media) {
    // SetSources runs per Assign, as per construction, so each run reads the slices afresh;
    // AssignTransitions itself restarts the pick counter and the edit candidates.
    selector_->SetSources(hosted_->Music(), hosted_->Video());
    EffectList transitions;
    selector_->AssignTransitions(segments, media, transitions);
    return transitions;
  }

  platform::fault::Scope faults_;
  std::optional<HostedMedia> hosted_;
  std::unique_ptr<TransitionSelector> selector_;
};

TEST_F(TransitionSelection, WithoutConfigurationABeatOfFadeWithinTheSegmentsAndTheSpareSource) {
  struct Case {
    const char* name;
    float first, second;  // segment lengths
    ShotRecord previous, next;
    std::vector<float> previousBoundaries, nextBoundaries;
    float scale, minShotBeats;
    float want;  // 0: a cut
  };
  // The default fade is one beat, 0.5 s; a 0.5 s segment limits it to 0.8 × 0.5 = 0.4 s. Where the
  // spare source decides, the length is twice the spare seconds of segment, a half on each side:
  // the expected values take the spare as the source between the piece's surrounding boundaries
  // beyond the piece, so 9.95 and 12.05 around 10–12 give 0.1 s and 0.2 s. At half speed 0.07 s of
  // source is 0.14 s of segment, 0.28 s in all; at double speed 0.035 s, 0.07 s in all.
  const Case cases[] = {
      {"one beat", 2, 2, Piece(0, 10, 12), Piece(1, 20, 22), {}, {}, 1, 0.1f, 0.5f},
      {"times the scale", 2, 2, Piece(0, 10, 12), Piece(1, 20, 22), {}, {}, 0.5f, 0.1f, 0.25f},
      {"at most 0.8 of the shorter segment", 2, 0.5f, Piece(0, 10, 12), Piece(1, 20, 20.5f), {}, {}, 1, 0.1f, 0.4f},
      {"a segment too short in beats", 0.3f, 2, Piece(0, 10, 10.3f), Piece(1, 20, 22), {}, {}, 1, 0.7f, 0},
      {"the previous piece's spare source", 2, 2, Piece(0, 10, 12), Piece(1, 20, 22), {9.95f, 12.05f}, {}, 1, 0.1f, 0.2f},
      {"the next piece's spare source", 2, 2, Piece(0, 10, 12), Piece(1, 20, 22), {}, {19.9f, 22.05f}, 1, 0.1f,
       0.3f},
      {"spare source at half speed", 2, 2, Piece(0, 10, 11), Piece(1, 20, 22), {9.98f, 11.05f}, {}, 1, 0.1f, 0.28f},
      {"spare source at double speed", 2, 2, Piece(0, 10, 14), Piece(1, 20, 22), {9.98f, 14.05f}, {}, 1, 0.1f,
       0.07f},
      {"no spare source", 2, 2, Piece(0, 10, 12), Piece(1, 20, 22), {10, 12}, {}, 1, 0.1f, 0},
  };
  for (const Case& c : cases) {
    TransitionSelector& selector =
        Serve({WithBoundaries(Video(1, 60), c.previousBoundaries), WithBoundaries(Video(2, 60), c.nextBoundaries)});
    selector.SetLengthScale(c.scale);
    // With 0.7 beats needed, a 0.3 s segment (0.6 beats) gets no length, and its pieces come from
    // different items, so the scene check gives no fade either.
    selector.SetMinShotBeats(c.minShotBeats);
    ShotList segments = Segments({c.first, c.second});
    ShotList media = {c.previous, c.next};
    const EffectList transitions = Assign(segments, media);
    ASSERT_EQ(transitions.size(), 1u) << c.name;
    // A want of 0 means a cut: an empty entry, which Names turns into "".
    EXPECT_EQ(Names(transitions)[0], c.want > 0 ? "FADE" : "") << c.name;
    // The overlap takes half the length from each side of the old boundary at `first`.
    EXPECT_NEAR(segments[0].end, c.first + c.want / 2, 1e-4f) << c.name;
    EXPECT_NEAR(segments[1].start, c.first - c.want / 2, 1e-4f) << c.name;
    EXPECT_EQ(segments[0].start, 0.0f) << c.name;
  }
}

TEST_F(TransitionSelection, ATransitionWidensBothPiecesForTheOverlap) {
  Serve({Video(1, 60), Video(2, 60), Picture(3)});
  ShotList segments = Segments({2, 2, 2});
  ShotList media = {Piece(0, 10, 11), Piece(1, 20, 22), PicturePiece(2, 2)};
  // Each fade is one beat, 0.5 s, so a quarter second on each side of each boundary.
  EXPECT_EQ(Names(Assign(segments, media)), (std::vector<std::string>{"FADE", "FADE"}));
  // Half a beat each side: the first piece plays at half speed.
  EXPECT_NEAR(media[0].start, 10, 1e-5f);
  // 0.25 s of segment at ratio 0.5 (1 s of source over a 2 s segment) is 0.125 s of source: 11 +
  // 0.125.
  EXPECT_NEAR(media[0].end, 11.125f, 1e-5f);
  EXPECT_NEAR(media[1].start, 19.75f, 1e-5f);
  // The middle piece widens at both of its boundaries by 0.25 s at ratio 1, from 20–22 to
  // 19.75–22.25.
  EXPECT_NEAR(media[1].end, 22.25f, 1e-5f);
  // The picture piece is left as it was.
  EXPECT_EQ(media[2].start, 0);
  EXPECT_EQ(media[2].end, 2);
  EXPECT_FLOAT_EQ(segments[0].end, 2.25f);
  EXPECT_FLOAT_EQ(segments[1].start, 1.75f);
  EXPECT_FLOAT_EQ(segments[1].end, 4.25f);
  EXPECT_FLOAT_EQ(segments[2].start, 3.75f);
}

TEST_F(TransitionSelection, ABoundaryNextToAPictureIsLimitedByTheVideoSideOnly) {
  // The picture has no source; the video's spare source is 0.05 s.
  Serve({Picture(1), WithBoundaries(Video(2, 60), {9.95f, 12})});
  ShotList segments = Segments({2, 2});
  ShotList media = {PicturePiece(0, 2), Piece(1, 10, 12)};
  EXPECT_EQ(Names(Assign(segments, media)), std::vector<std::string>{"FADE"});
  EXPECT_FLOAT_EQ(segments[0].end, 2.05f);
  EXPECT_FLOAT_EQ(segments[1].start, 1.95f);
  EXPECT_EQ(media[0].end, 2);
  // Widened towards its start, and kept 0.1 s inside both boundaries.
  EXPECT_NEAR(media[1].start, 10.05f, 1e-5f);
  EXPECT_NEAR(media[1].end, 11.9f, 1e-5f);
}

TEST_F(TransitionSelection, ATransitionOfExactlyFiveHundredthsIsACut) {
  // The short segment is 0.125 beats, above 0.1, so the fade starts at 0.5 s; the 0.8 share then
  // leaves exactly the shortest transition, which is not above it and cuts, while 0.0626 leaves
  // about 0.05008 and fades.
  for (auto [first, want] : {std::pair{0.0625f, ""}, std::pair{0.0626f, "FADE"}}) {
    Serve({Video(1, 60), Video(2, 60)});
    ShotList segments = Segments({first, 2});  // 0.8 x 0.0625 = 0.05
    ShotList media = {Piece(0, 10, 10 + first), Piece(1, 20, 22)};
    EXPECT_EQ(Names(Assign(segments, media)), std::vector<std::string>{want}) << first;
  }
}

TEST_F(TransitionSelection, SimilarScenesOfOneVideoFadeWhereTheCurveCuts) {
  struct Case {
    const char* name;
    std::vector<std::uint16_t> first, second;  // signatures of the two scenes
    std::function<void(host::MediaItem&, ShotList&)> change;
    bool wantFade;
  };
  const auto none = [](host::MediaItem&, ShotList&) {};
  // The type curve cuts everywhere, so only the scene check can give a fade, of 0.4 s. Signatures
  // differing by 200 + 299 + 0 = 499 are the most that still count as similar, and 200 + 300 = 500
  // are not; entries past the shorter signature are ignored, and an empty one sums to 0. Slices
  // with NaN ends never count as ended or started, so both pieces fall back to the first slice and
  // compare it with itself.
  const Case cases[] = {
      {"differing by 499", {1000, 2000, 7}, {1200, 1701, 7}, none, true},
      {"differing by 500", {1000, 2000, 7}, {1200, 1700, 7}, none, false},
      {"over the shorter signature", {1000, 2000, 7}, {1200, 1701, 7, 9999}, none, true},
      {"over the shorter, first", {1000, 2000, 7, 9999}, {1200, 1701}, none, true},
      {"an empty signature", {}, {9999}, none, true},
      {"a video without slices", {0}, {9999}, [](host::MediaItem& v, ShotList&) { v.slices.clear(); }, true},
      {"slices that cannot be placed", {0}, {9999},
       [](host::MediaItem& v, ShotList&) { v.slices = {Scene(kNaN, kNaN, {1}), Scene(kNaN, 5, {9999})}; }, true},
      // The source cuts at 4.9 before the second scene starts: the second
      // piece compares with the scene before.
      {"a source cut before the next scene", {0}, {9999},
       [](host::MediaItem& v, ShotList&) { v.shotBoundaries = {4.9f}; }, true},
      {"another item", {0}, {0}, [](host::MediaItem&, ShotList& m) { m[1].source = 1; }, false},
      {"a picture", {0}, {0}, [](host::MediaItem&, ShotList& m) { m[1] = PicturePiece(2, 4.2f); }, false},
  };
  for (const Case& c : cases) {
    host::MediaItem video = Video(1, 10);
    video.slices = {Scene(0, 5, c.first), Scene(5, 10, c.second)};
    ShotList segments = Segments({3.7f, 4.2f});
    // The first piece ends in the first scene; the second starts before the
    // second scene, with no source cut between.
    ShotList media = {Piece(0, 0.8f, 4.5f), Piece(0, 4.8f, 9)};
    c.change(video, media);
    TransitionSelector& selector = Serve({video, Video(2, 10), Picture(3)});
    const TypePoint cut[] = {{0.0f, "CUT"}};
    selector.SetTypeCurve(cut);
    const EffectList transitions = Assign(segments, media);
    EXPECT_EQ(Names(transitions), std::vector<std::string>{c.wantFade ? "FADE" : ""}) << c.name;
    // A 0.4 s fade is below 0.8 × 3.7, so it moves the first segment's end by 0.2 s to 3.9.
    EXPECT_FLOAT_EQ(segments[0].end, c.wantFade ? 3.9f : 3.7f) << c.name;
  }
}

TEST_F(TransitionSelection, PicksGoRoundTheRegisteredTransitions) {
  const auto blinds = Transition(TransParam::kBlinds);
  const auto iris = Transition(TransParam::kIris);
  const auto wheel = Transition(TransParam::kWheel);
  const auto blinds2 = Transition(TransParam::kBlinds);
  struct Case {
    const char* name;
    EffectList registered;
    const char* type;  // nullptr: no type curve
    bool oneVideo;     // every piece from one video without slices
    EffectList want;   // nullptr: a new fade; an empty entry in `cuts`
    std::vector<bool> cuts;
  };
  // Six segments give five boundaries, and the pieces alternate between items 0 and 1, so no two
  // neighbours share a scene. In turn the counter runs 0, 1, 2, 0, 1. By name the counter is
  // advanced before the named pick, which takes it modulo the two blinds entries in registration
  // order: 1, 2, 0, 1, 2 gives blinds2, blinds, blinds, blinds2, blinds. An empty registration
  // picks a cut on turns 0, 2 and 4.
  const Case cases[] = {
      {"in turn", {blinds, iris, wheel}, nullptr, false, {blinds, iris, wheel, blinds, iris}, {}},
      {"by name, the counter advanced first", {blinds, iris, blinds2}, "BLINDS", false,
       {blinds2, blinds, blinds, blinds2, blinds}, {}},
      {"a name without transitions", {blinds, iris}, "WHEEL", false, {nullptr, nullptr, nullptr, nullptr, nullptr}, {}},
      {"nothing registered", {}, "TRANSITION", false, {nullptr, nullptr, nullptr, nullptr, nullptr}, {}},
      {"an empty registration cuts", {nullptr, iris}, nullptr, false, {nullptr, iris, nullptr, iris, nullptr},
       {true, false, true, false, true}},
      {"unless the pieces show one scene", {nullptr, iris}, nullptr, true, {nullptr, iris, nullptr, iris, nullptr}, {}},
  };
  for (const Case& c : cases) {
    TransitionSelector& selector = Serve({Video(1, 60), Video(2, 60)});
    for (const auto& t : c.registered) selector.AddTransition(t);
    if (c.type) {
      const TypePoint types[] = {{0.0f, c.type}};
      selector.SetTypeCurve(types);
    }
    // Two runs: every construction starts the round again.
    for (int run = 0; run < 2; ++run) {
      ShotList segments = Segments({2, 2, 2, 2, 2, 2});
      ShotList media;
      for (int k = 0; k < 6; ++k)
        media.push_back(Piece(c.oneVideo ? 0 : k % 2, 3.0f * static_cast<float>(k) + 10, 3.0f * static_cast<float>(k) + 12));
      const EffectList transitions = Assign(segments, media);
      ASSERT_EQ(transitions.size(), c.want.size()) << c.name;
      for (std::size_t j = 0; j < transitions.size(); ++j) {
        if (!c.cuts.empty() && c.cuts[j]) {
          EXPECT_EQ(transitions[j], nullptr) << c.name << " " << j;
        } else if (c.want[j]) {
          EXPECT_EQ(transitions[j], c.want[j]) << c.name << " " << j;
        } else {
          ASSERT_NE(transitions[j], nullptr) << c.name << " " << j;
          EXPECT_EQ(transitions[j]->GetName(), "FADE") << c.name << " " << j;
        }
      }
      // A fade for a pick is new each time; the one-scene fade is shared.
      if (c.want[0] == nullptr && c.cuts.empty() && !c.oneVideo) {
        EXPECT_NE(transitions[0], transitions[2]) << c.name;
      }
      // With every piece from item 0, whose video has no slices here, the scene check holds, so
      // the turns that pick a cut get the one fade made per AssignTransitions.
      if (c.oneVideo) {
        EXPECT_EQ(transitions[0], transitions[2]) << c.name;
      }
    }
  }
}

TEST_F(TransitionSelection, EachBoundaryIsDecidedOnThePreviousSegmentAsItWasBeforeItMoved) {
  // The music turns loud just before 2 s: the second boundary, decided at the
  // previous segment's start of 2 s, cuts, though that start has moved to
  // 1.75 s by then.
  TransitionSelector& selector = Serve({Video(1, 60), Video(2, 60), Video(3, 60)}, {{0, 0}, {1.95f, 0}, {1.96f, 1}});
  const TypePoint types[] = {{0.0f, "TRANSITION"}, {0.5f, "CUT"}};
  selector.SetTypeCurve(types);
  ShotList segments = Segments({2, 2, 2});
  ShotList media = {Piece(0, 10, 12), Piece(1, 10, 12), Piece(2, 10, 12)};
  // The intensity at the unmoved start of 2 s is 1, so the step gives CUT; at 1.75 s it would be 0
  // and give TRANSITION.
  EXPECT_EQ(Names(Assign(segments, media)), (std::vector<std::string>{"FADE", ""}));
  EXPECT_FLOAT_EQ(segments[1].start, 1.75f);
  // The cut leaves the second boundary at 4.
  EXPECT_FLOAT_EQ(segments[1].end, 4.0f);

  // So is its length: 0.8 x 0.3 s, not of the 0.42 s it has grown to.
  Serve({Video(1, 60), Video(2, 60), Video(3, 60)});
  segments = Segments({2, 0.3f, 2});
  media = {Piece(0, 10, 12), Piece(1, 10, 10.3f), Piece(2, 10, 12)};
  EXPECT_EQ(Names(Assign(segments, media)), (std::vector<std::string>{"FADE", "FADE"}));
  // Half of 0.24 s on each side of both boundaries moves the middle segment and its piece out by
  // 0.12 s at each end.
  EXPECT_NEAR(segments[1].start, 2 - 0.12f, 1e-5f);
  EXPECT_NEAR(segments[1].end, 2.3f + 0.12f, 1e-5f);
  EXPECT_NEAR(media[1].start, 10 - 0.12f, 1e-5f);
  EXPECT_NEAR(media[1].end, 10.3f + 0.12f, 1e-5f);
}

TEST_F(TransitionSelection, TheSpareSourceRatioTakesTheSegmentAsTheBoundaryBeforeLeftIt) {
  // The middle piece cannot grow at its start (a boundary at 10) nor past
  // 12.2 (one at 12.3): the first boundary leaves it 2.1 s of source for a
  // segment of 2.25 s. The second boundary finds 0.2 s to spare, which the
  // segment's new length makes 0.2 x 2.25 / 2.1 s of segment.
  Serve({Video(1, 60), WithBoundaries(Video(2, 60), {10, 12.3f}), Video(3, 60)});
  ShotList segments = Segments({2, 2, 2});
  ShotList media = {Piece(0, 20, 22), Piece(1, 10.1f, 12.1f), Piece(2, 20, 22)};
  EXPECT_EQ(Names(Assign(segments, media)), (std::vector<std::string>{"FADE", "FADE"}));
  // 0.2 s of source at ratio 2.1 / 2.25 is about 0.214 s of segment; the limit, twice that, is
  // about 0.429 s, below the 0.5 s fade.
  const float second = 2 * 0.2f * 2.25f / 2.1f;
  EXPECT_NEAR(segments[1].start, 1.75f, 1e-5f);
  EXPECT_NEAR(segments[1].end, 4 + second / 2, 1e-4f);
  EXPECT_NEAR(segments[2].start, 4 - second / 2, 1e-4f);
  EXPECT_NEAR(media[1].start, 10.1f, 1e-5f);
  EXPECT_NEAR(media[1].end, 12.2f, 1e-5f);
}

TEST_F(TransitionSelection, FaultyOrAbsurdHostDataGivesADefinedResult) {
  struct Case {
    const char* name;
    std::function<void(host::MediaDescription&, ShotList& segments, ShotList& media)> change;
    const char* failingCall;
    bool wantFade;
  };
  const auto none = [](host::MediaDescription&, ShotList&, ShotList&) {};
  // Without a type curve the type is TRANSITION at any intensity, so a failing or NaN intensity
  // still fades; a zero or NaN tempo gives length 0 and, the pieces being of different items, a
  // cut. A piece of no length or with a NaN end has no usable ratio and so no spare, and a segment
  // of no length allows 0.8 × 0 = 0; all three cut.
  const Case cases[] = {
      {"as served", none, nullptr, true},
      {"no intensity series", none, "IMusicData::GetIntensity", true},
      {"no tempo series", none, "IMusicData::GetTempo", false},
      {"no tempo", [](host::MediaDescription& d, ShotList&, ShotList&) { d.music->tempoCurve = {{0, 0}}; }, nullptr,
       false},
      {"a tempo that is not a number",
       [](host::MediaDescription& d, ShotList&, ShotList&) { d.music->tempoCurve = {{0, kNaN}}; }, nullptr, false},
      {"an intensity that is not a number",
       [](host::MediaDescription& d, ShotList&, ShotList&) { d.music->intensity = {{0, kNaN}}; }, nullptr, true},
      {"boundaries that are not numbers",
       [](host::MediaDescription& d, ShotList&, ShotList&) { d.items[0].shotBoundaries = {kNaN, -kInfinity}; },
       nullptr, true},
      {"an inside-out range",
       [](host::MediaDescription& d, ShotList&, ShotList&) { d.items[0].usable = {{60, 0}}; }, nullptr, true},
      {"no usable range", [](host::MediaDescription& d, ShotList&, ShotList&) { d.items[0].usable.clear(); }, nullptr,
       false},
      {"a range that is not a number",
       [](host::MediaDescription& d, ShotList&, ShotList&) { d.items[0].usable = {{kNaN, 60}}; }, nullptr, false},
      {"a piece of an unknown item", [](host::MediaDescription&, ShotList&, ShotList& m) { m[0].source = 7; },
       nullptr, false},
      {"a piece of no length", [](host::MediaDescription&, ShotList&, ShotList& m) { m[0].end = m[0].start; },
       nullptr, false},
      {"a segment of no length", [](host::MediaDescription&, ShotList& s, ShotList&) { s[0].end = s[0].start; },
       nullptr, false},
      {"a piece that is not a number", [](host::MediaDescription&, ShotList&, ShotList& m) { m[0].end = kNaN; },
       nullptr, false},
  };
  for (const Case& c : cases) {
    host::MediaDescription media;
    media.items = {Video(1, 60), Video(2, 60)};
    media.music = testmedia::Song(60, 120);
    ShotList segments = Segments({2, 2});
    ShotList pieces = {Piece(0, 10, 12), Piece(1, 20, 22)};
    c.change(media, segments, pieces);
    Serve(std::move(media));
    if (c.failingCall) platform::fault::FailNext(c.failingCall, E_FAIL);
    const EffectList transitions = Assign(segments, pieces);
    EXPECT_EQ(Names(transitions), std::vector<std::string>{c.wantFade ? "FADE" : ""}) << c.name;
    // Whatever the data, no piece is left with its start after its end; a NaN end compares false
    // with anything, so it is left out.
    for (const ShotRecord& piece : pieces) {
      if (!std::isnan(piece.end)) {
        EXPECT_LE(piece.start, piece.end) << c.name;
      }
    }
  }
}

TEST_F(TransitionSelection, SetSourcesTakesTheSlicesOfEveryVideo) {
  host::MediaItem video = Video(1, 10);
  video.slices = {Scene(0, 5, {1}), Scene(5, 10, {2})};
  Serve({Picture(2), video});
  hosted_->Monitor().StartRecording();
  selector_->SetSources(hosted_->Music(), hosted_->Video());
  hosted_->Monitor().StopRecording();
  std::vector<std::string> calls;
  for (const auto& call : hosted_->Monitor().Calls())
    calls.push_back(call.args.empty() ? call.call : call.call + " " + call.args);
  // Only the second item, the video, has its slices read; the picture stops at IsVideoItem.
  EXPECT_EQ(calls, (std::vector<std::string>{"IVideoData::GetItemCount", "IVideoData::SelectItem 0",
                                             "IVideoData::IsVideoItem 0", "IVideoData::SelectItem 1",
                                             "IVideoData::IsVideoItem 1", "IVideoData::GetSliceCount",
                                             "IVideoData::GetSlices"}));
  // One ISlice for each of the video's two scenes.
  EXPECT_EQ(hosted_->Monitor().Counts()["ISlice"].handedOut, 2);
}

TEST_F(TransitionSelection, FewerMediaRecordsThanSegmentsAreRefused) {
  Serve({Video(1, 60)});
  ShotList segments = Segments({2, 2});
  ShotList media = {Piece(0, 10, 12)};
  // The size check throws before any of the selector's state is reset.
  EXPECT_THROW(Assign(segments, media), std::logic_error);
  ShotList empty;
  // Empty lists pass the size check and return with no entries.
  EXPECT_TRUE(Assign(empty, empty).empty());
}

}  // namespace

// ---- in a construction

// A scripted style whose transitions the engine's selector chooses, keeping
// what it chose.
class EngineTransitionsStyle : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>, public ScriptedStyle {
 public:
  ZORAL_STYLE_COM_MAP(EngineTransitionsStyle)

  void SelectTransitions(HostDataRef<IMusicData>& music, HostDataRef<IVideoData>& video, ShotList& segments,
                         ShotList& media, EffectList& transitions) override {
    // The generic selection runs first; the copies keep what it chose for the test to read after
    // the construction.
    style::GenericStyle::SelectTransitions(music, video, segments, media, transitions);
    chosenSegments = segments;
    chosenMedia = media;
    chosen = transitions;
  }

  ShotList chosenSegments, chosenMedia;
  EffectList chosen;
};

TEST(TransitionSelectorInAConstruction, TheDriverLaysTheChosenTransitions) {
  // COM is initialized for the style object and uninitialized at the end, after the inner block
  // has released the style and the host.
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  ProgressState::Module().ResetForTesting();
  testing_support::PrivateRegistry registry;
  {
    host::MediaDescription media;
    media.items = {Video(1, 20), Video(2, 20)};
    std::optional<host::TestHost> host(std::move(media));
    ATL::CComPtr<IZRStyle> style;
    EngineTransitionsStyle* impl = MakeStyle<EngineTransitionsStyle>(style);
    ASSERT_NE(impl, nullptr);
    // Two pieces of one video that show one scene, then another video.
    impl->script.choices = {Piece(0, 2, 4), Piece(0, 8, 10), Piece(1, 2, 4)};
    ASSERT_EQ(style->Initialize(), S_OK);
    ASSERT_EQ(style->UpdateStyleData(host->AppInfo()), S_OK);
    ASSERT_EQ(style->ConstructZoral(host->AppInfo(), nullptr), S_OK);

    // Without music the style's default tempo of 99 bpm holds: a beat of fade
    // at each boundary.
    EXPECT_EQ(Names(impl->chosen), (std::vector<std::string>{"FADE", "FADE"}));
    // 60 / 99 is about 0.606 s, so each boundary moves about 0.303 s each way.
    const float beat = 60.0f / 99.0f;
    ASSERT_EQ(impl->chosenSegments.size(), 3u);
    EXPECT_NEAR(impl->chosenSegments[0].end, 2 + beat / 2, 1e-4f);
    EXPECT_NEAR(impl->chosenSegments[1].start, 2 - beat / 2, 1e-4f);
    // The first piece's end and the second's start move by the same half beat in their source.
    EXPECT_NEAR(impl->chosenMedia[0].end, 4 + beat / 2, 1e-4f);
    EXPECT_NEAR(impl->chosenMedia[1].start, 8 - beat / 2, 1e-4f);
    EXPECT_EQ(impl->handed.transitions, 2u);
    double transitions = -1;
    ATL::CComQIPtr<IZRMakeStat>(style)->GetMakeStat(2, &transitions, nullptr);
    EXPECT_EQ(transitions, 2.0);
    EndStyleThenHost(style, host);
  }
  CoUninitialize();
}
