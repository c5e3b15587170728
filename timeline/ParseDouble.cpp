#include "timeline/ParseDouble.h"

#include <locale.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/win32/codepage.h"

namespace {

// The C runtime converts into a buffer of 256 bytes, the last for the terminator.
constexpr std::size_t kMaxBytes = 255;

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsExponentLetter(char c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; }

// The number at the start of `text` in the plain form strtod reads the same
// in any locale; empty when there is none.
std::string NumberPrefix(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  bool digits = false;
  for (; i < text.size() && IsDigit(text[i]); ++i, digits = true) number += text[i];
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    for (; i < text.size() && IsDigit(text[i]); ++i, digits = true) number += text[i];
  }
  if (!digits) return {};
  // An exponent counts only with at least one digit. The runtime takes "d" and
  // "D" for its letter as well as "e" and "E"; strtod reads only the latter.
  if (i < text.size() && IsExponentLetter(text[i])) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    if (j < text.size() && IsDigit(text[j])) {
      for (; j < text.size() && IsDigit(text[j]); ++j) exponent += text[j];
      number += exponent;
    }
  }
  return number;
}

locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  return c;
}

}  // namespace

double ParseDouble(std::u16string_view text) {
  text = text.substr(0, text.find(u'\0'));
  // Every unit gives at least one byte, so no more units are needed.
  std::string narrow = platform::ToNarrow(text.substr(0, kMaxBytes), static_cast<UINT>(_getmbcp()));
  if (narrow.size() > kMaxBytes) narrow.resize(kMaxBytes);
  const std::string number = NumberPrefix(narrow);
  if (number.empty()) return 0.0;
  return strtod_l(number.c_str(), nullptr, CLocale());
}
