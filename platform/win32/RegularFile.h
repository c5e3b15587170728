#pragma once
// The open behind every read of a file: only a regular file is a file. A named
// pipe, socket or device could block the open or a read for ever (a pipe waits
// for its writer), so anything else counts as a missing file.
#include <string>
#include <sys/types.h>

namespace platform::win32 {

// open(2) of `native` with `flags` (and `mode` when creating), without waiting
// for a pipe's other end; keeps the descriptor only when it is a regular file,
// and returns it in blocking mode. Otherwise -1 with errno set: EISDIR for a
// folder, ENOENT for anything else that is not a regular file, or the open's
// own error.
int OpenRegularFile(const std::string& native, int flags, mode_t mode = 0);

}  // namespace platform::win32
