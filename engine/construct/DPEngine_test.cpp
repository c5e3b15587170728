#include "engine/construct/DPEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/Exceptions.h"
#include "engine/ProgressState.h"
#include "engine/construct/testing/PartitionProblem.h"
#include "platform/base/fault.h"
#include "platform/win32/temp.h"
#include "tests/support/TempDir.h"

namespace {

using constr::DPEngine;
using Problem = PartitionProblem;

// Each test has its own temporary folder, which must be empty when it ends,
// and starts from no progress and no fault.
class Partition : public ::testing::Test {
 protected:
  Partition() { ProgressState::Module().ResetForTesting(); }
  ~Partition() override {
    platform::SetFakeDiskFreeSpace(std::nullopt);
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path())) << "a temporary file was left behind";
  }

  std::vector<std::int32_t> Solve(const Problem& p, bool reference = false, unsigned seed = 1) {
    DPEngine engine;
    engine.UseReferenceScan(reference);
    p.SetUp(engine, seed);
    std::vector<std::int32_t> starts;
    engine.Solve(starts);
    return starts;
  }

  testing_support::TempDir dir_;
  testing_support::ScopedEnv tmpdir_{"TMPDIR", dir_.str()};
  platform::fault::Scope faults_;
};

TEST_F(Partition, PiecesThatDoNotFitOverlapEvenlyAndNeverStartPastTheAxis) {
  struct Case {
    float axis;
    std::vector<float> wanted;
    std::vector<std::int32_t> starts;
  };
  const Case cases[] = {
      {10, {2.5f, 5, 2.5f}, {0, 10, 30}},  // the axis exactly filled: end to end
      {5, {10, 10}, {0, 10}},              // N 20, total 80: overlap 30
      {5, {10, 0.25f}, {0, 19}},           // 40 - 11 = 29 is past the axis's 20 quanta
      {0.1f, {1, 1}, {0, 0}},              // an axis of no quantum
  };
  for (const Case& c : cases) {
    Problem p;
    p.axis = c.axis;
    p.wanted = c.wanted;
    EXPECT_EQ(Solve(p), c.starts) << c.axis;
  }
}

TEST_F(Partition, ASinglePieceGoesWhereAHighlightLiesInItsMiddle) {
  Problem p;
  p.axis = 10;              // 40 quanta
  p.wanted = {2};           // 8 quanta
  p.highlights = {{5, 6}};  // quanta 20 .. 24: the bump peaks at start 18
  EXPECT_EQ(Solve(p), (std::vector<std::int32_t>{18}));
}

TEST_F(Partition, PiecesAvoidShotBoundariesAndKeepTheMusicsOrder) {
  Problem p;
  p.axis = 25;  // 100 quanta
  p.wanted = {2, 2};
  p.highlights = {{5.5f, 6.5f}, {15, 16}};  // quanta 22 .. 26 and 60 .. 64
  // A boundary at quantum 20 costs every piece over it 2 to 3: the first piece
  // leaves the bump's peak (20) for the next start without the boundary.
  p.boundaries = {5};
  EXPECT_EQ(Solve(p), (std::vector<std::int32_t>{21, 58}));
  p.highlights = {{15, 16}, {5.5f, 6.5f}};  // the same, listed the other way
  EXPECT_EQ(Solve(p), (std::vector<std::int32_t>{21, 58}));
}

TEST_F(Partition, QualityZeroCostsFiveAndOutweighsAHighlight) {
  Problem p;
  p.axis = 10;
  p.wanted = {2};
  p.sceneStarts = {0, 5};
  // Quality exactly 0 over the first half, where a highlight lies: -5 + 3.5
  // there loses to -0.6 in the second half. (A plain 0.5 - 0 rule would give
  // -1 + 3.5 and win.)
  p.features = {{0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.2f}};
  p.highlights = {{2, 3}};
  const std::vector<std::int32_t> starts = Solve(p);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_GE(starts[0], 20);
}

