#pragma once
// The layer's font behind GpFont: one face of a family, opened with FreeType,
// at a size in pixels.
#include "platform/gdiplus/FontFamilyObject.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace platform::gdiplus {

class FontObject : public Gdiplus::GpFont {
 public:
  // Throws std::runtime_error when FreeType cannot open the face at that size.
  FontObject(const FaceFile& file, double emPixels);
  ~FontObject();
  FontObject(const FontObject&) = delete;
  FontObject& operator=(const FontObject&) = delete;

  static FontObject& Of(const Gdiplus::GpFont* font) {
    return const_cast<FontObject&>(static_cast<const FontObject&>(*font));
  }

  FT_FaceRec_* face() const { return face_; }
  double emPixels() const { return emPixels_; }

 private:
  FT_LibraryRec_* library_ = nullptr;
  FT_FaceRec_* face_ = nullptr;
  double emPixels_;
};

}  // namespace platform::gdiplus
