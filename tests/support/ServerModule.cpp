/*
 * Wraps one module path in loader calls. IsLoaded and CanUnloadNow only look up a module that is
 * already loaded, by its file name, and never load it. CallExport loads the module for a single
 * call and then drops that reference again. WithPaths fills placeholders from the path, and
 * RegistrySections filters the text of a registry file by its section headers.
 */
#include "tests/support/ServerModule.h"

#include <filesystem>
#include <sstream>
#include <utility>

#include "platform/win32/module.h"

namespace testing_support {

using ExportFn = HRESULT (*)();

ServerModule::ServerModule(std::string path) : path_(std::move(path)) {}

std::string ServerModule::FileName() const { return std::filesystem::path(path_).filename().string(); }

bool ServerModule::IsLoaded() const { return GetModuleHandleA(FileName().c_str()) != nullptr; }

HRESULT ServerModule::CallExport(const char* name) const {
  // LoadLibraryA adds a reference that FreeLibrary drops after the call, so a module that was
  // loaded before stays loaded.
  HMODULE module = LoadLibraryA(path_.c_str());
  if (!module) return E_FAIL;
  auto fn = reinterpret_cast<ExportFn>(GetProcAddress(module, name));
  HRESULT hr = fn ? fn() : E_FAIL;
  FreeLibrary(module);
  return hr;
}

HRESULT ServerModule::CanUnloadNow() const {
  // GetModuleHandleA takes no reference, so asking never keeps the module in memory.
  HMODULE module = GetModuleHandleA(FileName().c_str());
  if (!module) return E_FAIL;
  auto fn = reinterpret_cast<ExportFn>(GetProcAddress(module, "DllCanUnloadNow"));
  return fn ? fn() : E_FAIL;
}

std::string ServerModule::WithPaths(std::string_view text) const {
  std::string out(text);
  // The folder is everything before the last '/': "/opt/m/Proof.so" gives "/opt/m". A path without
  // '/' makes rfind return npos, and substr then keeps the whole path.
  const std::string folder = path_.substr(0, path_.rfind('/'));
  for (const auto& [placeholder, value] : {std::pair{"%MODULE%", path_}, std::pair{"%MODULEDIR%", folder}}) {
    const std::string_view name(placeholder);
    // The search resumes past the inserted value, so a value that holds the placeholder is not
    // expanded again.
    for (auto at = out.find(name); at != std::string::npos; at = out.find(name, at + value.size()))
      out.replace(at, name.size(), value);
  }
  return out;
}

std::string RegistrySections(const std::string& file, std::initializer_list<std::string_view> marks) {
  std::istringstream in(file);
  std::string line, out;
  bool keep = false;
  // The first getline drops the file's first line before the loop reads the rest.
  for (std::getline(in, line); std::getline(in, line);) {
    // A '[' line opens a section, which is kept, header included, when the header holds any mark.
    // Lines before the first header are dropped.
    if (line.starts_with("[")) {
      keep = false;
      for (std::string_view mark : marks) keep = keep || line.find(mark) != std::string::npos;
    }
    if (keep) out += line + "\n";
  }
  return out;
}

}  // namespace testing_support
