#pragma once
// A private registry for a fuzz harness, for the whole run, in the process's
// own folder in memory (FuzzFolder.h): every change flushes the file to disk,
// which on a disk would slow the harness down a hundredfold.
#include "platform/registry/testing/PrivateRegistry.h"
#include "tests/fuzz/FuzzFolder.h"

namespace testing_support {

inline PrivateRegistry& FuzzRegistry() {
  static PrivateRegistry& registry = [] () -> PrivateRegistry& {
    FuzzFolder::Get();  // TMPDIR, where the registry's folder is made, is now the process's own
    static PrivateRegistry made;
    return made;
  }();
  return registry;
}

}  // namespace testing_support
