// Code-page conversion. The first byte chooses the code page (0, 65001, 1252,
// 932, 936, 949, 950) and the direction; the rest is the text: bytes of that
// code page, or little-endian UTF-16 units to convert into it. The invariants:
// the size a call asks for is the size it writes, and one unit less is too
// little; converting what a conversion gave back and forth again gives it
// unchanged (undecodable bytes and unmappable characters have settled into
// their replacement on the first pass); 1252 and well-formed UTF-8 round-trip
// exactly, and MB_ERR_INVALID_CHARS refuses exactly the UTF-8 that does not.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/base/types.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

constexpr UINT kCodePages[] = {CP_ACP, CP_UTF8, 1252, 932, 936, 949, 950};

// Widens with the size query first; checks that the sizes agree.
std::u16string Widen(UINT cp, DWORD flags, const std::string& text, bool& ok) {
  const int size = static_cast<int>(text.size());
  ok = true;
  if (size == 0) return {};
  const int needed = MultiByteToWideChar(cp, flags, text.data(), size, nullptr, 0);
  if (needed == 0) {
    ok = false;
    return {};
  }
  std::u16string wide(static_cast<std::size_t>(needed), u'\0');
  Check(MultiByteToWideChar(cp, flags, text.data(), size, wide.data(), needed) == needed);
  if (needed > 1) {
    std::u16string tooSmall(static_cast<std::size_t>(needed - 1), u'\0');
    Check(MultiByteToWideChar(cp, flags, text.data(), size, tooSmall.data(), needed - 1) == 0);
    Check(GetLastError() == ERROR_INSUFFICIENT_BUFFER);
  }
  return wide;
}

std::string Narrow(UINT cp, const std::u16string& wide) {
  const int size = static_cast<int>(wide.size());
  if (size == 0) return {};
  const int needed = WideCharToMultiByte(cp, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  Check(needed > 0);
  std::string text(static_cast<std::size_t>(needed), '\0');
  Check(WideCharToMultiByte(cp, 0, wide.data(), size, text.data(), needed, nullptr, nullptr) == needed);
  if (needed > 1) {
    std::string tooSmall(static_cast<std::size_t>(needed - 1), '\0');
    Check(WideCharToMultiByte(cp, 0, wide.data(), size, tooSmall.data(), needed - 1, nullptr, nullptr) == 0);
    Check(GetLastError() == ERROR_INSUFFICIENT_BUFFER);
  }
  return text;
}

std::u16string Widen(UINT cp, const std::string& text) {
  bool ok = false;
  std::u16string wide = Widen(cp, MB_PRECOMPOSED, text, ok);
  Check(ok || text.empty());
  return wide;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const UINT cp = kCodePages[(data[0] & 0x7F) % std::size(kCodePages)];
  const bool fromWide = data[0] & 0x80;
  ++data;
  --size;

  if (fromWide) {
    std::u16string wide(size / 2, u'\0');
    if (!wide.empty()) std::memcpy(wide.data(), data, wide.size() * 2);
    const std::string narrow = Narrow(cp, wide);
    const std::u16string back = Widen(cp, narrow);
    Check(Narrow(cp, back) == narrow);
    return 0;
  }

  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::u16string wide = Widen(cp, text);
  const std::string narrow = Narrow(cp, wide);
  Check(Widen(cp, narrow) == wide);
  const UINT effective = cp == CP_ACP ? GetACP() : cp;
  if (effective == 1252) Check(narrow == text);
  if (effective == CP_UTF8) {
    bool strictOk = false;
    const std::u16string strict = Widen(cp, MB_ERR_INVALID_CHARS, text, strictOk);
    Check(strictOk == (narrow == text) || text.empty());
    if (strictOk) Check(strict == wide);
  }
  return 0;
}
