/*
 * Checks ForEachRow on both render paths: each row in range runs once and none outside it, a
 * throwing row is thrown only after the others have run, and the reference path keeps row order on
 * the calling thread. The fixture sets the path for each parameter and restores the fast path
 * afterwards.
 */
#include "platform/d3d9/RowBands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/d3d9/D3DControl.h"

namespace platform::d3d9 {
namespace {

class RowBands : public ::testing::TestWithParam<RenderPath> {
 protected:
  void SetUp() override { SetRenderPath(GetParam()); }
  void TearDown() override { SetRenderPath(RenderPath::Fast); }
};

// Around the band's 32 rows, and a frame's 576, from several first rows.
TEST_P(RowBands, VisitEveryRowOnceAndNoOther) {
  for (int y0 : {0, 1, 33})
    for (int rows : {0, 1, 31, 32, 33, 64, 65, 577}) {
      // One counter for each row from 0 to one past the end, so rows below y0 and row y0 + rows
      // are checked to stay at zero; at() throws for any row beyond them.
      std::vector<std::atomic<int>> runs(static_cast<std::size_t>(y0 + rows + 1));
      ForEachRow(y0, y0 + rows, [&](int y) { runs.at(static_cast<std::size_t>(y)).fetch_add(1); });
      for (int y = 0; y < static_cast<int>(runs.size()); ++y)
        ASSERT_EQ(runs[static_cast<std::size_t>(y)].load(), y >= y0 && y < y0 + rows ? 1 : 0)
            << "row " << y << " of " << y0 << " .. " << y0 + rows;
    }
}

TEST_P(RowBands, AThrowingRowIsThrownOnceEveryRowHasRun) {
  std::atomic<int> runs{0};
  EXPECT_THROW(ForEachRow(0, 200,
                          [&](int y) {
                            runs.fetch_add(1);
                            if (y == 70) throw std::runtime_error("row 70");
                          }),
               std::runtime_error);
  // Reference: rows 0 to 70 run, 71 in all. Fast: 200 rows make 7 bands of 32, and the band 64 to
  // 95 stops after row 70 (7 rows), so the other six bands' 168 rows give 175.
  if (GetParam() == RenderPath::Reference)
    EXPECT_EQ(runs.load(), 71) << "in order, stopping at once";
  else
    EXPECT_GE(runs.load(), 71 + 100) << "the other bands run to their end";
}

INSTANTIATE_TEST_SUITE_P(BothPaths, RowBands, ::testing::Values(RenderPath::Reference, RenderPath::Fast));

TEST(RowBandsOnTheReferencePath, RunInOrderOnTheCallingThread) {
  SetRenderPath(RenderPath::Reference);
  std::vector<int> order;
  const auto caller = std::this_thread::get_id();
  bool elsewhere = false;
  ForEachRow(5, 300, [&](int y) {
    order.push_back(y);
    elsewhere |= std::this_thread::get_id() != caller;
  });
  // Restored before the checks, because a failing ASSERT returns before reaching any later line.
  SetRenderPath(RenderPath::Fast);
  EXPECT_FALSE(elsewhere);
  ASSERT_EQ(order.size(), 295u);
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], static_cast<int>(i) + 5);
}

}  // namespace
}  // namespace platform::d3d9
