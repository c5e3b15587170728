#pragma once
// The harness process's own folder on a file system in memory: made once with
// mkdtemp under /dev/shm (under TMPDIR where there is no /dev/shm), removed
// at exit. Harnesses write their inputs into files() and point TMPDIR at
// temp(). On a disk, the fsync of every temporary copy and the rewrite of every
// input cost a thousand times a write in memory; a folder per process keeps
// parallel jobs from purging each other's temporary files and lets a harness
// check that its temporary folder ends empty.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/base/FolderEntries.h"

namespace testing_support {

class FuzzFolder {
 public:
  static FuzzFolder& Get() {
    static FuzzFolder folder;
    return folder;
  }

  const std::filesystem::path& files() const { return files_; }
  const std::filesystem::path& temp() const { return temp_; }

  // Writes the bytes to `name` in files() and returns the full path.
  std::filesystem::path Write(const std::string& name, const std::uint8_t* data, std::size_t size) const {
    auto path = files_ / name;
    WriteFile(path, data, size);
    return path;
  }

  // Replaces the file's bytes with these: one open and one write, without a
  // stream's buffer and locale (asked for every input).
  static void WriteFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0) throw std::runtime_error("cannot write " + path.string());
    while (size > 0) {
      const ssize_t written = write(file, data, size);
      if (written <= 0) {
        close(file);
        throw std::runtime_error("cannot write " + path.string());
      }
      data += written;
      size -= static_cast<std::size_t>(written);
    }
    close(file);
  }

  // A new folder `name` in files().
  std::filesystem::path Folder(const std::string& name) const {
    const auto path = files_ / name;
    std::filesystem::create_directories(path);
    return path;
  }

  // Asked after every load: read without a directory stream's allocations.
  bool TempIsEmpty() const {
    const int dir = open(temp_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) throw std::runtime_error("cannot read " + temp_.string());
    bool empty = true;
    const bool read = platform::ForEachFolderEntry(dir, [&](std::string_view name) {
      empty = name == "." || name == "..";
      return empty;
    });
    close(dir);
    if (!read) throw std::runtime_error("cannot read " + temp_.string());
    return empty;
  }

  FuzzFolder(const FuzzFolder&) = delete;
  FuzzFolder& operator=(const FuzzFolder&) = delete;

 private:
  FuzzFolder() {
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0
            ? std::filesystem::path("/dev/shm")
            : std::filesystem::temp_directory_path();
    std::string pattern = (base / "zoral-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    root_ = pattern;
    files_ = root_ / "files";
    temp_ = root_ / "tmp";
    std::filesystem::create_directory(files_);
    std::filesystem::create_directory(temp_);
    setenv("TMPDIR", temp_.c_str(), 1);
  }
  ~FuzzFolder() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  std::filesystem::path root_, files_, temp_;
};

}  // namespace testing_support
