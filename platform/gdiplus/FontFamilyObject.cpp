/*
 * Resolves font family names and styled faces to installed font files through fontconfig. Find
 * matches a name at regular weight and upright slant and keeps the family name fontconfig reports,
 * refusing a match that names no file. Face later matches that stored name again with the asked
 * weight and slant, and returns the file path with the face index inside it. Both go through
 * Match, which makes sure fontconfig has been started once for the process before it builds a
 * pattern. Each pattern is held by a unique_ptr that frees it with FcPatternDestroy.
 */
#include "platform/gdiplus/FontFamilyObject.h"

#include <fontconfig/fontconfig.h>

#if defined(__SANITIZE_ADDRESS__)
#define ZORAL_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZORAL_LEAK_CHECKS 1
#endif
#endif
#if ZORAL_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

namespace platform::gdiplus {
namespace {

// Loads fontconfig's configuration and font list once for the process.
// fontconfig loses a few bytes while it reads its configuration files; the
// leak checker is told to look away from that one load.
bool FontconfigReady() {
  // A function-local static is set up once, and C++ makes that safe across threads. A failed
  // FcInit is kept as false too, so it is never tried again.
  static const bool ready = [] {
#if ZORAL_LEAK_CHECKS
    __lsan_disable();
#endif
    const bool loaded = FcInit();
#if ZORAL_LEAK_CHECKS
    __lsan_enable();
#endif
    return loaded;
  }();
  return ready;
}

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// fontconfig's best installed match for a family and style.
Pattern Match(const std::string& family, bool bold, bool italic) {
  if (!FontconfigReady()) return nullptr;
  Pattern pattern(FcPatternCreate());
  if (!pattern) return nullptr;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Only scalable faces are asked for, so FreeType can later set any pixel size on the file.
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  // Configuration substitution (aliases and rules) runs first, then defaults fill in anything
  // still unset; FcFontMatch expects the pattern prepared in this order.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  // The match status is not read: a null result alone tells callers there was no match.
  return Pattern(FcFontMatch(nullptr, pattern.get(), &result));
}

std::optional<std::string> StringOf(const FcPattern* pattern, const char* property) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, property, 0, &value) != FcResultMatch || !value) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(value));
}

}  // namespace

std::unique_ptr<FontFamilyObject> FontFamilyObject::Find(const std::string& name) {
  Pattern match = Match(name, false, false);
  if (!match) return nullptr;
  std::optional<std::string> family = StringOf(match.get(), FC_FAMILY);
  // A match without a file path could never be opened later, so it counts as no family.
  if (!family || !StringOf(match.get(), FC_FILE)) return nullptr;
  return std::make_unique<FontFamilyObject>(*family);
}

std::optional<FaceFile> FontFamilyObject::Face(bool bold, bool italic) const {
  Pattern match = Match(family_, bold, italic);
  if (!match) return std::nullopt;
  std::optional<std::string> path = StringOf(match.get(), FC_FILE);
  if (!path) return std::nullopt;
  int index = 0;
  // When the pattern has no face index, index stays 0, the first face in the file.
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
  return FaceFile{*path, index};
}

}  // namespace platform::gdiplus
