// The registry file's reader and writer. Whatever text parses is written back,
// and the written text must parse to the same tree and write the same text
// again; it stays proportional to the text read; and the tree holds only what
// the registry can: keys at most 512 levels deep, names it can store. The
// writer writes what its first, plain form wrote.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/RegFormat.h"
#include "platform/registry/testing/RegFormatReference.h"

namespace {

using namespace platform::registry;

void Check(bool ok) {
  if (!ok) std::abort();
}

// Walks every key without recursion, checking depth and names.
void CheckKeys(const Tree& tree) {
  struct Level {
    const Key* key;
    std::size_t depth;
  };
  std::vector<Level> pending;
  for (Root r : {Root::LocalMachine, Root::CurrentUser, Root::Users}) pending.push_back({&tree.root(r), 0});
  while (!pending.empty()) {
    const Level level = pending.back();
    pending.pop_back();
    Check(level.depth <= kMaxKeyDepth);
    if (level.depth > 0) Check(StorableKeyName(level.key->name()));
    for (const Value& value : level.key->values()) Check(StorableValueName(value.name));
    for (const Key& sub : level.key->subkeys()) pending.push_back({&sub, level.depth + 1});
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto tree = ParseRegFile(text);
  if (!tree) return 0;
  CheckKeys(*tree);
  const std::string written = FormatRegFile(*tree);
  // Linear: at most a quoted text that must be written as hex ("41,00,"
  // for each character) grows; a section per level would grow with the square.
  Check(written.size() <= 7 * text.size() + 64);
  Check(written == testing_support::reference::FormatRegFile(*tree));
  const auto again = ParseRegFile(written);
  Check(again && *again == *tree);
  Check(FormatRegFile(*again) == written);
  return 0;
}
