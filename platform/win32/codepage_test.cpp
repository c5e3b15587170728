/*
 * Checks the layer's MultiByteToWideChar and WideCharToMultiByte, and the platform::ToWide,
 * ToNarrow, Utf8ToWide and WideToUtf8 helpers, against expected pairs of bytes and UTF-16 text.
 * The pairs cover several code pages and test round trips, default characters for text that has no
 * mapping, replacement of ill-formed input, argument and length rules, and conversion on many
 * threads. The CodePages fixture records the ANSI and multibyte code pages when it is built and
 * puts them back in its destructor, so tests that call platform::SetACP or _setmbcp leave the
 * process as they found it. Other tests check _ismbblead, CharLowerA and the code pages a fresh
 * process reads from its environment.
 */
#include "platform/win32/codepage.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "platform/crt/testing/FreshProcess.h"
#include "platform/win32/error.h"

namespace {

// Last-error value expected when a call is given flags it does not accept, such as MB_COMPOSITE or
// 0x400 below.
constexpr DWORD kErrorInvalidFlags = 1004;
// Last-error value expected when MB_ERR_INVALID_CHARS meets bytes that do not form a character.
constexpr DWORD kErrorNoUnicodeTranslation = 1113;

// Converts with two calls. The first, with no buffer, returns the number of UTF-16 units needed;
// the second fills a string of exactly that size and must return the same count. A first result of
// 0, from empty input or a failure, gives an empty string and skips the second call. The length is
// passed explicitly, so no terminator is counted or written.
std::u16string Decode(UINT cp, std::string_view bytes, DWORD flags = 0) {
  int n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string out(static_cast<std::size_t>(n), u'\0');
  if (n > 0) {
    EXPECT_EQ(MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n), n);
  }
  return out;
}

// Encoding counterpart of Decode, using the same measure-then-fill calls. defaultChar and
// usedDefault go to both calls, so when a filling call is made, usedDefault holds that call's
// answer.
std::string Encode(UINT cp, std::u16string_view text, LPCSTR defaultChar = nullptr, BOOL* usedDefault = nullptr) {
  int n = WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, defaultChar, usedDefault);
  std::string out(static_cast<std::size_t>(n), '\0');
  if (n > 0) {
    EXPECT_EQ(WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), out.data(), n, defaultChar,
                                  usedDefault),
              n);
  }
  return out;
}

// Bytes in a code page and the UTF-16 text they stand for.
struct Encoded {
  UINT cp;
  std::string_view bytes;
  std::u16string_view text;
};

// Restores the process's code pages after a test changes them.
class CodePages : public ::testing::Test {
 protected:
  // Puts back both values captured when the fixture was built, so the next test sees the process's
  // own code pages again.
  ~CodePages() override {
    platform::SetACP(savedAcp_);
    _setmbcp(savedMbcp_);
  }

 private:
  // Captured at construction, before the test body can change either setting.
  UINT savedAcp_ = GetACP();
  int savedMbcp_ = _getmbcp();
};

}  // namespace

