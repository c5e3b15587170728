#include "platform/win32/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>

#include "platform/win32/error.h"

static_assert(std::endian::native == std::endian::little, "UTF-16 text is exchanged with iconv as UTF-16LE");

namespace {

constexpr DWORD kErrorInvalidFlags = 1004;
constexpr DWORD kErrorNoUnicodeTranslation = 1113;

constexpr char16_t kReplacement = 0xFFFD;

struct CodePageInfo {
  UINT id;
  const char* iconvName;
  bool doubleByte;
  char16_t unicodeDefault;  // what an undecodable byte sequence becomes
};

constexpr std::array<CodePageInfo, 5> kCodePages{{
    {1252, "CP1252", false, u'?'},
    {932, "CP932", true, 0x30FB},  // KATAKANA MIDDLE DOT, as Windows answers for Japanese
    {936, "CP936", true, u'?'},
    {949, "CP949", true, u'?'},
    {950, "CP950", true, u'?'},
}};

const CodePageInfo* FindCodePage(UINT id) {
  for (const auto& info : kCodePages)
    if (info.id == id) return &info;
  return nullptr;
}

bool IsSupported(UINT id) { return id == CP_UTF8 || FindCodePage(id) != nullptr; }

// Bytes 1252 leaves undefined; Windows maps them to the C1 control of the same value.
bool IsUndefinedIn1252(unsigned value) {
  return value == 0x81 || value == 0x8D || value == 0x8F || value == 0x90 || value == 0x9D;
}

bool IsLeadByte(UINT id, unsigned char b) {
  if (id == 932) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  const CodePageInfo* info = FindCodePage(id);
  return info && info->doubleByte && b >= 0x81 && b <= 0xFE;
}

std::optional<long> EnvNumber(const char* name) {
  const char* text = std::getenv(name);
  if (!text || !*text) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  long value = std::strtol(text, &end, 10);
  if (*end != '\0' || errno != 0) return std::nullopt;
  return value;
}

// The ANSI code page: 1252 unless ZORAL_ACP names a supported one at first use.
std::atomic<UINT>& AnsiCodePage() {
  static std::atomic<UINT> cp{[] {
    auto env = EnvNumber("ZORAL_ACP");
    return env && *env > 0 && IsSupported(static_cast<UINT>(*env)) ? static_cast<UINT>(*env) : 1252u;
  }()};
  return cp;
}

// What _setmbcp stores for a request: 0 for the single-byte setting, the ANSI
// code page for _MB_CP_ANSI (-3) and _MB_CP_LOCALE (-4), a supported code page
// as it is.
std::optional<int> MultibyteSetting(long request) {
  if (request == 0) return 0;
  if (request == -3 || request == -4) return static_cast<int>(GetACP());
  if (request > 0 && IsSupported(static_cast<UINT>(request))) return static_cast<int>(request);
  return std::nullopt;
}

std::atomic<int>& MultibyteCodePage() {
  static std::atomic<int> cp{[] {
    auto env = EnvNumber("ZORAL_MBCP");
    return env ? MultibyteSetting(*env).value_or(0) : 0;
  }()};
  return cp;
}

std::optional<UINT> Resolve(UINT codepage) {
  if (codepage == CP_ACP) return GetACP();
  if (IsSupported(codepage)) return codepage;
  return std::nullopt;
}

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// ---- UTF-8, by hand: Windows' replacement of each ill-formed sequence (its
// longest valid beginning) by one U+FFFD.

std::optional<std::u16string> DecodeUtf8(std::string_view in, bool strict) {
  std::u16string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    auto b0 = static_cast<unsigned char>(in[i]);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    int length = 0;
    unsigned lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) length = 2;
    else if (b0 >= 0xE0 && b0 <= 0xEF) {
      length = 3;
      if (b0 == 0xE0) lo = 0xA0;
      if (b0 == 0xED) hi = 0x9F;  // no encoded surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      length = 4;
      if (b0 == 0xF0) lo = 0x90;
      if (b0 == 0xF4) hi = 0x8F;
    }
    char32_t code = length == 2 ? (b0 & 0x1F) : length == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    int valid = length == 0 ? 0 : 1;
    for (; valid > 0 && valid < length && i + valid < in.size(); ++valid) {
      auto b = static_cast<unsigned char>(in[i + valid]);
      if (b < (valid == 1 ? lo : 0x80) || b > (valid == 1 ? hi : 0xBF)) break;
      code = (code << 6) | (b & 0x3F);
    }
    if (length == 0 || valid < length) {
      if (strict) return std::nullopt;
      out.push_back(kReplacement);
      i += std::max(valid, 1);
      continue;
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
    i += length;
  }
  return out;
}

