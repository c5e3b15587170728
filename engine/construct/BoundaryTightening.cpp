/*
 * Implements the boundary arithmetic: ReducedOverlap chooses the overlap a boundary keeps, and
 * TightenBoundary moves both segments' edges and media times to leave that overlap.
 */
#include "engine/construct/BoundaryTightening.h"

namespace constr {

double ReducedOverlap(double overlap) {
  const double quarter = overlap / 4;
  return quarter >= 0.2 ? quarter : 0.0;
}

void TightenBoundary(double& laterStart, double& earlierEnd, double& earlierMediaEnd, double& laterMediaStart,
                     double earlierRate, double laterRate, double newOverlap) {
  // h is taken before the branch, so on a cut the media still move by h, not by half the full
  // overlap.
  const double h = (earlierEnd - laterStart - newOverlap) / 2;
  if (newOverlap < 0.05) {
    const double midpoint = (laterStart + earlierEnd) / 2;
    laterStart = midpoint;
    earlierEnd = midpoint;
  } else {
    laterStart += h;
    earlierEnd -= h;
  }
  earlierMediaEnd -= h * earlierRate;
  laterMediaStart += h * laterRate;
}

}  // namespace constr
