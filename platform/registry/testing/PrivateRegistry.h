#pragma once
// Points the registry at a private file in a private folder for the lifetime of
// the object (tests), then back to the environment's choice.
#include <fstream>
#include <sstream>
#include <string>

#include "platform/registry/registry.h"
#include "tests/support/TempDir.h"

namespace testing_support {

class PrivateRegistry {
 public:
  PrivateRegistry() { platform::registry::UseFile(path()); }
  ~PrivateRegistry() { platform::registry::UseFile(""); }
  PrivateRegistry(const PrivateRegistry&) = delete;
  PrivateRegistry& operator=(const PrivateRegistry&) = delete;

  std::string path() const { return (dir_.path() / "registry.reg").string(); }
  const TempDir& dir() const { return dir_; }

  // The file's bytes ("" when there is no file yet).
  std::string Text() const {
    std::ifstream in(path(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

 private:
  TempDir dir_;
};

}  // namespace testing_support
