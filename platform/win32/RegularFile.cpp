#include "platform/win32/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::win32 {
namespace {

// Closes `fd` and fails with `err`.
int Refuse(int fd, int err) {
  close(fd);
  errno = err;
  return -1;
}

}  // namespace

int OpenRegularFile(const std::string& native, int flags, mode_t mode) {
  const int fd = open(native.c_str(), flags | O_NONBLOCK, mode);
  if (fd < 0) {
    // A pipe opened for writing without a reader, or a socket.
    if (errno == ENXIO) errno = ENOENT;
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) return Refuse(fd, errno);
  if (S_ISDIR(st.st_mode)) return Refuse(fd, EISDIR);
  if (!S_ISREG(st.st_mode)) return Refuse(fd, ENOENT);
  if (!(flags & O_NONBLOCK)) {
    const int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) return Refuse(fd, errno);
  }
  return fd;
}

}  // namespace platform::win32