// Each entry is checked four ways: decoding and encoding through the raw calls, and again through
// the platform helpers. The table therefore pins both directions for the single-byte, multibyte
// and UTF-8 pages it lists.
TEST(CodePage, RoundTripsEachCodePage) {
  for (auto c : {
           Encoded{1252, "plain ASCII", u"plain ASCII"},
           Encoded{1252, "Caf\xE9 \x80\x9F", u"Caf\u00E9 \u20AC\u0178"},
           Encoded{1252, "\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},
           Encoded{932, "\x93\xFA\x96\x7B\x8C\xEA\xB1", u"\u65E5\u672C\u8A9E\uFF71"},
           Encoded{936, "\xD6\xD0\xCE\xC4", u"\u4E2D\u6587"},
           Encoded{950, "\xA4\xA4\xA4\xE5", u"\u4E2D\u6587"},
           Encoded{949, "\xC7\xD1\xB1\xB9\xBE\xEE", u"\uD55C\uAD6D\uC5B4"},
           Encoded{65001, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"a\u00E9\u20AC\U0001F600"},
       }) {
    EXPECT_EQ(Decode(c.cp, c.bytes), c.text) << c.cp;
    EXPECT_EQ(Encode(c.cp, c.text), c.bytes) << c.cp;
    EXPECT_EQ(platform::ToWide(c.bytes, c.cp), c.text) << c.cp;
    EXPECT_EQ(platform::ToNarrow(c.text, c.cp), c.bytes) << c.cp;
  }
  // Utf8ToWide and WideToUtf8 take no code page. The four UTF-8 bytes correspond to the two-unit
  // surrogate pair, written here unit by unit.
  EXPECT_EQ(platform::Utf8ToWide("\xF0\x9F\x98\x80"), u"\xD83D\xDE00");
  EXPECT_EQ(platform::WideToUtf8(u"\xD83D\xDE00"), "\xF0\x9F\x98\x80");
}

// Each unit a code page cannot represent becomes the default character. That is '?' unless
// defaultChar gives another, and usedDefault reports whether any substitution happened.
TEST(CodePage, UnmappableUnitsBecomeTheDefaultCharacter) {
  struct Case {
    UINT cp;
    std::u16string_view text;
    LPCSTR defaultChar;
    std::string_view bytes;
    BOOL used;
  };
  for (auto c : {
           // The rows cover a text that maps fully, which must report FALSE. They also cover a
           // unit with no mapping, a surrogate pair (one default per unit), a lone high surrogate,
           // a custom one-byte default, a mix of mapped and unmapped units in 932, and a two-byte
           // default for 932.
           Case{1252, u"Caf\u00E9", nullptr, "Caf\xE9", FALSE},
           Case{1252, u"a\u65E5b", nullptr, "a?b", TRUE},
           Case{1252, u"\U0001F600", nullptr, "??", TRUE},  // one per unit of the pair
           Case{1252, u"\xD800x", nullptr, "?x", TRUE},
           Case{1252, u"\u0416", "*", "*", TRUE},
           Case{932, u"\u0416\u00E9", nullptr, "\x84\x47?", TRUE},
           Case{932, u"\u00E9", "\x81\x45", "\x81\x45", TRUE},
           Case{936, u"\uD55C", nullptr, "?", TRUE},
       }) {
    // Neither TRUE nor FALSE, so the check below fails if the call leaves the flag unwritten.
    BOOL used = 7;
    EXPECT_EQ(Encode(c.cp, c.text, c.defaultChar, &used), c.bytes) << c.cp;
    EXPECT_EQ(used, c.used) << c.cp;
  }
  // ToNarrow takes no default character and substitutes '?' the same way.
  EXPECT_EQ(platform::ToNarrow(u"x\u65E5", 1252), "x?");
  // UTF-8 has no default character; a lone surrogate is written as U+FFFD.
  EXPECT_EQ(Encode(CP_UTF8, u"a\xDC00"), "a\xEF\xBF\xBD");
  // Passing usedDefault with CP_UTF8 makes the call return 0 with ERROR_INVALID_PARAMETER, even
  // for the plain input "a".
  BOOL used = FALSE;
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, nullptr, 0, nullptr, &used), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Without flags, bad input decodes to replacement output instead of failing. UTF-8 gives U+FFFD,
// 932 gives U+30FB, and 936, 949 and 950 give '?', as the table expects. The same bytes with
// MB_ERR_INVALID_CHARS make the call return 0 with kErrorNoUnicodeTranslation.
TEST(CodePage, IllFormedInputGivesReplacementCharacters) {
  for (auto c : {
           // In the UTF-8 rows a truncated sequence yields one U+FFFD, even when followed by
           // another byte such as 'z'. An overlong form, an encoded surrogate or a value above
           // U+10FFFF yields one U+FFFD per byte: 2, 3 and 4 here.
           Encoded{65001, "a\x80z", u"a\uFFFDz"},
           Encoded{65001, "\xC3", u"\uFFFD"},
           Encoded{65001, "\xE2\x82z", u"\uFFFDz"},        // a truncated sequence is one character
           Encoded{65001, "\xC0\xAF", u"\uFFFD\uFFFD"},     // overlong
           Encoded{65001, "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
           Encoded{65001, "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
           Encoded{65001, "\xF0\x9F\x98", u"\uFFFD"},
           Encoded{932, "a\x82", u"a\u30FB"},         // lead byte at the end
           Encoded{932, "\x82\nb", u"\u30FB\nb"},      // the line break is kept
           Encoded{932, "\x80\xA0", u"\u30FB\u30FB"},  // undefined single bytes
           Encoded{936, "\xD6", u"?"},
           Encoded{949, "x\xC7", u"x?"},
           Encoded{950, "\xA4", u"?"},
       }) {
    EXPECT_EQ(Decode(c.cp, c.bytes), c.text) << c.cp << " " << testing::PrintToString(std::string(c.bytes));
    // Cleared first, so the check below sees the error this call sets and not one left by an
    // earlier call.
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(c.cp, MB_ERR_INVALID_CHARS, c.bytes.data(), static_cast<int>(c.bytes.size()),
                                  nullptr, 0),
              0);
    EXPECT_EQ(GetLastError(), kErrorNoUnicodeTranslation);
  }
  // The bytes 1252 leaves undefined are not errors: Windows maps them through.
  EXPECT_EQ(Decode(1252, "\x81", MB_ERR_INVALID_CHARS), u"\u0081");
}

// Each of the five listed code pages is refused by both raw calls with ERROR_INVALID_PARAMETER.
// The helpers then return empty strings.
TEST(CodePage, RejectsUnknownCodePagesAndBadArguments) {
  WCHAR wide[8];
  char narrow[8];
  for (UINT cp : {1u, 437u, 1251u, 20127u, 54936u}) {
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(cp, 0, "abc", -1, wide, 8), 0) << cp;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(cp, 0, u"abc", -1, narrow, 8, nullptr, nullptr), 0) << cp;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(platform::ToWide("abc", cp), u"");
    EXPECT_EQ(platform::ToNarrow(u"abc", cp), "");
  }
  // Argument checks for MultiByteToWideChar, each expected to return 0 with the given error. The
  // rows are a zero source length, a null source, a length below -1, a null destination with a
  // nonzero size, a negative destination size, and a flag that is not accepted.
  struct Case {
    LPCSTR src;
    int srcLen;
    LPWSTR dst;
    int dstLen;
    DWORD flags;
    DWORD error;
  };
  for (auto c : {Case{"abc", 0, wide, 8, 0, static_cast<DWORD>(ERROR_INVALID_PARAMETER)},
                 Case{nullptr, -1, wide, 8, 0, static_cast<DWORD>(ERROR_INVALID_PARAMETER)},
                 Case{"abc", -2, wide, 8, 0, static_cast<DWORD>(ERROR_INVALID_PARAMETER)},
                 Case{"abc", -1, nullptr, 8, 0, static_cast<DWORD>(ERROR_INVALID_PARAMETER)},
                 Case{"abc", -1, wide, -1, 0, static_cast<DWORD>(ERROR_INVALID_PARAMETER)},
                 Case{"abc", -1, wide, 8, 0x2 /* MB_COMPOSITE */, kErrorInvalidFlags}}) {
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(1252, c.flags, c.src, c.srcLen, c.dst, c.dstLen), 0);
    EXPECT_EQ(GetLastError(), c.error);
  }
  SetLastError(0);
  // WideCharToMultiByte does not accept 0x400 either, and reports kErrorInvalidFlags.
  EXPECT_EQ(WideCharToMultiByte(1252, 0x400, u"abc", -1, narrow, 8, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), kErrorInvalidFlags);
}

