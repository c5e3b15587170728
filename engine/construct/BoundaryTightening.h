#pragma once
// Shortening the overlap of two neighbouring segments, so that a block of
// segments plays as one piece: the arithmetic that styles which merge segments
// into blocks share.
namespace constr {

// The overlap a tightened boundary keeps: a quarter of `overlap` when that is
// at least 0.2 s, else 0 (the boundary becomes a cut).
double ReducedOverlap(double overlap);

// Leaves an overlap of `newOverlap` between a later segment starting at
// `laterStart` and an earlier one ending at `earlierEnd`: with h half of the
// overlap beyond `newOverlap`, the later start moves later by h and the earlier
// end earlier by h, or, when `newOverlap` is below 0.05 s, both become their
// midpoint (a cut). The media times follow at each segment's rate: the
// earlier media end moves earlier by h x `earlierRate`, the later media start
// later by h x `laterRate`.
void TightenBoundary(double& laterStart, double& earlierEnd, double& earlierMediaEnd, double& laterMediaStart,
                     double earlierRate, double laterRate, double newOverlap);

}  // namespace constr
