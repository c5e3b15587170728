// make_style_folder <manifest> <folder>: writes a style module's folder from its
// manifest (styles/PlaysetN/folder.json): overlay animations, sounds, pictures,
// the sample movie and the scrambled text styles, every file whole and the same
// bytes on every run. The build runs it for each style module.
#include <exception>
#include <iostream>

#include "styles/tools/FolderManifest.h"
#include "styles/tools/StyleFolderWriter.h"
#include "tests/support/ToolArguments.h"

int main(int argc, char** argv) {
  if (const auto status = testing_support::CheckToolArguments(argc, argv, 2, "make_style_folder <manifest> <folder>"))
    return *status;
  try {
    style_folder::WriteStyleFolder(style_folder::ReadFolderManifest(argv[1]), argv[2]);
  } catch (const std::exception& error) {
    std::cerr << "make_style_folder: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
