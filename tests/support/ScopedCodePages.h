#pragma once
// Sets the process's ANSI and multibyte code pages for one test and restores
// both when it goes.
#include "platform/win32/codepage.h"

namespace testing_support {

class ScopedCodePages {
 public:
  ScopedCodePages(UINT ansi, int multibyte) {
    platform::SetACP(ansi);
    _setmbcp(multibyte);
  }
  ~ScopedCodePages() {
    platform::SetACP(savedAnsi_);
    _setmbcp(savedMultibyte_);
  }
  ScopedCodePages(const ScopedCodePages&) = delete;
  ScopedCodePages& operator=(const ScopedCodePages&) = delete;

 private:
  UINT savedAnsi_ = GetACP();
  int savedMultibyte_ = _getmbcp();
};

}  // namespace testing_support
