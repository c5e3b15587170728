#pragma once
// A COM server module under test, named by its file: its exports called as
// regsvr32 and COM call them, and texts that name its path.
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/base/hresult.h"

namespace testing_support {

class ServerModule {
 public:
  explicit ServerModule(std::string path);

  const std::string& path() const { return path_; }
  // The file name the module is loaded under ("ProofModule.so").
  std::string FileName() const;
  bool IsLoaded() const;

  // Calls an export without arguments, loading the module for the call; E_FAIL
  // when the module or the export cannot be found.
  HRESULT CallExport(const char* name) const;
  // DllCanUnloadNow of the loaded module; E_FAIL when it is not loaded.
  HRESULT CanUnloadNow() const;
  // `text` with %MODULE% replaced by the module's path and %MODULEDIR% by its folder.
  std::string WithPaths(std::string_view text) const;

 private:
  std::string path_;
};

// The sections of a registry file whose key names hold one of `marks`, in file
// order, without the file's first line.
std::string RegistrySections(const std::string& file, std::initializer_list<std::string_view> marks);

}  // namespace testing_support
