// The musical event picker and the two compositors that lay effects on its
// events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/effects/DecayComp.h"
#include "engine/effects/OneOffComp.h"
#include "engine/effects/PickMusicEvents.h"
#include "host/TestHost.h"
#include "platform/base/fault.h"
#include "timeline/ImpulseParam.h"

namespace effects {
namespace {

using Points = std::vector<host::TimedPoint>;
using Param = std::shared_ptr<destl::EffectParam>;

// A candidate that says which one it is, and survives copying as itself.
class Named : public destl::EffectParam {
 public:
  // Stores the name through SetName so each output can be traced back to its candidate by GetName.
  explicit Named(std::string name) { SetName(std::move(name)); }
  // Copy-constructs a Named, so a clone keeps its name and still casts to Named, as the DecayComp
  // test checks.
  std::unique_ptr<destl::EffectParam> Clone() const override { return std::make_unique<Named>(*this); }
};

// An ImpulseParam of the given length; OneOffComp sizes the span of an event from this length.
std::shared_ptr<destl::ImpulseParam> Impulse(float length) {
  auto impulse = std::make_shared<destl::ImpulseParam>();
  impulse->SetLength(length);
  return impulse;
}

// A two-minute song at a steady tempo of 120, whose three event lists feed, in order, the onset,
// second and intensity kinds.
host::MediaDescription WithMusic(Points onsets, Points events = {}, Points intensity = {}) {
  host::MediaDescription media;
  host::Music music;
  music.file = "/media/song.wav";
  music.duration = 120.0f;
  music.tempo = 120.0f;
  music.tempoCurve = {{0.0f, 120.0f}};
  music.onsets = std::move(onsets);
  music.events = std::move(events);
  music.intensity = std::move(intensity);
  media.music = music;
  return media;
}

// Events at the given times, each stronger than the one before by far more
// than the jitter.
Points Rising(std::initializer_list<float> times) {
  Points points;
  float strength = 0.1f;
  // The += runs before the push, so strengths start at 0.2: {1, 3, 5} gives 0.2, 0.3 and 0.4.
  for (float t : times) points.push_back({t, strength += 0.1f});
  return points;
}

std::vector<float> TimesOf(const std::vector<MusicEvent>& events) {
  std::vector<float> times;
  for (const MusicEvent& e : events) times.push_back(e.time);
  return times;
}

// The three output lists of one construction.
struct Outputs {
  EffectList effects;
  SpanList spans;
  SegmentIndexList indices;
};

class EventsTest : public ::testing::Test {
 protected:
  // Checks the last host served, as Serve checks each one it replaces.
  ~EventsTest() override { ExpectEverythingGivenBack(); }

  void Serve(host::MediaDescription media) {
    // Checks the host about to be replaced, since emplace destroys it and its problems would
    // otherwise go unreported.
    ExpectEverythingGivenBack();
    host_.emplace(std::move(media));
  }
  void ExpectEverythingGivenBack() {
    if (host_) {
      EXPECT_EQ(host_->Monitor().Problems(), std::vector<std::string>{});
    }
  }

  std::vector<MusicEvent> Pick(std::int32_t kind, float perMinute, float window = 0.2f) {
    // A stray event, so the test fails unless PickMusicEvents empties the list before filling it.
    std::vector<MusicEvent> out = {{99.0f, 99.0f}};  // cleared first
    PickMusicEvents(host_->AppInfo(), kind, perMinute, window, out);
    return out;
  }

  // Passes the same list as segments and media, by default one segment a minute long, and checks
  // on every call that each effect has a span and that no entry is bound to a segment.
  template <class Comp>
  Outputs Compose(Comp& comp, const ShotList& segments = {{0.0f, 60.0f, 0}}) {
    Outputs out;
    comp.Compose(host_->AppInfo(), segments, segments, out.effects, out.spans, out.indices);
    EXPECT_EQ(out.spans.size(), out.effects.size());
    EXPECT_EQ(out.indices, SegmentIndexList(out.effects.size(), -1)) << "bound to no segment";
    return out;
  }

