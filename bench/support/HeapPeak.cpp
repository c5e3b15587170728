/*
 * Replaces the global operator new and delete so that every block they hand out is counted in held
 * by its usable size, which may exceed the size asked for, while peak follows held's highest
 * value. ResetHeapPeak starts a measurement at the current holding, and HeapPeakSinceReset reports
 * how far peak has risen above it.
 */
#include "bench/support/HeapPeak.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> held{0};
std::atomic<std::size_t> peak{0};
std::atomic<std::size_t> base{0};

void* Take(std::size_t size) {
  // A zero-byte request still gets a distinct block.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (!block) throw std::bad_alloc();
  const std::size_t now = held.fetch_add(malloc_usable_size(block)) + malloc_usable_size(block);
  std::size_t top = peak.load();
  // On failure compare_exchange_weak reloads top, so the loop ends once peak is at least now.
  while (now > top && !peak.compare_exchange_weak(top, now)) {
  }
  return block;
}

void Give(void* block) {
  if (!block) return;
  held.fetch_sub(malloc_usable_size(block));
  std::free(block);
}

}  // namespace

namespace bench {

void ResetHeapPeak() {
  base = held.load();
  peak = base.load();
}

std::size_t HeapPeakSinceReset() { return peak.load() - base.load(); }

}  // namespace bench

void* operator new(std::size_t size) { return Take(size); }
void* operator new[](std::size_t size) { return Take(size); }
// The nothrow forms too: their blocks come back through the plain delete.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Take(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept { return operator new(size, nothrow); }
void operator delete(void* block) noexcept { Give(block); }
void operator delete[](void* block) noexcept { Give(block); }
void operator delete(void* block, std::size_t) noexcept { Give(block); }
void operator delete[](void* block, std::size_t) noexcept { Give(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Give(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Give(block); }
