#pragma once
// Code pages, as Windows converts them: 0 (the ANSI code page), 65001 (UTF-8),
// 1252, 932, 936, 949 and 950. With flags 0 an unmappable character becomes '?'
// and the call succeeds; an unknown code page gives 0 (ERROR_INVALID_PARAMETER);
// invalid UTF-8 gives U+FFFD. GetACP is 1252 and _getmbcp 0 unless a test or the
// environment (ZORAL_ACP, ZORAL_MBCP) sets them.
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
// Lengths in units; -1 = up to and including the NUL. A zero output size asks
// for the size needed.
ZORAL_API int MultiByteToWideChar(UINT codepage, DWORD flags, LPCSTR src, int srcLen, LPWSTR dst, int dstLen);
ZORAL_API int WideCharToMultiByte(UINT codepage, DWORD flags, LPCWSTR src, int srcLen, LPSTR dst, int dstLen,
                                  LPCSTR defaultChar, BOOL* usedDefault);
// Lower-cases in place in the ANSI code page; returns its argument.
ZORAL_API LPSTR CharLowerA(LPSTR text);
ZORAL_API LONG _wtol(const WCHAR* text);
}

// The Windows C runtime's "C" locale conversions between 8-bit text and 16-bit
// units: bytes map one to one to units 0-255; a unit above 255 has no narrow form
// (mbstowcs/wcstombs return (size_t)-1 there). Overloads of the C functions for
// 16-bit wide text.
ZORAL_API std::size_t mbstowcs(WCHAR* dst, const char* src, std::size_t count);
ZORAL_API std::size_t wcstombs(char* dst, const WCHAR* src, std::size_t count);

namespace platform {

// Sets the process's ANSI code page (tests and tools).
ZORAL_API void SetACP(UINT codepage);

// Whole-string conversions through the functions above (empty on failure).
ZORAL_API std::u16string ToWide(std::string_view text, UINT codepage);
ZORAL_API std::string ToNarrow(std::u16string_view text, UINT codepage);
ZORAL_API std::u16string Utf8ToWide(std::string_view text);
ZORAL_API std::string WideToUtf8(std::u16string_view text);

}  // namespace platform
