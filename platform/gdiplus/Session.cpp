// GDI+'s start-up count: each start-up gives a token of its own and GDI+ stays
// started while any token is live.
#include "platform/gdiplus/Session.h"

#include <mutex>
#include <set>

#include "platform/base/fault.h"
#include "platform/gdiplus/gdiplusflat.h"

namespace platform::gdiplus {
namespace {

struct Tokens {
  std::mutex mutex;
  std::set<ULONG_PTR> live;
  ULONG_PTR next = 1;
};

Tokens& TheTokens() {
  static Tokens tokens;
  return tokens;
}

}  // namespace

bool IsStarted() {
  Tokens& t = TheTokens();
  std::lock_guard lock(t.mutex);
  return !t.live.empty();
}

}  // namespace platform::gdiplus

namespace Gdiplus {

Status WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
  if (!token || !input) return InvalidParameter;
  *token = 0;
  if (input->GdiplusVersion != 1) return UnsupportedGdiplusVersion;
  if (input->SuppressBackgroundThread) return NotImplemented;
  if (auto code = platform::fault::Take("GdiplusStartup")) return static_cast<Status>(*code);
  if (output) *output = {};
  auto& t = platform::gdiplus::TheTokens();
  std::lock_guard lock(t.mutex);
  *token = t.next++;
  t.live.insert(*token);
  return Ok;
}

void WINAPI GdiplusShutdown(ULONG_PTR token) {
  auto& t = platform::gdiplus::TheTokens();
  std::lock_guard lock(t.mutex);
  t.live.erase(token);
}

}  // namespace Gdiplus
