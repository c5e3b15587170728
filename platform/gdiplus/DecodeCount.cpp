/*
 * Keeps one process-wide atomic count of decodes, incremented and read with relaxed ordering, so
 * concurrent decodes each count once.
 */
#include "platform/gdiplus/DecodeCount.h"

#include <atomic>

namespace platform::gdiplus {
namespace {

std::atomic<std::uint64_t> decodes{0};

}  // namespace

std::uint64_t PicturesDecoded() { return decodes.load(std::memory_order_relaxed); }

void CountDecode() { decodes.fetch_add(1, std::memory_order_relaxed); }

}  // namespace platform::gdiplus
