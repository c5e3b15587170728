// The registrar's scripts. Each script runs on an empty registry: one it
// refuses changes nothing; one it runs gives the same result, and the same
// keys and values, when it registers a second time; unregistering it then
// reads it alike. Every input registers; the second registration and the
// unregistration, each as many registry changes as the first, run on fixed
// samples of the inputs (tests/fuzz/FuzzSample.h).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atl/Registrar.h"
#include "platform/registry/RegFormat.h"
#include "platform/win32/codepage.h"
#include "tests/fuzz/FuzzRegistry.h"
#include "tests/fuzz/FuzzSample.h"

namespace {

using namespace platform::registry;

constexpr std::uint64_t kAgainEvery = 8;       // inputs per second registration
constexpr std::uint64_t kUnregisterEvery = 4;  // inputs per unregistration

void Check(bool ok) {
  if (!ok) std::abort();
}

// Every value of the file as "path \t name \t type \t data", sorted: what the
// registry holds, whatever order its keys were made in. Keys without values
// count with an empty entry.
std::vector<std::string> Content(const std::string& text) {
  std::vector<std::string> entries;
  if (text.empty()) return entries;
  const auto tree = ParseRegFile(text);
  Check(tree.has_value());
  struct Level {
    const Key* key;
    std::string path;
  };
  std::vector<Level> pending;
  for (Root r : {Root::LocalMachine, Root::CurrentUser, Root::Users})
    pending.push_back({&tree->root(r), std::string(RootName(r))});
  while (!pending.empty()) {
    const Level level = pending.back();
    pending.pop_back();
    entries.push_back(level.path);
    for (const Value& value : level.key->values()) {
      std::string data(value.data.begin(), value.data.end());
      entries.push_back(level.path + '\t' + platform::WideToUtf8(value.name) + '\t' + std::to_string(value.type) +
                        '\t' + data);
    }
    for (const Key& sub : level.key->subkeys())
      pending.push_back({&sub, level.path + '\\' + platform::WideToUtf8(sub.name())});
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Empties the registry at the end of each input: its file, and the copy the
// registry keeps in memory (read again now that the file is gone). So each
// input starts as the first did, on a registry made for the run and never
// written; and libFuzzer, which runs an input again with a leak check
// whenever it ends with more allocations than frees, need not for the copy of
// the input's registry left in memory. An input that wrote no file (a refused
// script, most mutations) has nothing to empty: the copy in memory is still
// the empty one, or one the registry dropped to read again.
struct EmptyRegistry {
  ~EmptyRegistry() { Empty(); }
  static void Empty() {
    std::error_code ec;
    if (std::filesystem::remove(testing_support::FuzzRegistry().path(), ec))
      testing_support::KeyExists(HKEY_CURRENT_USER, "");
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  testing_support::FuzzRegistry();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  const platform::atl::RegistrarReplacements replacements = {{"MODULE", "/opt/zoral/Module.so"}};
  auto& registry = testing_support::FuzzRegistry();
  const EmptyRegistry empty;

  const HRESULT first = platform::atl::RunRegistrarScript(script, replacements, true);
  if (first == DISP_E_EXCEPTION) {
    Check(registry.Text().empty());
    return 0;
  }
  if (testing_support::FuzzSample(data, size, kAgainEvery)) {
    const std::string once = registry.Text();
    const HRESULT second = platform::atl::RunRegistrarScript(script, replacements, true);
    Check(second == first);
    // The same text holds the same keys and values; it must still read.
    const std::string twice = registry.Text();
    if (twice == once) Check(twice.empty() || ParseRegFile(twice).has_value());
    else Check(Content(twice) == Content(once));
  }
  if (testing_support::FuzzSample(data, size, kUnregisterEvery))
    Check(platform::atl::RunRegistrarScript(script, replacements, false) != DISP_E_EXCEPTION);
  return 0;
}
