#pragma once
// Text conversion in the process code page, the small string operations the
// library shares (fields, replacing, the text transform's escaping, fonts as
// text) and its unit conversions (seconds, decibels, "s.ff" times). Every
// module carries this component, the GPU module included, so it depends on the
// platform layer only.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/types.h"
#include "platform/win32/logfont.h"

// Converts between narrow text in one code page and wide text. The code page is
// the C runtime's multibyte code page when the object is made (0 standing for
// the ANSI code page); a later change of that setting does not reach existing
// objects.
class StringUtil {
 public:
  StringUtil();
  virtual ~StringUtil() = default;

  // Both stop at the first zero character. A conversion that the code page
  // rejects gives the empty text.
  std::u16string ToWide(const std::string& text) const;
  std::string ToNarrow(const std::u16string& text) const;

  std::int32_t CodePage() const { return codePage_; }

 private:
  std::int32_t codePage_;
};

// Replaces `out` by `text` widened byte by byte, as the C runtime's "C" locale
// does (bytes 0x00-0xFF become U+0000-U+00FF). For the ASCII names the library
// builds itself; no code page is involved.
void NarrowToWide(std::u16string& out, std::string_view text);

// Field `index` (from 0) of `text` split at `delimiter`. An index past the last
// field gives the last field; a text ending with the delimiter has an empty last
// field. With an empty delimiter every field is empty.
std::u16string FieldAt(std::u16string text, std::int32_t index, const std::u16string& delimiter);
std::u16string CommaField(const std::u16string& text, std::int32_t index);

// Replaces every occurrence of `find`, scanning on after each inserted
// replacement, so a replacement is never searched again.
void ReplaceAll(std::u16string& text, std::u16string_view find, std::u16string_view replacement);

// Fonts as text: the 14 fields of LOGFONTA in declaration order, separated by
// commas and ending with the face name ("-16,0,0,0,400,0,0,0,0,3,2,1,34,Arial").
// Missing fields repeat the last one; the byte fields keep the low 8 bits of
// their numbers; a face name longer than the member holds is cut after its last
// whole character that fits.
void ParseLogFont(LOGFONTA& font, const std::u16string& text);
std::u16string FormatLogFont(const LOGFONTA& font);

// Turns a title or credit text into the text transform's "TextString" form: C
// escapes inside, XML entities outside, wrapped in braces.
void EscapeText(std::u16string& text);

// Seconds to the editing timeline's 100-nanosecond units, truncated toward zero.
LONGLONG SecondsToRefTime(float seconds);
// A count of 100-nanosecond units truncated toward zero. Out of the 64-bit range
// (and for NaN) it gives the "integer indefinite" value INT64_MIN, as the
// processor's conversion does on Windows, instead of undefined behaviour.
LONGLONG TruncateToRefTime(long double units);

// 10^(decibels / 10).
double DecibelToPowerRatio(float decibels);

// Seconds and frames at 30 frames a second ("s.ff", so 2.15 is 2.5 seconds) to
// seconds.
double SmpteToSeconds(double value);
