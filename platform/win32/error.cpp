/*
 * Keeps one last-error value per thread, starting at 0.
 */
#include "platform/win32/error.h"

namespace {
thread_local DWORD lastError = 0;
}

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD error) { lastError = error; }
