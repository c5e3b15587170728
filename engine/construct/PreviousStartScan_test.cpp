#include "engine/construct/PreviousStartScan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using constr::PreviousStartScan;

std::vector<float> GapPenalties(std::size_t slack) {
  std::vector<float> gap(slack + 1);
  gap[0] = -0.9f;
  for (std::size_t e = 1; e < gap.size(); ++e) gap[e] = static_cast<float>(-0.9 / std::sqrt(static_cast<double>(e)));
  return gap;
}

// Rows of every kind the partition can meet: smooth, stepped (many ties),
// rising (choices move on), with values that are not numbers or infinite.
std::vector<float> Row(std::mt19937& random, std::size_t length, int kind) {
  std::uniform_real_distribution<float> uniform(-10.0f, 10.0f);
  std::uniform_int_distribution<int> step(-3, 3);
  std::vector<float> row(length);
  for (std::size_t j = 0; j < length; ++j) {
    switch (kind) {
      case 0:
        row[j] = uniform(random);
        break;
      case 1:
        row[j] = static_cast<float>(step(random));
        break;
      case 2:
        row[j] = static_cast<float>(j) * 0.01f + uniform(random) * 0.001f;
        break;
      case 3:
        row[j] = std::sin(static_cast<float>(j) * 0.05f) * 3.0f;
        break;
      default: {
        const int pick = step(random);
        row[j] = pick == 3    ? std::numeric_limits<float>::quiet_NaN()
                 : pick == -3 ? -std::numeric_limits<float>::infinity()
                 : pick == 2  ? std::numeric_limits<float>::infinity()
                              : uniform(random);
      }
    }
  }
  if (kind == 5) row[0] = std::numeric_limits<float>::quiet_NaN();
  return row;
}

// The same bits, but for which of two numbers that are not a number a sum of
// them gives: that follows the order of the operands the compiler picks.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0 && !(std::isnan(a[i]) && std::isnan(b[i]))) return false;
  return true;
}

// The fast scan against the straightforward one, choice for choice and bit for
// bit, on many generated rows, with every kind of instructions the processor has.
void HoldToReference(PreviousStartScan::Instructions instructions) {
  std::mt19937 random(20240611);
  for (std::size_t slack : {0u, 1u, 31u, 32u, 33u, 63u, 64u, 100u, 257u, 1000u}) {
    const std::vector<float> gap = GapPenalties(slack);
    PreviousStartScan scan(gap, instructions);
    for (int kind = 0; kind < 6; ++kind) {
      for (int round = 0; round < 8; ++round) {
        const std::vector<float> previous = Row(random, slack + 1, kind);
        const std::vector<float> scores = Row(random, slack + 1, round % 4);
        std::vector<float> fastRow = scores, referenceRow = scores;
        std::vector<std::int32_t> fast(slack + 1), reference(slack + 1);
        scan.Choose(previous, fastRow, fast);
        PreviousStartScan::ChooseReference(gap, previous, referenceRow, reference);
        ASSERT_EQ(fast, reference) << "slack " << slack << " kind " << kind;
        ASSERT_TRUE(SameBits(fastRow, referenceRow)) << "slack " << slack << " kind " << kind;
      }
    }
  }
}

TEST(PreviousStartScan, GivesExactlyTheChoicesOfTheStraightforwardScan) {
  using Instructions = PreviousStartScan::Instructions;
  for (auto instructions : {Instructions::kBest, Instructions::kPortable, Instructions::kAvx2, Instructions::kAvx512}) {
    if (!PreviousStartScan::Supported(instructions)) continue;
    SCOPED_TRACE(static_cast<int>(instructions));
    HoldToReference(instructions);
  }
}

// Rows worst for skipping ranges by their bounds, by name: long runs of ties,
// sums that tie after rounding, values that are not numbers where the scan
// starts or stays, a lone high value at either end.
std::vector<float> WorstRow(const std::string& kind, const std::vector<float>& gap, std::mt19937& random) {
  const std::size_t length = gap.size();
  const std::size_t slack = length - 1;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<float> row(length, 0.25f);
  if (kind == "all -10") std::fill(row.begin(), row.end(), -10.0f);
  for (std::size_t j = 0; j < length; ++j) {
    // previous[j] + gap[D - j] is 0 for every j: all sums for t = D tie, and
    // nearly so for every t.
    if (kind == "rising like -G") row[j] = -gap[slack - j];
    if (kind == "rising like -G, stepped") row[j] = -gap[slack - (j - j % 3)];
    if (kind == "rising like -G, noisy") row[j] = -gap[slack - j] + uniform(random) * 1e-6f;
    if (kind == "random" || kind == "NaN first" || kind == "NaNs inside") row[j] = uniform(random);
    if (kind == "NaNs inside" && j % 7 == 3) row[j] = nan;
    if (kind == "all NaN") row[j] = nan;
    if (kind == "rising") row[j] = static_cast<float>(j) * 0.001f;
    if (kind == "falling") row[j] = -static_cast<float>(j) * 0.001f;
  }
  if (kind == "NaN first") row[0] = nan;
  if (kind == "high first") row[0] = 5.0f;
  if (kind == "high last") row[slack] = 5.0f;
  // Infinite starts win where they lie; an infinite penalty after them makes
  // the value at the kept choice not a number.
  if (kind == "infinite inside") row[slack / 2] = std::numeric_limits<float>::infinity();
  return row;
}

