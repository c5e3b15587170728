/*
 * Pins down how Composition::Prepare spreads overlapping clips over alternating tracks, how Track
 * marks cut points and flips transition swap flags, how Track takes and sorts clips, and how
 * PackClips picks a track for each clip. Each clip carries its position in the case as its user
 * id, so TrackOfEachClip can map every clip back to the track it ended on. Table-driven cases
 * stream their label into each failure message.
 */
#include "timeline/Composition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "timeline/testing/WriterFixture.h"

namespace destl {
namespace {

using namespace destl::testing;

// Start and end in seconds, plus the ordering key; the PackClips cases pass -1.
struct ClipSpec {
  float in, out;
  LONG key;
};
struct Span {
  float start, stop;
};

// Clip number `id` (its user id) over [in, out].
SrcClip Clip(LONG id, float in, float out, LONG key = -1, const std::string& name = "clip.avi") {
  // The third argument is the clip's length, out - in; Clip(1, 4, 9) gives 5.
  SrcClip clip(name, 0, out - in, in, out);
  clip.SetOrderingKey(key);
  clip.SetUserId(id);
  return clip;
}

// Each transition is a fade level parameter; `swap` sets the input-swap flag that the tests read
// back after layout.
VideoEffect Transition(Span span, bool swap = false) {
  VideoEffect effect;
  effect.SetParam(LevelParam(kFadeClsid, true, 1));
  effect.SetStart(span.start);
  effect.SetStop(span.stop);
  effect.SetSwapInputs(swap);
  return effect;
}

// Which track each numbered clip ended on; -1 when on none.
std::vector<int> TrackOfEachClip(const Composition& composition, size_t clips) {
  // Clips with a negative user id, such as the filler clips, are skipped. at() throws on an id at
  // or past `clips`, so a stray id fails the test instead of writing out of bounds. A clip found
  // on two tracks reports the later one.
  std::vector<int> where(clips, -1);
  for (size_t t = 0; t < composition.GetTracks().size(); ++t) {
    for (const SrcClip& clip : composition.GetTracks()[t].GetClips()) {
      if (clip.GetUserId() >= 0) where.at(static_cast<size_t>(clip.GetUserId())) = static_cast<int>(t);
    }
  }
  return where;
}

template <class ClipShapes>
std::vector<SrcClip> NumberedClips(const ClipShapes& shapes) {
  std::vector<SrcClip> clips;
  // The id is the spec's position, so the i-th spec becomes clip i with the spec's key and the
  // default name.
  for (const auto& s : shapes) clips.push_back(Clip(static_cast<LONG>(clips.size()), s.in, s.out, s.key));
  return clips;
}

std::vector<bool> SwapFlags(const Track& track) {
  std::vector<bool> flags;
  // Flags in the order the track holds its effects.
  for (const VideoEffect& effect : track.GetEffects()) flags.push_back(effect.GetSwapInputs());
  return flags;
}

// A clip track and a transition track, as the timeline assembly leaves them,
// laid out on alternating tracks.
TEST(LayoutABTracks, AlternatingTracksSwapFlagsAndCutPoints) {
  struct Case {
    const char* what;
    std::vector<ClipSpec> clips;
    std::vector<Span> transitions;
    std::vector<int> trackOfClip;
    std::vector<bool> swaps;
    std::vector<float> cutPointsOfB;
  };
  // First case traced: each clip overlaps the next by 1 s, so they land on tracks 0,1,0,1. Track 1
  // then holds the clips over 4..9 and 12..17, whose ends give its cut points 4, 9, 12, 17. An
  // overlap of 0.03 s is ignored, while 0.05 s counts. The three-layer case needs a third track
  // for the clip over 2..7.
  const Case cases[] = {
      {"a chain of overlaps alternates",
       {{0, 5, 0}, {4, 9, 1}, {8, 13, 2}, {12, 17, 3}},
       {{4, 5}, {8, 9}, {12, 13}},
       {0, 1, 0, 1},
       {false, true, false},
       {4, 9, 12, 17}},
      {"clips after an overlap follow it up to the next overlap",
       {{0, 5, 0}, {4, 9, 1}, {9, 14, 2}, {13, 18, 3}},
       {{4, 5}, {13, 14}},
       {0, 1, 1, 0},
       {false, true},
       {4, 14}},
      {"touching clips stay on one track", {{0, 5, 0}, {5, 10, 1}}, {}, {0, 0}, {}, {}},
      {"an overlap of up to 0.04 s is none", {{0, 5.03f, 0}, {5, 10, 1}}, {}, {0, 0}, {}, {}},
      {"an overlap of 0.05 s is one", {{0, 5.05f, 0}, {5, 10, 1}}, {{5, 5.05f}}, {0, 1}, {false}, {5, 10}},
      {"three layers need an overflow track", {{0, 5, 0}, {1, 6, 1}, {2, 7, 2}}, {}, {0, 1, 2}, {}, {1, 6}},
      {"clips of one key never leave track A", {{0, 5, 1}, {4, 9, 1}}, {}, {0, 0}, {}, {}},
      {"clips are taken in key order", {{4, 9, 0}, {0, 5, 1}}, {}, {0, 1}, {}, {0, 5}},
  };
  for (const Case& c : cases) {
    Track clips, transitions;
    for (const SrcClip& clip : NumberedClips(c.clips)) clips.AddClip(clip);
    // Every transition starts with its flag set, so the expected flags show which ones Prepare
    // cleared.
    for (Span span : c.transitions) transitions.AddEffect(Transition(span, true));
    Composition composition;
    composition.AddTrack(clips);
    composition.AddTrack(transitions);
    EXPECT_EQ(composition.Prepare(), 0);

    EXPECT_EQ(TrackOfEachClip(composition, c.clips.size()), c.trackOfClip) << c.what;
    // at() throws instead of reading past the end when the layout leaves fewer than two tracks.
    const Track& b = composition.GetTracks().at(1);
    EXPECT_EQ(SwapFlags(b), c.swaps) << c.what;
    EXPECT_EQ(b.GetCutPoints(), c.cutPointsOfB) << c.what;
    for (const Track& track : composition.GetTracks()) EXPECT_EQ(track.GetKind(), Track::kVideo) << c.what;
  }
}

TEST(LayoutABTracks, WhichCompositionsAreLaidOut) {
  struct Case {
    LONG kind;
    size_t tracksAfter;
    std::vector<int> trackOfClip;
  };
  // A composition with one track of two overlapping clips is laid out only for shot sound and
  // music, where the second clip moves to a new track. The video and sound-effects cases keep both
  // clips on track 0.
  for (const Case& c : {Case{Track::kVideo, 1, {0, 0}}, Case{Track::kShotSound, 2, {0, 1}},
                       Case{Track::kMusic, 2, {0, 1}}, Case{Track::kSoundEffects, 1, {0, 0}}}) {
    Composition composition;
    Track* track = composition.NewTrack(c.kind);
    track->AddClip(Clip(0, 0, 5, 0));
    track->AddClip(Clip(1, 4, 9, 1));
    composition.Prepare();
    EXPECT_EQ(composition.GetTracks().size(), c.tracksAfter) << "kind " << c.kind;
    EXPECT_EQ(TrackOfEachClip(composition, 2), c.trackOfClip) << "kind " << c.kind;
    for (const Track& t : composition.GetTracks()) EXPECT_EQ(t.GetKind(), c.kind);
  }

  // Even without any overlap, a lone music track gains a second, empty track.
  Composition music;
  music.NewTrack(Track::kMusic)->AddClip(Clip(0, 0, 5, 0));
  music.Prepare();
  ASSERT_EQ(music.GetTracks().size(), 2u) << "a lone music track gets a partner";
  EXPECT_TRUE(music.GetTracks()[1].IsEmpty());
}

TEST(MarkCutPoints, CoincidingEndsCancelAndEffectsFindTheirPoint) {
  struct Case {
    const char* what;
    std::vector<ClipSpec> clips;
    std::vector<float> points;
    Span effect;
    bool swapBefore, swapAfter;
  };
  // Ends within 0.001 s count as one point and cancel: 5 and 5.0005 both drop, leaving 0 and 8.
  // The effect over 0..1 starts at point 0 and loses its flag. The effect over 7..8 ends at point
  // 8 and gains one. The effect over 5.002..8 meets points at both ends but flips only once. The
  // effect over 2..3 meets no point.
  const Case cases[] = {
      {"ends within 0.001 s cancel", {{0, 5, 0}, {5.0005f, 8, 1}}, {0, 8}, {0, 1}, true, false},
      {"ends 0.002 s apart remain", {{0, 5, 0}, {5.002f, 8, 1}}, {0, 5, 5.002f, 8}, {7, 8}, false, true},
      {"the start is tested first at each point", {{0, 5, 0}, {5.002f, 8, 1}}, {0, 5, 5.002f, 8}, {5.002f, 8}, true,
       false},
      {"an effect at no point keeps its flag", {{0, 5, 0}}, {0, 5}, {2, 3}, true, true},
  };
  for (const Case& c : cases) {
    Track track;
    for (const SrcClip& clip : NumberedClips(c.clips)) track.AddClip(clip);
    track.AddEffect(Transition(c.effect, c.swapBefore));
    EXPECT_EQ(track.MarkCutPoints(), 0);
    EXPECT_EQ(track.GetCutPoints(), c.points) << c.what;
    EXPECT_EQ(track.GetEffects().at(0).GetSwapInputs(), c.swapAfter) << c.what;
  }
}

TEST(TrackClips, RefusesUnnamedClipsAndSortsAfterEveryAddition) {
  Track track;
  // A default SrcClip has no name, so AddClip refuses it and leaves the track empty.
  EXPECT_FALSE(track.AddClip(SrcClip()));
  EXPECT_TRUE(track.IsEmpty());
  track.AddClip(Clip(1, 5, 6, 1));
  track.SortClips();
  track.AddClip(Clip(0, 0, 1, 0));
  track.SortClips();
  ASSERT_EQ(track.GetClips().size(), 2u);
  // Clip 0 was added last but comes first after sorting.
  EXPECT_EQ(track.GetClips()[0].GetUserId(), 0);

  // The copy is separate: clearing it leaves the original's clips in place.
  Track copy = track;
  EXPECT_EQ(copy.GetClips().size(), 2u);
  copy.Clear();
  EXPECT_TRUE(copy.IsEmpty());
  EXPECT_FALSE(track.IsEmpty());
}

TEST(PackClips, FirstTrackOfThisCallWhoseLastClipHasEnded) {
  struct Case {
    const char* what;
    std::vector<ClipSpec> clips;
    std::vector<int> trackOfClip;
  };
  const Case cases[] = {
      {"a later clip reuses the first free track", {{0, 2, -1}, {1, 3, -1}, {2.5f, 4, -1}}, {1, 2, 1}},
      {"touching is not free", {{0, 2, -1}, {2, 3, -1}}, {1, 2}},
      {"one free track after another", {{0, 1, -1}, {2, 3, -1}, {4, 5, -1}}, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    const std::vector<SrcClip> clips = NumberedClips(c.clips);
    Composition composition;
    // A filler track holding a clip over 10..20 sits at index 0, so the tracks made by PackClips
    // start at index 1.
    composition.NewTrack(Track::kSoundEffects)->AddClip(Clip(-1, 10, 20));
    composition.PackClips(clips, Track::kSoundEffects);
    EXPECT_EQ(TrackOfEachClip(composition, clips.size()), c.trackOfClip) << c.what;
  }

  // A clip without a name is not placed but still blocks its track.
  Composition composition;
  // The unnamed clip over 0..3 is refused but still claims track 0. Clip 0 (1..2) therefore opens
  // track 1, and clip 1 (3.5..4) takes track 0 once 3 has passed. Both tracks end up holding a
  // clip, so RemoveEmptyTracks keeps both.
  composition.PackClips({Clip(-1, 0, 3, -1, ""), Clip(0, 1, 2), Clip(1, 3.5f, 4)}, Track::kSoundEffects);
  EXPECT_EQ(TrackOfEachClip(composition, 2), (std::vector<int>{1, 0}));
  composition.RemoveEmptyTracks();
  EXPECT_EQ(composition.GetTracks().size(), 2u);
}

}  // namespace
}  // namespace destl
