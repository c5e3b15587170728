#pragma once
// A copy of an empty module (testing/NamedModule.cpp, whose path the test gets
// as ZORAL_NAMED_MODULE) under a chosen file name, loaded while it lives. A
// style made while ThisModule() answers it (ScopedThisModule) takes its id,
// folder and text names from that name.
#include <filesystem>
#include <string>

#include "platform/win32/module.h"
#include "tests/support/TempDir.h"

class NamedModule {
 public:
  NamedModule(const testing_support::TempDir& dir, const std::string& name)
      : path_(dir.path() / (name + ".so")) {
    std::filesystem::copy_file(ZORAL_NAMED_MODULE, path_);
    handle_ = LoadLibraryA(path_.c_str());
  }
  ~NamedModule() {
    if (handle_) FreeLibrary(handle_);
  }
  NamedModule(const NamedModule&) = delete;
  NamedModule& operator=(const NamedModule&) = delete;

  HMODULE handle() const { return handle_; }
  // Where its style folder is: beside the module, named like it.
  std::string Folder() const {
    return std::filesystem::canonical(path_).parent_path().string() + "/" + path_.stem().string() + "\\";
  }

 private:
  std::filesystem::path path_;
  HMODULE handle_ = nullptr;
};