// Gap tables: the partition's own and a shallow one, and tables that fall,
// hold infinite penalties or values that are not numbers, which the bounds must
// survive.
std::vector<float> GapTable(const std::string& kind, std::size_t slack) {
  std::vector<float> gap = GapPenalties(slack);
  for (std::size_t e = 0; e < gap.size(); ++e) {
    // Penalties near 0 let a start whose previous value barely exceeds the
    // best win many starts later.
    if (kind == "shallow") gap[e] *= 0.001f;
    if (kind == "falling") gap[e] = -0.001f * static_cast<float>(e);
    if (kind == "infinite after 3" && e > 3) gap[e] = -std::numeric_limits<float>::infinity();
    if (kind == "NaN at 0" && e == 0) gap[e] = std::numeric_limits<float>::quiet_NaN();
    if (kind == "NaN every 5th" && e % 5 == 2) gap[e] = std::numeric_limits<float>::quiet_NaN();
  }
  return gap;
}

TEST(PreviousStartScan, WorstRowsForTheBoundsGiveTheStraightforwardChoices) {
  using Instructions = PreviousStartScan::Instructions;
  const char* rows[] = {"flat",  "all -10",   "rising like -G", "rising like -G, stepped", "rising like -G, noisy",
                        "random", "NaN first", "NaNs inside",   "all NaN",  "rising", "falling", "high first",
                        "high last", "infinite inside"};
  const char* gaps[] = {"partition", "shallow", "falling", "infinite after 3", "NaN at 0", "NaN every 5th"};
  // Slacks of 1, 2, a leaf and past it, and enough leaves for a tree of
  // several levels.
  const std::size_t slacks[] = {0, 1, 2, 31, 32, 33, 63, 64, 65, 1000, 2100};
  std::mt19937 random(7);
  for (auto instructions : {Instructions::kPortable, Instructions::kAvx2, Instructions::kAvx512, Instructions::kBest}) {
    if (!PreviousStartScan::Supported(instructions)) continue;
    for (const char* gapKind : gaps) {
      for (std::size_t slack : slacks) {
        const std::vector<float> gap = GapTable(gapKind, slack);
        PreviousStartScan scan(gap, instructions);
        for (const char* rowKind : rows) {
          const std::vector<float> previous = WorstRow(rowKind, gap, random);
          std::vector<float> fastRow(slack + 1, 1.0f), referenceRow(slack + 1, 1.0f);
          std::vector<std::int32_t> fast(slack + 1), reference(slack + 1);
          scan.Choose(previous, fastRow, fast);
          PreviousStartScan::ChooseReference(gap, previous, referenceRow, reference);
          const auto where = ::testing::Message() << "instructions " << static_cast<int>(instructions) << ", gap "
                                                  << gapKind << ", slack " << slack << ", row " << rowKind;
          ASSERT_EQ(fast, reference) << where;
          ASSERT_TRUE(SameBits(fastRow, referenceRow)) << where;
        }
      }
    }
  }
}

TEST(PreviousStartScan, ChoicesOnAHandMadeRow) {
  // Gap penalties -0.9, -0.9, -0.636, -0.52: the choice for t starts at the
  // choice for t - 1, and ties keep the smaller start.
  const std::vector<float> gap = GapPenalties(3);
  const std::vector<float> previous = {1.0f, 0.0f, 3.0f, 3.0f};
  std::vector<float> row(4, 0.0f);
  std::vector<std::int32_t> choices(4);
  PreviousStartScan::ChooseReference(gap, previous, row, choices);
  EXPECT_EQ(choices, (std::vector<std::int32_t>{0, 0, 2, 2}));
  EXPECT_FLOAT_EQ(row[0], 0.1f);
  EXPECT_FLOAT_EQ(row[1], 0.1f);
  EXPECT_FLOAT_EQ(row[2], 2.1f);
  EXPECT_FLOAT_EQ(row[3], 2.1f);
}

TEST(PreviousStartScan, RefusesPenaltiesAboveZeroAndRowsOfOtherLengths) {
  EXPECT_THROW(PreviousStartScan(std::vector<float>{-0.9f, 0.1f}), std::invalid_argument);
  PreviousStartScan scan(GapPenalties(3));
  std::vector<float> previous(3), row(4);
  std::vector<std::int32_t> choices(4);
  EXPECT_THROW(scan.Choose(previous, row, choices), std::invalid_argument);
}

}  // namespace
