#pragma once
// An output of make_movie, written whole or not at all: staged beside its
// target when the run starts, so that a target that cannot be written stops
// the run before the work, and made the target only when everything is done.
#include <filesystem>
#include <memory>
#include <string>

#include "host/mediawriters/StagedFile.h"

namespace make_movie {

class OutputFile {
 public:
  // Throws MovieError (CannotWrite) when the target's folder cannot take the
  // file or the target is a folder.
  explicit OutputFile(const std::filesystem::path& target);

  const std::filesystem::path& Target() const { return target_; }
  // The file's whole content, kept until Commit.
  void Set(std::string text) { text_ = std::move(text); }
  // Writes the content and renames it over the target. Throws MovieError (CannotWrite).
  void Commit();

 private:
  std::filesystem::path target_;
  std::unique_ptr<host::media::StagedFile> staged_;
  std::string text_;
};

}  // namespace make_movie