TEST(CodePage, LengthsFollowWindowsRules) {
  // -1 counts the terminator and writes it; an explicit length does neither.
  EXPECT_EQ(MultiByteToWideChar(932, 0, "\x93\xFA" "a", -1, nullptr, 0), 3);
  EXPECT_EQ(MultiByteToWideChar(932, 0, "\x93\xFA" "a", 3, nullptr, 0), 2);
  // Encoding the same two units with -1 needs 4 bytes: 2 for the first unit, 1 for 'a' and 1 for
  // the terminator.
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"\u65E5a", -1, nullptr, 0, nullptr, nullptr), 4);
  // A surrogate pair passed as its two units encodes to one four-byte UTF-8 sequence.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\U0001F600", 2, nullptr, 0, nullptr, nullptr), 4);

  // Prefilled with 'x', so the checks can see exactly which elements a call wrote.
  WCHAR wide[4] = {u'x', u'x', u'x', u'x'};
  // With -1 and room for 3, the terminator is written as the third unit and wide[3] keeps its 'x'.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "ab", -1, wide, 3), 3);
  EXPECT_EQ(std::u16string_view(wide, 3), std::u16string_view(u"ab\0", 3));
  EXPECT_EQ(wide[3], u'x');
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "a\0b", 3, wide, 3), 3);  // embedded NUL kept
  EXPECT_EQ(std::u16string_view(wide, 3), std::u16string_view(u"a\0b", 3));

  SetLastError(0);
  // "abc" with -1 needs 4 units, so a buffer of 3 makes the call fail with
  // ERROR_INSUFFICIENT_BUFFER.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, wide, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  char narrow[4] = {};
  SetLastError(0);
  // Each of the two units needs two UTF-8 bytes, 4 in all, so 3 is too small and 4 is exactly
  // enough.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00E9\u00E9", 2, narrow, 3, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00E9\u00E9", 2, narrow, 4, nullptr, nullptr), 4);

  // Empty input gives an empty string. An embedded NUL passes through the helper when the
  // string_view carries the length 3.
  EXPECT_EQ(platform::ToWide("", 1252), u"");
  EXPECT_EQ(platform::ToWide(std::string_view("a\0b", 3), 1252), std::u16string_view(u"a\0b", 3));
}

