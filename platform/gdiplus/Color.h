/*
 * Holds a colour as one packed word, with alpha in bits 24-31, red in 16-23, green in 8-15 and
 * blue in 0-7. The getters shift the word and truncate it to a byte.
 */
#pragma once
// A 32-bit ARGB colour (0xAARRGGBB).
#include "platform/gdiplus/gdiplustypes.h"

namespace Gdiplus {

class Color {
 public:
  Color() = default;  // opaque black
  // Alpha is 255 here, so the colour is opaque.
  Color(BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(255, r, g, b)) {}
  Color(BYTE a, BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(a, r, g, b)) {}
  // Not explicit, so an ARGB value converts to a Color implicitly.
  Color(ARGB argb) : argb_(argb) {}

  BYTE GetA() const { return static_cast<BYTE>(argb_ >> 24); }
  BYTE GetR() const { return static_cast<BYTE>(argb_ >> 16); }
  BYTE GetG() const { return static_cast<BYTE>(argb_ >> 8); }
  BYTE GetB() const { return static_cast<BYTE>(argb_); }
  BYTE GetAlpha() const { return GetA(); }
  BYTE GetRed() const { return GetR(); }
  BYTE GetGreen() const { return GetG(); }
  BYTE GetBlue() const { return GetB(); }
  ARGB GetValue() const { return argb_; }
  void SetValue(ARGB argb) { argb_ = argb; }

  static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b) {
    return (ARGB{a} << 24) | (ARGB{r} << 16) | (ARGB{g} << 8) | ARGB{b};
  }

 private:
  ARGB argb_ = 0xFF000000;
};

}  // namespace Gdiplus
