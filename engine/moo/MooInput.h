#pragma once
// Checked little-endian reads from an open .moo file. Every read either gets
// all its bytes or throws MooReadStop naming what was being read and where, so
// a short file ends reading at its first missing value.
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "engine/moo/MooMovie.h"

class MooReadStop : public std::runtime_error {
 public:
  explicit MooReadStop(MooReadProblem problem) : std::runtime_error(problem.Text()), problem_(std::move(problem)) {}
  const MooReadProblem& problem() const { return problem_; }

 private:
  MooReadProblem problem_;
};

class MooInput {
 public:
  // Reads `file` from its current position, `size` being its length.
  MooInput(std::FILE* file, std::uint64_t position, std::uint64_t size)
      : file_(file), position_(position), size_(size) {}

  std::uint64_t position() const { return position_; }
  std::uint64_t size() const { return size_; }
  std::uint64_t left() const { return position_ < size_ ? size_ - position_ : 0; }

  std::uint8_t U8(const char* what);
  std::uint32_t U32(const char* what);
  std::int32_t I32(const char* what);
  float F32(const char* what);
  double F64(const char* what);
  // Passes over `count` bytes, which must lie within the file.
  void Skip(std::uint64_t count, const std::string& what);

  // Ends reading: `what` went wrong with the value that starts at `offset`.
  [[noreturn]] static void Stop(std::string what, std::uint64_t offset);

 private:
  void Read(void* into, std::size_t count, const char* what);

  std::FILE* file_;
  std::uint64_t position_;
  std::uint64_t size_;
};
