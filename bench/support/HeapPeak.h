#pragma once
// Counts the bytes the program holds from operator new, so that a benchmark
// can report the peak heap use of what it measures. The counting replaces the
// global operator new and delete of the benchmark executable.
#include <cstddef>

namespace bench {

// Starts a new peak from the bytes held now.
void ResetHeapPeak();
// The most bytes held at once since the last reset, less those held at it.
std::size_t HeapPeakSinceReset();

}  // namespace bench