// A lone surrogate becomes U+FFFD, as Windows writes it.
std::string EncodeUtf8(std::u16string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    char32_t code = in[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = kReplacement;
    }
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (code >> 18)));
      out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return out;
}

// ---- The other code pages, through iconv.

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv cannot convert ") + from);
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // Back to the initial shift state, as a converter just opened.
  void Reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

  // Converts `in`, appending to `out`. Where iconv stops at a sequence it cannot
  // convert (or an incomplete one at the end), `substitute(offset, out)` appends
  // what stands for it and returns how many input bytes it covers; 0 ends the
  // conversion as failed.
  bool Convert(std::string_view in, std::string& out,
               const std::function<std::size_t(std::size_t, std::string&)>& substitute) {
    std::size_t pos = 0;
    char chunk[1024];
    while (pos < in.size()) {
      char* src = const_cast<char*>(in.data() + pos);
      std::size_t srcLeft = in.size() - pos;
      char* dst = chunk;
      std::size_t dstLeft = sizeof chunk;
      std::size_t result = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      int error = errno;
      out.append(chunk, static_cast<std::size_t>(dst - chunk));
      pos = in.size() - srcLeft;
      if (result != static_cast<std::size_t>(-1) || error == E2BIG) continue;
      std::size_t covered = substitute(pos, out);
      if (covered == 0) return false;
      pos += covered;
      Reset();
    }
    return true;
  }

 private:
  iconv_t cd_;
};

enum class Direction { kToUnicode, kFromUnicode };

// A converter for one conversion. Opening one loads the code page's tables,
// which costs far more than converting a short text, so each thread keeps the
// converters it opened, one per code page and direction, and resets one before
// lending it out. A lent converter is out of the cache until it comes back, so
// threads and nested conversions never share one.
class LentIconv {
 public:
  LentIconv(const CodePageInfo& cp, Direction direction) : slot_(Slot(cp, direction)), cd_(std::move(slot_)) {
    if (cd_) {
      cd_->Reset();
    } else if (direction == Direction::kToUnicode) {
      cd_ = std::make_unique<Iconv>("UTF-16LE", cp.iconvName);
    } else {
      cd_ = std::make_unique<Iconv>(cp.iconvName, "UTF-16LE");
    }
  }
  ~LentIconv() {
    if (!slot_) slot_ = std::move(cd_);
  }
  LentIconv(const LentIconv&) = delete;
  LentIconv& operator=(const LentIconv&) = delete;

  Iconv& operator*() const { return *cd_; }
  Iconv* operator->() const { return cd_.get(); }

 private:
  static std::unique_ptr<Iconv>& Slot(const CodePageInfo& cp, Direction direction) {
    thread_local std::array<std::unique_ptr<Iconv>, kCodePages.size() * 2> slots;
    const auto index = static_cast<std::size_t>(&cp - kCodePages.data());
    return slots[index * 2 + (direction == Direction::kToUnicode ? 0 : 1)];
  }

  std::unique_ptr<Iconv>& slot_;
  std::unique_ptr<Iconv> cd_;
};

void AppendUnit(std::string& out, char16_t unit) {
  out.push_back(static_cast<char>(unit & 0xFF));
  out.push_back(static_cast<char>(unit >> 8));
}

std::u16string UnitsFromBytes(const std::string& bytes) {
  std::u16string units(bytes.size() / 2, u'\0');
  std::memcpy(units.data(), bytes.data(), units.size() * 2);
  return units;
}

// An undecodable lead byte takes its trail byte with it unless that byte could
// never be a trail byte (below 0x40: controls, digits, most punctuation), so a
// stray lead byte does not swallow a line break.
std::size_t UndecodableLength(const CodePageInfo& cp, std::string_view in, std::size_t pos) {
  auto b = static_cast<unsigned char>(in[pos]);
  if (!IsLeadByte(cp.id, b) || pos + 1 >= in.size()) return 1;
  return static_cast<unsigned char>(in[pos + 1]) >= 0x40 ? 2 : 1;
}

