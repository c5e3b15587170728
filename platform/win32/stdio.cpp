// FOpen: a C stdio stream over an OpenFile, so that streams take part in the
// sharing rules like the C runtime's fopen, which opens through CreateFile.
#include <cerrno>
#include <cstring>

#include "platform/win32/OpenFile.h"
#include "platform/win32/files.h"
#include "platform/win32/paths.h"

namespace {

using platform::win32::OpenFile;
using platform::win32::OpenRequest;
using platform::win32::Win32Error;

struct ParsedMode {
  OpenRequest request;
  std::string stdioMode;  // the same mode, as glibc's stream layer wants it
};

// Reads an fopen mode; false for one the C runtime would refuse.
bool ParseMode(std::string_view mode, ParsedMode& out) {
  if (mode.empty()) return false;
  auto& r = out.request;
  switch (mode[0]) {
    case 'r': r.access = GENERIC_READ; r.disposition = OPEN_EXISTING; break;
    case 'w': r.access = GENERIC_WRITE; r.disposition = CREATE_ALWAYS; break;
    case 'a': r.access = GENERIC_WRITE; r.disposition = OPEN_ALWAYS; r.append = true; break;
    default: return false;
  }
  bool plus = false;
  for (char c : mode.substr(1)) {
    switch (c) {
      case '+': plus = true; break;
      case 'b':
      case 't': break;
      case 'x':
        if (mode[0] != 'w') return false;
        r.disposition = CREATE_NEW;
        break;
      default: return false;
    }
  }
  if (plus) r.access = GENERIC_READ | GENERIC_WRITE;
  r.share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  r.flags = FILE_ATTRIBUTE_NORMAL;
  out.stdioMode = std::string(1, mode[0]) + (plus ? "+" : "");
  return true;
}

// The stream's functions; `cookie` is the OpenFile the stream owns.
ssize_t StreamRead(void* cookie, char* buffer, size_t size) {
  try {
    return static_cast<ssize_t>(static_cast<OpenFile*>(cookie)->Read({reinterpret_cast<std::byte*>(buffer), size}));
  } catch (const Win32Error& e) {
    errno = platform::win32::ErrnoFromError(e.code());
    return -1;
  }
}

// stdio wants 0, not -1, for a failed write.
ssize_t StreamWrite(void* cookie, const char* data, size_t size) {
  try {
    return static_cast<ssize_t>(
        static_cast<OpenFile*>(cookie)->Write({reinterpret_cast<const std::byte*>(data), size}));
  } catch (const Win32Error& e) {
    errno = platform::win32::ErrnoFromError(e.code());
    return 0;
  }
}

int StreamSeek(void* cookie, off64_t* position, int whence) {
  static_assert(SEEK_SET == FILE_BEGIN && SEEK_CUR == FILE_CURRENT && SEEK_END == FILE_END);
  try {
    *position = static_cast<OpenFile*>(cookie)->Seek(*position, static_cast<DWORD>(whence));
    return 0;
  } catch (const Win32Error& e) {
    errno = platform::win32::ErrnoFromError(e.code());
    return -1;
  }
}

int StreamClose(void* cookie) {
  std::unique_ptr<OpenFile> owned(static_cast<OpenFile*>(cookie));
  return 0;
}

}  // namespace

namespace platform {

std::FILE* FOpen(std::string_view path, std::string_view mode) {
  ParsedMode parsed;
  if (!ParseMode(mode, parsed)) {
    errno = EINVAL;
    return nullptr;
  }
  std::string pathText(path);
  parsed.request.path = pathText;
  std::unique_ptr<OpenFile> file;
  try {
    file = OpenFile::Open(parsed.request).file;
  } catch (const Win32Error& e) {
    SetLastError(e.code());
    errno = win32::ErrnoFromError(e.code());
    return nullptr;
  }
  cookie_io_functions_t io{StreamRead, StreamWrite, StreamSeek, StreamClose};
  std::FILE* stream = fopencookie(file.get(), parsed.stdioMode.c_str(), io);
  if (stream) file.release();  // the stream owns it now; StreamClose frees it
  return stream;
}

}  // namespace platform
