#pragma once
// The layer's font family behind GpFontFamily: a family of the installed
// fonts, found through fontconfig.
#include <memory>
#include <optional>
#include <string>

#include "platform/gdiplus/gdiplustypes.h"

namespace platform::gdiplus {

// One face of a family: its file and its index within the file.
struct FaceFile {
  std::string path;
  int index = 0;
};

class FontFamilyObject : public Gdiplus::GpFontFamily {
 public:
  // The family fontconfig matches for `name` (UTF-8), or null when no
  // installed font matches at all.
  static std::unique_ptr<FontFamilyObject> Find(const std::string& name);

  static FontFamilyObject& Of(const Gdiplus::GpFontFamily* family) {
    return const_cast<FontFamilyObject&>(static_cast<const FontFamilyObject&>(*family));
  }

  // The family's own name (for "Arial" without that font, the face fontconfig
  // stands in with).
  const std::string& family() const { return family_; }
  // The face closest to the style; none when fontconfig finds no face.
  std::optional<FaceFile> Face(bool bold, bool italic) const;

  explicit FontFamilyObject(std::string family) : family_(std::move(family)) {}

 private:
  std::string family_;
};

}  // namespace platform::gdiplus