TEST_F(CodePages, AnsiCodePageIsSettable) {
  // Before any change, the starting ANSI code page decodes this single byte to one unit.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xE9", 1, nullptr, 0), 1);
  platform::SetACP(932);
  EXPECT_EQ(GetACP(), 932u);
  EXPECT_EQ(Decode(CP_ACP, "\x93\xFA"), u"\u65E5");
  EXPECT_EQ(platform::ToNarrow(u"\u65E5", CP_ACP), "\x93\xFA");
  EXPECT_THROW(platform::SetACP(437), std::invalid_argument);
  // CP_ACP itself is not a page SetACP accepts, and neither refusal changes the page.
  EXPECT_THROW(platform::SetACP(CP_ACP), std::invalid_argument);
  EXPECT_EQ(GetACP(), 932u);
}

// Each row's mbcp is the state after that request, so a refused request (result -1, errno EINVAL)
// keeps the previous value: 437 leaves 936, -2 leaves 65001 and 1 leaves 932. Request 0 sets 0,
// and -3 takes the ANSI page.
TEST_F(CodePages, MultibyteCodePageAcceptsOnlyKnownSettings) {
  struct Case {
    int request;
    int result;
    int mbcp;  // what _getmbcp answers afterwards
  };
  // Fixes the ANSI page, so request -3 has the known outcome 1252.
  platform::SetACP(1252);
  for (auto c : {Case{936, 0, 936}, Case{437, -1, 936}, Case{0, 0, 0}, Case{65001, 0, 65001}, Case{-2, -1, 65001},
                 Case{-3, 0, 1252}, Case{932, 0, 932}, Case{1, -1, 932}}) {
    // Reset so the check sees only what this _setmbcp call sets.
    errno = 0;
    EXPECT_EQ(_setmbcp(c.request), c.result) << c.request;
    EXPECT_EQ(errno, c.result == 0 ? 0 : EINVAL) << c.request;
    EXPECT_EQ(_getmbcp(), c.mbcp) << c.request;
  }
}

// Lead bytes follow the multibyte code page. With 0, 1252 or 65001, no byte in these rows is a
// lead byte, while 932 and 936 each have their own set, as 0xA5 shows. A value above 0xFF is not a
// lead byte, even though its low byte 0x95 is one in 932.
TEST_F(CodePages, LeadBytesFollowTheMultibyteCodePage) {
  struct Case {
    int mbcp;
    unsigned byte;
    bool lead;
  };
  // The ANSI page is 932, yet mbcp 0 still gives no lead bytes, so the answer follows _setmbcp and
  // not SetACP.
  platform::SetACP(932);
  for (auto c : {Case{0, 0x95, false}, Case{932, 0x95, true}, Case{932, 0xA5, false}, Case{932, 0xFC, true},
                 Case{936, 0xA5, true}, Case{936, 0x5C, false}, Case{1252, 0x95, false}, Case{65001, 0xC3, false},
                 Case{932, 0x195, false}}) {
    // Stops the test if a setting is refused, since the lead-byte check would then concern the
    // wrong page.
    ASSERT_EQ(_setmbcp(c.mbcp), 0);
    EXPECT_EQ(_ismbblead(c.byte) != 0, c.lead) << c.mbcp << " " << c.byte;
  }
}

