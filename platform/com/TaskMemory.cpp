// Task memory: the allocator that COM callers and callees share for what one
// allocates and the other frees.
#include <cstdlib>

#include "platform/base/fault.h"
#include "platform/com/com.h"

void* CoTaskMemAlloc(SIZE_T bytes) {
  if (platform::fault::Take("CoTaskMemAlloc")) return nullptr;
  return std::malloc(bytes ? bytes : 1);
}

void* CoTaskMemRealloc(void* p, SIZE_T bytes) {
  if (!p) return CoTaskMemAlloc(bytes);
  if (bytes == 0) {
    std::free(p);
    return nullptr;
  }
  return std::realloc(p, bytes);
}

void CoTaskMemFree(void* p) { std::free(p); }
