#pragma once
// One open of a file: its descriptor, the access it was granted and its place in
// the share table. Behind both CreateFileA handles and FOpen streams.
// Operations throw Win32Error.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/win32/ShareTable.h"
#include "platform/win32/handles.h"

namespace platform::win32 {

struct OpenRequest {
  std::string_view path;  // as the caller gave it, in the ANSI code page
  DWORD access = 0;       // GENERIC_READ, GENERIC_WRITE, DELETE
  DWORD share = 0;        // FILE_SHARE_*
  DWORD disposition = 0;  // CREATE_NEW ... TRUNCATE_EXISTING
  DWORD flags = 0;        // FILE_ATTRIBUTE_* and FILE_FLAG_*
  bool append = false;    // every write goes to the end (the C runtime's "a" modes)
};

// Held while a name is removed: the exclusive advisory lock that an open
// denying delete sharing (in any process) keeps from being taken. Throws
// ERROR_SHARING_VIOLATION when the file is held so. Files that cannot be
// opened to ask (no read permission, not a regular file) are not locked.
class DeletionLock {
 public:
  DeletionLock(const std::string& nativePath, const FileId& file);
  ~DeletionLock();
  DeletionLock(const DeletionLock&) = delete;
  DeletionLock& operator=(const DeletionLock&) = delete;

 private:
  int fd_ = -1;
};

class OpenFile : public KernelObject {
 public:
  struct Opened {
    std::unique_ptr<OpenFile> file;
    bool existed = false;  // the file was there before the call
  };
  static Opened Open(const OpenRequest& request);

  ~OpenFile() override;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  // The path it was opened with: the subject of fault rules on its calls.
  const std::string& path() const { return path_; }

  // Fills `buffer` up to the end of the file; returns the count.
  std::size_t Read(std::span<std::byte> buffer);
  std::size_t Write(std::span<const std::byte> data);
  // The position `distance` away from `origin` (FILE_BEGIN, FILE_CURRENT or
  // FILE_END), without moving there.
  std::int64_t Target(std::int64_t distance, DWORD origin) const;
  // Moves there; returns the new position.
  std::int64_t Seek(std::int64_t distance, DWORD origin);
  void SetEnd();
  void Flush();
  std::uint64_t Size() const;

 private:
  struct Key {
    explicit Key() = default;
  };

 public:
  OpenFile(Key, int fd, std::string path, DWORD access, ShareTable::Lease lease);

 private:
  void Require(DWORD accessBit) const;

  int fd_;
  std::string path_;
  DWORD access_;  // AccessBits
  ShareTable::Lease lease_;
};

}  // namespace platform::win32
