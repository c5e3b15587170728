#pragma once
// Critical sections, interlocked operations, Sleep and thread ids.
//
// A CRITICAL_SECTION is recursive, as on Windows: the owning thread may enter it
// again and leaves it as often as it entered. Using one that is not initialised
// (or already deleted) stops the process with a message instead of corrupting
// memory.
#include <mutex>
#include <optional>

#include "platform/base/types.h"

struct CRITICAL_SECTION {
  std::optional<std::recursive_mutex> mutex;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

extern "C" {
ZORAL_API void InitializeCriticalSection(LPCRITICAL_SECTION section);
ZORAL_API void DeleteCriticalSection(LPCRITICAL_SECTION section);
ZORAL_API void EnterCriticalSection(LPCRITICAL_SECTION section);
ZORAL_API BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
ZORAL_API void LeaveCriticalSection(LPCRITICAL_SECTION section);

// Sleep(0) gives up the rest of the time slice; INFINITE never returns.
ZORAL_API void Sleep(DWORD milliseconds);
// The kernel's id of the calling thread: unique among live threads, never 0.
ZORAL_API DWORD GetCurrentThreadId();
}

// Interlocked operations are compiler intrinsics on Windows too; each is a full
// barrier. Increment and Decrement return the new value; Exchange,
// CompareExchange and ExchangeAdd the previous one.
inline LONG InterlockedIncrement(LONG volatile* addend) { return __atomic_add_fetch(addend, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedDecrement(LONG volatile* addend) { return __atomic_sub_fetch(addend, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchange(LONG volatile* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedCompareExchange(LONG volatile* destination, LONG exchange, LONG comparand) {
  __atomic_compare_exchange_n(destination, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;  // on failure the builtin stored the value it found there
}
inline LONG InterlockedExchangeAdd(LONG volatile* addend, LONG value) {
  return __atomic_fetch_add(addend, value, __ATOMIC_SEQ_CST);
}
