#pragma once
// The temporary folder, temporary file names and free disk space.
//
// GetTempPathA: $TMPDIR (or /tmp when it is unset or empty) with a trailing '/',
// in the ANSI code page. GetTempFileNameA puts a '/' between the folder and the
// name unless the folder already ends in '\' or '/'.
//
// Fault rules named GetTempPathA, GetTempFileNameA (subject: the folder) and
// GetDiskFreeSpaceExA (subject: the folder, empty for NULL) fail those calls.
#include <cstdint>
#include <optional>

#include "platform/base/hresult.h"
#include "platform/win32/error.h"

extern "C" {
// Returns the length copied, or the size needed (with the NUL) when `size` is
// too small; 0 on failure.
ZORAL_API DWORD GetTempPathA(DWORD size, LPSTR buffer);
// "<folder>/<first 3 characters of prefix><hex>.tmp", the number in upper-case
// hexadecimal without leading zeros (1 to FFFF). With `unique` 0 the layer picks
// an unused number and creates the empty file, readable and writable by its
// owner only (mode 0600; the folder may be shared); otherwise the name is made from
// the low 16 bits of `unique` and nothing is created. Returns the number used,
// 0 on failure (ERROR_DIRECTORY for a folder that is not there,
// ERROR_BUFFER_OVERFLOW for a name of MAX_PATH characters or more). `name`
// holds MAX_PATH characters.
ZORAL_API UINT GetTempFileNameA(LPCSTR folder, LPCSTR prefix, UINT unique, LPSTR name);
// Bytes free for the caller, in all, and free on the volume of `folder` (NULL:
// the current folder); any out pointer may be NULL. Returns 0 on failure.
ZORAL_API BOOL GetDiskFreeSpaceExA(LPCSTR folder, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER total,
                                   PULARGE_INTEGER free);
}

namespace platform {

// Test hook: GetDiskFreeSpaceExA reports `bytes` as free for the caller until
// it is called again with nullopt.
ZORAL_API void SetFakeDiskFreeSpace(std::optional<std::uint64_t> bytes);

}  // namespace platform
