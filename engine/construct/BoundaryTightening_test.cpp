#include "engine/construct/BoundaryTightening.h"

#include <gtest/gtest.h>

TEST(BoundaryTightening, ReducedOverlapKeepsAQuarterOfAtLeastAFifthOfASecond) {
  struct Case {
    double overlap, want;
  };
  for (auto c : {Case{0.8, 0.2}, Case{2.0, 0.5}, Case{0.79, 0.0}, Case{0.5, 0.0}, Case{0.0, 0.0}, Case{-1.0, 0.0}})
    EXPECT_DOUBLE_EQ(constr::ReducedOverlap(c.overlap), c.want) << c.overlap;
}

TEST(BoundaryTightening, TightensAroundTheOldCentreAndMovesMediaAtEachRate) {
  struct Case {
    const char* what;
    double laterStart, earlierEnd, newOverlap, earlierRate, laterRate;
    double wantStart, wantEnd, wantMediaEnd, wantMediaStart;
  };
  const Case cases[] = {
      // 0.8 s of overlap around 10.4 keeps 0.2 s, still centred on 10.4: h = 0.3.
      {"0.8 s becomes 0.2 s", 10.0, 10.8, 0.2, 1.0, 2.0, 10.3, 10.5, 5.0 - 0.3, 7.0 + 0.6},
      // 0.5 s reduces to nothing: a cut at the midpoint, media moved by h = 0.25.
      {"0.5 s becomes a cut", 10.0, 10.5, 0.0, 0.5, 1.0, 10.25, 10.25, 5.0 - 0.125, 7.0 + 0.25},
      // A picture runs at rate 0: its media times stay.
      {"a picture keeps its media", 10.0, 10.8, 0.2, 0.0, 0.0, 10.3, 10.5, 5.0, 7.0},
  };
  for (const Case& c : cases) {
    double start = c.laterStart, end = c.earlierEnd, mediaEnd = 5.0, mediaStart = 7.0;
    constr::TightenBoundary(start, end, mediaEnd, mediaStart, c.earlierRate, c.laterRate, c.newOverlap);
    EXPECT_DOUBLE_EQ(start, c.wantStart) << c.what;
    EXPECT_DOUBLE_EQ(end, c.wantEnd) << c.what;
    EXPECT_DOUBLE_EQ(mediaEnd, c.wantMediaEnd) << c.what;
    EXPECT_DOUBLE_EQ(mediaStart, c.wantMediaStart) << c.what;
  }
}