std::optional<std::u16string> DecodeWithIconv(const CodePageInfo& cp, std::string_view in, bool strict) {
  LentIconv cd(cp, Direction::kToUnicode);
  std::string bytes;
  bytes.reserve(in.size() * 2);
  bool ok = cd->Convert(in, bytes, [&](std::size_t pos, std::string& out) -> std::size_t {
    auto b = static_cast<unsigned char>(in[pos]);
    if (cp.id == 1252 && IsUndefinedIn1252(b)) {
      AppendUnit(out, b);
      return 1;
    }
    if (strict) return 0;
    AppendUnit(out, cp.unicodeDefault);
    return UndecodableLength(cp, in, pos);
  });
  if (!ok) return std::nullopt;
  return UnitsFromBytes(bytes);
}

std::string EncodeWithIconv(const CodePageInfo& cp, std::u16string_view in, std::string_view defaultChar,
                            bool& usedDefault) {
  LentIconv cd(cp, Direction::kFromUnicode);
  std::string_view bytes(reinterpret_cast<const char*>(in.data()), in.size() * 2);
  std::string out;
  out.reserve(in.size());
  // Each unit iconv cannot write stands alone: a surrogate pair of a character
  // the code page lacks gives two default characters.
  cd->Convert(bytes, out, [&](std::size_t pos, std::string& o) -> std::size_t {
    char16_t unit = in[pos / 2];
    if (cp.id == 1252 && IsUndefinedIn1252(unit)) {
      o.push_back(static_cast<char>(unit));
    } else {
      o.append(defaultChar);
      usedDefault = true;
    }
    return 2;
  });
  return out;
}

// 1252 and UTF-16 agree on 0x00-0x7F, so a text that stays below 0x80 is
// widened or narrowed unit by unit, as iconv would: most texts through here are
// names and numbers, and a converter costs far more than they do.
template <class Unit>
bool IsAscii(std::basic_string_view<Unit> text) {
  unsigned above = 0;
  for (Unit unit : text) above |= static_cast<unsigned>(unit) & ~0x7Fu;
  return above == 0;
}

std::optional<std::u16string> Decode(UINT codepage, std::string_view in, bool strict) {
  if (codepage == CP_UTF8) return DecodeUtf8(in, strict);
  if (codepage == 1252 && IsAscii(in)) return std::u16string(in.begin(), in.end());
  return DecodeWithIconv(*FindCodePage(codepage), in, strict);
}

// The caller's default character: its first character (two bytes for a lead
// byte and its trail byte in a double-byte code page).
std::string_view DefaultCharacter(UINT codepage, LPCSTR defaultChar) {
  if (!defaultChar) return "?";
  bool pair = IsLeadByte(codepage, static_cast<unsigned char>(defaultChar[0])) && defaultChar[1] != '\0';
  return std::string_view(defaultChar, pair ? 2 : 1);
}

std::string Encode(UINT codepage, std::u16string_view in, LPCSTR defaultChar, bool& usedDefault) {
  if (codepage == CP_UTF8) return EncodeUtf8(in);
  if (codepage == 1252 && IsAscii(in)) return std::string(in.begin(), in.end());
  return EncodeWithIconv(*FindCodePage(codepage), in, DefaultCharacter(codepage, defaultChar), usedDefault);
}

// Copies a converted text out with Windows' size rules.
template <class Text, class Unit>
int Deliver(const Text& text, Unit* dst, int dstLen) {
  if (dstLen == 0) return static_cast<int>(text.size());
  std::size_t fits = std::min(text.size(), static_cast<std::size_t>(dstLen));
  std::copy_n(text.data(), fits, dst);
  if (fits < text.size()) return Fail(ERROR_INSUFFICIENT_BUFFER);
  return static_cast<int>(text.size());
}

// Runs a conversion at the C border: memory shortage and a converter that
// cannot be opened become Windows errors.
template <class Body>
int Guarded(Body body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  } catch (const std::exception&) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
}

template <class Unit>
bool BadBuffers(const Unit* src, int srcLen, const void* dst, int dstLen) {
  return !src || srcLen == 0 || srcLen < -1 || dstLen < 0 || (dstLen > 0 && !dst);
}

unsigned char Lower1252(unsigned char b) {
  if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) return b + 0x20;
  switch (b) {
    case 0x8A: return 0x9A;  // S with caron
    case 0x8C: return 0x9C;  // OE
    case 0x8E: return 0x9E;  // Z with caron
    case 0x9F: return 0xFF;  // Y with diaeresis
    default: return b;
  }
}

unsigned char LowerAscii(unsigned char b) { return b >= 'A' && b <= 'Z' ? b + 0x20 : b; }

}  // namespace

