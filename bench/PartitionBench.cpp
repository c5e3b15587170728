// The partition of 10 minutes, 1 hour and 2 hours of material of three kinds
// over a 4-minute song: the time of one solve, the peak heap it takes and the size of its
// back-pointer table (which lives in a temporary file), and the same solve
// with the straightforward argmax scan, once, for the speed-up. Both must
// choose the same starts. Then the previous-start scan alone over one row of
// 400,000 starts (about 28 hours of quanta) of each shape whose cost differs:
// flat, random, rising like minus the gap penalty (sums that tie after
// rounding) and a row after five steps of the programme.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/support/HeapPeak.h"
#include "engine/construct/DPEngine.h"
#include "engine/construct/PreviousStartScan.h"
#include "engine/construct/testing/PartitionProblem.h"

namespace {

using Problem = PartitionProblem;

// Material of `materialSeconds` and music of `musicSeconds` as a construction
// sees them: segments of 1 to 3 s wanting 80 to 100 % of their length and
// targets as the styles set them, over material of one of these kinds.
enum Material : std::int64_t {
  // Shots of 2 to 8 s, each a scene of its own, a highlight in every tenth.
  kAnalysed = 0,
  // No analysis at all: one scene, no shots or highlights; only the jitter
  // tells starts apart.
  kUniform = 1,
  // Good for the first 5 minutes, poor after: every choice stays in the good
  // part, so every argmax scan runs the whole slack (about 1e10 sums for an
  // hour).
  kPoorAfterFiveMinutes = 2,
};

Problem MakeProblem(float materialSeconds, float musicSeconds, Material material) {
  std::mt19937 random(20240611);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  Problem p;
  p.axis = materialSeconds;
  for (float at = 0.0f; at < musicSeconds;) {
    const float length = 1.0f + 2.0f * unit(random);
    p.wanted.push_back(length * (0.8f + 0.2f * unit(random)));
    p.targets.push_back({-1.0f, 1.0f, -1.0f, 0.8f + 0.2f * unit(random), -1.0f});
    p.weights.push_back({0.0f, 1.0f, 0.0f, 1.0f, 0.0f});
    at += length;
  }
  if (material == kUniform) {
    p.sceneStarts = {0.0f};
    p.features = {{0.5f, 0.5f, 0.8f, 0.5f, 0.5f}};
    return p;
  }
  if (material == kPoorAfterFiveMinutes) {
    p.sceneStarts = {0.0f, 300.0f};
    p.features = {{0.5f, 0.5f, 0.8f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.0f, 0.5f, 0.5f}};
    return p;
  }
  int shot = 0;
  for (float at = 0.0f; at < materialSeconds; at += 2.0f + 6.0f * unit(random), ++shot) {
    if (at > 0.0f) p.boundaries.push_back(at);
    p.sceneStarts.push_back(at);
    p.features.push_back({unit(random), unit(random), unit(random), unit(random), unit(random)});
    if (shot % 10 == 3) p.highlights.emplace_back(at + 0.5f, at + 1.5f + unit(random));
  }
  return p;
}

struct Solved {
  std::vector<std::int32_t> starts;
  double tableBytes = 0.0;
};

Solved Solve(const Problem& p, bool reference) {
  constr::DPEngine engine;
  engine.UseReferenceScan(reference);
  p.SetUp(engine, 1);
  Solved solved;
  engine.Solve(solved.starts);
  std::int64_t total = 0;
  for (std::int32_t length : engine.Lengths()) total += length;
  const auto rows = static_cast<double>(engine.Lengths().size());
  solved.tableBytes = static_cast<double>(engine.QuantumCount() - total + 1) * rows * sizeof(std::int32_t);
  return solved;
}

// range(0): seconds of material; range(1): its Material kind.
void PartitionOverASong(benchmark::State& state) {
  const Problem problem =
      MakeProblem(static_cast<float>(state.range(0)), 240.0f, static_cast<Material>(state.range(1)));
  Solved fast;
  std::size_t peak = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    bench::ResetHeapPeak();
    const auto start = std::chrono::steady_clock::now();
    fast = Solve(problem, false);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peak = std::max(peak, bench::HeapPeakSinceReset());
  }
  const double perSolve = seconds / static_cast<double>(state.iterations());

