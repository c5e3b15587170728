// GDI+'s start-up count: each start-up gives a token of its own and GDI+ stays
// started while any token is live.
#include "platform/gdiplus/Session.h"

#include <atomic>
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
  // live.size(), for the check every call makes without the lock.
  std::atomic<std::size_t> count{0};
};

Tokens& TheTokens() {
  static Tokens tokens;
  return tokens;
}

}  // namespace

bool IsStarted() { return TheTokens().count.load(std::memory_order_acquire) > 0; }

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
  t.count.store(t.live.size(), std::memory_order_release);
  return Ok;
}

void WINAPI GdiplusShutdown(ULONG_PTR token) {
  auto& t = platform::gdiplus::TheTokens();
  std::lock_guard lock(t.mutex);
  t.live.erase(token);
  t.count.store(t.live.size(), std::memory_order_release);
}

}  // namespace Gdiplus
