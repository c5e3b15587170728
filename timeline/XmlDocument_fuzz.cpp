// The unscrambler and loader over a style-folder file from outside: the bytes
// go through IsPlainXml, ReadWholeFile, ReadAndUnscramble and
// XmlDocument::Load. Invariants checked:
// - IsPlainXml is +1 exactly for bytes that begin with "<?xml";
// - ReadWholeFile gives the bytes and two zeros, ReadAndUnscramble the bytes
//   XORed with the key (nothing and length 0, or length untouched, for no
//   bytes);
// - a plain file and its scrambled form load to the same root (on a sample of
//   the inputs, tests/fuzz/FuzzSample.h);
// - the temporary folder is empty after every load.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/com/com.h"
#include "platform/win32/codepage.h"
#include "tests/fuzz/FuzzFolder.h"
#include "tests/fuzz/FuzzSample.h"
#include "timeline/UnscrambleKey.h"
#include "timeline/XmlDocument.h"
#include "timeline/XmlFiles.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// One round trip in this many inputs.
constexpr std::uint64_t kRoundTripEvery = 8;

testing_support::FuzzFolder& Folder() { return testing_support::FuzzFolder::Get(); }

std::u16string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::string windows = Folder().Write(name, bytes.data(), bytes.size()).string();
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return platform::Utf8ToWide(windows);
}

// What a load found: no root, or the root's name and text.
struct Loaded {
  bool valid;
  std::u16string name;
  std::u16string text;
  bool operator==(const Loaded&) const = default;
};

Loaded Load(const std::u16string& path) {
  XmlDocument document(path, u"/*");
  const XmlNode& root = document.Root();
  Loaded loaded{root.IsValid(), root.Name(), root.Text()};
  Check(Folder().TempIsEmpty());
  return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Folder();  // points TMPDIR at the process's own folder
  CoInitialize(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  const std::u16string path = Write("input.xml", bytes);
  const std::string_view head(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 5));
  const bool plain = head == "<?xml";
  Check(IsPlainXml(path) == (plain ? 1 : 0));

  std::size_t length = 1234;
  const std::vector<std::uint8_t> whole = ReadWholeFile(path, length);
  Check(length == size && whole.size() == (size ? size + 2 : 0));
  Check(std::equal(bytes.begin(), bytes.end(), whole.begin()));
  Check(size == 0 || (whole[size] == 0 && whole[size + 1] == 0));

  length = 1234;
  const auto key = UnscrambleKey();
  const std::vector<std::uint8_t> unscrambled = ReadAndUnscramble(path, length, key);
  Check(length == (size ? size : 1234) && unscrambled.size() == whole.size());
  for (std::size_t i = 0; i < size; ++i) Check(unscrambled[i] == (bytes[i] ^ key[i % key.size()]));

  const Loaded loaded = Load(path);
  if (!testing_support::FuzzSample(data, size, kRoundTripEvery)) return 0;
  if (plain) {
    // The same text scrambled loads to the same root.
    std::vector<std::uint8_t> scrambled(size);
    XorWithKey(scrambled, bytes, key);
    Check(Load(Write("scrambled.xml", scrambled)) == loaded);
  } else if (size > 0) {
    // Bytes that are not plain are unscrambled first: their unscrambled form,
    // if it is plain, loads to the same root.
    const std::vector<std::uint8_t> text(unscrambled.begin(), unscrambled.begin() + static_cast<std::ptrdiff_t>(size));
    if (std::string_view(reinterpret_cast<const char*>(text.data()), std::min<std::size_t>(size, 5)) == "<?xml")
      Check(Load(Write("unscrambled.xml", text)) == loaded);
  }
  return 0;
}
