/*
 * Turns every failure of staging, writing or renaming into a MovieError with CannotWrite. The
 * constructor stages the target through host::media::StagedFile. Commit writes the kept text to
 * the stage's temporary path and only then commits the stage over the target.
 */
#include "host/tools/make_movie/OutputFile.h"

#include <fstream>
#include <stdexcept>

#include "host/tools/make_movie/MovieError.h"

namespace make_movie {

OutputFile::OutputFile(const std::filesystem::path& target) : target_(target) {
  std::error_code error;
  if (std::filesystem::is_directory(target, error))
    throw MovieError(ExitStatus::CannotWrite, "cannot write " + target.string() + ": it is a folder");
  try {
    staged_ = std::make_unique<host::media::StagedFile>(target);
  } catch (const std::runtime_error& failure) {
    throw MovieError(ExitStatus::CannotWrite, failure.what());
  }
}

void OutputFile::Commit() {
  std::ofstream out(staged_->TemporaryPath(), std::ios::binary | std::ios::trunc);
  out << text_;
  // The stream is closed before the check, so a failure while flushing on close also counts as a
  // write failure.
  out.close();
  if (!out) throw MovieError(ExitStatus::CannotWrite, "cannot write " + target_.string());
  try {
    staged_->Commit();
  } catch (const std::runtime_error& failure) {
    throw MovieError(ExitStatus::CannotWrite, failure.what());
  }
}

}  // namespace make_movie
