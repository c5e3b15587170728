// make_style_folder <manifest> <folder>: writes a style module's folder from its
// manifest (styles/PlaysetN/folder.json): overlay animations, sounds, pictures,
// the sample movie and the scrambled text styles, every file whole and the same
// bytes on every run. The build runs it for each style module.
#include <exception>
#include <iostream>

#include "styles/tools/FolderManifest.h"
#include "styles/tools/StyleFolderWriter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_style_folder <manifest> <folder>\n";
    return 2;
  }
  try {
    style_folder::WriteStyleFolder(style_folder::ReadFolderManifest(argv[1]), argv[2]);
  } catch (const std::exception& error) {
    std::cerr << "make_style_folder: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