  platform::fault::Scope faults_;
  // Empty until the first Serve, so the checks skip a test that never serves a host.
  std::optional<host::TestHost> host_;
};

TEST_F(EventsTest, PicksTheStrongestLocalMaximaAtTheRateInTimeOrder) {
  // A minute of onsets every half second, with strengths that jump about.
  Points minute;
  // Since 37 and 121 share no factor, i * 37 mod 121 takes each value from 0 to 120 once, so all
  // 121 strengths differ: i = 1 gives 0.47, i = 2 gives 0.84. At half-second spacing no other
  // onset lies within the 0.2 s window, so every onset is a local maximum.
  for (int i = 0; i <= 120; ++i) minute.push_back({0.5f * i, 0.1f + 0.01f * static_cast<float>((i * 37) % 121)});
  // The expected picks: the 45 strongest, put back in time order.
  Points strongest = minute;
  std::sort(strongest.begin(), strongest.end(), [](auto& a, auto& b) { return a.value > b.value; });
  strongest.resize(45);
  std::vector<float> strongestTimes;
  for (const auto& p : strongest) strongestTimes.push_back(p.time);
  std::sort(strongestTimes.begin(), strongestTimes.end());

  struct Case {
    const char* name;
    Points onsets;
    float perMinute, window;
    std::vector<float> want;
  };
  // 60 / 45 is about 1.33 s, so the three maxima within one second keep only the 0.9. At 600 a
  // minute the spacing is 0.1 s, less than the 0.25 s window, so only the window decides those
  // cases.
  const Case cases[] = {
      {"a minute at 45 a minute keeps 45", minute, 45, 0.2f, strongestTimes},
      {"fewer maxima than the rate allows keep all", Rising({0, 10, 20, 30, 40, 50, 60}), 45, 0.2f,
       {0, 10, 20, 30, 40, 50, 60}},
      {"maxima closer than 60 / rate keep the strongest", {{0, 0.3f}, {0.5f, 0.9f}, {1.0f, 0.5f}}, 45, 0.2f, {0.5f}},
      // Strengths so large that the jitter cannot tell them apart.
      {"equal strengths within the window keep the earlier", {{1.0f, 1e6f}, {1.1f, 1e6f}, {10.0f, 1e6f}}, 60, 0.2f,
       {1.0f, 10.0f}},
      {"a stronger event exactly a window later is outside", {{1.0f, 0.5f}, {1.25f, 0.7f}}, 600, 0.25f,
       {1.0f, 1.25f}},
      {"a stronger event exactly a window earlier is outside", {{1.0f, 0.7f}, {1.25f, 0.5f}}, 600, 0.25f,
       {1.0f, 1.25f}},
      {"a stronger event inside the window wins", {{1.0f, 0.5f}, {1.2f, 0.7f}}, 600, 0.25f, {1.2f}},
      {"events not a finite number are dropped",
       {{1.0f, std::numeric_limits<float>::quiet_NaN()}, {2.0f, std::numeric_limits<float>::infinity()}, {3.0f, 0.5f}},
       45, 0.2f, {3.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Serve(WithMusic(c.onsets));
    const std::vector<MusicEvent> picked = Pick(kOnsetEvents, c.perMinute, c.window);
    EXPECT_EQ(TimesOf(picked), c.want);
    for (const MusicEvent& e : picked) {
      // Each pick must be one of the given events, its strength raised by a jitter below 0.001
      // plus a millionth of the given strength.
      const auto given = std::find_if(c.onsets.begin(), c.onsets.end(), [&](auto& p) { return p.time == e.time; });
      ASSERT_NE(given, c.onsets.end());
      EXPECT_GE(e.strength, given->value) << "jittered upwards";
      EXPECT_LT(e.strength, given->value + 0.001f + given->value * 1e-6f);
    }
  }
}

TEST_F(EventsTest, EachKindReadsItsOwnList) {
  Serve(WithMusic(Rising({1}), Rising({2}), Rising({3})));
  struct Case {
    std::int32_t kind;
    float want;
  };
  // Kinds 0 and 12 read the same list as kSecondEvents.
  for (const Case c : {Case{kOnsetEvents, 1}, Case{kSecondEvents, 2}, Case{kIntensityEvents, 3}, Case{0, 2},
                       Case{12, 2}})
    EXPECT_EQ(TimesOf(Pick(c.kind, 45)), std::vector<float>{c.want}) << "kind " << c.kind;
}

TEST_F(EventsTest, DrawsOneJitterPerEventRead) {
  // Five onsets, one at an infinite time: the host serves four, so the picker makes four draws and
  // the next rand must equal the fifth draw of seed 7.
  Serve(WithMusic(Rising({1, 2, 3, 4, std::numeric_limits<float>::infinity()})));
  std::srand(7);
  Pick(kOnsetEvents, 45);
  const int next = std::rand();
  std::srand(7);
  for (int i = 0; i < 4; ++i) std::rand();  // the host serves no event at an infinite time
  EXPECT_EQ(next, std::rand());
}

TEST_F(EventsTest, AListOutOfTimeOrderGivesOddMaximaInTimeOrder) {
  // Unsorted input pins no particular maxima, only that some are found and that they come out
  // sorted.
  Serve(WithMusic({{5.0f, 0.2f}, {1.0f, 0.9f}, {3.0f, 0.5f}, {1.1f, 0.95f}}));
  const std::vector<float> times = TimesOf(Pick(kOnsetEvents, 600));
  EXPECT_FALSE(times.empty());
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
}

TEST_F(EventsTest, NothingIsPickedWhenTheHostCannotGiveEvents) {
  struct Case {
    const char* name;
    bool music;
    const char* call;  // made to fail
    HRESULT code;
    const char* wrongKind;
  };
  // Each case breaks one step of the host reads: no music at all, a chosen call answering with the
  // given code, or a handle of the wrong kind.
  const Case cases[] = {
      {"no music", false, nullptr, S_OK, nullptr},
      {"no media data", true, "IZRAppInfo::GetMediaData", E_FAIL, nullptr},
      {"no music data", true, "IZRMediaData::GetMusicDPHandle", E_FAIL, nullptr},
      {"music data missing", true, "IZRMediaData::GetMusicDPHandle", S_OK, nullptr},
      {"no event list", true, "IMusicData::GetOnsets", E_FAIL, nullptr},
      {"a data processor of the wrong kind", true, nullptr, S_OK, "IZRMediaData::GetMusicDPHandle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Serve(c.music ? WithMusic(Rising({1, 2, 3})) : host::MediaDescription{});
    if (c.call) platform::fault::FailNext(c.call, c.code);
    if (c.wrongKind) host_->Monitor().HandOutWrongKind(c.wrongKind);
    EXPECT_TRUE(Pick(kOnsetEvents, 45).empty());

    DecayComp decay;
    decay.AddCandidate(std::make_shared<Named>("A"));
    OneOffComp oneOff;
    oneOff.AddCandidate(std::make_shared<Named>("A"));
    // The fault and the wrong kind are armed again for the compositors' own reads.
    if (c.call) platform::fault::FailNext(c.call, c.code);
    if (c.wrongKind) host_->Monitor().HandOutWrongKind(c.wrongKind);
    EXPECT_TRUE(Compose(decay).effects.empty());
    EXPECT_TRUE(Compose(oneOff).effects.empty());
    // Clears whatever the case armed before the next one runs.
    platform::fault::Reset();
  }
  // A null app info still empties the output list.
  std::vector<MusicEvent> out = {{1, 1}};
  PickMusicEvents(nullptr, kOnsetEvents, 45, 0.2f, out);
  EXPECT_TRUE(out.empty());
}

// Three onsets and two candidates give A, B, A; the default length of 1 and attack of 0 make each
// span run from the event to a second later.
TEST_F(EventsTest, DecayCompLaysACopyOfEachCandidateInTurnOnTheOnsets) {
  Serve(WithMusic(Rising({1, 3, 5})));
  DecayComp decay;
  const Param a = std::make_shared<Named>("A");
  const Param b = std::make_shared<Named>("B");
  decay.AddCandidate(a);
  decay.AddCandidate(b);
  const Outputs out = Compose(decay);
  ASSERT_EQ(out.effects.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NE(out.effects[i], a);
    EXPECT_NE(out.effects[i], b) << "a fresh copy";
    ASSERT_NE(dynamic_cast<Named*>(out.effects[i].get()), nullptr);
  }
  EXPECT_EQ(out.effects[0]->GetName(), "A");
  EXPECT_EQ(out.effects[1]->GetName(), "B");
  EXPECT_EQ(out.effects[2]->GetName(), "A");
  EXPECT_EQ(out.spans, (SpanList{{1, 2}, {3, 4}, {5, 6}})) << "a second from each event";
}

TEST_F(EventsTest, DecayCompStartsNoEarlierThanTheFirstSegment) {
  // A single onset at 0.05 s, before the first segment's start of 0.3 s.
  Serve(WithMusic({{0.05f, 1.0f}}));
  DecayComp decay;
  decay.AddCandidate(std::make_shared<Named>("A"));
  EXPECT_EQ(Compose(decay, {{0.3f, 10.0f, 0}}).spans, (SpanList{{0.3f, 1.3f}}));
  EXPECT_EQ(Compose(decay, {}).spans, (SpanList{{0.05f, 1.05f}})) << "without segments, at the event";

  DecayComp empty;
  EXPECT_TRUE(Compose(empty).effects.empty()) << "no candidates";
  DecayComp gap;
  // A null candidate still yields an entry and a span.
  gap.AddCandidate(nullptr);
  const Outputs withGap = Compose(gap);
  ASSERT_EQ(withGap.effects.size(), 1u);
  EXPECT_EQ(withGap.effects[0], nullptr) << "an empty candidate has no copy";
}

TEST_F(EventsTest, OneOffCompSharesACandidateDrawnAtRandomOverItsImpulseLength) {
  // Events only in the second list; the onset list is empty.
  Serve(WithMusic({}, Rising({1, 3, 5, 7})));
  const Param plain = std::make_shared<Named>("plain");
  const auto longer = Impulse(0.5f);
  const auto shorter = Impulse(0.1f);
  const EffectList candidates = {plain, longer, shorter};
  OneOffComp oneOff;
  for (const Param& c : candidates) oneOff.AddCandidate(c);
  // At 60 a minute the events, 2 s apart, are all kept.
  oneOff.SetEventsPerMinute(60.0);
  EXPECT_EQ(oneOff.GetEventsPerMinute(), 60.0);

  std::srand(11);
  const Outputs out = Compose(oneOff);
  ASSERT_EQ(out.effects.size(), 4u);
  std::srand(11);
  // Replays the four jitter draws, so the following draws are those the compositor used to choose
  // candidates.
  for (int i = 0; i < 4; ++i) std::rand();  // the jitter of each event read
  const float times[] = {1, 3, 5, 7};
  for (std::size_t i = 0; i < 4; ++i) {
    // The choice is rand() mod the count of candidates; a candidate that is not an impulse gets a
    // span of 0.2 s.
    const Param& want = candidates[static_cast<std::size_t>(std::rand()) % candidates.size()];
    EXPECT_EQ(out.effects[i], want) << "the candidate itself, shared; event " << i;
    const auto* impulse = dynamic_cast<const destl::ImpulseParam*>(want.get());
    const float length = impulse ? impulse->GetLength() : 0.2f;
    EXPECT_EQ(out.spans[i], std::make_pair(times[i], times[i] + length)) << i;
  }
}

TEST_F(EventsTest, OneOffCompKeepsThirtyAMinuteUnlessTheStyleSetsAnother) {
  // The events run from 1 s to 7 s, 6 s in all: 30 a minute allows 3, and 15 a minute allows 1.5,
  // rounded down to 1.
  Serve(WithMusic(Rising({1, 2}), Rising({1, 3, 5, 7})));  // reads the second list
  OneOffComp oneOff;
  EXPECT_EQ(oneOff.GetEventsPerMinute(), 30.0);
  oneOff.AddCandidate(std::make_shared<Named>("A"));
  EXPECT_EQ(Compose(oneOff).effects.size(), 3u) << "6 s at 30 a minute";
  oneOff.SetEventsPerMinute(15.0);
  EXPECT_EQ(Compose(oneOff).effects.size(), 1u) << "6 s at 15 a minute";
  OneOffComp empty;
  EXPECT_TRUE(Compose(empty).effects.empty()) << "no candidates";
}

}  // namespace
}  // namespace effects
