#include "platform/gdiplus/FontObject.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <stdexcept>

namespace platform::gdiplus {

// Each font has a FreeType library of its own, so fonts used on different
// threads share nothing.
FontObject::FontObject(const FaceFile& file, double emPixels) : emPixels_(emPixels) {
  if (FT_Init_FreeType(&library_) != 0) throw std::runtime_error("FreeType cannot start");
  if (FT_New_Face(library_, file.path.c_str(), file.index, &face_) != 0 ||
      FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(std::lround(emPixels * 64)), 72, 72) != 0) {
    if (face_) FT_Done_Face(face_);
    FT_Done_FreeType(library_);
    throw std::runtime_error("FreeType cannot open " + file.path);
  }
}

FontObject::~FontObject() {
  FT_Done_Face(face_);
  FT_Done_FreeType(library_);
}

}  // namespace platform::gdiplus
