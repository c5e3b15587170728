#include "timeline/StringUtil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/win32/codepage.h"

namespace {

constexpr std::u16string_view kBackslashMarker = u"&backslash;";

// The text transform reads C escapes inside XML text. Backslashes of the input
// are parked as a marker first, so that the escapes inserted later are not
// doubled, and become escaped backslashes once those are in. A quotation mark
// is met twice and ends as backslash + "&quot;".
constexpr struct {
  std::u16string_view find;
  std::u16string_view replacement;
} kEscapes[] = {
    {u"&", u"&amp;"},
    {u"\\", kBackslashMarker},
    {u"\a", u"\\a"},
    {u"\b", u"\\b"},
    {u"\f", u"\\f"},
    {u"\n", u"\\n"},
    {u"\r", u"\\r"},
    {u"\t", u"\\t"},
    {u"\v", u"\\v"},
    {u"?", u"\\?"},
    {u"'", u"\\'"},
    {u"\"", u"\\\""},
    {kBackslashMarker, u"\\\\"},
    {u"<", u"&lt;"},
    {u">", u"&gt;"},
    {u"\"", u"&quot;"},
};

// The fields of a font as text, in the structure's declaration order; the face
// name follows them.
constexpr LONG LOGFONTA::*kLongFields[] = {
    &LOGFONTA::lfHeight, &LOGFONTA::lfWidth, &LOGFONTA::lfEscapement, &LOGFONTA::lfOrientation, &LOGFONTA::lfWeight,
};
constexpr BYTE LOGFONTA::*kByteFields[] = {
    &LOGFONTA::lfItalic,       &LOGFONTA::lfUnderline,     &LOGFONTA::lfStrikeOut, &LOGFONTA::lfCharSet,
    &LOGFONTA::lfOutPrecision, &LOGFONTA::lfClipPrecision, &LOGFONTA::lfQuality,   &LOGFONTA::lfPitchAndFamily,
};
constexpr std::int32_t kFaceField = std::size(kLongFields) + std::size(kByteFields);

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// The longest start of `face` whose narrow form leaves room for the terminator
// of the face-name member, cut between whole characters so that no double-byte
// character or surrogate pair is split.
std::string FittingFaceName(std::u16string face) {
  constexpr std::size_t kRoom = LF_FACESIZE - 1;
  auto dropLastCharacter = [&face] {
    face.pop_back();
    if (!face.empty() && IsHighSurrogate(face.back())) face.pop_back();
  };
  // Every unit narrows to at least one byte, so more units than bytes never fit.
  if (face.size() > kRoom) {
    face.resize(kRoom + 1);
    dropLastCharacter();
  }
  StringUtil convert;
  std::string narrow = convert.ToNarrow(face);
  while (narrow.size() > kRoom) {
    dropLastCharacter();
    narrow = convert.ToNarrow(face);
  }
  return narrow;
}

}  // namespace

StringUtil::StringUtil() : codePage_(_getmbcp()) {}

std::u16string StringUtil::ToWide(const std::string& text) const {
  if (text.empty()) return {};
  const auto cp = static_cast<UINT>(codePage_);
  int needed = MultiByteToWideChar(cp, MB_PRECOMPOSED, text.c_str(), -1, nullptr, 0);
  if (needed <= 0) return {};
  std::vector<WCHAR> buffer(static_cast<std::size_t>(needed) + 1, u'\0');
  if (MultiByteToWideChar(cp, MB_PRECOMPOSED, text.c_str(), -1, buffer.data(), needed) == 0) return {};
  return buffer.data();
}

std::string StringUtil::ToNarrow(const std::u16string& text) const {
  if (text.empty()) return {};
  const auto cp = static_cast<UINT>(codePage_);
  int needed = WideCharToMultiByte(cp, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::vector<char> buffer(static_cast<std::size_t>(needed) + 1, '\0');
  if (WideCharToMultiByte(cp, 0, text.c_str(), -1, buffer.data(), needed, nullptr, nullptr) == 0) return {};
  return buffer.data();
}

void NarrowToWide(std::u16string& out, std::string_view text) { out = platform::CLocaleWiden(text); }

std::u16string FieldAt(std::u16string text, std::int32_t index, const std::u16string& delimiter) {
  if (text.empty()) return text;
  // An empty delimiter is found at once, where the field began: every field is
  // empty. (The search would never move on, so a negative index, which no
  // count reaches, must not enter it.)
  if (delimiter.empty()) return {};
  std::size_t start = 0;
  std::size_t end = std::u16string::npos;
  for (std::int32_t count = 0;; ++count) {
    end = text.find(delimiter, start);
    if (end == std::u16string::npos || count == index) break;
    start = end + delimiter.size();
    if (start >= text.size()) {
      end = std::u16string::npos;
      break;
    }
  }
  return text.substr(start, end == std::u16string::npos ? end : end - start);
}

std::u16string CommaField(const std::u16string& text, std::int32_t index) { return FieldAt(text, index, u","); }

void ReplaceAll(std::u16string& text, std::u16string_view find, std::u16string_view replacement) {
  if (find.empty()) return;  // would match everywhere
  std::size_t position = 0;
  while ((position = text.find(find, position)) != std::u16string::npos) {
    text.replace(position, find.size(), replacement);
    position += replacement.size();
    if (position >= text.size()) break;
  }
}

void ParseLogFont(LOGFONTA& font, const std::u16string& text) {
  std::int32_t field = 0;
  for (auto member : kLongFields) font.*member = _wtol(CommaField(text, field++).c_str());
  for (auto member : kByteFields) font.*member = static_cast<BYTE>(_wtol(CommaField(text, field++).c_str()));
  std::string face = FittingFaceName(CommaField(text, kFaceField));
  std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), '\0');
  std::copy(face.begin(), face.end(), font.lfFaceName);
}

std::u16string FormatLogFont(const LOGFONTA& font) {
  std::string numbers;
  for (auto member : kLongFields) numbers += std::to_string(font.*member) + ',';
  for (auto member : kByteFields) numbers += std::to_string(font.*member) + ',';
  std::string face(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
  return platform::CLocaleWiden(numbers) + StringUtil().ToWide(face);
}

void EscapeText(std::u16string& text) {
  for (const auto& escape : kEscapes) ReplaceAll(text, escape.find, escape.replacement);
  text = u"{" + text + u"}";
}

LONGLONG SecondsToRefTime(float seconds) {
  return TruncateToRefTime(static_cast<long double>(seconds) * 10000000.0L);
}

LONGLONG TruncateToRefTime(long double units) {
  constexpr long double kLimit = 9223372036854775808.0L;  // 2^63
  if (!(units > -kLimit - 1.0L && units < kLimit)) return INT64_MIN;
  return static_cast<LONGLONG>(units);
}

double DecibelToPowerRatio(float decibels) {
  static const double factor = std::log(10.0) / 10.0;
  return std::exp(decibels * factor);
}

double SmpteToSeconds(double value) {
  // Twelve threes, not 10/3: the frame scale the timing tables were made with.
  constexpr double kFramesToSeconds = 3.333333333333;
  double whole = std::floor(value);
  return whole + (value - whole) * kFramesToSeconds;
}
