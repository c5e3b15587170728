/*
 * Reads picture bytes from a memory span or an open file descriptor, and scans them through a
 * buffered cursor. ReadExact works on top of any source's ReadAt and turns a short read into a
 * Corrupt error. FileSource turns open, stat and read failures into Unreadable errors that carry
 * the errno text and a Win32 error code. SourceCursor refills its buffer from the current position
 * whenever that position leaves the buffered window.
 */
#include "platform/gdiplus/ByteSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/RegularFile.h"
#include "platform/win32/Win32Error.h"

namespace platform::picture {
namespace {

[[noreturn]] void ThrowUnreadable(const std::string& path, int err) {
  throw PictureError(PictureFault::Unreadable, path + ": " + std::strerror(err),
                     win32::ErrorFromErrno(err, path));
}

}  // namespace

void ByteSource::ReadExact(std::uint64_t offset, std::span<std::uint8_t> out, const char* what) {
  if (ReadAt(offset, out) != out.size())
    throw PictureError(PictureFault::Corrupt, std::string("truncated ") + what);
}

std::size_t MemorySource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  // An offset at or past the end gives 0 rather than reading outside the span; with 10 bytes,
  // offset 8 and a 4-byte out, only 2 bytes are copied.
  if (offset >= bytes_.size()) return 0;
  std::size_t n = std::min<std::uint64_t>(out.size(), bytes_.size() - offset);
  std::memcpy(out.data(), bytes_.data() + offset, n);
  return n;
}

FileSource::FileSource(const std::string& nativePath) : path_(nativePath) {
  fd_ = win32::OpenRegularFile(nativePath, O_RDONLY | O_CLOEXEC);
  // Windows refuses to open a folder as a file with "access denied".
  if (fd_ < 0 && errno == EISDIR)
    throw PictureError(PictureFault::Unreadable, path_ + ": is a folder", ERROR_ACCESS_DENIED);
  if (fd_ < 0) ThrowUnreadable(path_, errno);
  struct stat st;
  if (fstat(fd_, &st) != 0) {
    // errno is saved before close, which may overwrite it.
    const int err = errno;
    close(fd_);
    ThrowUnreadable(path_, err);
  }
  size_ = static_cast<std::uint64_t>(st.st_size);
}

FileSource::~FileSource() { close(fd_); }

std::size_t FileSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t n = pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    // An interrupted pread is retried at the same offset.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowUnreadable(path_, errno);
    // End of file stops the loop and returns a short count, which ReadExact reports as truncated.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

bool SourceCursor::Next(std::uint8_t& byte) {
  // The first call always refills, since bufferSize_ starts at 0; Skip can also move the position
  // past the window.
  if (position_ < bufferStart_ || position_ >= bufferStart_ + bufferSize_) {
    bufferStart_ = position_;
    bufferSize_ = source_.ReadAt(position_, buffer_);
    if (bufferSize_ == 0) return false;
  }
  byte = buffer_[position_ - bufferStart_];
  ++position_;
  return true;
}

}  // namespace platform::picture