// Run in a fresh process by the test below, with the variables set.
TEST(CodePageEnvironment, DISABLED_ReadsVariablesAtFirstUse) {
  // These are the values of the only passing row below. Any other page here fails the child, which
  // makes it exit with 1.
  EXPECT_EQ(GetACP(), 932u);
  EXPECT_EQ(_getmbcp(), 936);
}

TEST(CodePageEnvironment, SetsCodePagesOfAFreshProcess) {
  struct Case {
    const char* acp;
    const char* mbcp;
    int exitCode;  // 1: the child saw other code pages
  };
  // Only the first row's values take effect as given. With ACP 437 or MBCP 7 the child sees other
  // pages and exits with 1.
  for (auto c : {Case{"932", "936", 0}, Case{"437", "936", 1}, Case{"932", "7", 1}}) {
    EXPECT_EQ(platform::testing::RunTestInFreshProcess("CodePageEnvironment.DISABLED_ReadsVariablesAtFirstUse",
                                                       {std::string("ZORAL_ACP=") + c.acp,
                                                        std::string("ZORAL_MBCP=") + c.mbcp}),
              c.exitCode)
        << c.acp << " " << c.mbcp;
  }
}

TEST_F(CodePages, CharLowerAFollowsTheAnsiCodePage) {
  struct Case {
    UINT acp;
    std::string_view text;
    std::string_view lowered;
  };
  // 1252 lowers its letters above 0x7F but leaves some bytes, such as 0xD7 and 0xDF, as they are.
  // In 932 and 936 the byte after a lead byte is skipped, so an 'A' or 'Z' in trail position
  // stays. 1252 treats the same bytes as two characters and lowers the second. In 65001 only the
  // ASCII 'X' changes.
  for (auto c : {Case{1252, "ABC xyz 09", "abc xyz 09"},
                 Case{1252, "\xC0\xC9\xD6\xD7\xD8\xDE\xDF", "\xE0\xE9\xF6\xD7\xF8\xFE\xDF"},
                 Case{1252, "\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF"},
                 Case{1252, "\x83\x41Z", "\x83" "az"},
                 Case{932, "\x83\x41Z\xC9", "\x83\x41z\xC9"},  // trail byte 'A' stays
                 Case{936, "\xC7\x5A" "A", "\xC7\x5A" "a"},
                 Case{65001, "\xC3\x89X", "\xC3\x89x"}}) {
    // The page is switched for each row; the fixture restores the original one afterwards.
    platform::SetACP(c.acp);
    std::string text(c.text);
    // Given a string pointer, CharLowerA lowers the string in place and returns the same pointer.
    EXPECT_EQ(CharLowerA(text.data()), text.data());
    EXPECT_EQ(text, c.lowered) << c.acp;
  }
  platform::SetACP(1252);
  // A character packed into the pointer with MAKEINTRESOURCEA is lowered and returned as the
  // pointer's value. 0xC9 shows this also follows 1252.
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(CharLowerA(MAKEINTRESOURCEA('Q'))), static_cast<ULONG_PTR>('q'));
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(CharLowerA(MAKEINTRESOURCEA(0xC9))), 0xE9u);
}

// Eight threads alternate between 932 and 936, and each round-trips the same text 200 times. Each
// thread counts into its own slot, so failures needs no lock, and the expected result is all
// zeros.
TEST(CodePage, ConvertsOnManyThreadsAtOnce) {
  std::vector<std::thread> threads;
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t, &failures] {
      UINT cp = t % 2 ? 932 : 936;
      std::u16string text = u"\u4E2D\u6587\u65E5\u672C";
      for (int i = 0; i < 200; ++i)
        if (platform::ToWide(platform::ToNarrow(text, cp), cp) != text) ++failures[t];
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures, std::vector<int>(8, 0));
}

