#pragma once
// A copy of an empty module under a chosen file name, loaded while it lives: a
// style made while ThisModule() answers its handle (ScopedThisModule) takes its
// id, folder and text names from that name. The test executable defines
// ZORAL_NAMED_MODULE, the empty module's file.
#include <filesystem>
#include <string>

#include "platform/win32/module.h"
#include "tests/support/TempDir.h"

class NamedModule {
 public:
  NamedModule(const testing_support::TempDir& dir, const std::string& name) : path_(dir.path() / (name + ".so")) {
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
