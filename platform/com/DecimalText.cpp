#include "platform/com/DecimalText.h"

#include <string>

namespace platform::com {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whole results with more digits than this lie beyond 64 bits.
constexpr std::int64_t kMostDigits = 21;
// An exponent beyond this moves every digit out of reach either way.
constexpr std::int64_t kExponentLimit = 1'000'000'000;

}  // namespace

std::optional<__int128> RoundDecimalText(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  // The significant digits, and where the decimal point stands among them.
  std::string digits;
  std::int64_t point = 0;
  bool seenPoint = false;
  for (; i < text.size() && (IsDigit(text[i]) || (text[i] == '.' && !seenPoint)); ++i) {
    if (text[i] == '.') {
      seenPoint = true;
      continue;
    }
    if (digits.empty() && text[i] == '0') {
      if (seenPoint) --point;  // a leading zero of the fraction
      continue;
    }
    digits += text[i];
    if (!seenPoint) ++point;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    std::int64_t exponent = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
      if (exponent < kExponentLimit) exponent = exponent * 10 + (text[i] - '0');
    point += negativeExponent ? -exponent : exponent;
  }
  if (digits.empty()) return 0;
  if (point > kMostDigits) return std::nullopt;

  // The whole part: the digits before the point, padded with zeros.
  unsigned __int128 magnitude = 0;
  for (std::int64_t d = 0; d < point; ++d)
    magnitude = magnitude * 10 + (d < static_cast<std::int64_t>(digits.size()) ? digits[d] - '0' : 0);

  // The fraction decides: above a half rounds up, a half exactly to even.
  if (point >= 0 && point < static_cast<std::int64_t>(digits.size())) {
    const char first = digits[point];
    const bool moreAfter = digits.find_first_not_of('0', point + 1) != std::string::npos;
    if (first > '5' || (first == '5' && (moreAfter || magnitude % 2 == 1))) ++magnitude;
  }
  if (magnitude > (static_cast<unsigned __int128>(1) << 64)) return std::nullopt;
  const auto whole = static_cast<__int128>(magnitude);
  return negative ? -whole : whole;
}

}  // namespace platform::com
