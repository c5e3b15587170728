#include "engine/construct/CutPointSelector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/Exceptions.h"
#include "engine/construct/testing/HostedMedia.h"
#include "engine/construct/testing/MediaItems.h"

namespace {

using constr::CurvePoint;
using constr::CutPointSelector;
using testmedia::Song;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A selector with `pattern` (beats) on the test host's music.
class CutPoints : public ::testing::Test {
 protected:
  void Serve(host::Music music, std::vector<float> pattern = {2.0f}) {
    host::MediaDescription media;
    media.music = std::move(music);
    selector_.reset();  // the previous host's objects go back first
    hosted_.reset();
    hosted_.emplace(std::move(media));
    selector_.emplace();
    selector_->SetSources(hosted_->Music(), hosted_->Video());
    selector_->SetCutPattern(pattern);
  }

  // The cut points: the start of every shot and the end of the last.
  std::vector<float> Cuts(std::int32_t minimumShots = 0) {
    ShotList shots;
    selector_->ComputeCutPoints(shots, minimumShots);
    std::vector<float> cuts;
    for (const ShotRecord& shot : shots) {
      EXPECT_EQ(shot.source, -1);
      EXPECT_EQ(shot.picture, 0);
      cuts.push_back(shot.start);
    }
    if (!shots.empty()) cuts.push_back(shots.back().end);
    return cuts;
  }

