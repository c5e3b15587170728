#pragma once
// The layer's brush behind GpSolidFill (the only brush offered): one colour.
#include "platform/gdiplus/gdiplustypes.h"

namespace platform::gdiplus {

class SolidFillObject : public Gdiplus::GpSolidFill {
 public:
  explicit SolidFillObject(Gdiplus::ARGB colour) : colour_(colour) {}

  static SolidFillObject& Of(const Gdiplus::GpBrush* brush) {
    return const_cast<SolidFillObject&>(static_cast<const SolidFillObject&>(*brush));
  }

  Gdiplus::ARGB colour() const { return colour_; }

 private:
  Gdiplus::ARGB colour_;
};

}  // namespace platform::gdiplus