UINT GetACP() { return AnsiCodePage().load(); }

int _getmbcp() { return MultibyteCodePage().load(); }

int _setmbcp(int codepage) {
  auto setting = MultibyteSetting(codepage);
  if (!setting) {
    errno = EINVAL;
    return -1;
  }
  MultibyteCodePage().store(*setting);
  return 0;
}

int _ismbblead(unsigned int c) {
  const int codepage = _getmbcp();
  return codepage != 0 && c <= 0xFF && IsLeadByte(static_cast<UINT>(codepage), static_cast<unsigned char>(c));
}

int MultiByteToWideChar(UINT codepage, DWORD flags, LPCSTR src, int srcLen, LPWSTR dst, int dstLen) {
  if (BadBuffers(src, srcLen, dst, dstLen)) return Fail(ERROR_INVALID_PARAMETER);
  auto cp = Resolve(codepage);
  if (!cp) return Fail(ERROR_INVALID_PARAMETER);
  if (flags & ~(MB_PRECOMPOSED | MB_ERR_INVALID_CHARS)) return Fail(kErrorInvalidFlags);
  std::string_view in(src, srcLen == -1 ? std::strlen(src) + 1 : static_cast<std::size_t>(srcLen));
  return Guarded([&] {
    auto text = Decode(*cp, in, (flags & MB_ERR_INVALID_CHARS) != 0);
    if (!text) return Fail(kErrorNoUnicodeTranslation);
    return Deliver(*text, dst, dstLen);
  });
}

int WideCharToMultiByte(UINT codepage, DWORD flags, LPCWSTR src, int srcLen, LPSTR dst, int dstLen,
                        LPCSTR defaultChar, BOOL* usedDefault) {
  if (BadBuffers(src, srcLen, dst, dstLen)) return Fail(ERROR_INVALID_PARAMETER);
  auto cp = Resolve(codepage);
  if (!cp) return Fail(ERROR_INVALID_PARAMETER);
  if (flags != 0) return Fail(kErrorInvalidFlags);
  if (*cp == CP_UTF8 && (defaultChar || usedDefault)) return Fail(ERROR_INVALID_PARAMETER);
  std::u16string_view in(src, srcLen == -1 ? std::char_traits<char16_t>::length(src) + 1
                                           : static_cast<std::size_t>(srcLen));
  return Guarded([&] {
    bool used = false;
    std::string text = Encode(*cp, in, defaultChar, used);
    if (usedDefault) *usedDefault = used ? TRUE : FALSE;
    return Deliver(text, dst, dstLen);
  });
}

LPSTR CharLowerA(LPSTR text) {
  UINT cp = GetACP();
  auto lower = [cp](unsigned char b) { return cp == 1252 ? Lower1252(b) : LowerAscii(b); };
  // A pointer value below 0x10000 carries a single character instead of a text.
  if (IS_INTRESOURCE(text)) {
    auto value = reinterpret_cast<ULONG_PTR>(text);
    return reinterpret_cast<LPSTR>((value & ~ULONG_PTR{0xFF}) | lower(static_cast<unsigned char>(value)));
  }
  for (char* p = text; *p; ++p) {
    auto b = static_cast<unsigned char>(*p);
    if (IsLeadByte(cp, b) && p[1] != '\0') {
      ++p;  // the trail byte is part of a double-byte character, never a letter
      continue;
    }
    *p = static_cast<char>(lower(b));
  }
  return text;
}

namespace platform {

void SetACP(UINT codepage) {
  if (codepage == CP_ACP || !IsSupported(codepage))
    throw std::invalid_argument("unsupported ANSI code page " + std::to_string(codepage));
  AnsiCodePage().store(codepage);
}

std::u16string ToWide(std::string_view text, UINT codepage) {
  auto cp = Resolve(codepage);
  if (text.empty() || !cp) return {};
  try {
    return Decode(*cp, text, false).value_or(std::u16string());
  } catch (const std::runtime_error&) {
    return {};
  }
}

std::string ToNarrow(std::u16string_view text, UINT codepage) {
  auto cp = Resolve(codepage);
  if (text.empty() || !cp) return {};
  bool used = false;
  try {
    return Encode(*cp, text, nullptr, used);
  } catch (const std::runtime_error&) {
    return {};
  }
}

std::u16string Utf8ToWide(std::string_view text) { return ToWide(text, CP_UTF8); }

std::string WideToUtf8(std::u16string_view text) { return ToNarrow(text, CP_UTF8); }

}  // namespace platform
