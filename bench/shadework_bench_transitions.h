#pragma once
// shadework_bench's transition rows (see shadework_bench_transitions.cpp).
#include "bench/shadework_bench_support.h"

namespace shadework_bench {

void RegisterTransitionBenchmarks();
void PrintTransitionTable(const TableReporter& reporter);

}  // namespace shadework_bench
