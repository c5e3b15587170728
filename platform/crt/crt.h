#pragma once
// The Windows C runtime's generator, the only one the system draws from:
// state = state x 214013 + 2531011 (32-bit wrap), each draw (state >> 16) & 0x7FFF,
// starting from seed 1. There is one state for the whole process, shared by
// every thread and every module.
//
// The layer defines the C library's own ::rand and ::srand with this behaviour, so
// ordinary calls anywhere in the process (modules included) reach it instead of
// glibc's. Code that scales a draw must use ZORAL_RAND_MAX: glibc's RAND_MAX is
// not the range of these draws.
#include <cstdlib>

#include "platform/base/types.h"

inline constexpr int ZORAL_RAND_MAX = 32767;

namespace platform::crt {

// The same generator as ::rand and ::srand.
ZORAL_API int Rand();
ZORAL_API void SeedRand(unsigned seed);

}  // namespace platform::crt
