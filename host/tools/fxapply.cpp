// fxapply: applies a video effect of the Shadework module built beside this
// program to a picture and writes one PNG per progress value. The module is
// registered in a private registry file (a temporary one unless
// ZORAL_REGISTRY names one).
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "host/tools/FxApply.h"
#include "platform/registry/registry.h"
#include "platform/win32/module.h"

namespace {

// The registry in a temporary folder of its own while the tool runs.
class TemporaryRegistry {
 public:
  TemporaryRegistry() {
    if (std::getenv("ZORAL_REGISTRY")) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "fxapply-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw FxApplyError("no temporary folder for the registry");
    folder_ = pattern;
    platform::registry::UseFile((folder_ / "registry.reg").string());
  }
  ~TemporaryRegistry() {
    if (folder_.empty()) return;
    platform::registry::UseFile("");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  TemporaryRegistry(const TemporaryRegistry&) = delete;
  TemporaryRegistry& operator=(const TemporaryRegistry&) = delete;

 private:
  std::filesystem::path folder_;
};

std::filesystem::path ModuleBesideThisProgram() {
  char self[4096] = {};
  GetModuleFileNameA(nullptr, self, sizeof self);
  return std::filesystem::path(self).parent_path() / "Shadework.so";
}

}  // namespace

int main(int argc, char** argv) {
  FxApplyOptions options;
  try {
    options = ParseFxApplyArguments(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const FxApplyError& error) {
    std::cerr << "fxapply: " << error.what() << '\n' << kFxApplyUsage << '\n';
    return 2;
  }
  try {
    TemporaryRegistry registry;
    for (const auto& file : RunFxApply(options, ModuleBesideThisProgram())) std::cout << file.string() << '\n';
    return 0;
  } catch (const FxApplyError& error) {
    std::cerr << "fxapply: " << error.what() << '\n';
    return 1;
  }
}
