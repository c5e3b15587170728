#pragma once
// The entries of an open folder, read with a buffer on the stack: callers that
// scan a folder on every write or every input would otherwise have a
// directory stream allocate a large buffer (and a path per entry) each time.
#include <dirent.h>
#include <unistd.h>

namespace platform {

// Calls visit(name), a terminated name ("." and ".." included), for the
// entries of the open folder `dir` until it returns false. False when the
// folder cannot be read.
template <class Visit>
bool ForEachFolderEntry(int dir, Visit&& visit) {
  alignas(dirent64) char buffer[4096];
  for (;;) {
    const ssize_t n = getdents64(dir, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) return false;
    for (ssize_t offset = 0; offset < n;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
      if (!visit(static_cast<const char*>(entry->d_name))) return true;
      offset += entry->d_reclen;
    }
  }
}

}  // namespace platform
