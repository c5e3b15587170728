#pragma once
// The process's registry file and the content read from it. Every reader takes
// a shared lock on "<file>.lock" and re-reads the file when it changed since the
// last read (device, inode, size, times), so changes made by another process,
// or through another UseFile of the same file, are seen at once. Every change
// takes the exclusive lock, re-reads, applies the change in memory and, when it
// changed the content, writes a temporary file ("<file>.tmp-XXXXXX") beside the real
// one, flushes it to disk, renames it over and counts the change in the lock
// file (file times are too coarse to tell two quick writes of the same size
// apart). Temporary files that a killed writer left are removed by the next
// write. A file that is a symbolic link is locked and replaced where it points.
// A file that cannot be parsed is never written: every call reports
// ERROR_BADDB until the file is repaired.
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/types.h"
#include "platform/registry/KeyTree.h"
#include "platform/registry/RegFormat.h"

namespace platform::registry {

// What tells one version of the file from another.
struct FileIdentity {
  std::uint64_t generation = 0;  // changes written through this layer, kept in the lock file
  bool exists = false;
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t mtimeNs = 0, ctimeNs = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

class RegistryFile {
 public:
  static RegistryFile& Instance();

  // An empty path goes back to the environment's choice.
  void UseFile(std::string path);
  std::string Path() const;

  // Runs `read` on the current content; returns its result or the file's error.
  LONG Read(const std::function<LONG(const Tree&)>& read);
  // Runs `change` on the current content; it sets its flag when it changed the
  // content (also when it then fails). A change that succeeds is written
  // through; one that fails having changed the content is dropped: the next
  // call reads the file again.
  LONG Change(const std::function<LONG(Tree&, bool& changed)>& change);

 private:
  std::string PathLocked() const;
  // The file to act on, links followed, in path_.
  const std::string& FilePath();
  LONG Refresh(const std::string& path, std::uint64_t generation);
  LONG WriteThrough(const std::string& path, const std::string& text, std::uint64_t generation);

  mutable std::mutex mutex_;
  std::string override_;
  std::string loadedPath_;
  std::optional<FileIdentity> loaded_;  // nullopt: nothing read yet, or the cache is stale
  Tree tree_;
  bool bad_ = false;
  std::string text_;  // the text last written, its room kept for the next
  RegFileWriterRoom writerRoom_;
  // Room kept from call to call for the file's path and the names made from it
  // (lock file, folder, temporary copy), so a call allocates none of them.
  std::string path_, scratch_;
  unsigned mode_ = 0644;  // the file's permission bits when last looked at (0644 when missing)
};

}  // namespace platform::registry
