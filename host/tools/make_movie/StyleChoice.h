#pragma once
// Which style make_movie drives, from the name on its command line: Kids1 to
// Kids6 or Playset1 to Playset6 (the modules of this build), a ProgID (one of
// those modules' or one registered already), or the path of a style module.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace make_movie {

inline constexpr int kStyleModules = 6;

struct StyleChoice {
  std::string name;                 // as the summary shows it: "Kids2", or the ProgID or the module's name
  std::string progId;               // the style class's ProgID; empty: the module's class in the styles' category
  std::filesystem::path module;     // the module to register; empty: the ProgID is registered already
};

// The modules of this build, Playset1 to Playset6, each empty when it is not
// built.
using BuiltModules = std::array<std::filesystem::path, kStyleModules>;

// Throws MovieError: BadInput for a name that is none of the above (the
// message lists the styles), StyleCannotMake for one of the six whose module
// is not part of the build.
StyleChoice ChooseStyle(std::string_view name, const BuiltModules& modules);

}  // namespace make_movie
