/*
 * Exercises the timeline node objects through their COM interfaces. Each test builds nodes with
 * the DesFixture helpers, links them into groups, compositions and tracks, and checks the returned
 * HRESULTs and the resulting structure. Most tests are table driven, pairing an input with the
 * expected result and reporting a failing row by its description. Structure is read back through
 * ReadNode. The fault tests arm platform::fault::FailNext before a call and expect it to fail
 * exactly once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/des/testing/DesFixture.h"

namespace platform::des {
namespace {

using namespace testing;

// Adds only the EffectIds helper to DesFixture. It reads a node's effects back as a view instead
// of walking them through the COM interfaces.
class TimelineNodes : public DesFixture {
 protected:
  // The user ids of the effects on `target`, in priority order.
  static std::vector<LONG> EffectIds(IAMTimelineObj* target) {
    std::vector<LONG> ids;
    // The tests set userId with SetUserID, so each effect is known by its index in the insertion
    // table.
    for (const auto& effect : ReadNode(target).effects) ids.push_back(effect.userId);
    return ids;
  }
};

// For every node kind, QueryInterface must return S_OK for exactly the interfaces in that kind's
// answered list and fail for the rest of all. For example, a source answers IAMTimelineSrc and
// IAMTimelineEffectable but not IAMTimelineTransable.
TEST_F(TimelineNodes, EachKindAnswersTheInterfacesOfItsKind) {
  struct Case {
    TIMELINE_MAJOR_TYPE type;
    std::vector<IID> answered;
  };
  // The full set probed on each kind. An interface left out here is never checked for any kind.
  const std::vector<IID> all = {IID_IAMTimelineGroup,      IID_IAMTimelineComp,       IID_IAMTimelineVirtualTrack,
                                IID_IAMTimelineTrack,      IID_IAMTimelineSrc,        IID_IAMTimelineEffectable,
                                IID_IAMTimelineEffect,     IID_IAMTimelineTransable,  IID_IAMTimelineTrans};
  const Case cases[] = {
      {TIMELINE_MAJOR_TYPE_GROUP,
       {IID_IAMTimelineGroup, IID_IAMTimelineComp, IID_IAMTimelineEffectable, IID_IAMTimelineTransable}},
      {TIMELINE_MAJOR_TYPE_COMPOSITE,
       {IID_IAMTimelineComp, IID_IAMTimelineVirtualTrack, IID_IAMTimelineEffectable, IID_IAMTimelineTransable}},
      {TIMELINE_MAJOR_TYPE_TRACK,
       {IID_IAMTimelineTrack, IID_IAMTimelineVirtualTrack, IID_IAMTimelineEffectable, IID_IAMTimelineTransable}},
      {TIMELINE_MAJOR_TYPE_SOURCE, {IID_IAMTimelineSrc, IID_IAMTimelineEffectable}},
      {TIMELINE_MAJOR_TYPE_EFFECT, {IID_IAMTimelineEffect}},
      {TIMELINE_MAJOR_TYPE_TRANSITION, {IID_IAMTimelineTrans}},
  };
  for (const auto& c : cases) {
    auto node = Node(c.type);
    for (const IID& iid : all) {
      // expected is true only when iid appears in this kind's list.
      bool expected = std::find(c.answered.begin(), c.answered.end(), iid) != c.answered.end();
      ComPtr<IUnknown> answer;
      // Only S_OK counts as answering; any other result means the interface is refused.
      EXPECT_EQ(node->QueryInterface(iid, reinterpret_cast<void**>(answer.put())) == S_OK, expected)
          << "kind " << c.type << " interface " << GuidToString(iid);
    }
    // The major type reported must equal the one the node was created with.
    TIMELINE_MAJOR_TYPE type{};
    EXPECT_EQ(node->GetTimelineType(&type), S_OK);
    EXPECT_EQ(type, c.type);
  }
}

// Every GetGroup call must hand back the very object Group() returned. Going out through
// IAMTimelineGroup or IAMTimelineComp and back must reach the same IAMTimelineObj and IUnknown
// pointers.
TEST_F(TimelineNodes, KeepOneIdentityWhateverInterfaceReachesThem) {
  auto group = Group();
  ComPtr<IAMTimelineObj> first, again;
  ASSERT_EQ(timeline->GetGroup(first.put(), 0), S_OK);
  ASSERT_EQ(timeline->GetGroup(again.put(), 0), S_OK);
  EXPECT_EQ(first.get(), group.get());
  EXPECT_EQ(again.get(), group.get());
  auto viaGroup = QueryAs<IAMTimelineObj>(QueryAs<IAMTimelineGroup>(group.get()).get());
  EXPECT_EQ(viaGroup.get(), group.get());
  EXPECT_EQ(QueryAs<IUnknown>(group.get()).get(),
            QueryAs<IUnknown>(QueryAs<IAMTimelineComp>(group.get()).get()).get());
}

// Both enumeration styles end with S_FALSE and a null out pointer rather than an error code. The
// virtual-track walk is keyed by the previous track, and the source walk by a time.
TEST_F(TimelineNodes, EnumerationsEndWithSFalse) {
  auto group = Group();
  auto comp = QueryAs<IAMTimelineComp>(group.get());
  ComPtr<IAMTimelineObj> next;
  // A null previous track starts the walk; on a group with no layers it ends at once.
  EXPECT_EQ(comp->GetNextVTrack(nullptr, next.put()), S_FALSE);
  EXPECT_FALSE(next);

  auto bottom = Layer(group.get(), TIMELINE_MAJOR_TYPE_TRACK);
  auto top = Layer(group.get(), TIMELINE_MAJOR_TYPE_COMPOSITE);
  // The walk follows insertion order, so bottom, the first layer added, comes first.
  ASSERT_EQ(comp->GetNextVTrack(nullptr, next.put()), S_OK);
  EXPECT_EQ(next.get(), bottom.get());
  ComPtr<IAMTimelineObj> after;
  ASSERT_EQ(comp->GetNextVTrack(next.get(), after.put()), S_OK);
  EXPECT_EQ(after.get(), top.get());
  ComPtr<IAMTimelineObj> end;
  EXPECT_EQ(comp->GetNextVTrack(after.get(), end.put()), S_FALSE);
  EXPECT_FALSE(end);

  // Sources and transitions are walked by time.
  auto first = Source(bottom.get(), 0, 2 * kSecond);
  auto second = Source(bottom.get(), 3 * kSecond, 4 * kSecond);
  // at carries the walk's position between calls. GetNextSrc moves it past each source it returns,
  // so after the source from 3 to 4 s it holds 4 s.
  REFERENCE_TIME at = 0;
  std::vector<IAMTimelineObj*> seen;
  for (;;) {
    ComPtr<IAMTimelineObj> source;
    HRESULT hr = QueryAs<IAMTimelineTrack>(bottom.get())->GetNextSrc(source.put(), &at);
    if (hr != S_OK) {
      EXPECT_EQ(hr, S_FALSE);
      EXPECT_FALSE(source);
      break;
    }
    seen.push_back(source.get());
  }
  EXPECT_EQ(seen, (std::vector<IAMTimelineObj*>{first.get(), second.get()}));
  EXPECT_EQ(at, 4 * kSecond);

  ComPtr<IAMTimelineObj> trans;
  REFERENCE_TIME from = 0;
  // No transition was added to the track, so the very first call ends the walk.
  EXPECT_EQ(QueryAs<IAMTimelineTransable>(bottom.get())->GetNextTrans(trans.put(), &from), S_FALSE);
}

// VTrackInsBefore with priority 1 puts middle between the two tracks. Afterwards each layer's
// priority equals its index 0 to 2, so highest, the later track, sits on top.
TEST_F(TimelineNodes, VirtualTracksLieInPriorityOrderWithLaterOnesOnTop) {
  auto group = Group();
  auto comp = QueryAs<IAMTimelineComp>(group.get());
  auto lowest = Layer(group.get(), TIMELINE_MAJOR_TYPE_TRACK);
  auto highest = Layer(group.get(), TIMELINE_MAJOR_TYPE_TRACK);
  auto middle = Node(TIMELINE_MAJOR_TYPE_COMPOSITE);
  ASSERT_EQ(comp->VTrackInsBefore(middle.get(), 1), S_OK);

  LONG count = 0;
  ASSERT_EQ(comp->VTrackGetCount(&count), S_OK);
  ASSERT_EQ(count, 3);
  IAMTimelineObj* expected[] = {lowest.get(), middle.get(), highest.get()};
  for (LONG i = 0; i < 3; ++i) {
    ComPtr<IAMTimelineObj> layer;
    ASSERT_EQ(comp->GetVTrack(layer.put(), i), S_OK);
    EXPECT_EQ(layer.get(), expected[i]);
    // -5 is never a valid priority, so the check proves TrackGetPriority actually wrote the value.
    LONG priority = -5;
    EXPECT_EQ(QueryAs<IAMTimelineVirtualTrack>(layer.get())->TrackGetPriority(&priority), S_OK);
    EXPECT_EQ(priority, i);
  }
}

// Priority -1, or any priority at or past the current count, appends; a smaller one inserts at
// that position and shifts the rest up.
TEST_F(TimelineNodes, EffectPriorityPastTheEndAppends) {
  struct Case {
    std::vector<LONG> priorities;  // effect i (user id i) is inserted with priorities[i]
    std::vector<LONG> order;       // user ids in priority order afterwards
  };
  // Trace of the row with priorities {0, 0, 2}: id 0 gives [0], id 1 at 0 gives [1, 0], and id 2
  // at 2, equal to the count, appends to give [1, 0, 2].
  const Case cases[] = {
      {{-1, -1, -1}, {0, 1, 2}},
      {{-1, -1, 0}, {2, 0, 1}},
      {{-1, 10000}, {0, 1}},  // the slow-motion node
      {{-1, -1, 1}, {0, 2, 1}},
      {{0, 0, 2}, {1, 0, 2}},
  };
  for (const auto& c : cases) {
    // A fresh track per row keeps one row's effects out of the next.
    auto track = Node(TIMELINE_MAJOR_TYPE_TRACK);
    for (size_t i = 0; i < c.priorities.size(); ++i) {
      auto effect = Node(TIMELINE_MAJOR_TYPE_EFFECT);
      effect->SetUserID(static_cast<LONG>(i));
      ASSERT_EQ(QueryAs<IAMTimelineEffectable>(track.get())->EffectInsBefore(effect.get(), c.priorities[i]), S_OK);
    }
    EXPECT_EQ(EffectIds(track.get()), c.order) << ::testing::PrintToString(c.priorities);
  }
}

// A new transition that only touches 4 s or 5 s is accepted. Any transition sharing time with 4 to
// 5 s is refused with E_INVALIDARG and not kept. An empty 0 to 0 span is accepted.
TEST_F(TimelineNodes, TransitionsOnOneObjectMayNotOverlap) {
  struct Case {
    REFTIME start, stop;
    HRESULT expected;
  };
  // Against a transition from 4 to 5 s on the same track.
  const Case cases[] = {
      {3.0, 4.0, S_OK},          {5.0, 6.0, S_OK},          {4.5, 5.5, E_INVALIDARG},
      {3.5, 4.5, E_INVALIDARG},  {4.2, 4.8, E_INVALIDARG},  {3.0, 6.0, E_INVALIDARG},
      {0.0, 0.0, S_OK},  // untimed yet, as the writers insert them
  };
  for (const auto& c : cases) {
    auto track = Node(TIMELINE_MAJOR_TYPE_TRACK);
    auto transable = QueryAs<IAMTimelineTransable>(track.get());
    auto existing = Node(TIMELINE_MAJOR_TYPE_TRANSITION);
    ASSERT_EQ(existing->SetStartStop2(4.0, 5.0), S_OK);
    ASSERT_EQ(transable->TransAdd(existing.get()), S_OK);

    auto added = Node(TIMELINE_MAJOR_TYPE_TRANSITION);
    ASSERT_EQ(added->SetStartStop2(c.start, c.stop), S_OK);
    EXPECT_EQ(transable->TransAdd(added.get()), c.expected) << c.start << "-" << c.stop;
    LONG count = 0;
    ASSERT_EQ(transable->TransGetCount(&count), S_OK);
    // Two transitions on success, one when the new transition was refused and not kept.
    EXPECT_EQ(count, c.expected == S_OK ? 2 : 1);
  }
}

// The overlap rule is checked again when an added transition is retimed. The refused SetStartStop2
// leaves second at 0 to 0, while a move that only touches first is accepted. first may move over
// its own old span because it is not compared with itself.
TEST_F(TimelineNodes, RetimingAnAddedTransitionOntoAnotherIsRefused) {
  auto track = Node(TIMELINE_MAJOR_TYPE_TRACK);
  auto transable = QueryAs<IAMTimelineTransable>(track.get());
  auto first = Node(TIMELINE_MAJOR_TYPE_TRANSITION, 4 * kSecond, 5 * kSecond);
  auto second = Node(TIMELINE_MAJOR_TYPE_TRANSITION);
  ASSERT_EQ(transable->TransAdd(first.get()), S_OK);
  ASSERT_EQ(transable->TransAdd(second.get()), S_OK);
  EXPECT_EQ(second->SetStartStop2(4.5, 6.0), E_INVALIDARG);
  REFERENCE_TIME start = -1, stop = -1;
  ASSERT_EQ(second->GetStartStop(&start, &stop), S_OK);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(stop, 0);
  EXPECT_EQ(second->SetStartStop2(5.0, 6.0), S_OK);
  // A transition may move within its own span.
  EXPECT_EQ(first->SetStartStop2(3.5, 5.0), S_OK);
}

// Each row's call runs while the table is built, in table order, so later rows see the state left
// by earlier ones. That is why the track's second insertion is refused, and why GetGroup(0) fails:
// no group has joined the timeline yet.
TEST_F(TimelineNodes, RefuseWhatTheServicesRefuse) {
  auto group = Node(TIMELINE_MAJOR_TYPE_GROUP);
  auto comp = QueryAs<IAMTimelineComp>(group.get());
  auto track = Node(TIMELINE_MAJOR_TYPE_TRACK);
  auto outer = Node(TIMELINE_MAJOR_TYPE_COMPOSITE);
  auto inner = Layer(outer.get(), TIMELINE_MAJOR_TYPE_COMPOSITE);
  auto source = Node(TIMELINE_MAJOR_TYPE_SOURCE);
  auto effect = Node(TIMELINE_MAJOR_TYPE_EFFECT);
  // Inserting the track here gives the later "inserted twice" row something to refuse.
  ASSERT_EQ(comp->VTrackInsBefore(track.get(), -1), S_OK);

  struct Case {
    const char* what;
    HRESULT hr;
    HRESULT expected;
  };
  ComPtr<IAMTimelineObj> none;
  // inner already sits inside outer, so inserting outer into inner would form a cycle. The node
  // built inline for the priority row is refused only for its priority of -2.
  const Case cases[] = {
      {"an unknown node type", timeline->CreateEmptyNode(none.put(), static_cast<TIMELINE_MAJOR_TYPE>(3)),
       E_INVALIDARG},
      {"a source as a layer", comp->VTrackInsBefore(source.get(), -1), E_INVALIDARG},
      {"a layer inserted twice", comp->VTrackInsBefore(track.get(), -1), E_INVALIDARG},
      {"a composition below itself", QueryAs<IAMTimelineComp>(inner.get())->VTrackInsBefore(outer.get(), -1),
       E_INVALIDARG},
      {"a composition in itself", QueryAs<IAMTimelineComp>(outer.get())->VTrackInsBefore(outer.get(), -1),
       E_INVALIDARG},
      {"a priority below -1", comp->VTrackInsBefore(Node(TIMELINE_MAJOR_TYPE_TRACK).get(), -2), E_INVALIDARG},
      {"a track as a source", QueryAs<IAMTimelineTrack>(track.get())->SrcAdd(effect.get()), E_INVALIDARG},
      {"a source as an effect",
       QueryAs<IAMTimelineEffectable>(track.get())->EffectInsBefore(source.get(), -1), E_INVALIDARG},
      {"an effect as a transition", QueryAs<IAMTimelineTransable>(track.get())->TransAdd(effect.get()),
       E_INVALIDARG},
      {"a null node", QueryAs<IAMTimelineTrack>(track.get())->SrcAdd(nullptr), E_POINTER},
      {"a track as a group", timeline->AddGroup(track.get()), E_INVALIDARG},
      {"a stop before the start", source->SetStartStop(2, 1), E_INVALIDARG},
      {"no frame rate", QueryAs<IAMTimelineGroup>(group.get())->SetOutputFPS(0), E_INVALIDARG},
      {"a negative frame rate", QueryAs<IAMTimelineGroup>(group.get())->SetOutputFPS(-25), E_INVALIDARG},
      {"no default frame rate", timeline->SetDefaultFPS(0), E_INVALIDARG},
      {"a class id that is no GUID", effect->SetSubObjectGUIDB(ATL::CComBSTR(u"{not a guid}")), CO_E_CLASSSTRING},
      {"a group beyond the last", timeline->GetGroup(none.put(), 0), E_INVALIDARG},
  };
  for (const auto& c : cases) EXPECT_EQ(c.hr, c.expected) << c.what;

  // The group joins the timeline only after the table, so the GetGroup row above still fails.
  ASSERT_EQ(timeline->AddGroup(group.get()), S_OK);
  EXPECT_EQ(timeline->AddGroup(group.get()), E_INVALIDARG) << "a group added twice";
  double fps = 0;
  EXPECT_EQ(QueryAs<IAMTimelineGroup>(group.get())->GetOutputFPS(&fps), S_OK);
  // Both refused SetOutputFPS calls must leave the rate unchanged.
  EXPECT_EQ(fps, 15.0) << "a refused frame rate leaves the default";
}

// count is the number of nodes of the type below the composition, and compositions never count
// there. withComps also counts the compositions, including the one asked. From group with tracks:
// 3 tracks plus comp1, comp2 and group gives 6. GetRecursiveLayerOfType lists children before
// their parent, so each composition follows its own layers. For sources the counts are 3 and 6,
// yet the layer list holds no sources, so index 0 is already past the end.
TEST_F(TimelineNodes, CountAndListLayersThroughNestedCompositions) {
  // group { comp1 { trackA, comp2 { trackB } }, trackC }
  auto group = Group();
  auto comp1 = Layer(group.get(), TIMELINE_MAJOR_TYPE_COMPOSITE);
  auto trackA = Layer(comp1.get(), TIMELINE_MAJOR_TYPE_TRACK);
  auto comp2 = Layer(comp1.get(), TIMELINE_MAJOR_TYPE_COMPOSITE);
  auto trackB = Layer(comp2.get(), TIMELINE_MAJOR_TYPE_TRACK);
  auto trackC = Layer(group.get(), TIMELINE_MAJOR_TYPE_TRACK);
  Source(trackA.get(), 0, kSecond);
  Source(trackB.get(), 0, kSecond);
  Source(trackB.get(), kSecond, 2 * kSecond);

  struct Case {
    IAMTimelineObj* from;
    TIMELINE_MAJOR_TYPE type;
    LONG count, withComps;
    std::vector<IAMTimelineObj*> layers;  // GetRecursiveLayerOfType 0 .. withComps - 1
  };
  const Case cases[] = {
      {group.get(), TIMELINE_MAJOR_TYPE_COMPOSITE, 0, 3, {comp2.get(), comp1.get(), group.get()}},
      {comp1.get(), TIMELINE_MAJOR_TYPE_COMPOSITE, 0, 2, {comp2.get(), comp1.get()}},
      {comp2.get(), TIMELINE_MAJOR_TYPE_COMPOSITE, 0, 1, {comp2.get()}},
      {group.get(),
       TIMELINE_MAJOR_TYPE_TRACK,
       3,
       6,
       {trackA.get(), trackB.get(), comp2.get(), comp1.get(), trackC.get(), group.get()}},
      {group.get(), TIMELINE_MAJOR_TYPE_SOURCE, 3, 6, {}},
  };
  for (const auto& c : cases) {
    auto comp = QueryAs<IAMTimelineComp>(c.from);
    LONG count = -1, withComps = -1;
    ASSERT_EQ(comp->GetCountOfType(&count, &withComps, c.type), S_OK);
    EXPECT_EQ(count, c.count) << c.type;
    EXPECT_EQ(withComps, c.withComps) << c.type;
    for (LONG i = 0; i < static_cast<LONG>(c.layers.size()); ++i) {
      ComPtr<IAMTimelineObj> layer;
      ASSERT_EQ(comp->GetRecursiveLayerOfType(layer.put(), i, c.type), S_OK);
      EXPECT_EQ(layer.get(), c.layers[i]) << c.type << " layer " << i;
    }
    // The first index past the expected list must be refused.
    ComPtr<IAMTimelineObj> beyond;
    EXPECT_EQ(comp->GetRecursiveLayerOfType(beyond.put(), static_cast<LONG>(c.layers.size()), c.type),
              E_INVALIDARG);
  }
}

// SetMediaType keeps its own copy of the format block. Changing the caller's WAVEFORMATEX
// afterwards does not reach the group. GetMediaType returns another block at a new address, which
// the caller frees with FreeMediaType.
TEST_F(TimelineNodes, GroupsKeepDeepCopiesOfTheirMediaType) {
  auto group = QueryAs<IAMTimelineGroup>(Group().get());
  // 2 channels of 16 bits make a 4-byte block, and 44100 blocks per second give 176400 bytes per
  // second; cbSize is 0.
  WAVEFORMATEX wfx{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
  AM_MEDIA_TYPE mt{};
  mt.majortype = MEDIATYPE_Audio;
  mt.subtype = MEDIASUBTYPE_PCM;
  mt.formattype = FORMAT_WaveFormatEx;
  mt.cbFormat = sizeof wfx;
  mt.pbFormat = reinterpret_cast<BYTE*>(&wfx);
  ASSERT_EQ(group->SetMediaType(&mt), S_OK);
  wfx.nSamplesPerSec = 8000;  // the caller's block changes after the call

  AM_MEDIA_TYPE copy{};
  ASSERT_EQ(group->GetMediaType(&copy), S_OK);
  ASSERT_EQ(copy.cbFormat, sizeof(WAVEFORMATEX));
  EXPECT_NE(copy.pbFormat, reinterpret_cast<BYTE*>(&wfx));
  EXPECT_EQ(reinterpret_cast<WAVEFORMATEX*>(copy.pbFormat)->nSamplesPerSec, 44100u);
  EXPECT_EQ(copy.subtype, MEDIASUBTYPE_PCM);
  FreeMediaType(copy);

  // The audio major type alone, without a format block.
  AM_MEDIA_TYPE bare{};
  bare.majortype = MEDIATYPE_Audio;
  ASSERT_EQ(group->SetMediaType(&bare), S_OK);
  ASSERT_EQ(group->GetMediaType(&copy), S_OK);
  EXPECT_EQ(copy.majortype, MEDIATYPE_Audio);
  EXPECT_EQ(copy.cbFormat, 0u);
  EXPECT_EQ(copy.pbFormat, nullptr);
  FreeMediaType(copy);

  AM_MEDIA_TYPE broken{};
  broken.cbFormat = 18;
  // broken keeps a null pbFormat, so a nonzero cbFormat without a block is refused.
  EXPECT_EQ(group->SetMediaType(&broken), E_INVALIDARG);
}

// REFTIME seconds become 100 ns REFERENCE_TIME units, rounded to the nearest unit. For example,
// 0.5e-7 s is half a unit and gives 1, 0.49e-7 gives 0, and 2/3 s is 6666666.67 units, which gives
// 6666667. SetStartStop2 and SetMediaTimes2 follow the same rule.
TEST_F(TimelineNodes, TimesInSecondsRoundToTheNearestUnit) {
  struct Case {
    REFTIME seconds;
    REFERENCE_TIME units;
  };
  const Case cases[] = {{0.1, 1'000'000}, {2.5, 25'000'000}, {1e-7, 1}, {0.49e-7, 0}, {0.5e-7, 1},
                        {-0.25, -2'500'000}, {1.0 / 3.0, 3'333'333}, {2.0 / 3.0, 6'666'667}};
  auto node = Node(TIMELINE_MAJOR_TYPE_EFFECT);
  auto source = QueryAs<IAMTimelineSrc>(Node(TIMELINE_MAJOR_TYPE_SOURCE).get());
  for (const auto& c : cases) {
    // The stop of 10 s stays above every start in the table, so no row trips the stop-before-start
    // check.
    ASSERT_EQ(node->SetStartStop2(c.seconds, 10.0), S_OK);
    REFERENCE_TIME start = 0, stop = 0;
    ASSERT_EQ(node->GetStartStop(&start, &stop), S_OK);
    EXPECT_EQ(start, c.units) << c.seconds;
    ASSERT_EQ(source->SetMediaTimes2(c.seconds, 10.0), S_OK);
    ASSERT_EQ(source->GetMediaTimes(&start, &stop), S_OK);
    EXPECT_EQ(start, c.units) << c.seconds;
  }
  // 1.25 and 3.5 are exact both as doubles and as units, so GetStartStop2 returns them unchanged.
  ASSERT_EQ(node->SetStartStop2(1.25, 3.5), S_OK);
  REFTIME start = 0, stop = 0;
  ASSERT_EQ(node->GetStartStop2(&start, &stop), S_OK);
  EXPECT_EQ(start, 1.25);
  EXPECT_EQ(stop, 3.5);
}

// Seconds whose units the 64-bit clock cannot hold are refused like NaN, and
// the node keeps its times: a start far past the end once came back as the
// clock's earliest instant, and the node covered the whole timeline.
TEST_F(TimelineNodes, TimesInSecondsBeyondTheClockAreRefused) {
  // 2^63 units is about 922337203685.4775808 s. So 922337203685.4776 is just past the largest
  // time, -922337203685.478 is just past the smallest, and the other values lie far outside both.
  const REFTIME refused[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, 922337203685.4776, -922337203685.478, 2.67e12, -1e300};
  auto node = Node(TIMELINE_MAJOR_TYPE_EFFECT);
  auto source = QueryAs<IAMTimelineSrc>(Node(TIMELINE_MAJOR_TYPE_SOURCE).get());
  ASSERT_EQ(node->SetStartStop2(1.0, 2.0), S_OK);
  ASSERT_EQ(source->SetMediaTimes2(1.0, 2.0), S_OK);
  // Each bad value is tried as the start and as the stop on both setters.
  for (const REFTIME seconds : refused) {
    EXPECT_EQ(node->SetStartStop2(seconds, 4.0), E_INVALIDARG) << seconds;
    EXPECT_EQ(node->SetStartStop2(0.0, seconds), E_INVALIDARG) << seconds;
    EXPECT_EQ(source->SetMediaTimes2(seconds, 4.0), E_INVALIDARG) << seconds;
    EXPECT_EQ(source->SetMediaTimes2(0.0, seconds), E_INVALIDARG) << seconds;
  }
  // 1 s and 2 s still read back as 10,000,000 and 20,000,000 units, so no refused call changed the
  // times.
  REFERENCE_TIME start = 0, stop = 0;
  ASSERT_EQ(node->GetStartStop(&start, &stop), S_OK);
  EXPECT_EQ(start, 10'000'000);
  EXPECT_EQ(stop, 20'000'000);
  ASSERT_EQ(source->GetMediaTimes(&start, &stop), S_OK);
  EXPECT_EQ(start, 10'000'000);
  EXPECT_EQ(stop, 20'000'000);

  // Times just inside the clock's range are kept.
  ASSERT_EQ(node->SetStartStop2(-922337203685.47, 922337203685.47), S_OK);
  ASSERT_EQ(node->GetStartStop(&start, &stop), S_OK);
  // Doubles just below 2^63 are multiples of 1024, so ±922337203685.47 s lands on
  // ±9223372036854700032 units rather than the exact decimal product.
  EXPECT_EQ(start, -9'223'372'036'854'700'032);
  EXPECT_EQ(stop, 9'223'372'036'854'700'032);
}

// SetSubObjectGUIDB accepts mixed-case text. GetSubObjectGUID parses it to the GUID, and
// GetSubObjectGUIDB returns it braced in upper case as a BSTR the caller frees.
TEST_F(TimelineNodes, SubObjectTextIsReadInEitherCase) {
  auto effect = Node(TIMELINE_MAJOR_TYPE_EFFECT);
  ASSERT_EQ(effect->SetSubObjectGUIDB(ATL::CComBSTR(u"{aa478751-468a-41AB-9d97-263b6580fe8c}")), S_OK);
  GUID guid{};
  ASSERT_EQ(effect->GetSubObjectGUID(&guid), S_OK);
  EXPECT_EQ(guid, platform::Guid("{AA478751-468A-41AB-9D97-263B6580FE8C}"));
  BSTR text = nullptr;
  ASSERT_EQ(effect->GetSubObjectGUIDB(&text), S_OK);
  EXPECT_EQ(std::u16string(text, SysStringLen(text)), u"{AA478751-468A-41AB-9D97-263B6580FE8C}");
  SysFreeString(text);
}

// An effect still held after its timeline and every parent are released keeps answering calls.
// Only GetGroupIBelongTo fails, with E_FAIL, because no group can be found any more.
TEST_F(TimelineNodes, NodesOutliveTheirTimelineAndParents) {
  auto group = Group();
  auto track = Layer(Layer(group.get(), TIMELINE_MAJOR_TYPE_COMPOSITE).get(), TIMELINE_MAJOR_TYPE_TRACK);
  auto envelope = Node(TIMELINE_MAJOR_TYPE_EFFECT, 0, kSecond);
  ASSERT_EQ(QueryAs<IAMTimelineEffectable>(track.get())->EffectInsBefore(envelope.get(), -1), S_OK);
  ComPtr<IAMTimelineGroup> owner;
  ASSERT_EQ(envelope->GetGroupIBelongTo(owner.put()), S_OK);
  EXPECT_EQ(QueryAs<IAMTimelineObj>(owner.get()).get(), group.get());
  // Dropping owner here leaves the effect as the only reference the test holds into the tree.
  owner.reset();

  // Only the effect is still held, as the system's envelope properties hold theirs.
  timeline.reset();
  group.reset();
  track.reset();
  EXPECT_EQ(envelope->GetGroupIBelongTo(owner.put()), E_FAIL);
  LONG priority = 0;
  EXPECT_EQ(QueryAs<IAMTimelineEffect>(envelope.get())->EffectGetPriority(&priority), S_OK);
  // EffectGetPriority still succeeds on the detached effect and reports -1.
  EXPECT_EQ(priority, -1);
  EXPECT_EQ(envelope->SetStartStop(0, 2 * kSecond), S_OK);
}

// Each node class can be created with CoCreateInstance, outside any timeline, and then reports the
// major type of its kind.
TEST_F(TimelineNodes, NodeClassesAreCreatableByClassId) {
  struct Case {
    CLSID clsid;
    TIMELINE_MAJOR_TYPE type;
  };
  const Case cases[] = {{CLSID_AMTimelineGroup, TIMELINE_MAJOR_TYPE_GROUP},
                        {CLSID_AMTimelineComp, TIMELINE_MAJOR_TYPE_COMPOSITE},
                        {CLSID_AMTimelineTrack, TIMELINE_MAJOR_TYPE_TRACK},
                        {CLSID_AMTimelineSrc, TIMELINE_MAJOR_TYPE_SOURCE},
                        {CLSID_AMTimelineEffect, TIMELINE_MAJOR_TYPE_EFFECT},
                        {CLSID_AMTimelineTrans, TIMELINE_MAJOR_TYPE_TRANSITION}};
  for (const auto& c : cases) {
    ComPtr<IAMTimelineObj> node;
    ASSERT_EQ(CoCreateInstance(c.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(node.put())), S_OK);
    TIMELINE_MAJOR_TYPE type{};
    ASSERT_EQ(node->GetTimelineType(&type), S_OK);
    EXPECT_EQ(type, c.type);
  }
}

// FailNext arms one failure for the named call, and an optional third argument narrows it to one
// node kind or one interface id. Each case shows the next matching call takes the armed failure
// and the call after it succeeds again.
TEST_F(TimelineNodes, CallsTheWritersCheckCanBeMadeToFail) {
  // CreateEmptyNode fails for the kind named by the rule only.
  platform::fault::FailNext("IAMTimeline::CreateEmptyNode", E_OUTOFMEMORY, "SOURCE");
  ComPtr<IAMTimelineObj> node;
  EXPECT_EQ(timeline->CreateEmptyNode(node.put(), TIMELINE_MAJOR_TYPE_TRACK), S_OK);
  // Moving the track out leaves node empty for the next CreateEmptyNode.
  auto track = std::move(node);
  EXPECT_EQ(timeline->CreateEmptyNode(node.put(), TIMELINE_MAJOR_TYPE_SOURCE), E_OUTOFMEMORY);
  // The failed creation leaves the out pointer null.
  EXPECT_FALSE(node);
  // The rule was used once above, so this later source is created normally.
  auto source = Node(TIMELINE_MAJOR_TYPE_SOURCE);

  struct Case {
    const char* call;
    std::function<HRESULT()> invoke;
  };
  auto group = Group();
  const Case cases[] = {
      {"IAMTimelineTrack::SrcAdd", [&] { return QueryAs<IAMTimelineTrack>(track.get())->SrcAdd(source.get()); }},
      {"IAMTimelineComp::VTrackInsBefore",
       [&] { return QueryAs<IAMTimelineComp>(group.get())->VTrackInsBefore(track.get(), -1); }},
      {"IAMTimelineObj::SetStartStop", [&] { return source->SetStartStop(0, 1); }},
      {"IAMTimelineSrc::SetMediaName",
       [&] { return QueryAs<IAMTimelineSrc>(source.get())->SetMediaName(ATL::CComBSTR(u"a.avi")); }},
      {"IAMTimelineGroup::GetOutputFPS",
       [&] {
         double fps;
         return QueryAs<IAMTimelineGroup>(group.get())->GetOutputFPS(&fps);
       }},
      {"IAMTimeline::GetGroup",
       [&] {
         ComPtr<IAMTimelineObj> g;
         return timeline->GetGroup(g.put(), 0);
       }},
  };
  for (const auto& c : cases) {
    platform::fault::FailNext(c.call, E_UNEXPECTED);
    EXPECT_EQ(c.invoke(), E_UNEXPECTED) << c.call;
    EXPECT_EQ(c.invoke(), S_OK) << c.call << " once only";
  }

  // Narrowed by the interface id's text, only one query for IAMTimelineSrc fails. The next query
  // finds the interface again.
  platform::fault::FailNext("QueryInterface", E_NOINTERFACE, platform::GuidToString(IID_IAMTimelineSrc));
  EXPECT_FALSE(QueryAs<IAMTimelineSrc>(source.get()));
  EXPECT_TRUE(QueryAs<IAMTimelineSrc>(source.get()));
}

}  // namespace
}  // namespace platform::des
