#pragma once
// GdiplusSession: keeps GDI+ started while it lives. A start-up that fails is
// not reported (GDI+ calls then fail quietly) and is not shut down.
#include "platform/gdiplus/gdiplus.h"

class GdiplusSession {
 public:
  GdiplusSession();
  virtual ~GdiplusSession();
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;

  bool Started() const { return token_ != 0; }

 private:
  ULONG_PTR token_ = 0;
  Gdiplus::GdiplusStartupInput input_;  // version 1, no debug callback, nothing suppressed
};
