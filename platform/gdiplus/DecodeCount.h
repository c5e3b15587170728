#pragma once
// How many times GDI+ bitmaps have decoded a picture file in this process. A
// bitmap from a file reads only the picture's header until a call needs its
// pixels; every decode that follows counts once, a failing one included. Tests
// and benchmarks compare two readings to see whether a step decoded pictures.
#include <cstdint>

#include "platform/base/types.h"

namespace platform::gdiplus {

ZORAL_API std::uint64_t PicturesDecoded();
// Called by the bitmaps just before they decode.
void CountDecode();

}  // namespace platform::gdiplus
