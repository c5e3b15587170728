#pragma once
// Keeps GDI+ started for the lifetime of a test object.
#include <filesystem>
#include <string>

#include "platform/gdiplus/gdiplus.h"
#include "platform/win32/codepage.h"

namespace platform::testing {

class StartedGdiplus {
 public:
  StartedGdiplus() {
    Gdiplus::GdiplusStartupInput input;
    status_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr);
  }
  ~StartedGdiplus() { Gdiplus::GdiplusShutdown(token_); }
  StartedGdiplus(const StartedGdiplus&) = delete;
  StartedGdiplus& operator=(const StartedGdiplus&) = delete;

  Gdiplus::Status status() const { return status_; }

 private:
  ULONG_PTR token_ = 0;
  Gdiplus::Status status_;
};

// The wide form of a path, as the GDI+ calls take it.
inline std::u16string WidePath(const std::filesystem::path& path) { return Utf8ToWide(path.string()); }

}  // namespace platform::testing
