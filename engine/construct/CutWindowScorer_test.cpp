/*
 * Checks CutWindowScorer against onsets served by the test host or handed over raw. The cases
 * cover default-window penalties, ties, NaN times that make the list unsorted, and a nonzero
 * origin.
 */
#include "engine/construct/CutWindowScorer.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/construct/testing/HostedMedia.h"

namespace {

// The scorer over a song's onsets.
float BestOf(std::vector<host::TimedPoint> onsets, float time, float origin = 0.0f) {
  host::MediaDescription media;
  media.music.emplace();
  media.music->file = "/media/song.wav";
  // A 100 s song with a flat tempo, so only the onsets affect the result.
  media.music->duration = 100;
  media.music->tempo = 120;
  media.music->tempoCurve = {{0, 120}};
  media.music->onsets = std::move(onsets);
  HostedMedia hosted(std::move(media));
  constr::CutWindowScorer scorer;
  scorer.SetEvents(hosted.Music().GetOnsets(0, 100), origin);
  return scorer.Best(time);
}

TEST(CutWindowScorer, PenaltyIsOneAtTheEdgesAndHalfAtTheTarget) {
  // Default window: 0.5 to 2 s ahead, target 1 s.
  struct Case {
    std::vector<host::TimedPoint> onsets;
    float time, want;
  };
  // At query time 10, an onset at 11 s of strength 0.3 sits on the target, with penalty 0.5, and
  // scores -0.2. One at 12 s of strength 0.7 sits on the high edge, with penalty 1, and scores
  // -0.3.
  const Case cases[] = {
      {{}, 10, -1},
      {{{10.5f, 0.01f}}, 10, 10.5f},             // at the low edge: 0.01 - 1 is above -1
      {{{10.5f, 0.0f}}, 10, -1},                 // exactly -1 does not count
      {{{10.4f, 5.0f}, {12.1f, 5.0f}}, 10, -1},  // outside the window
      {{{11.0f, 0.3f}, {12.0f, 0.7f}}, 10, 11.0f},  // -0.2 against -0.3
      {{{11.0f, 0.3f}, {12.0f, 0.9f}}, 10, 12.0f},  // -0.2 against -0.1
      {{{11.5f, 0.25f}, {10.75f, 0.25f}}, 10, 11.5f},  // equal scores: the earlier in the list
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(BestOf(c.onsets, c.time), c.want) << c.onsets.size();
}

// Onsets as a host might give them, unchecked.
class RawOnsets final : public ITimedData {
 public:
  explicit RawOnsets(std::vector<host::TimedPoint> points) : points_(std::move(points)) {}
  // Release does nothing because the object lives on the test's stack while the holder refers to
  // it.
  void Release() override {}
  float ValueAt(float) override { return 0; }
  void GetEvent(std::int32_t, float*, float*) override {}
  std::int32_t GetEventCount() override { return static_cast<std::int32_t>(points_.size()); }
  void GetEventTimes(float* times) override {
    for (const auto& p : points_) *times++ = p.time;
  }
  void GetEventValues(float* values) override {
    for (const auto& p : points_) *values++ = p.value;
  }

 private:
  std::vector<host::TimedPoint> points_;
};

TEST(CutWindowScorer, OnsetsWithoutATimeNeverCountAndDisorderKeepsTheListsOrder) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::vector<host::TimedPoint> onsets;
    float want;
  };
  // A NaN time forces a full scan. In the second case 10.0 lies outside 10.5 to 12, and 11.9
  // scores 0.3 - 0.95, so 11.0 wins at -0.2.
  const Case cases[] = {
      {{{nan, 9.0f}, {11.0f, 0.3f}}, 11.0f},
      {{{11.9f, 0.3f}, {nan, 9.0f}, {11.0f, 0.3f}, {10.0f, 9.0f}}, 11.0f},
      {{{11.5f, 0.25f}, {nan, 1.0f}, {10.75f, 0.25f}}, 11.5f},
      {{{nan, 9.0f}}, -1.0f},
  };
  for (const Case& c : cases) {
    RawOnsets onsets(c.onsets);
    HostDataRef<ITimedData> holder;
    holder.Attach(&onsets);
    constr::CutWindowScorer scorer;
    scorer.SetEvents(holder, 0.0f);
    EXPECT_FLOAT_EQ(scorer.Best(10.0f), c.want) << c.onsets.size();
  }
}

TEST(CutWindowScorer, TheWindowIsMeasuredFromTheOrigin) {
  // With origin 10 and time 12, the window is 2.5 to 4 with its target at 3, so the onset at 3
  // lies exactly on the target.
  EXPECT_FLOAT_EQ(BestOf({{3.0f, 1.0f}}, 12.0f, 10.0f), 3.0f);
}

}  // namespace
