/*
 * Asks Windows for a module's path, growing the buffer until the whole path fits, turns it into
 * its long form and splits it into drive, directory and base name, from which the wide style
 * folder, base name and text name are built.
 */
#include "engine/ModuleFile.h"

#include <vector>

#include "platform/win32/module.h"
#include "platform/win32/paths.h"
#include "timeline/StringUtil.h"

namespace {

// The full path of a module's file, in its long form where there is one.
std::string ModuleFilePath(HMODULE module) {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    DWORD length = GetModuleFileNameA(module, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A length equal to the buffer size means the path was cut off, so the buffer doubles: 260,
    // 520, 1040.
    if (length < buffer.size()) break;
    buffer.resize(buffer.size() * 2);
  }
  std::string path = buffer.data();
  std::vector<char> longPath(path.size() + MAX_PATH);
  DWORD length = GetLongPathNameA(path.c_str(), longPath.data(), static_cast<DWORD>(longPath.size()));
  // When the long form fails or does not fit, the path stays as first returned.
  if (length > 0 && length < longPath.size()) path = longPath.data();
  return path;
}

}  // namespace

ModuleFile ModuleFile::Of(HMODULE module) {
  const std::string path = ModuleFilePath(module);
  char drive[_MAX_DRIVE] = {};
  char directory[_MAX_DIR] = {};
  char base[_MAX_FNAME] = {};
  _splitpath(path.c_str(), drive, directory, base, nullptr);
  return {drive, directory, base};
}

std::u16string ModuleFile::StyleFolder() const { return StringUtil().ToWide(drive + directory + base + "\\"); }

std::u16string ModuleFile::BaseName() const { return StringUtil().ToWide(base); }

std::u16string ModuleFile::TextName() const {
  std::u16string name = BaseName();
  if (!name.empty()) name[0] = u'T';
  return name + u"Text";
}
