#pragma once
// Runs one test of the running test executable in a fresh process, for
// behaviour that only a process's first use shows (state read from the
// environment, the generator's first seed). The test is usually named
// DISABLED_... so that it runs only when asked for this way.
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace platform::testing {

// `env` holds "NAME=value" entries that replace the inherited ones. Returns the
// child's exit code (0 when the test passed), or -1 when it did not exit.
inline int RunTestInFreshProcess(const std::string& test, const std::vector<std::string>& env = {}) {
  auto overridden = [&env](std::string_view entry) {
    std::string_view name = entry.substr(0, entry.find('='));
    for (const auto& e : env)
      if (std::string_view(e).substr(0, e.find('=')) == name) return true;
    return false;
  };
  std::vector<std::string> entries(env);
  for (char** e = environ; *e; ++e)
    if (!overridden(*e)) entries.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::string self = "/proc/self/exe";
  std::string filter = "--gtest_filter=" + test;
  std::string disabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace platform::testing
