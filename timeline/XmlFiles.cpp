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
  char head[6] = {};
  if (std::fread(head, 1, 5, stream.get()) == 0) return 0;
  // Compared as terminated texts: a zero byte ends the comparison there.
  return std::string_view(head) == "<?xml" ? 1 : 0;
}

std::vector<std::uint8_t> ReadWholeFile(std::u16string_view path, std::size_t& length) {
  length = 0;
  Stream stream = OpenForReading(path);
  if (!stream || fseeko(stream.get(), 0, SEEK_END) != 0) return {};
  const off_t end = ftello(stream.get());
  if (end < 1 || fseeko(stream.get(), 0, SEEK_SET) != 0) return {};
  const auto size = static_cast<std::size_t>(end);
  std::vector<std::uint8_t> buffer;
  try {
    buffer.resize(size + 2);
  } catch (const std::bad_alloc&) {
    return {};
  } catch (const std::length_error&) {
    return {};
  }
  if (std::fread(buffer.data(), 1, size, stream.get()) != size) return {};
  length = size;
  return buffer;
}

std::vector<std::uint8_t> ReadAndUnscramble(std::u16string_view path, std::size_t& length,
                                            std::span<const std::uint8_t> key) {
  std::size_t read = 0;
  std::vector<std::uint8_t> buffer = ReadWholeFile(path, read);
  if (buffer.empty()) return buffer;
  XorWithKey(std::span(buffer).first(read), buffer, key);
  length = read;
  return buffer;
}

void XorWithKey(std::span<std::uint8_t> destination, std::span<const std::uint8_t> source,
                std::span<const std::uint8_t> key) {
  const std::size_t count = std::min(destination.size(), source.size());
  for (std::size_t i = 0; i < count; ++i)
    destination[i] = key.empty() ? source[i] : static_cast<std::uint8_t>(key[i % key.size()] ^ source[i]);
}
