// The Windows C runtime's text functions over 16-bit wide text, in its "C"
// locale, where glibc either has no 16-bit form or converts ASCII only.
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/win32/codepage.h"

namespace {

// Only space and tab through carriage return count, so a no-break space (U+00A0) ends the skip.
bool IsCSpace(WCHAR c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

}  // namespace

// Each byte becomes the code unit of the same value. A null dst returns the full length without
// the terminator; otherwise at most count units are written, and the terminator only when fewer
// than count were.
std::size_t mbstowcs(WCHAR* dst, const char* src, std::size_t count) {
  if (!src) {
    errno = EINVAL;
    return static_cast<std::size_t>(-1);
  }
  std::size_t length = std::strlen(src);
  if (!dst) return length;
  std::size_t n = std::min(length, count);
  for (std::size_t i = 0; i < n; ++i) dst[i] = static_cast<unsigned char>(src[i]);
  if (n < count) dst[n] = u'\0';
  return n;
}

std::size_t wcstombs(char* dst, const WCHAR* src, std::size_t count) {
  if (!src) {
    errno = EINVAL;
    return static_cast<std::size_t>(-1);
  }
  std::size_t n = 0;
  // The count bounds the loop only when writing, so a null dst checks every unit of the text.
  for (; src[n] != u'\0' && (!dst || n < count); ++n) {
    if (src[n] > 0xFF) {
      errno = EILSEQ;
      return static_cast<std::size_t>(-1);
    }
    if (dst) dst[n] = static_cast<char>(src[n]);
  }
  if (dst && n < count) dst[n] = '\0';
  return n;
}

LONG _wtol(const WCHAR* text) {
  if (!text) return 0;
  while (IsCSpace(*text)) ++text;
  bool negative = *text == u'-';
  if (*text == u'-' || *text == u'+') ++text;
  // Accumulate the magnitude in 64 bits and clamp once it leaves LONG's range.
  constexpr std::int64_t kLimit = std::int64_t{INT32_MAX} + 1;
  std::int64_t magnitude = 0;
  bool overflow = false;
  for (; *text >= u'0' && *text <= u'9'; ++text) {
    magnitude = magnitude * 10 + (*text - u'0');
    // Clamping at kLimit keeps the 64-bit value from growing on long digit runs; later digits only
    // keep it clamped.
    if (magnitude > kLimit) {
      overflow = true;
      magnitude = kLimit;
    }
  }
  // For "2147483648" the magnitude reaches kLimit exactly: allowed after a minus sign (INT32_MIN),
  // an overflow otherwise.
  if (!negative && magnitude == kLimit) overflow = true;
  if (overflow) {
    errno = ERANGE;
    return negative ? INT32_MIN : INT32_MAX;
  }
  return static_cast<LONG>(negative ? -magnitude : magnitude);
}

namespace platform {

std::u16string CLocaleWiden(std::string_view text) {
  std::u16string out(text.size(), u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = static_cast<unsigned char>(text[i]);
  return out;
}

std::optional<std::string> CLocaleNarrow(std::u16string_view text) {
  std::string out(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Any unit above 0xFF makes the whole result empty, not a partial text.
    if (text[i] > 0xFF) return std::nullopt;
    out[i] = static_cast<char>(text[i]);
  }
  return out;
}

}  // namespace platform