  std::optional<HostedMedia> hosted_;
  std::optional<CutPointSelector> selector_;
};

TEST_F(CutPoints, CutLengthIsThePatternInBeatsStretchedByTheIntensity) {
  Serve(Song(60, 120), {1.0f, 2.0f, 4.0f});
  EXPECT_FLOAT_EQ(selector_->CutLength(0.5f, 1, 120.0f), 1.0f);
  EXPECT_FLOAT_EQ(selector_->CutLength(0.5f, 4, 120.0f), 1.0f) << "the pattern repeats";
  EXPECT_FLOAT_EQ(selector_->CutLength(0.5f, 2, 60.0f), 4.0f);
  const CurvePoint factors[] = {{0.0f, 0.5f}, {1.0f, 1.5f}};
  selector_->SetLengthFactorCurve(factors);
  EXPECT_FLOAT_EQ(selector_->CutLength(0.0f, 1, 120.0f), 0.5f);
  EXPECT_FLOAT_EQ(selector_->CutLength(1.0f, 1, 120.0f), 1.5f);
  EXPECT_EQ(selector_->PatternSize(), 3);
}

TEST_F(CutPoints, AverageCutLengthIsMeasuredAt105BeatsAndKeptWithinBounds) {
  struct Case {
    std::vector<float> pattern;
    float want;
  };
  // Two beats at 105 bpm: 120 / 105 s (not the 1 s that 120 bpm would give).
  for (const auto& c : {Case{{2.0f}, 120.0f / 105.0f}, Case{{1.0f, 3.0f}, 120.0f / 105.0f}, Case{{0.1f}, 0.5f},
                        Case{{100.0f}, 10.0f}, Case{{}, 0.5f}}) {
    CutPointSelector selector;
    selector.SetCutPattern(c.pattern);
    EXPECT_NEAR(selector.AverageCutLength(), c.want, 2e-6f) << c.pattern.size();
  }
}

TEST_F(CutPoints, WithoutOnsetsTheMusicIsHalvedUntilThereAreEnoughShots) {
  Serve(Song(10, 120));
  EXPECT_EQ(Cuts(0), (std::vector<float>{0, 10}));
  EXPECT_EQ(Cuts(4), (std::vector<float>{0, 2.5f, 5, 7.5f, 10}));
  EXPECT_EQ(Cuts(3), (std::vector<float>{0, 2.5f, 5, 10})) << "the first of equal gaps is split first";
}

TEST_F(CutPoints, AnOnsetAtTheTargetBeatsAStrongerOneAtTheWindowsEdge) {
  // Two beats at 60 bpm: cuts of 2 s, window 1 to 4 s ahead, target 2 s.
  Serve(Song(20, 60, {{2.0f, 0.3f}, {3.9f, 0.6f}, {5.95f, 0.3f}, {6.0f, 0.25f}}));
  // At the target 0.3 - 0.5; at 3.9 s 0.6 - 0.975. From 2 s the window is 3 to
  // 6 s: 5.95 (0.3 - 0.9875) loses to 3.9 (0.6 - 0.95 as 3.9 < 4, the target).
  EXPECT_EQ(Cuts(), (std::vector<float>{0, 2.0f, 3.9f, 5.95f, 20}));
}

TEST_F(CutPoints, AnOnsetCloserToTheEndThanHalfACutIsNeverACut) {
  struct Case {
    float onset;
    std::vector<float> cuts;
  };
  for (const auto& c : {Case{2.5f, {0, 3}}, Case{1.9f, {0, 1.9f, 3}}}) {
    Serve(Song(3, 60, {{c.onset, 1.0f}}));
    EXPECT_EQ(Cuts(), c.cuts) << c.onset;
  }
}

TEST_F(CutPoints, OnsetsOutOfOrderKeepTheFirstOfEqualScores) {
  // From 0 the window is 1 to 4 s, target 2 s: onsets at 1.5 and 3 s are both
  // penalised 0.75. The earlier of the list wins, wherever it lies in time.
  Serve(Song(20, 60, {{3.0f, 0.5f}, {1.5f, 0.5f}}));
  EXPECT_EQ(Cuts()[1], 3.0f);
  Serve(Song(20, 60, {{1.5f, 0.5f}, {3.0f, 0.5f}}));
  EXPECT_EQ(Cuts()[1], 1.5f);
}

TEST_F(CutPoints, MusicOfNoLengthHasNoShotsWhateverTheMinimum) {
  Serve(Song(0, 120));
  EXPECT_TRUE(Cuts(5).empty());
}

TEST_F(CutPoints, ATempoOrMusicLengthThatCannotBeCutIsRefused) {
  for (float bpm : {0.0f, -120.0f, kNaN, std::numeric_limits<float>::infinity(), 1e12f}) {
    Serve(Song(60, bpm));
    ShotList shots;
    EXPECT_THROW(selector_->ComputeCutPoints(shots, 0), InvalidHostDataError) << bpm;
  }
  for (float seconds : {kNaN, -1.0f, 86401.0f}) {
    Serve(Song(seconds, 120));
    ShotList shots;
    EXPECT_THROW(selector_->ComputeCutPoints(shots, 0), InvalidHostDataError) << seconds;
  }
}

TEST_F(CutPoints, TheMusicIsReadOnceInItsOrder) {
  Serve(Song(4, 120));
  hosted_->Monitor().StartRecording();
  Cuts();
  hosted_->Monitor().StopRecording();
  std::vector<std::string> fetches;
  for (const auto& call : hosted_->Monitor().Calls())
    if (call.call.rfind("IMusicData::", 0) == 0) fetches.push_back(call.call);
  EXPECT_EQ(fetches, (std::vector<std::string>{"IMusicData::GetDuration", "IMusicData::GetOnsets",
                                               "IMusicData::GetIntensity", "IMusicData::GetTempo"}));
}

TEST_F(CutPoints, ShotFactorsBetweenPointEightAndOneSnapToTheNearer) {
  struct Case {
    float factor, want;
  };
  // 0.9 in single precision lies just below the middle: 1 - 0.9f exceeds
  // 0.9f - 0.8f. No float lies exactly in the middle.
  const Case cases[] = {{0.85f, 0.8f}, {0.95f, 1.0f}, {0.9f, 0.8f}, {std::nextafter(0.9f, 1.0f), 1.0f},
                        {0.7f, 0.7f},  {1.2f, 1.2f},  {0.8f, 0.8f}, {1.0f, 1.0f}};
  for (const Case& c : cases) {
    Serve(Song(10, 120));
    const CurvePoint flat[] = {{0.0f, c.factor}};
    selector_->SetShotFactorCurve(flat);
    std::vector<float> factors;
    selector_->ShotFactors({ShotRecord(0, 4, -1), ShotRecord(4, 6, -1)}, factors);
    EXPECT_EQ(factors, (std::vector<float>{c.want, c.want})) << c.factor;
  }
  std::vector<float> none;
  selector_->ShotFactors({}, none);
  EXPECT_TRUE(none.empty());
}

TEST_F(CutPoints, ShotFactorsFollowTheIntensityWhereEachShotStarts) {
  host::Music music = Song(10, 120);
  music.intensity = {{0, 0.0f}, {10, 1.0f}};
  Serve(music);
  const CurvePoint curve[] = {{0.0f, 0.5f}, {1.0f, 1.5f}};
  selector_->SetShotFactorCurve(curve);
  std::vector<float> factors;
  selector_->ShotFactors({ShotRecord(0, 5, -1), ShotRecord(5, 5, -1)}, factors);
  EXPECT_EQ(factors, (std::vector<float>{0.5f, 1.0f}));
}

}  // namespace
