#pragma once
// The steps of the media selection that reshape the segment list (A, music
// times) and the media list (B, virtual times) after the partition, so that
// every piece of media lies inside one virtual shot. Both lists hold one record
// per segment, in the same order, before and after each step.
#include <vector>

#include "engine/construct/VideoVirtualSrc.h"
#include "engine/construct/WorkingLists.h"

namespace constr {

// Merges every segment whose flag in `joinsNext` is set with the one after it,
// repeatedly along a run of set flags: the first record of each list grows by
// the lengths of those it absorbs (to the next one's end where the two touch).
// Then numbers the positions of both lists afresh. std::logic_error when the
// lists differ in length.
void MergeJoined(ShotList& segments, ShotList& media, const std::vector<bool>& joinsNext);

// Cuts each media record at the ends of the virtual shots it spans, from its
// start on, until what is left is at most a fifth of its length; that rest is
// dropped. A record reaching past the end of the axis counts only up to it.
// Each piece keeps its record's position; every record gives at least one.
ShotList SplitAtShotEnds(const ShotList& media, const VideoVirtualSrc& source);

// Replaces each segment by one segment per media piece that carries its
// position, laid end to end over the segment in proportion to the pieces'
// lengths (the last ends where the segment ended), then numbers the pieces'
// positions afresh. The pieces come in the segments' order.
void DistributeSegments(ShotList& segments, ShotList& pieces);

// Marks a segment and its media as a picture when the middle of the media lies
// inside a picture shot, then merges neighbours whose middles lie in the same
// picture shot (as MergeJoined does).
void MergePictureRuns(ShotList& segments, ShotList& media, const VideoVirtualSrc& source);

}  // namespace constr
