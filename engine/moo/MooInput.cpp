/*
 * Little-endian reads over an open FILE. Each read advances position_ only after it succeeds, so a
 * failure can name the offset where the missing value began. Skip checks the count against the
 * known size before reading or seeking.
 */
#include "engine/moo/MooInput.h"

#include <bit>

void MooInput::Stop(std::string what, std::uint64_t offset) { throw MooReadStop({std::move(what), offset}); }

void MooInput::Read(void* into, std::size_t count, const char* what) {
  // position_ still points at the value's first byte here, so the stop names where the value began
  // rather than where the file ended.
  if (std::fread(into, 1, count, file_) != count) Stop(std::string("the file ends inside ") + what, position_);
  position_ += count;
}

std::uint8_t MooInput::U8(const char* what) {
  std::uint8_t byte = 0;
  Read(&byte, 1, what);
  return byte;
}

std::uint32_t MooInput::U32(const char* what) {
  std::uint8_t b[4];
  Read(b, sizeof b, what);
  // Byte 0 is the lowest: bytes 01 02 00 00 give 0x201, that is 513.
  return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
}

std::int32_t MooInput::I32(const char* what) { return static_cast<std::int32_t>(U32(what)); }

float MooInput::F32(const char* what) { return std::bit_cast<float>(U32(what)); }

double MooInput::F64(const char* what) {
  std::uint8_t b[8];
  Read(b, sizeof b, what);
  std::uint64_t bits = 0;
  // Walks from the last byte down, so b[7] ends in the top eight bits and b[0] in the bottom
  // eight.
  for (int i = 7; i >= 0; --i) bits = bits << 8 | b[i];
  return std::bit_cast<double>(bits);
}

void MooInput::Skip(std::uint64_t count, const std::string& what) {
  // The bound check comes before the zero case, so skipping 0 bytes at or past the end is allowed.
  if (count > left()) Stop(what + " runs past the end of the file", position_);
  if (count == 0) return;
  // A short run is read through the stream's buffer: a seek would cost a
  // system call for a few bytes.
  char scratch[256];
  if (count <= sizeof scratch) {
    if (std::fread(scratch, 1, count, file_) != count) Stop("cannot pass over " + what, position_);
  } else if (fseeko(file_, static_cast<off_t>(count), SEEK_CUR) != 0) {
    Stop("cannot pass over " + what, position_);
  }
  position_ += count;
}
