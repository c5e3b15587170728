// fx_entry_points FILE.fx: every function a pass of the effect source
// compiles, one "vert NAME" or "frag NAME" a line, each once, as the source's
// structure reader sees them. Exits 1 with the reader's message for a source
// it cannot read.
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <variant>

#include "platform/d3dx9/EffectSource.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fx_entry_points FILE.fx\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const auto read = platform::d3dx9::ReadEffectSource(text.str());
  if (const auto* error = std::get_if<platform::d3dx9::SourceError>(&read)) {
    std::cerr << argv[1] << ":" << error->Text() << "\n";
    return 1;
  }
  std::set<std::string> listed;
  for (const auto& technique : std::get<platform::d3dx9::EffectDescription>(read).techniques)
    for (const auto& pass : technique.passes)
      for (const auto& [stage, shader] : {std::pair{"vert", &pass.vertexShader}, std::pair{"frag", &pass.pixelShader}})
        if (*shader && listed.insert(std::string(stage) + " " + (*shader)->function).second)
          std::cout << stage << " " << (*shader)->function << "\n";
  return 0;
}
