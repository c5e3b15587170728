#include "platform/win32/OpenFile.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>
#include <utility>

#include "platform/win32/FileInfo.h"
#include "platform/win32/RegularFile.h"
#include "platform/win32/files.h"
#include "platform/win32/paths.h"

namespace platform::win32 {
namespace {

// Closes the descriptor unless ownership was taken.
class FdGuard {
 public:
  explicit FdGuard(int fd) : fd_(fd) {}
  ~FdGuard() {
    if (fd_ >= 0) close(fd_);
  }
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void Reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

DWORD AccessBitsOf(const OpenRequest& r) {
  DWORD bits = 0;
  if (r.access & GENERIC_READ) bits |= kReadAccess;
  if (r.access & GENERIC_WRITE) bits |= kWriteAccess;
  if ((r.access & DELETE) || (r.flags & FILE_FLAG_DELETE_ON_CLOSE)) bits |= kDeleteAccess;
  return bits;
}

// Opens the file as the disposition says; `existed` tells whether it was there.
// Only a regular file opens: anything else is a missing file, and a folder is
// refused with ERROR_ACCESS_DENIED, as Windows does.
int OpenDescriptor(const std::string& native, const OpenRequest& r, int openFlags, bool& existed) {
  const bool mayCreate = r.disposition == CREATE_NEW || r.disposition == CREATE_ALWAYS || r.disposition == OPEN_ALWAYS;
  const mode_t mode = (r.flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  for (;;) {
    if (mayCreate) {
      int fd = OpenRegularFile(native, openFlags | O_CREAT | O_EXCL, mode);
      if (fd >= 0) {
        existed = false;
        return fd;
      }
      if (errno != EEXIST) ThrowErrno(native);
      if (r.disposition == CREATE_NEW) throw Win32Error(ERROR_FILE_EXISTS);
    }
    int fd = OpenRegularFile(native, openFlags);
    if (fd >= 0) {
      existed = true;
      return fd;
    }
    // Deleted between the two attempts: create it after all. A name that is
    // still there is no regular file, and stays a missing one.
    const int err = errno;
    struct stat st;
    if (err == ENOENT && mayCreate && lstat(native.c_str(), &st) != 0) continue;
    errno = err;
    ThrowErrno(native);
  }
}

// Other processes do not see the share table. An open that denies delete
// sharing also holds a shared advisory lock, which DeleteFileA in any process
// must be able to turn exclusive before it removes the name. A file system
// without these locks leaves the rule to each process's own table.
void HoldAgainstDeletion(int fd) {
  constexpr int kAttempts = 50;  // a deletion holds the exclusive lock only briefly
  for (int attempt = 0;; ++attempt) {
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) return;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return;
    if (attempt == kAttempts) throw Win32Error(ERROR_SHARING_VIOLATION);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// True when `native` still names the file open on `fd`: a deletion in another
// process may have removed the name between the open and the lock.
bool StillNamed(const std::string& native, int fd) {
  struct stat named, opened;
  return stat(native.c_str(), &named) == 0 && fstat(fd, &opened) == 0 && FileId::Of(named) == FileId::Of(opened);
}

// Repeats a read or write until the whole buffer moved or the file ended.
template <class Byte, class Call>
std::size_t Repeat(Call call, int fd, std::span<Byte> buffer) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    ssize_t n = call(fd, buffer.data() + done, buffer.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowErrno();
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace

OpenFile::Opened OpenFile::Open(const OpenRequest& r) {
  if (r.disposition < CREATE_NEW || r.disposition > TRUNCATE_EXISTING) throw Win32Error(ERROR_INVALID_PARAMETER);
  if (r.flags & FILE_FLAG_OVERLAPPED) throw Win32Error(ERROR_INVALID_PARAMETER);
  const DWORD access = AccessBitsOf(r);
  const bool truncates = r.disposition == CREATE_ALWAYS || r.disposition == TRUNCATE_EXISTING;
  if (r.disposition == TRUNCATE_EXISTING && !(access & kWriteAccess)) throw Win32Error(ERROR_INVALID_PARAMETER);
  if (r.path.empty()) throw Win32Error(ERROR_PATH_NOT_FOUND);

  const std::string native = NativePath(r.path);
  int openFlags = O_CLOEXEC | (r.append ? O_APPEND : 0);
  if (access & kWriteAccess)
    openFlags |= (access & kReadAccess) ? O_RDWR : O_WRONLY;
  else
    openFlags |= O_RDONLY;

  Opened result;
  FdGuard fd(OpenDescriptor(native, r, openFlags, result.existed));
  if (!(r.share & FILE_SHARE_DELETE)) {
    HoldAgainstDeletion(fd.get());
    for (int attempt = 0; !StillNamed(native, fd.get()); ++attempt) {
      if (attempt == 3) throw Win32Error(ERROR_SHARING_VIOLATION);
      fd.Reset(OpenDescriptor(native, r, openFlags, result.existed));
      HoldAgainstDeletion(fd.get());
    }
  }
  struct stat st;
  if (fstat(fd.get(), &st) != 0) ThrowErrno(native);
  // Windows keeps writers off read-only files whatever the caller's rights.
  if (result.existed && ((access & kWriteAccess) || truncates) && AttributesOf(st.st_mode) == FILE_ATTRIBUTE_READONLY)
    throw Win32Error(ERROR_ACCESS_DENIED);

  // Sharing is decided before the contents are touched.
  auto lease = ShareTable::Instance().Open(FileId::Of(st), access, r.share & (kReadAccess | kWriteAccess | kDeleteAccess));
  if (result.existed && truncates) {
    int rc = (access & kWriteAccess) ? ftruncate(fd.get(), 0) : truncate(native.c_str(), 0);
    if (rc != 0) ThrowErrno(native);
  }
  if (r.flags & FILE_FLAG_DELETE_ON_CLOSE) ShareTable::Instance().DeleteOnLastClose(lease, native);
  result.file = std::make_unique<OpenFile>(Key{}, fd.release(), std::string(r.path), access, std::move(lease));
  return result;
}

DeletionLock::DeletionLock(const std::string& nativePath, const FileId& file) {
  FdGuard fd(open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat st;
  if (fd.get() < 0 || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || !(FileId::Of(st) == file)) return;
  while (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) throw Win32Error(ERROR_SHARING_VIOLATION);
    return;  // no locks on this file system
  }
  fd_ = fd.release();
}

DeletionLock::~DeletionLock() {
  if (fd_ >= 0) close(fd_);
}

OpenFile::OpenFile(Key, int fd, std::string path, DWORD access, ShareTable::Lease lease)
    : fd_(fd), path_(std::move(path)), access_(access), lease_(std::move(lease)) {}

// The descriptor closes before the lease leaves the share table, so a file to
// be deleted on close is no longer held when it goes.
OpenFile::~OpenFile() { close(fd_); }

void OpenFile::Require(DWORD accessBit) const {
  if (!(access_ & accessBit)) throw Win32Error(ERROR_ACCESS_DENIED);
}

std::size_t OpenFile::Read(std::span<std::byte> buffer) {
  Require(kReadAccess);
  return Repeat(read, fd_, buffer);
}

std::size_t OpenFile::Write(std::span<const std::byte> data) {
  Require(kWriteAccess);
  return Repeat(write, fd_, data);
}

std::int64_t OpenFile::Target(std::int64_t distance, DWORD origin) const {
  std::int64_t base = 0;
  switch (origin) {
    case FILE_BEGIN: break;
    case FILE_CURRENT: base = lseek(fd_, 0, SEEK_CUR); break;
    case FILE_END: base = static_cast<std::int64_t>(Size()); break;
    default: throw Win32Error(ERROR_INVALID_PARAMETER);
  }
  if (base < 0) ThrowErrno();
  std::int64_t target;
  if (__builtin_add_overflow(base, distance, &target)) throw Win32Error(ERROR_INVALID_PARAMETER);
  if (target < 0) throw Win32Error(ERROR_NEGATIVE_SEEK);
  return target;
}

std::int64_t OpenFile::Seek(std::int64_t distance, DWORD origin) {
  auto target = Target(distance, origin);
  if (lseek(fd_, target, SEEK_SET) < 0) ThrowErrno();
  return target;
}

void OpenFile::SetEnd() {
  Require(kWriteAccess);
  off_t end = lseek(fd_, 0, SEEK_CUR);
  if (end < 0) ThrowErrno();
  auto size = static_cast<off_t>(Size());
  if (end > size) {
    // Reserve the space now, as Windows does, so that a full disk shows here.
    if (fallocate(fd_, 0, size, end - size) == 0) return;
    if (errno != EOPNOTSUPP) ThrowErrno();
  }
  if (ftruncate(fd_, end) != 0) ThrowErrno();
}

void OpenFile::Flush() {
  Require(kWriteAccess);
  if (fsync(fd_) != 0) ThrowErrno();
}

std::uint64_t OpenFile::Size() const {
  struct stat st;
  if (fstat(fd_, &st) != 0) ThrowErrno();
  return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace platform::win32
