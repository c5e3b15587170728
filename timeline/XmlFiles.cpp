#include "timeline/XmlFiles.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

#include "platform/win32/paths.h"

namespace {

struct CloseStream {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using Stream = std::unique_ptr<std::FILE, CloseStream>;

Stream OpenForReading(std::u16string_view path) { return Stream(platform::FOpen(NarrowPath(path), "rb")); }

// Whether the stream, at its start, begins with "<?xml"; reads up to five bytes.
bool BeginsWithDeclaration(std::FILE* stream) {
  char head[6] = {};
  if (std::fread(head, 1, 5, stream) == 0) return false;
  // Compared as terminated texts: a zero byte ends the comparison there.
  return std::string_view(head) == "<?xml";
}

// The stream's whole file from its start, followed by two zero bytes; empty
// when it is empty, reads short or does not fit in memory.
std::vector<std::uint8_t> ReadWhole(std::FILE* stream, std::size_t& length) {
  length = 0;
  if (fseeko(stream, 0, SEEK_END) != 0) return {};
  const off_t end = ftello(stream);
  if (end < 1 || fseeko(stream, 0, SEEK_SET) != 0) return {};
  const auto size = static_cast<std::size_t>(end);
  std::vector<std::uint8_t> buffer;
  try {
    buffer.resize(size + 2);
  } catch (const std::bad_alloc&) {
    return {};
  } catch (const std::length_error&) {
    return {};
  }
  if (std::fread(buffer.data(), 1, size, stream) != size) return {};
  length = size;
  return buffer;
}

// The bytes ReadWhole gave, `read` of them, XORed with the key in place.
void Unscramble(std::vector<std::uint8_t>& buffer, std::size_t read, std::span<const std::uint8_t> key) {
  XorWithKey(std::span(buffer).first(read), buffer, key);
}

}  // namespace

std::string NarrowEachUnit(std::u16string_view text, char unmapped) {
  text = text.substr(0, text.find(u'\0'));
  std::string narrow;
  narrow.reserve(text.size());
  for (char16_t unit : text) narrow += unit <= 0xFF ? static_cast<char>(unit) : unmapped;
  return narrow;
}

std::string NarrowPath(std::u16string_view path) { return NarrowEachUnit(path, '-'); }

int IsPlainXml(std::u16string_view path) {
  Stream stream = OpenForReading(path);
  if (!stream) return -1;
  return BeginsWithDeclaration(stream.get()) ? 1 : 0;
}

std::vector<std::uint8_t> ReadWholeFile(std::u16string_view path, std::size_t& length) {
  length = 0;
  Stream stream = OpenForReading(path);
  if (!stream) return {};
  return ReadWhole(stream.get(), length);
}

std::vector<std::uint8_t> ReadAndUnscramble(std::u16string_view path, std::size_t& length,
                                            std::span<const std::uint8_t> key) {
  std::size_t read = 0;
  std::vector<std::uint8_t> buffer = ReadWholeFile(path, read);
  if (buffer.empty()) return buffer;
  Unscramble(buffer, read, key);
  length = read;
  return buffer;
}

int ReadUnlessPlainXml(std::u16string_view path, std::vector<std::uint8_t>& plain, std::size_t& length,
                       std::span<const std::uint8_t> key) {
  Stream stream = OpenForReading(path);
  if (!stream) return -1;
  if (BeginsWithDeclaration(stream.get())) return 1;
  std::size_t read = 0;
  plain = ReadWhole(stream.get(), read);
  if (plain.empty()) return 0;
  Unscramble(plain, read, key);
  length = read;
  return 0;
}

void XorWithKey(std::span<std::uint8_t> destination, std::span<const std::uint8_t> source,
                std::span<const std::uint8_t> key) {
  const std::size_t count = std::min(destination.size(), source.size());
  for (std::size_t i = 0; i < count; ++i)
    destination[i] = key.empty() ? source[i] : static_cast<std::uint8_t>(key[i % key.size()] ^ source[i]);
}
