#pragma once
// A partition problem in seconds, as the DPEngine takes it: the virtual axis,
// the wanted length of each segment and what lies on the axis. Used by the
// engine's tests and the partition benchmark.
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/construct/DPEngine.h"

struct PartitionProblem {
  float axis = 10.0f;
  std::vector<float> wanted;
  std::vector<float> sceneStarts;
  std::vector<std::vector<float>> features;
  std::vector<std::pair<float, float>> highlights;
  std::vector<float> boundaries;
  std::vector<std::vector<float>> targets;
  std::vector<std::vector<float>> weights;

  // Seeds the C runtime generator with `seed` (the jitter draws from it) and
  // sets `engine` up with the problem.
  void SetUp(constr::DPEngine& engine, unsigned seed) const {
    ShotList segments;
    for (float seconds : wanted) segments.emplace_back(0.0f, seconds, -1);
    std::srand(seed);
    engine.Setup(segments, axis, sceneStarts, features, highlights, boundaries, targets, weights);
  }
};
