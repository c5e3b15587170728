/*
 * Maps the private anonymous pages that RecordMemory hands out, dropping the old mapping and
 * mapping a new one whenever a larger size is asked for.
 */
#include "platform/d3d9/QueueRecord.h"

#include <sys/mman.h>

namespace platform::d3d9 {

RecordMemory::~RecordMemory() {
  if (bytes_) munmap(bytes_, size_);
}

std::uint8_t* RecordMemory::Reserve(std::size_t size) {
  if (size <= size_) return bytes_;
  if (bytes_) munmap(bytes_, size_);
  // Cleared before mapping, so a failed mmap leaves no old pointer or size for the destructor or a
  // later call to unmap again.
  bytes_ = nullptr, size_ = 0;
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  bytes_ = static_cast<std::uint8_t*>(p), size_ = size;
  return bytes_;
}

}  // namespace platform::d3d9
