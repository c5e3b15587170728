// Kids5's compositor hook: SegmentMerge placing animations block by block, and
// the hook's intro, middle cycle and ending over whole segment lists, with the
// slides at block ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "styles/Playset5/testing/Kids5Fixture.h"

namespace {

using Blocks = std::vector<std::pair<std::int32_t, std::int32_t>>;

// ---- SegmentMerge

struct Segment {
  // Times in seconds on the movie's timeline.
  float start, end;
  // The shot's media times; together with the movie times they give the rate by which
  // TightenInside moves the media.
  float mediaStart, mediaEnd;
  // A picture keeps its media times when its boundaries move.
  bool picture = false;
};

// One SegmentMerge call: its inputs, and the lists, position, entry and segments it must leave
// behind.
struct MergeCase {
  const char* name;
  std::vector<Segment> segments;
  std::vector<LONG> transitions;  // the level of each boundary's transition, 0 for a cut
  // A length of -1 makes that entry unreadable, so its effect is empty.
  std::vector<std::pair<std::size_t, float>> lengths;  // animations not lasting the usual 4 s
  // SegmentMerge's own arguments, in its order.
  std::int32_t position, end, entry, remaining, wrapFirst, wrapEnd;
  // What the call leaves.
  Blocks blocks;                     // per placed segment
  std::vector<int> entries;          // per placed segment, -1 for an empty entry
  std::vector<std::string> newTransitions;  // "L<level>", "S<slide>" or "-"
  // Where the call leaves position and entry.
  std::int32_t wantPosition, wantEntry;
  std::vector<Segment> segmentsAfter;  // none: as they were
};

// Segments of 5 s every 4.5 s, each longer than 0.85 of a 4 s animation.
const std::vector<Segment> kLong = {{0, 5, 0, 5}, {4.5f, 10, 0, 5.5f}, {9.5f, 15, 0, 5.5f}, {14.5f, 20, 0, 5.5f}};
// Three such segments, with two boundaries between them.
const std::vector<Segment> kLongThree(kLong.begin(), kLong.begin() + 3);

// In the first case, entry 1 has a 3.4 s target (0.85 of 4 s), and each 5 s segment meets it
// alone, giving three one-segment blocks. Both boundaries are block ends with a transition, so
// they become S0 and S1. The last segment has no boundary in the list and adds no transition. The
// run stops at end 3 with entry 4.
const MergeCase kMergeCases[] = {
    {"long segments: one animation each, and every block end slides",
     kLongThree, {1, 2}, {}, 0, 3, 1, -1, 1, 13,
     {{0, 1}, {1, 2}, {2, 3}}, {1, 2, 3}, {"S0", "S1"}, 3, 4, {}},
    {"a block takes segments until it lasts 0.85 of its animation, tightening them in",
     {{0, 4, 10, 14}, {3, 7, 20, 28}, {6.5f, 10, 0, 3.5f, true}, {9.5f, 14, 0, 4.5f}}, {1, 2, 3}, {{0, 10.0f}},
     0, 4, 0, 1, 1, 13,
     {{0, 3}, {0, 3}, {0, 3}}, {0, 0, 0}, {"L1", "-", "S0"}, 3, 1,
     // 1 s of overlap keeps a quarter, centred; 0.5 s becomes a cut at its
     // middle and loses its transition. Media move at their rates (2 for the
     // second shot); the picture keeps its media.
     {{0, 3.625f, 10, 13.625f}, {3.375f, 6.75f, 20.75f, 27.5f}, {6.75f, 10, 0, 3.5f, true}, {9.5f, 14, 0, 4.5f}}},
    {"a block end that was a cut stays a cut, and the slides wait",
     kLongThree, {0, 2}, {}, 0, 3, 1, -1, 1, 13,
     {{0, 1}, {1, 2}, {2, 3}}, {1, 2, 3}, {"-", "S0"}, 3, 4, {}},
    {"without a transition list there are no transitions",
     kLongThree, {}, {}, 0, 3, 1, -1, 1, 13,
     {{0, 1}, {1, 2}, {2, 3}}, {1, 2, 3}, {}, 3, 4, {}},
    {"an animation that cannot be read plays over single segments, as an empty entry",
     {{0, 1, 0, 1}, {1, 2, 0, 1}, {2, 3, 0, 1}}, {0, 0}, {{1, -1.0f}}, 0, 3, 1, 2, 1, 13,
     {{0, 1}, {1, 3}, {1, 3}}, {-1, 2, 2}, {"-", "-"}, 3, 3, {}},
    {"a count of animations", kLong, {1, 2, 3}, {}, 1, 4, 3, 2, 1, 13,
     {{1, 2}, {2, 3}}, {3, 4}, {"S0", "S1"}, 3, 5, {}},
    {"the ending wraps at its wrap end", kLongThree, {1, 2}, {}, 0, 3, 12, -1, 12, 13,
     {{0, 1}, {1, 2}, {2, 3}}, {12, 12, 12}, {"S0", "S1"}, 3, 12, {}},
    {"a wrap end past the last animation wraps after it", kLong, {1, 2, 3}, {}, 0, 4, 12, -1, 12, 20,
     {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, {12, 13, 12, 13}, {"S0", "S1", "S2"}, 4, 12, {}},
    {"without a wrap the animations run out", kLong, {1, 2, 3}, {}, 0, 4, 12, -1, 12, 0,
     {{0, 1}, {1, 2}}, {12, 13}, {"S0", "S1"}, 2, 14, {}},
    // Ranges that are not inside the segments change nothing.
    {"a position before the first segment", kLongThree, {1, 2}, {}, -1, 3, 1, -1, 1, 13, {}, {}, {}, -1, 1, {}},
    {"a position past the last segment", kLongThree, {1, 2}, {}, 3, 3, 1, -1, 1, 13, {}, {}, {}, 3, 1, {}},
    {"an end of 0", kLongThree, {1, 2}, {}, 0, 0, 1, -1, 1, 13, {}, {}, {}, 0, 1, {}},
    {"an end past the segments", kLongThree, {1, 2}, {}, 0, 4, 1, -1, 1, 13, {}, {}, {}, 0, 1, {}},
    {"a position at the end", kLongThree, {1, 2}, {}, 2, 2, 1, -1, 1, 13, {}, {}, {}, 2, 1, {}},
    {"no animation to place", kLongThree, {1, 2}, {}, 0, 3, 1, 0, 1, 13, {}, {}, {}, 0, 1, {}},
};

// Slides are test sets of levels 200 to 212 and animations are sets of levels 100 to 113, so a
// placed effect tells by its level which slide or entry it is.
class Kids5MergeTest : public Kids5Test {
 protected:
  static constexpr LONG kFirstSlide = 200;
  static constexpr LONG kFirstEntry = 100;

  // Test sets for the animations and the slides, so that what lands where
  // names itself.
  void SetUp() override {
    Kids5Test::SetUp();
    Initialize();
    kids5_->slideCycle_.clear();
    // Thirteen, as many places as kSlideCycle holds.
    for (LONG k = 0; k < 13; ++k) kids5_->slideCycle_.push_back(Level(kFirstSlide + k));
  }

  // Levels from kFirstSlide up become "S" plus their cycle place, for example "L201" becomes "S1";
  // other names, such as "L3" or a cut's, stay as they are.
  std::string TransitionName(const destl::EffectParam* param) {
    const std::string name = Named(param);
    const LONG level = name.starts_with("L") ? std::stol(name.substr(1)) : 0;
    return level >= kFirstSlide ? "S" + std::to_string(level - kFirstSlide) : name;
  }
};

// In "a wrap end past the last animation", wrapEnd 20 is cut down to the 14 animations, so after
// 12 comes 13 and then 12 again. With wrapEnd 0, the count of -1 just drops with each block, and
// the loop ends when entry reaches 14 after two blocks.
TEST_F(Kids5MergeTest, PlacesAnimationsBlockByBlock) {
  for (const MergeCase& c : kMergeCases) {
    SCOPED_TRACE(c.name);
    Lists lists;
    for (const Segment& s : c.segments) {
      // Records take a start and a length, hence end minus start.
      lists.segments.emplace_back(s.start, s.end - s.start, -1);
      lists.media.emplace_back(s.mediaStart, s.mediaEnd - s.mediaStart, 0).picture = s.picture;
    }
    // A level of 0 is a cut: no transition at that boundary.
    for (const LONG level : c.transitions) lists.transitions.push_back(level ? Level(level) : nullptr);
    // Every animation lasts 4 s unless the case says otherwise.
    kids5_->entryLengths_.assign(14, 4.0f);
    for (const auto& [entry, length] : c.lengths) kids5_->entryLengths_[entry] = length;
    EffectList entryEffects;
    for (std::size_t e = 0; e < 14; ++e)
      entryEffects.push_back(kids5_->entryLengths_[e] < 0 ? nullptr : Level(kFirstEntry + LONG(e), false));
    // Reset as SetupCompositors does before its merges, so the first slide handed out is S0.
    kids5_->blockRanges_.clear();
    kids5_->newTransitions_.clear();
    kids5_->slideIndex_ = 0;
    const ShotList segmentsBefore = lists.segments;
    const ShotList mediaBefore = lists.media;

    // The call works through these references, so the test's own lists show what it did.
    Kids5::CurrentLists current{lists.segments, lists.media,   lists.transitions, lists.effects,
                                lists.spans,    lists.indices, entryEffects};
    std::int32_t position = c.position;
    std::int32_t entry = c.entry;
    kids5_->SegmentMerge(current, position, c.end, entry, c.remaining, c.wrapFirst, c.wrapEnd);

    EXPECT_EQ(position, c.wantPosition);
    EXPECT_EQ(entry, c.wantEntry);
    EXPECT_EQ(kids5_->blockRanges_, c.blocks);
    std::vector<int> entries;
    for (const auto& effect : lists.effects) {
      const auto found = std::find(entryEffects.begin(), entryEffects.end(), effect);
      // Maps each placed effect back to its entry index, or -1 for an empty one.
      entries.push_back(effect ? static_cast<int>(found - entryEffects.begin()) : -1);
    }
    EXPECT_EQ(entries, c.entries);
    // One effect entry, one span and one segment index per placed segment.
    ASSERT_EQ(lists.indices.size(), c.blocks.size());
    ASSERT_EQ(lists.spans.size(), c.blocks.size());
    for (std::size_t k = 0; k < c.blocks.size(); ++k) {
      // Segment indexes run on from the starting position, one per placed segment.
      EXPECT_EQ(lists.indices[k], c.position + std::int32_t(k)) << "entry " << k;
      // Every entry of a block spans the whole block.
      const auto [first, next] = c.blocks[k];
      EXPECT_EQ(lists.spans[k].first, lists.segments[std::size_t(first)].start) << "entry " << k;
      EXPECT_EQ(lists.spans[k].second, lists.segments[std::size_t(next - 1)].end) << "entry " << k;
    }
    std::vector<std::string> transitions;
    for (const auto& t : kids5_->newTransitions_) transitions.push_back(TransitionName(t.get()));
    EXPECT_EQ(transitions, c.newTransitions);
    // Each slide handed out moves slideIndex_ by one; no case hands out thirteen, so it never
    // wraps here.
    EXPECT_EQ(kids5_->slideIndex_, std::count_if(transitions.begin(), transitions.end(),
                                                 [](const std::string& t) { return t.starts_with("S"); }));

    // Calls with a range outside the segments must leave the segments and media exactly as given.
    const std::vector<Segment>& after = c.segmentsAfter.empty() ? c.segments : c.segmentsAfter;
    ASSERT_EQ(lists.segments.size(), after.size());
    for (std::size_t j = 0; j < after.size(); ++j) {
      SCOPED_TRACE("segment " + std::to_string(j));
      EXPECT_FLOAT_EQ(lists.segments[j].start, after[j].start);
      EXPECT_FLOAT_EQ(lists.segments[j].end, after[j].end);
      // The media are checked too, so a picture whose media moved would fail.
      EXPECT_FLOAT_EQ(lists.media[j].start, after[j].mediaStart);
      EXPECT_FLOAT_EQ(lists.media[j].end, after[j].mediaEnd);
    }
  }
}

// ---- the hook

// Every boundary ends up with its own transition, or at a block end that had
// one, the next slide of the cycle.
void ExpectSlidesAtBlockEnds(const Kids5Probe& kids5, const EffectList& before, const EffectList& after) {
  // SegmentMerge keeps one transition per existing boundary, so the count stays the same.
  ASSERT_EQ(after.size(), before.size());
  std::size_t slide = 0;
  for (std::size_t j = 0; j < after.size(); ++j) {
    // Segment j ends its block when the block's one-past index is j + 1.
    const bool blockEnd = kids5.blockRanges_.at(j).second == std::int32_t(j) + 1;
    if (blockEnd && before[j]) {
      // The slide count runs modulo 13, as slideIndex_ does.
      EXPECT_EQ(after[j], kids5.slideCycle_.at(slide++ % 13)) << "boundary " << j;
    } else {
      EXPECT_EQ(after[j], before[j]) << "boundary " << j;
    }
  }
}

// The animation names of the hook's block entries, in segment order.
std::vector<std::string> BlockAnimations(const Kids5Probe& kids5, const Lists& lists) {
  std::vector<std::string> names;
  // Starts after the compositors' entries, which come first in the list.
  for (std::size_t k = std::size_t(kids5.compositorEntryCount_); k < lists.effects.size(); ++k) {
    const auto found = std::find(kids5.entryEffects_.begin(), kids5.entryEffects_.end(), lists.effects[k]);
    // A dash for an empty entry, or for one that is none of the animations.
    names.push_back(lists.effects[k] && found != kids5.entryEffects_.end()
                        ? kEntries[found - kids5.entryEffects_.begin()]
                        : "-");
  }
  return names;
}

// With 14 records and "014" at 10 s, the end region starts at segment 5: walking back, nine 1 s
// segments sum to 9, past 8.5. Segments 1 to 4 take "001" to "004". "012", with a 1.7 s target,
// takes segments 5 and 6, and "014" takes 7 to 13, because the wrap end of 14 records does not
// bound the entries below the last one. With 13 records the bound is 13, so "012" repeats instead.
TEST_F(Kids5Test, TheIntroTheMiddleCycleAndAnEndingSizedByTheLastAnimation) {
  struct Case {
    const char* name;
    int count;
    // Segments last `length` seconds and start every `step` seconds.
    float length, step;                  // of the segments
    double intro, middle, last, ending;  // seconds of "000", "001" to "011", "012", "014"
    std::vector<std::string> animations;
  };
  // The last blocks of the 14 and 20 record cases: two segments of "012" and seven of "014".
  const std::vector<std::string> twelve(2, "012"), fourteen(7, "014");
  auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const Case cases[] = {
      {"no segments", 0, 5, 4.5f, 4, 4, 4, 4, {}},
      {"one segment: the intro alone", 1, 5, 4.5f, 4, 4, 4, 4, {"000"}},
      {"two segments: the intro and the ending", 2, 5, 4.5f, 4, 4, 4, 4, {"000", "012"}},
      // The end region of 1 s segments takes 9 of them (0.85 x 10 s); "012"
      // takes two at a time, and "014" the rest when there are 14 records.
      {"13 records: the ending is 012 again and again", 13, 1, 1, 1, 1, 2, 10,
       {"000", "001", "002", "003", "012", "012", "012", "012", "012", "012", "012", "012", "012"}},
      {"14 records: 012, then one block of 014", 14, 1, 1, 1, 1, 2, 10,
       join({"000", "001", "002", "003", "004"}, join(twelve, fourteen))},
      {"20 records", 20, 1, 1, 1, 1, 2, 10,
       join({"000", "001", "002", "003", "004", "005", "006", "007", "008", "009", "010"},
            join(twelve, fourteen))},
      {"the middle cycle starts again after 012", 16, 5, 4.5f, 4, 4, 4, 4,
       {"000", "001", "002", "003", "004", "005", "006", "007", "008", "009", "010", "011", "012", "001", "002",
        "012"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAnimation("000", c.intro);
    for (int m = 1; m <= 11; ++m) WriteAnimation(kEntries[m], c.middle);
    WriteAnimation("012", c.last);
    WriteAnimation("014", c.ending);
    Initialize();
    Lists lists = Even(c.count, c.length, c.step);
    const EffectList before = lists.transitions;
    SetupCompositors(lists);

    // Without compositor candidates, all entries belong to the blocks.
    EXPECT_EQ(kids5_->compositorEntryCount_, 0);
    EXPECT_EQ(BlockAnimations(*kids5_, lists), c.animations);
    ASSERT_EQ(kids5_->blockRanges_.size(), std::size_t(c.count)) << "one per segment";
    for (std::size_t j = 0; j < std::size_t(c.count); ++j) {
      const auto [first, next] = kids5_->blockRanges_[j];
      // Each segment lies inside its own block.
      EXPECT_LE(first, std::int32_t(j));
      EXPECT_GT(next, std::int32_t(j));
      EXPECT_EQ(lists.indices[j], std::int32_t(j));
      EXPECT_EQ(lists.effects[j], lists.effects[std::size_t(first)]) << "one animation per block";
    }
    ExpectSlidesAtBlockEnds(*kids5_, before, lists.transitions);
    EXPECT_TRUE(kids5_->newTransitions_.empty()) << "handed over";
  }
}

// Sixteen 5 s segments against 4 s animations give one-segment blocks, so each of the 15
// boundaries is a block end; the cycle wraps after 13, and the last two slides are down and down
// again.
TEST_F(Kids5Test, SlidesFollowTheirCycleOverThirteenBlockEndsAndBeyond) {
  Initialize();
  Lists lists = Even(16, 5, 4.5f);
  SetupCompositors(lists);
  const std::string down = "trans/slide-down", left = "trans/slide-left", up = "trans/slide-up",
                    right = "trans/slide-right";
  EXPECT_EQ(Named(lists.transitions),
            (std::vector<std::string>{down, down, left, down, down, down, left, up, up, up, right, up, right, down,
                                      down}));
}

// Segment 1 gets the picture's motion and then L502, so L502 wins; the whole-movie L600 has
// segment -1 and reaches no segment.
TEST_F(Kids5Test, TheCompositorsEntriesComeFirstAndReachTheirSegmentsTheLaterOneWinning) {
  host::MediaDescription media;
  media.items = {testmedia::Video(1, 60), testmedia::Picture(2)};
  media.music = testmedia::Song(300, 110);
  Serve(media);
  Initialize();
  kids5_->Flat().AddCandidate(Level(501, false));
  kids5_->Flat().AddCandidate(Level(502, false));
  kids5_->Global().AddCandidate(Level(600, false));
  Lists lists = Even(4, 5, 4.5f);
  lists.media[1] = ShotRecord(0, 5, 1);
  lists.media[1].picture = 1;
  SetupCompositors(lists);

  // The picture's own effect, the flat cycle, the whole-movie effect; then
  // the blocks.
  ASSERT_EQ(lists.effects.size(), 10u);
  // Six compositor entries come before the four block entries.
  EXPECT_EQ(kids5_->compositorEntryCount_, 6);
  EXPECT_EQ(Named(lists.effects[0].get()), "?") << "the picture's motion";
  EXPECT_EQ(Named(EffectList(lists.effects.begin() + 1, lists.effects.begin() + 6)),
            (std::vector<std::string>{"L501", "L502", "L501", "L502", "L600"}));
  EXPECT_EQ(std::vector<std::int32_t>(lists.indices.begin(), lists.indices.begin() + 6),
            (std::vector<std::int32_t>{1, 0, 1, 2, 3, -1}));
  EXPECT_EQ(Named(kids5_->segmentEffect_), (std::vector<std::string>{"L501", "L502", "L501", "L502"}));
  // With 5 s segments and 4 s animations, the end region is the last segment alone, so the middle
  // gets only "001" and "002" before "012".
  EXPECT_EQ(BlockAnimations(*kids5_, lists), (std::vector<std::string>{"000", "001", "002", "012"}));
  EXPECT_EQ(std::vector<std::int32_t>(lists.indices.begin() + 6, lists.indices.end()),
            (std::vector<std::int32_t>{0, 1, 2, 3}));
}

// SetupCompositors clears blockRanges_ and newTransitions_ and sets slideIndex_ back to 0, so a
// second run on the same input repeats the first.
TEST_F(Kids5Test, ASecondConstructionAfterOneInitializeGivesTheSameBlocks) {
  Initialize();
  const Lists given = Even(8, 2, 1.5f);
  Lists first = given;
  SetupCompositors(first);
  const auto blocks = kids5_->blockRanges_;
  ASSERT_EQ(blocks.size(), 8u);
  ASSERT_LT(blocks[0].second, 8) << "blocks of several segments";
  Lists second = given;
  SetupCompositors(second);
  EXPECT_EQ(kids5_->blockRanges_, blocks);
  EXPECT_EQ(second.effects, first.effects);
  EXPECT_EQ(second.spans, first.spans);
  EXPECT_EQ(second.transitions.size(), first.transitions.size());
  EXPECT_EQ(Named(second.transitions), Named(first.transitions)) << "the slides from the start of the cycle again";
}

// Removing "001" gives it a length of -1, so its block takes a single segment with an empty entry;
// the spoiled "014" also has a length of -1, which makes the end length negative.
TEST_F(Kids5Test, AnimationsThatCannotBeReadGiveSingleSegmentBlocksWithEmptyEntries) {
  WriteAnimation("000", 1);
  RemoveAnimation("001");
  std::ofstream(Folder() / "014.moo") << "not an animation";
  Initialize();
  Lists lists = Even(6, 1, 1);
  SetupCompositors(lists);
  // Without the end animation's length the end region is the last segment.
  EXPECT_EQ(BlockAnimations(*kids5_, lists), (std::vector<std::string>{"000", "-", "002", "002", "002", "012"}));
  // Spans come from segment times, so negative animation lengths never reach them.
  for (const auto& [start, stop] : lists.spans) {
    EXPECT_TRUE(std::isfinite(start));
    EXPECT_TRUE(std::isfinite(stop));
  }
}

}  // namespace