// A 1252 text below 0x80 is converted without iconv; iconv, which converts the
// same text when one character above 0x7F joins it, is the reference.
TEST(CodePage, AsciiIn1252ConvertsAsIconvDoes) {
  std::string every;
  // Every value from 0 to 0x7F in one string, NUL included.
  for (int b = 0; b < 0x80; ++b) every.push_back(static_cast<char>(b));
  // Each string is converted alone and with one byte above 0x7F appended. Both results must agree
  // on the ASCII part, so both conversion paths yield the same units.
  for (const std::string& ascii : {every, std::string("FontSetting"), std::string(1, '\0'), std::string("0.5")}) {
    // Widening each byte to the unit of the same value is the expected result for text below 0x80.
    const std::u16string wide(ascii.begin(), ascii.end());
    EXPECT_EQ(platform::ToWide(ascii, 1252), wide);
    EXPECT_EQ(platform::ToWide(ascii + "\xE9", 1252), wide + u"\u00E9");
    EXPECT_EQ(platform::ToNarrow(wide, 1252), ascii);
    EXPECT_EQ(platform::ToNarrow(wide + u"\u00E9", 1252), ascii + "\xE9");
    EXPECT_EQ(Decode(1252, ascii), wide);
    // Starts TRUE, so the check proves the encode wrote FALSE.
    BOOL used = TRUE;
    EXPECT_EQ(Encode(1252, wide, nullptr, &used), ascii);
    EXPECT_FALSE(used);
  }
}

// Each thread keeps its converters between conversions: one that stopped at an
// error (a lead byte cut off at the end, refused by MB_ERR_INVALID_CHARS, or a
// lone surrogate at the end) must leave nothing behind for the next one, which
// converts as on a thread that never converted before.
TEST(CodePage, ConversionsAfterAFailedOneAreUnaffected) {
  const Encoded cases[] = {
      {932, "\x93\xFA\x96\x7B", u"\u65E5\u672C"},
      {936, "\xD6\xD0\xCE\xC4", u"\u4E2D\u6587"},
      {949, "\xC7\xD1\xB1\xB9", u"\uD55C\uAD6D"},
      {950, "\xA4\xA4\xA4\xE5", u"\u4E2D\u6587"},
      {1252, "Caf\xE9", u"Caf\u00E9"},
  };
  // For each entry, results from a new thread serve as the reference. Then, twice on this thread,
  // the page goes through a refused and a substituting conversion before the reference conversions
  // are repeated and compared.
  for (const auto& c : cases) {
    // On a fresh thread: converters opened for this conversion alone.
    std::u16string freshText;
    std::string freshBytes;
    std::thread([&] {
      freshText = Decode(c.cp, c.bytes);
      freshBytes = Encode(c.cp, c.text);
    }).join();
    EXPECT_EQ(freshText, c.text) << c.cp;
    EXPECT_EQ(freshBytes, c.bytes) << c.cp;

    // Appending the first byte leaves a cut-off sequence at the end for the multibyte pages. For
    // 1252 that byte, 'C', is a whole character, so the strict call is skipped there.
    const std::string cutOff = std::string(c.bytes) + c.bytes[0];
    // Two rounds, so a failure that follows an earlier failure is checked too.
    for (int round = 0; round < 2; ++round) {
      if (c.cp != 1252) {
        EXPECT_EQ(MultiByteToWideChar(c.cp, MB_ERR_INVALID_CHARS, cutOff.data(), static_cast<int>(cutOff.size()),
                                      nullptr, 0),
                  0)
            << c.cp;
      }
      // Without the strict flag the cut-off byte decodes to a replacement. Only the leading part,
      // which must equal the text, is compared.
      EXPECT_EQ(Decode(c.cp, cutOff).substr(0, c.text.size()), c.text) << c.cp;
      // A lone high surrogate at the end encodes to '?' after the good bytes.
      EXPECT_EQ(Encode(c.cp, std::u16string(c.text) + u'\xD800'), std::string(c.bytes) + "?") << c.cp;
      // Compared with the fresh-thread results, so state left behind by the conversions above
      // would show up here.
      EXPECT_EQ(Decode(c.cp, c.bytes), freshText) << c.cp << " round " << round;
      EXPECT_EQ(Encode(c.cp, c.text), freshBytes) << c.cp << " round " << round;
    }
  }
}
