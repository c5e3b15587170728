#pragma once
// Whether GDI+ is started in the process (see GdiplusStartup).
namespace platform::gdiplus {

bool IsStarted();

}  // namespace platform::gdiplus
