#include <atomic>

#include "platform/crt/crt.h"

namespace {

std::atomic<std::uint32_t> state{1};

}  // namespace

namespace platform::crt {

int Rand() {
  std::uint32_t current = state.load(std::memory_order_relaxed);
  std::uint32_t next;
  // A lost update would hand two callers the same draw; the exchange loop keeps
  // every draw distinct and the sequence intact.
  do {
    next = current * 214013u + 2531011u;
  } while (!state.compare_exchange_weak(current, next, std::memory_order_relaxed));
  return static_cast<int>((next >> 16) & 0x7FFF);
}

void SeedRand(unsigned seed) { state.store(seed, std::memory_order_relaxed); }

}  // namespace platform::crt

// These definitions take the place of the C library's for the whole process:
// executables and modules link the platform library ahead of libc.
extern "C" ZORAL_API int rand() noexcept { return platform::crt::Rand(); }
extern "C" ZORAL_API void srand(unsigned seed) noexcept { platform::crt::SeedRand(seed); }
