#pragma once
// The module's own file, as the style and the text object both name things
// after it: the style folder beside it, its base name and the text objects'
// internal name.
//
//   ModuleFile file = ModuleFile::Of(ThisModule());   // ".../S00002_Playset2.so"
//   file.StyleFolder();   // u".../S00002_Playset2\\"
//   file.TextName();      // u"T00002_Playset2Text"
#include <string>

#include "platform/base/types.h"

struct ModuleFile {
  // The module's path in its long form, split; the base name without its
  // extension. All empty when the module's path cannot be had.
  std::string drive;
  std::string directory;
  std::string base;

  static ModuleFile Of(HMODULE module);

  // Drive, directory, base name and "\", in the process code page.
  std::u16string StyleFolder() const;
  std::u16string BaseName() const;
  // The base name with 'T' for its first character, followed by "Text".
  std::u16string TextName() const;
};
