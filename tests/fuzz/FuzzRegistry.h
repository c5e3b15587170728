#pragma once
// A private registry for a fuzz harness, for the whole run, in a folder in
// memory where there is one: every change flushes the file to disk, which on
// a disk would slow the harness down a hundredfold.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/registry/testing/PrivateRegistry.h"

namespace testing_support {

inline PrivateRegistry& FuzzRegistry() {
  static PrivateRegistry& registry = [] () -> PrivateRegistry& {
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec)) setenv("TMPDIR", "/dev/shm", 1);
    static PrivateRegistry made;
    return made;
  }();
  return registry;
}

}  // namespace testing_support