  const auto start = std::chrono::steady_clock::now();
  const Solved reference = Solve(problem, true);
  const double referenceSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (reference.starts != fast.starts) state.SkipWithError("the fast scan chose other starts than the reference");

  constexpr double kMiB = 1024.0 * 1024.0;
  state.counters["segments"] = static_cast<double>(problem.wanted.size());
  state.counters["peak_heap_MiB"] = static_cast<double>(peak) / kMiB;
  state.counters["table_MiB"] = fast.tableBytes / kMiB;
  state.counters["reference_s"] = referenceSeconds;
  state.counters["speedup"] = referenceSeconds / perSolve;
}

BENCHMARK(PartitionOverASong)
    ->ArgNames({"material_s", "kind"})
    ->ArgsProduct({{600, 3600, 7200}, {kAnalysed, kUniform, kPoorAfterFiveMinutes}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

enum RowShape : std::int64_t { kFlat = 0, kRandom = 1, kRisingLikeMinusGap = 2, kAfterFiveSteps = 3 };

std::vector<float> GapPenalties(std::size_t slack) {
  std::vector<float> gap(slack + 1);
  gap[0] = -0.9f;
  for (std::size_t e = 1; e < gap.size(); ++e) gap[e] = static_cast<float>(-0.9 / std::sqrt(static_cast<double>(e)));
  return gap;
}

// Scores of one segment as the partition makes them: the jitter, a quality
// term that steps between shots and the bump of a highlight now and then.
std::vector<float> SegmentRow(std::mt19937& random, std::size_t length) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<float> row(length);
  float quality = 0.0f;
  for (std::size_t j = 0; j < length; ++j) {
    if (j % 24 == 0) quality = unit(random) < 0.3f ? -0.5f * unit(random) : 0.0f;
    row[j] = quality + unit(random) * 0.01f + (j % 400 < 12 ? 2.5f : 0.0f);
  }
  return row;
}

std::vector<float> PreviousRow(RowShape shape, const std::vector<float>& gap) {
  const std::size_t length = gap.size();
  std::mt19937 random(20240611);
  std::vector<float> row(length, 0.0f);
  if (shape == kRandom) {
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (float& value : row) value = uniform(random);
  } else if (shape == kRisingLikeMinusGap) {
    for (std::size_t j = 0; j < length; ++j) row[j] = -gap[length - 1 - j];
  } else if (shape == kAfterFiveSteps) {
    constr::PreviousStartScan scan(gap);
    std::vector<std::int32_t> choices(length);
    row = SegmentRow(random, length);
    for (int step = 0; step < 5; ++step) {
      std::vector<float> next = SegmentRow(random, length);
      scan.Choose(row, next, choices);
      row = std::move(next);
    }
  }
  return row;
}

// range(0): the row's shape.
void PreviousStartScanOfARow(benchmark::State& state) {
  constexpr std::size_t kSlack = 400000;
  const std::vector<float> gap = GapPenalties(kSlack);
  const std::vector<float> previous = PreviousRow(static_cast<RowShape>(state.range(0)), gap);
  constr::PreviousStartScan scan(gap);
  std::vector<float> row(kSlack + 1);
  std::vector<std::int32_t> choices(kSlack + 1);
  for (auto _ : state) {
    std::fill(row.begin(), row.end(), 0.0f);
    scan.Choose(previous, row, choices);
    benchmark::DoNotOptimize(row.data());
  }
  state.counters["last_choice"] = static_cast<double>(choices.back());
}

BENCHMARK(PreviousStartScanOfARow)
    ->ArgNames({"shape"})
    ->DenseRange(kFlat, kAfterFiveSteps)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace
