// The compositor frame with the two compositors that work on segments alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/effects/FlatComp.h"
#include "engine/effects/GlobalComp.h"
#include "timeline/EffectParam.h"

namespace {

using Param = std::shared_ptr<destl::EffectParam>;

// The three output lists of one construction.
struct Outputs {
  // The three lists are parallel: entry k of each describes the same effect.
  EffectList effects;
  SpanList spans;
  SegmentIndexList indices;

  // Each compositor appends one element to every list per entry, so the lengths stay equal after
  // any call.
  void ExpectSameLength() const {
    EXPECT_EQ(effects.size(), spans.size());
    EXPECT_EQ(effects.size(), indices.size());
  }
};

// `count` abutting segments of 2 s each.
ShotList Segments(int count) {
  ShotList segments;
  // Segment i spans 2i to 2i + 2, so spans can be checked against start and end.
  for (int i = 0; i < count; ++i) segments.emplace_back(2.0f * i, 2.0f, i);
  return segments;
}

template <class Comp>
void ComposeInto(Comp& comp, const ShotList& segments, Outputs& out) {
  // No app info, and the segments double as the media.
  comp.Compose(nullptr, segments, segments, out.effects, out.spans, out.indices);
  out.ExpectSameLength();
}

TEST(FlatComp, CyclesTheCandidatesOverTheSegmentIndices) {
  const Param a = std::make_shared<destl::EffectParam>();
  const Param b = std::make_shared<destl::EffectParam>();
  const Param c = std::make_shared<destl::EffectParam>();
  struct Case {
    const char* name;
    std::vector<Param> candidates;
    int segments;
    std::vector<Param> want;  // per segment; empty: the segment gets nothing
  };
  // Segment d gets candidate d modulo the candidate count; an empty candidate adds no entry at
  // all.
  const Case cases[] = {
      {"no candidates", {}, 3, {nullptr, nullptr, nullptr}},
      {"one candidate over every segment", {a}, 3, {a, a, a}},
      {"three candidates over seven segments", {a, b, c}, 7, {a, b, c, a, b, c, a}},
      {"an empty candidate leaves a gap", {a, nullptr, c}, 7, {a, nullptr, c, a, nullptr, c, a}},
      {"no segments", {a, b}, 0, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    effects::FlatComp comp;
    for (const Param& candidate : k.candidates) comp.AddCandidate(candidate);
    const ShotList segments = Segments(k.segments);
    Outputs out;
    ComposeInto(comp, segments, out);

    // Walks the outputs only over the segments expected to get an entry, so gaps shift no index.
    std::size_t entry = 0;
    for (std::size_t d = 0; d < k.want.size(); ++d) {
      if (!k.want[d]) continue;
      ASSERT_LT(entry, out.effects.size()) << "segment " << d;
      // Compared as pointers: the list holds the candidate object itself.
      EXPECT_EQ(out.effects[entry], k.want[d]) << "the candidate itself, shared; segment " << d;
      EXPECT_EQ(out.spans[entry], std::make_pair(segments[d].start, segments[d].end)) << d;
      EXPECT_EQ(out.indices[entry], static_cast<std::int32_t>(d));
      ++entry;
    }
    EXPECT_EQ(out.effects.size(), entry) << "no entry beyond the segments that get one";
  }
}

TEST(GlobalComp, LaysEveryCandidateOverTheWholeMovie) {
  const Param a = std::make_shared<destl::EffectParam>();
  const Param b = std::make_shared<destl::EffectParam>();
  effects::GlobalComp comp;
  comp.AddCandidate(a);
  comp.AddCandidate(nullptr);
  comp.AddCandidate(b);
  // The segments overlap; each span still runs from 0 to the last segment's end, 6.8 + 5.2 = 12.
  const ShotList segments = {{0.0f, 3.5f, 0}, {3.2f, 3.8f, 1}, {6.8f, 5.2f, 2}};
  Outputs out;
  ComposeInto(comp, segments, out);
  // Unlike FlatComp, an empty candidate still takes an entry here.
  EXPECT_EQ(out.effects, (EffectList{a, nullptr, b})) << "in candidate order, an empty one included";
  for (const auto& span : out.spans) EXPECT_EQ(span, std::make_pair(0.0f, segments.back().end));
  EXPECT_EQ(out.indices, (SegmentIndexList{-1, -1, -1}));
}

TEST(GlobalComp, AddsNothingWithoutSegmentsOrCandidates) {
  effects::GlobalComp withCandidate;
  withCandidate.AddCandidate(std::make_shared<destl::EffectParam>());
  Outputs out;
  ComposeInto(withCandidate, {}, out);
  EXPECT_TRUE(out.effects.empty()) << "no segments";

  effects::GlobalComp empty;
  // The same outputs, still empty from the call above.
  ComposeInto(empty, Segments(3), out);
  EXPECT_TRUE(out.effects.empty()) << "no candidates";
}

TEST(Compositors, OnlyAppendToWhatEarlierCompositorsLaid) {
  const Param earlier = std::make_shared<destl::EffectParam>();
  const Param flat = std::make_shared<destl::EffectParam>();
  const Param global = std::make_shared<destl::EffectParam>();
  Outputs out;
  // An entry laid earlier, which must stay first and unchanged.
  out.effects.push_back(earlier);
  out.spans.emplace_back(1.0f, 2.0f);
  out.indices.push_back(4);

  effects::FlatComp flatComp;
  flatComp.AddCandidate(flat);
  effects::GlobalComp globalComp;
  globalComp.AddCandidate(global);
  const ShotList segments = Segments(2);
  ComposeInto(flatComp, segments, out);
  ComposeInto(globalComp, segments, out);

  // The flat entries for segments 0 and 1, then one global entry spanning 0 to 4 with index -1.
  EXPECT_EQ(out.effects, (EffectList{earlier, flat, flat, global}));
  EXPECT_EQ(out.spans, (SpanList{{1.0f, 2.0f}, {0.0f, 2.0f}, {2.0f, 4.0f}, {0.0f, 4.0f}}));
  EXPECT_EQ(out.indices, (SegmentIndexList{4, 0, 1, -1}));
}

}  // namespace
