#pragma once
// The floating-point control state the render path computes in: denormals
// kept (flush-to-zero and denormals-are-zero off) and rounding to nearest,
// whatever a library loaded into the host set on the thread. Every thread
// that runs a program for a draw holds a guard, so that all compute alike.
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace platform::d3d9 {

#if defined(__SSE2__)
class IeeeFloatControl {
 public:
  IeeeFloatControl() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ & ~(kFlushToZero | kDenormalsAreZero | kRounding)); }
  ~IeeeFloatControl() { _mm_setcsr(saved_); }
  IeeeFloatControl(const IeeeFloatControl&) = delete;
  IeeeFloatControl& operator=(const IeeeFloatControl&) = delete;

 private:
  static constexpr unsigned kFlushToZero = 0x8000, kDenormalsAreZero = 0x0040, kRounding = 0x6000;
  unsigned saved_;
};
#else
struct IeeeFloatControl {};
#endif

}  // namespace platform::d3d9
