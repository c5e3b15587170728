#pragma once
// The calling thread's last Win32 error. Every layer call that fails sets it;
// calls that succeed leave it as Windows does for each call.
#include "platform/base/hresult.h"

extern "C" {
ZORAL_API DWORD GetLastError();
ZORAL_API void SetLastError(DWORD error);
}