TEST_F(Partition, PiecesMatchTheirTargetsOnTheWeightedElements) {
  Problem p;
  p.axis = 20;
  p.wanted = {2, 2};
  p.sceneStarts = {0, 5, 10, 15};
  p.features = {{0.9f, 0.0f, 0.8f}, {0.1f, 0.0f, 0.8f}, {0.9f, 1.0f, 0.8f}, {0.1f, 1.0f, 0.8f}};
  // Segment 0 wants element 0 near 0.1 and element 1 near 0: scene 1.
  // Segment 1 wants element 1 near 1 and leaves element 0 free: scene 2 or 3.
  p.targets = {{0.1f, 0.0f, -1.0f}, {-1.0f, 1.0f, -1.0f}};
  p.weights = {{1, 1, 0}, {0, 1, 0}};
  const std::vector<std::int32_t> starts = Solve(p);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_GE(starts[0], 20);
  EXPECT_LE(starts[0], 32);
  EXPECT_GE(starts[1], 40);
}

TEST_F(Partition, OddDescriptorsAndNoScenesStillPartition) {
  Problem p;
  p.axis = 10;
  p.wanted = {1, 1};
  p.targets = {{0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, {0.5f}};
  p.weights = {{1, 1, 1, 1, 1}, {1}};
  EXPECT_EQ(Solve(p).size(), 2u) << "no scenes: zero descriptors everywhere";
  p.sceneStarts = {0, 2};
  p.features = {{}, {0.3f}};  // shorter than the target: 0 beyond their ends
  EXPECT_EQ(Solve(p).size(), 2u);
  p.wanted = {std::numeric_limits<float>::quiet_NaN(), -3, 1};  // want nothing
  p.highlights = {{std::numeric_limits<float>::quiet_NaN(), 1}, {-1e30f, 1e30f}};
  p.boundaries = {std::numeric_limits<float>::infinity()};
  const std::vector<std::int32_t> starts = Solve(p);
  ASSERT_EQ(starts.size(), 3u);
  for (std::int32_t start : starts) EXPECT_LE(start, 40);
}

TEST_F(Partition, SetupDrawsOncePerQuantumAndOncePerBoundary) {
  Problem p;
  p.axis = 10;  // 40 quanta
  p.wanted = {1};
  p.boundaries = {2, 4, 6};
  std::srand(9);
  for (int i = 0; i < 43; ++i) std::rand();
  const int following = std::rand();
  DPEngine engine;
  p.SetUp(engine, 9);
  EXPECT_EQ(std::rand(), following);
  std::srand(9);
  const int first = std::rand();
  p.wanted.clear();
  p.SetUp(engine, 9);
  EXPECT_EQ(std::rand(), first) << "without segments nothing is drawn";
}

TEST_F(Partition, ReportsProgressBeforeEachSegmentButTheFirst) {
  Problem p;
  p.axis = 20;
  p.wanted = {1, 1, 1, 1};
  Solve(p);
  // 10 + 60 g / 4 for g = 1, 2, 3: 25, 40, 55, each stored as one more.
  EXPECT_EQ(ProgressState::Module().Read().progress, 56);
  ProgressState::Module().ResetForTesting();
  p.wanted = {1};
  Solve(p);
  EXPECT_EQ(ProgressState::Module().Read().progress, 0);
}

TEST_F(Partition, ACancelRequestEndsTheSolveAndLeavesNoFile) {
  Problem p;
  p.axis = 20;
  p.wanted = {1, 1, 1};
  ProgressState::Module().RequestCancel();
  EXPECT_THROW(Solve(p), CancelException);
}

TEST_F(Partition, TooLittleFreeSpaceOrNoFileEndsWithInsufficientDiskSpace) {
  Problem p;
  p.axis = 10;        // 40 quanta
  p.wanted = {1, 1};  // total 8: slack 32, file (32 + 1) x 2 x 4 = 264 bytes
  platform::SetFakeDiskFreeSpace(263);
  try {
    Solve(p);
    ADD_FAILURE() << "no error";
  } catch (const InsufficientDiskSpaceError& e) {
    EXPECT_STREQ(e.what(), "DPEngine segScoresFile");
  }
  platform::SetFakeDiskFreeSpace(264);
  EXPECT_EQ(Solve(p).size(), 2u);
  platform::SetFakeDiskFreeSpace(std::nullopt);

  struct Case {
    const char* call;
    const char* message;
  };
  for (const Case& c :
       {Case{"GetTempPathA", "DPEngine segScoresFile"}, Case{"GetDiskFreeSpaceExA", "DPEngine segScoresFile"},
        Case{"GetTempFileNameA", "DPEngine prvStartsFile"}, Case{"CreateFileA", "DPEngine prvStartsFile"},
        Case{"SetEndOfFile", "DPEngine prvStartsFile"}, Case{"WriteFile", "DPEngine prvStartsFile write"},
        Case{"SetFilePointer", "DPEngine prvStartsFile seek"}, Case{"ReadFile", "DPEngine prvStartsFile read"}}) {
    platform::fault::Inject({.call = c.call, .code = ERROR_DISK_FULL, .count = -1, .subject = {}});
    try {
      Solve(p);
      ADD_FAILURE() << c.call << ": no error";
    } catch (const InsufficientDiskSpaceError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.call;
    }
    platform::fault::Reset();
  }
}

// Many generated problems, solved with the fast scan and with the
// straightforward one: the same starts.
TEST_F(Partition, TheFastScanChoosesExactlyAsTheStraightforwardOne) {
  std::mt19937 random(77);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int round = 0; round < 60; ++round) {
    Problem p;
    p.axis = 20.0f + 100.0f * unit(random);
    const int segments = 1 + static_cast<int>(unit(random) * 8);
    for (int s = 0; s < segments; ++s) p.wanted.push_back(0.25f + 4.0f * unit(random));
    for (float at = 0.0f; at < p.axis; at += 0.5f + 6.0f * unit(random)) {
      p.sceneStarts.push_back(at);
      p.features.push_back({unit(random), unit(random), round % 3 == 0 ? 0.0f : unit(random), unit(random)});
      if (unit(random) < 0.5f) p.boundaries.push_back(at);
    }
    for (int h = 0; h < 3; ++h) {
      const float at = p.axis * unit(random);
      p.highlights.emplace_back(at, at + 2.0f * unit(random));
    }
    std::sort(p.highlights.begin(), p.highlights.end());
    for (int s = 0; s < segments; ++s) {
      p.targets.push_back({unit(random), round % 2 ? -1.0f : unit(random), -1.0f, unit(random)});
      p.weights.push_back({1.0f, round % 2 ? 0.0f : 1.0f, 0.0f, 1.0f});
    }
    EXPECT_EQ(Solve(p, false, round), Solve(p, true, round)) << "round " << round;
  }
}

// Long material without analysis, one scene and no shots: only the jitter
// tells starts apart, so rows after a few segments rise slowly under the
// jitter and many starts stay in the running, the hardest rows for the fast
// scan's bounds.
TEST_F(Partition, TheFastScanChoosesAsTheStraightforwardOneOnMaterialWithoutAnalysis) {
  Problem p;
  p.axis = 600.0f;
  p.sceneStarts = {0.0f};
  p.features = {{0.5f, 0.5f, 0.8f, 0.5f, 0.5f}};
  for (int s = 0; s < 12; ++s) {
    p.wanted.push_back(1.0f + 0.25f * static_cast<float>(s % 5));
    p.targets.push_back({-1.0f, 1.0f, -1.0f, 0.9f, -1.0f});
    p.weights.push_back({0.0f, 1.0f, 0.0f, 1.0f, 0.0f});
  }
  for (unsigned seed : {1u, 2u, 3u}) EXPECT_EQ(Solve(p, false, seed), Solve(p, true, seed)) << "seed " << seed;
}

}  // namespace
