#pragma once
// The layer's small pool of worker threads for the fast render path. One pool
// per process, started on first use, with as many workers as the process may
// use cores (its affinity, at most 8) besides the calling thread, which works
// too. Idle workers poll briefly for the next job before they sleep.
#include <functional>

namespace platform::d3d9 {

// Runs body(0) .. body(count - 1), spread over the pool and the calling
// thread, and returns when all have run. The first exception a body throws is
// thrown here once all have finished.
void ParallelFor(int count, const std::function<void(int)>& body);

}  // namespace platform::d3d9
