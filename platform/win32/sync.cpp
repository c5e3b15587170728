/*
 * Implements critical sections over the std::recursive_mutex held in each CRITICAL_SECTION's
 * optional, plus Sleep and thread ids. Initialize emplaces the mutex and Delete resets it. Enter,
 * TryEnter and Leave all go through MutexOf, which aborts with a message when the section is null
 * or holds no mutex.
 */
#include "platform/win32/sync.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace {

// `call` names the caller in the abort message.
std::recursive_mutex& MutexOf(LPCRITICAL_SECTION section, const char* call) {
  if (!section || !section->mutex) {
    std::fprintf(stderr, "%s: critical section not initialised\n", call);
    std::abort();
  }
  return *section->mutex;
}

}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section) { section->mutex.emplace(); }

void DeleteCriticalSection(LPCRITICAL_SECTION section) { section->mutex.reset(); }

void EnterCriticalSection(LPCRITICAL_SECTION section) { MutexOf(section, "EnterCriticalSection").lock(); }

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  return MutexOf(section, "TryEnterCriticalSection").try_lock() ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) { MutexOf(section, "LeaveCriticalSection").unlock(); }

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  // pause returns after each handled signal, so the loop keeps the thread waiting forever.
  if (milliseconds == INFINITE) {
    for (;;) pause();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// gettid gives the kernel's id for this thread.
DWORD GetCurrentThreadId() { return static_cast<DWORD>(gettid()); }
