// GdiplusSession: GDI+ started for an object's life.
#include "DXTEffectFilters/GdiplusSession.h"

GdiplusSession::GdiplusSession() { Gdiplus::GdiplusStartup(&token_, &input_, nullptr); }

GdiplusSession::~GdiplusSession() {
  if (token_ != 0) Gdiplus::GdiplusShutdown(token_);
}
