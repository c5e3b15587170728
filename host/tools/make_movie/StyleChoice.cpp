/*
 * Resolves a style name by trying these in order: one of the six numbered styles by any of its
 * four forms, a module path, then anything shaped like a dotted ProgID. Any other name is
 * BadInput. Only the first two check anything: the first checks the build's module list and the
 * second checks the file system. A ProgID is accepted by its shape alone.
 */
#include "host/tools/make_movie/StyleChoice.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "host/tools/make_movie/MovieError.h"

namespace make_movie {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  // std::tolower is given the character as unsigned char, so bytes above 127 are not passed as
  // negative values.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

// 1 to 6 for "KidsN", "PlaysetN" and the ProgIDs "PlaysetN.KidsN" and
// "PlaysetN.KidsN.1", in any case, as ProgIDs compare.
std::optional<int> StyleNumber(std::string_view name) {
  const std::string lower = Lower(name);
  for (int n = 1; n <= kStyleModules; ++n) {
    const std::string kids = "kids" + std::to_string(n), playset = "playset" + std::to_string(n);
    // The name is lowered once and compared with lowercase forms, which makes the match
    // case-insensitive; mixed names such as "Playset2.Kids3" or "Kids2.1" match none of the forms.
    for (const std::string& form : {kids, playset, playset + "." + kids, playset + "." + kids + ".1"})
      if (lower == form) return n;
  }
  return std::nullopt;
}

// A slash anywhere or a .so ending marks a path, so a name with a slash is taken as a file even
// without the suffix.
bool IsModulePath(std::string_view name) { return name.find('/') != std::string_view::npos || name.ends_with(".so"); }

}  // namespace

StyleChoice ChooseStyle(std::string_view name, const BuiltModules& modules) {
  if (const auto number = StyleNumber(name)) {
    const std::string n = std::to_string(*number);
    // Style n sits at index n - 1: Kids2 reads modules[1].
    const std::filesystem::path& module = modules[static_cast<std::size_t>(*number - 1)];
    if (module.empty())
      throw MovieError(ExitStatus::StyleCannotMake,
                       "the style Kids" + n + " is not built: its module S0000" + n + "_Playset" + n +
                           " is not part of this build");
    return {"Kids" + n, "Playset" + n + ".Kids" + n, module};
  }
  if (IsModulePath(name)) {
    const std::filesystem::path module = std::filesystem::absolute(name);
    if (!std::filesystem::is_regular_file(module))
      throw MovieError(ExitStatus::StyleCannotMake, "there is no style module " + module.string());
    // The name is the file's stem, so S00099_Testset.so gives S00099_Testset; the empty progId
    // leaves the class to be found from the module's registration.
    return {module.stem().string(), "", module};
  }
  // A dot inside the name, not at either end, is all a ProgID needs here: "Testset.KidsTest"
  // passes, while ".Kids2" and "Kids2." fall through to BadInput.
  if (name.find('.') != std::string_view::npos && name.front() != '.' && name.back() != '.')
    return {std::string(name), std::string(name), {}};
  throw MovieError(ExitStatus::BadInput,
                   "unknown style \"" + std::string(name) +
                       "\"; the styles are Kids1, Kids2, Kids3, Kids4, Kids5 and Kids6 "
                       "(also named Playset1 to Playset6), or give a registered ProgID or a module file");
}

}  // namespace make_movie
