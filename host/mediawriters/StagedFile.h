#pragma once
// A file written whole or not at all. The content goes to a fresh temporary
// file in the target's own folder (so the final rename never crosses file
// systems); Commit() flushes it to disk and renames it over the target. A
// StagedFile dropped before Commit() removes its temporary file, leaving the
// target as it was.
#include <filesystem>

namespace host::media {

class StagedFile {
 public:
  // Throws std::runtime_error naming the target when its folder cannot take a
  // new file (missing, not a folder, not writable).
  explicit StagedFile(std::filesystem::path target);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  const std::filesystem::path& Target() const { return target_; }
  // Where to write the content until Commit().
  const std::filesystem::path& TemporaryPath() const { return temporary_; }

  // Makes the written content the target. Throws std::runtime_error (and
  // removes the temporary file) when that fails.
  void Commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int fd_ = -1;  // held open for the final flush
  bool committed_ = false;
};

}  // namespace host::media
