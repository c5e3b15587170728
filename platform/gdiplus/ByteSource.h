#pragma once
// Random access to the bytes of a picture, in memory or in a file, so that the
// header readers touch only the parts of a file they need.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/gdiplus/PictureFile.h"

namespace platform::picture {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  // Copies up to out.size() bytes from `offset`; fewer at the end.
  virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) = 0;

  // Fills `out` completely, or throws PictureError (Corrupt) naming `what` as
  // the truncated part.
  void ReadExact(std::uint64_t offset, std::span<std::uint8_t> out, const char* what);
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override;

 private:
  std::span<const std::uint8_t> bytes_;
};

// A file opened for reading; throws PictureError (Unreadable) when it cannot be
// opened, is a folder or no regular file (a missing file), or a read fails.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(const std::string& nativePath);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::uint64_t Size() const override { return size_; }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override;

 private:
  int fd_;
  std::uint64_t size_;
  std::string path_;
};

// Reads a source byte by byte through a small buffer, for scanning.
class SourceCursor {
 public:
  SourceCursor(ByteSource& source, std::uint64_t position) : source_(source), position_(position) {}
  // False at the end of the source.
  bool Next(std::uint8_t& byte);
  void Skip(std::uint64_t count) { position_ += count; }
  std::uint64_t position() const { return position_; }

 private:
  ByteSource& source_;
  std::uint64_t position_;
  std::array<std::uint8_t, 4096> buffer_{};
  std::uint64_t bufferStart_ = 0;
  std::size_t bufferSize_ = 0;
};

}  // namespace platform::picture
