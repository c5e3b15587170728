#pragma once
// What Windows reports about a file (attributes, times, size), read from the
// file system.
#include <cstdint>
#include <optional>
#include <sys/types.h>

#include "platform/base/types.h"

struct stat;

namespace platform::win32 {

struct FileInfo {
  DWORD attributes = 0;
  FILETIME created{};
  FILETIME accessed{};
  FILETIME written{};
  std::uint64_t size = 0;
};

// `path` relative to the folder `dirFd` (AT_FDCWD: the current folder). Empty
// with errno set when the file cannot be examined.
std::optional<FileInfo> QueryFileInfo(int dirFd, const char* path);

// FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_READONLY or FILE_ATTRIBUTE_NORMAL.
DWORD AttributesOf(mode_t mode);

}  // namespace platform::win32
