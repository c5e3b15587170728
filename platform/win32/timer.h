#pragma once
// The multimedia timer and clock.
//
// Timer callbacks run on one timer thread of the layer, one at a time, as
// winmm's do: the first no earlier than `delay` ms after timeSetEvent, then
// every `delay` ms for a periodic timer (a late tick is not made up for by a
// burst). `resolution` is a hint and not used. A one-shot timer is gone after
// its callback. timeKillEvent with TIME_KILL_SYNCHRONOUS in the timer's flags
// returns only when no callback of that timer runs, unless it is called on the
// timer thread itself (from a callback), where waiting would never end.
#include "platform/base/types.h"

using MMRESULT = UINT;
using LPTIMECALLBACK = void(CALLBACK*)(UINT id, UINT msg, DWORD_PTR user, DWORD_PTR reserved1, DWORD_PTR reserved2);

inline constexpr UINT TIME_ONESHOT = 0x0;
inline constexpr UINT TIME_PERIODIC = 0x1;
inline constexpr UINT TIME_CALLBACK_FUNCTION = 0x0;
inline constexpr UINT TIME_KILL_SYNCHRONOUS = 0x100;

inline constexpr MMRESULT TIMERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;

extern "C" {
// Returns the timer's id, 0 on failure: a delay outside 1 to 1 000 000 ms, no
// callback, flags other than the ones above, or a fault rule for
// "timeSetEvent".
ZORAL_API MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
// MMSYSERR_INVALPARAM for an id that names no timer.
ZORAL_API MMRESULT timeKillEvent(UINT id);
// Milliseconds of a monotonic clock; wraps after 49.7 days.
ZORAL_API DWORD timeGetTime();
}

namespace platform::timer {

// Test hook: multiplies the delay of every timer set from now on (0.01 makes
// 1000 ms into 10 ms). 1 by default.
ZORAL_API void SetTimeScale(double scale);

}  // namespace platform::timer
