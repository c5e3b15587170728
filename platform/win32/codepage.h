#pragma once
// Code pages, as Windows converts them: 0 (the ANSI code page), 65001 (UTF-8),
// 1252, 932, 936, 949 and 950. With flags 0 an unmappable character becomes '?'
// and the call succeeds; an unknown code page gives 0 (ERROR_INVALID_PARAMETER);
// invalid UTF-8 gives U+FFFD. GetACP is 1252 and _getmbcp 0 unless a test or the
// environment (ZORAL_ACP, ZORAL_MBCP) sets them.
//
// Details:
// - To the code page: each UTF-16 unit the code page lacks becomes the default
//   character (so a character outside the BMP gives two); no best-fit mapping.
//   Flags must be 0 (else ERROR_INVALID_FLAGS). UTF-8 takes no default
//   character and no usedDefault (ERROR_INVALID_PARAMETER) and writes a lone
//   surrogate as U+FFFD.
// - From the code page: flags MB_PRECOMPOSED and MB_ERR_INVALID_CHARS (the
//   latter fails with ERROR_NO_UNICODE_TRANSLATION); MB_PRECOMPOSED is accepted
//   with UTF-8 too, so that an ANSI code page of 65001 works with the usual flag.
//   Ill-formed UTF-8 gives one U+FFFD per longest valid beginning of a sequence.
//   In 1252 the bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D give U+0081 etc. (and back).
//   In the double-byte code pages an undecodable byte or pair gives U+30FB for
//   932 and '?' for the others; a lead byte takes the byte after it along unless
//   that byte is below 0x40 (never a trail byte), and a lead byte at the very end
//   gives one such character.
// - _setmbcp takes 0 (single-byte), -3 / -4 (the ANSI code page) and the code
//   pages above, and _getmbcp returns what was set; anything else gives -1 and
//   EINVAL. The environment variables are read at first use; values that these
//   rules reject are ignored.
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/hresult.h"

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_UTF8 = 65001;
inline constexpr DWORD MB_PRECOMPOSED = 0x1;
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;

extern "C" {
ZORAL_API UINT GetACP();
ZORAL_API int _getmbcp();
ZORAL_API int _setmbcp(int codepage);
// Whether the byte `c` begins a double-byte character in the multibyte code page
// (_getmbcp); never with the single-byte setting 0.
ZORAL_API int _ismbblead(unsigned int c);
// Lengths in units; -1 = up to and including the NUL. A zero output size asks
// for the size needed.
ZORAL_API int MultiByteToWideChar(UINT codepage, DWORD flags, LPCSTR src, int srcLen, LPWSTR dst, int dstLen);
ZORAL_API int WideCharToMultiByte(UINT codepage, DWORD flags, LPCWSTR src, int srcLen, LPSTR dst, int dstLen,
                                  LPCSTR defaultChar, BOOL* usedDefault);
// Lower-cases in place in the ANSI code page; returns its argument. 1252 lowers
// ASCII and the Latin capitals (S and Z with caron, OE, Y with diaeresis and
// 0xC0-0xDE but the multiplication sign); other code pages lower ASCII only, and
// double-byte code pages leave both bytes of a double-byte character alone. A
// value below 0x10000 is a single character and comes back lowered.
ZORAL_API LPSTR CharLowerA(LPSTR text);
// Leading C white space, an optional sign, decimal digits; stops at the first
// other unit. Out of range clamps to the LONG limits with errno ERANGE.
ZORAL_API LONG _wtol(const WCHAR* text);
}

// The Windows C runtime's "C" locale conversions between 8-bit text and 16-bit
// units: bytes map one to one to units 0-255; a unit above 255 has no narrow form
// (mbstowcs/wcstombs return (size_t)-1 there). Overloads of the C functions for
// 16-bit wide text.
// `count` is the room in `dst` (units for mbstowcs, bytes for wcstombs); the
// terminator is written only when it fits and is never counted in the result. A
// NULL `dst` returns the length the whole text needs. wcstombs sets errno to
// EILSEQ when it fails; mbstowcs cannot fail (a NULL `src` gives -1 and EINVAL).
ZORAL_API std::size_t mbstowcs(WCHAR* dst, const char* src, std::size_t count);
ZORAL_API std::size_t wcstombs(char* dst, const WCHAR* src, std::size_t count);

namespace platform {

// What the C runtime's "%S" formatting does in the "C" locale: a narrow
// argument of a wide format widens byte by byte (0x00-0xFF become U+0000-U+00FF);
// a wide argument of a narrow format narrows unit by unit and fails (nullopt) on
// a unit above 255, where the C runtime's formatting fails too.
ZORAL_API std::u16string CLocaleWiden(std::string_view text);
ZORAL_API std::optional<std::string> CLocaleNarrow(std::u16string_view text);

}  // namespace platform

namespace platform {

// Sets the process's ANSI code page (tests and tools): one of the code pages
// above but 0; anything else throws std::invalid_argument.
ZORAL_API void SetACP(UINT codepage);

// Whole-string conversions through the functions above, flags 0 (empty on
// failure). Embedded NULs are converted like any other character.
ZORAL_API std::u16string ToWide(std::string_view text, UINT codepage);
ZORAL_API std::string ToNarrow(std::u16string_view text, UINT codepage);
ZORAL_API std::u16string Utf8ToWide(std::string_view text);
ZORAL_API std::string WideToUtf8(std::u16string_view text);

}  // namespace platform
