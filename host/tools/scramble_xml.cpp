// scramble_xml <plain> <scrambled>: scrambles a plain XML file (one that
// begins with "<?xml") for a style folder, with the key table the style
// modules unscramble with. The output is written whole or not at all.
#include <iostream>
#include <string>

#include "host/tools/ScrambleFile.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: scramble_xml <plain> <scrambled>\n";
    return 2;
  }
  std::string error;
  if (!ScrambleFile(argv[1], argv[2], error)) {
    std::cerr << "scramble_xml: " << error << '\n';
    return 1;
  }
  return 0;
}
