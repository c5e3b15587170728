#pragma once
// The transitions a style registered, in the order the transition selector
// hands them out: at `boundaries` boundaries between four-second pictures that
// all take a transition (calm music), each boundary takes the next one. For
// the styles' tests.
#include "engine/construct/TransitionSelector.h"
#include "engine/construct/testing/HostedMedia.h"

inline EffectList TransitionsInTurn(constr::TransitionSelector& selector, HostedMedia& hosted, int boundaries) {
  selector.SetSources(hosted.Music(), hosted.Video());
  ShotList segments, pieces;
  for (int j = 0; j <= boundaries; ++j) {
    segments.emplace_back(4.0f * j, 4.0f, -1);
    pieces.emplace_back(0.0f, 4.0f, 0).picture = 1;
  }
  EffectList transitions;
  selector.AssignTransitions(segments, pieces, transitions);
  return transitions;
}
