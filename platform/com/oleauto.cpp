/*
 * Implements BSTRs and VARIANTs. A BSTR is one malloc block holding a 32-bit byte count, the text
 * and a two-byte NUL; the BSTR points just past the count, so length queries read the four bytes
 * before it and frees start there. VariantChangeType turns a by-reference source into a by-value
 * view with Dereferenced, maps std::bad_alloc to E_OUTOFMEMORY in ConvertAtBorder, and lets
 * Convert pick the target family. Numbers travel between types as long double. The result is built
 * in a local variant and moved into the destination only after both conversion and clearing
 * succeed.
 */
#include "platform/com/oleauto.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

#include "platform/base/fault.h"
#include "platform/com/DecimalText.h"

// ---- BSTR

namespace {

// The size of the byte-count header; BlockOf subtracts it to get back from a BSTR to its block.
constexpr std::size_t kPrefix = sizeof(std::uint32_t);

// One block: the byte length, the text, a terminating NUL unit. `data` may be
// NULL for a zero-filled text.
BSTR AllocateBytes(const void* data, UINT bytes) {
  // Every allocation path goes through here, VariantCopy and ToText included, so an injected
  // SysAllocString failure reaches them all.
  if (platform::fault::Take("SysAllocString")) return nullptr;
  // Keeps the whole block within 32 bits: the largest accepted byte count is 0xFFFFFFF9, and
  // 0xFFFFFFFA plus the 4-byte header and 2-byte NUL would pass 0xFFFFFFFF.
  if (bytes > std::numeric_limits<std::uint32_t>::max() - kPrefix - sizeof(OLECHAR)) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + bytes + sizeof(OLECHAR)));
  if (!block) return nullptr;
  // The header holds bytes, not characters; SysStringLen divides by two.
  std::uint32_t length = bytes;
  std::memcpy(block, &length, kPrefix);
  if (data)
    std::memcpy(block + kPrefix, data, bytes);
  else
    std::memset(block + kPrefix, 0, bytes);
  // Two zero bytes follow the text even when the byte count is odd, as it can be from
  // SysAllocStringByteLen, so a wide reader always finds a terminator.
  block[kPrefix + bytes] = block[kPrefix + bytes + 1] = 0;
  return reinterpret_cast<BSTR>(block + kPrefix);
}

unsigned char* BlockOf(BSTR s) { return reinterpret_cast<unsigned char*>(s) - kPrefix; }

// On a failed allocation *p is left untouched and FALSE is returned; the old string is freed only
// once the new one exists.
BOOL Replace(BSTR* p, BSTR fresh) {
  if (!fresh) return FALSE;
  SysFreeString(*p);
  *p = fresh;
  return TRUE;
}

}  // namespace

BSTR SysAllocString(const OLECHAR* s) {
  // A null source gives a null BSTR, not an empty one.
  if (!s) return nullptr;
  return SysAllocStringLen(s, static_cast<UINT>(WideLength(s)));
}

BSTR SysAllocStringLen(const OLECHAR* s, UINT len) {
  // Rejects lengths whose byte count would not fit in UINT, for example 0x80000000 characters.
  if (len > std::numeric_limits<UINT>::max() / sizeof(OLECHAR)) return nullptr;
  return AllocateBytes(s, len * static_cast<UINT>(sizeof(OLECHAR)));
}

BSTR SysAllocStringByteLen(const char* s, UINT bytes) { return AllocateBytes(s, bytes); }

INT SysReAllocString(BSTR* p, const OLECHAR* s) {
  // A null source becomes a zero-length BSTR: AllocateBytes zero-fills zero bytes and still writes
  // the NUL.
  return SysReAllocStringLen(p, s, s ? static_cast<UINT>(WideLength(s)) : 0);
}

// The new text is copied before the old one is freed, so `s` may point into *p.
INT SysReAllocStringLen(BSTR* p, const OLECHAR* s, UINT len) {
  if (!p) return FALSE;
  return Replace(p, SysAllocStringLen(s, len));
}

void SysFreeString(BSTR s) {
  // Frees from the block start that malloc returned, not from the BSTR pointer.
  if (s) std::free(BlockOf(s));
}

// An odd byte count rounds down; 5 bytes read as 2 characters.
UINT SysStringLen(BSTR s) { return SysStringByteLen(s) / sizeof(OLECHAR); }

UINT SysStringByteLen(BSTR s) {
  // A null BSTR reads as length 0, so null and empty texts behave alike everywhere lengths are
  // read.
  if (!s) return 0;
  std::uint32_t bytes = 0;
  std::memcpy(&bytes, BlockOf(s), kPrefix);
  return bytes;
}

std::size_t WideLength(const OLECHAR* s) { return s ? std::char_traits<OLECHAR>::length(s) : 0; }

// ---- VARIANT

namespace {

// Accepts vt values 0 through 14 and the range VT_I1 through VT_UINT; callers strip VT_BYREF
// first, so any other bit makes the type unknown.
bool IsKnownType(VARTYPE vt) { return vt <= 14 || (vt >= VT_I1 && vt <= VT_UINT); }

// RangeOf, IntegerOf and StoreInteger all fall through to the 64-bit unsigned case, so they may be
// called only for types this accepts.
bool IsIntegerType(VARTYPE vt) {
  switch (vt) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4:
    case VT_INT: case VT_UINT: case VT_I8: case VT_UI8:
      return true;
    default:
      return false;
  }
}

// Every integer and every double fits a long double exactly, so it carries any
// source value to any numeric target.
using Number = long double;

struct IntegerRange {
  Number min, max;
};

template <class T>
constexpr IntegerRange RangeOf() {
  return {static_cast<Number>(std::numeric_limits<T>::min()), static_cast<Number>(std::numeric_limits<T>::max())};
}

// VT_INT and VT_UINT are treated as 32-bit; the default case is VT_UI8.
IntegerRange RangeOf(VARTYPE vt) {
  switch (vt) {
    case VT_I1: return RangeOf<std::int8_t>();
    case VT_UI1: return RangeOf<std::uint8_t>();
    case VT_I2: return RangeOf<std::int16_t>();
    case VT_UI2: return RangeOf<std::uint16_t>();
    case VT_I4: case VT_INT: return RangeOf<std::int32_t>();
    case VT_UI4: case VT_UINT: return RangeOf<std::uint32_t>();
    case VT_I8: return RangeOf<std::int64_t>();
    default: return RangeOf<std::uint64_t>();
  }
}

Number IntegerOf(const VARIANT& v) {
  switch (v.vt) {
    case VT_I1: return v.cVal;
    case VT_UI1: return v.bVal;
    case VT_I2: return v.iVal;
    case VT_UI2: return v.uiVal;
    case VT_I4: return v.lVal;
    case VT_INT: return v.intVal;
    case VT_UI4: return v.ulVal;
    case VT_UINT: return v.uintVal;
    case VT_I8: return static_cast<Number>(v.llVal);
    default: return static_cast<Number>(v.ullVal);
  }
}

// The casts are exact only because ToInteger has already rounded n and checked it against
// RangeOf(vt).
void StoreInteger(VARIANT& v, VARTYPE vt, Number n) {
  v.vt = vt;
  switch (vt) {
    case VT_I1: v.cVal = static_cast<CHAR>(n); break;
    case VT_UI1: v.bVal = static_cast<BYTE>(n); break;
    case VT_I2: v.iVal = static_cast<SHORT>(n); break;
    case VT_UI2: v.uiVal = static_cast<USHORT>(n); break;
    case VT_I4: v.lVal = static_cast<LONG>(n); break;
    case VT_INT: v.intVal = static_cast<INT>(n); break;
    case VT_UI4: v.ulVal = static_cast<ULONG>(n); break;
    case VT_UINT: v.uintVal = static_cast<UINT>(n); break;
    case VT_I8: v.llVal = static_cast<LONGLONG>(n); break;
    default: v.ullVal = static_cast<ULONGLONG>(n); break;
  }
}

// A space or any of tab, line feed, vertical tab, form feed and carriage return.
bool IsBlank(OLECHAR c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// The length comes from the BSTR header, so embedded NULs stay in the view, where NumberText then
// rejects them.
std::u16string_view Trimmed(BSTR s) {
  std::u16string_view text(s ? s : u"", SysStringLen(s));
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The invariant number format: sign, digits with an optional fraction, an
// optional exponent. Returns the number as ASCII for strtod, or nothing.
std::optional<std::string> NumberText(std::u16string_view text) {
  // Accepts forms such as "-1.5e3", ".5" and "5.", and rejects ".", "e5", "1e+", "0x10", "inf" and
  // trailing text such as "12abc".
  std::string ascii;
  std::size_t i = 0;
  auto digits = [&] {
    std::size_t start = i;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) ascii.push_back(static_cast<char>(text[i]));
    return i - start;
  };
  auto sign = [&] {
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ascii.push_back(static_cast<char>(text[i++]));
  };
  sign();
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == u'.') {
    ascii.push_back('.');
    ++i;
    mantissa += digits();
  }
  // At least one digit is needed before or after the point, so an empty or sign-only text is a
  // type mismatch.
  if (mantissa == 0) return std::nullopt;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    ascii.push_back('e');
    ++i;
    sign();
    if (digits() == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  return ascii;
}

bool EqualsIgnoringCase(std::u16string_view text, std::u16string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only ASCII A-Z are folded, so `word` must be written in lower case.
    OLECHAR c = text[i] >= u'A' && text[i] <= u'Z' ? static_cast<OLECHAR>(text[i] + 32) : text[i];
    if (c != word[i]) return false;
  }
  return true;
}

// How text becomes a number: rounded once to the target's precision.
enum class TextAs { Float, Double };

// The value of a numeric, boolean, empty or text variant as a number.
HRESULT ReadNumber(const VARIANT& v, TextAs textAs, Number& out) {
  if (IsIntegerType(v.vt)) {
    out = IntegerOf(v);
    return S_OK;
  }
  switch (v.vt) {
    case VT_EMPTY: out = 0; return S_OK;
    case VT_R4: out = v.fltVal; return S_OK;
    case VT_R8: out = v.dblVal; return S_OK;
    // True reads as -1, so converting it to an unsigned type overflows: -1 lies outside VT_UI1's
    // range of 0 to 255.
    case VT_BOOL: out = v.boolVal ? -1 : 0; return S_OK;
    case VT_BSTR: {
      auto ascii = NumberText(Trimmed(v.bstrVal));
      if (!ascii) return DISP_E_TYPEMISMATCH;
      // strtof for a float target rounds the decimal text once, straight to float, instead of
      // first to double and then to float.
      out = textAs == TextAs::Float ? std::strtof(ascii->c_str(), nullptr) : std::strtod(ascii->c_str(), nullptr);
      // Underflow to zero or to a subnormal is still S_OK.
      return std::isinf(out) ? DISP_E_OVERFLOW : S_OK;  // the text has no infinity
    }
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

// A number made integral: text rounds from its exact decimal value, other
// values from their own; half to even.
HRESULT ReadWholeNumber(const VARIANT& v, Number& out) {
  if (v.vt != VT_BSTR) {
    if (HRESULT hr = ReadNumber(v, TextAs::Double, out); FAILED(hr)) return hr;
    // For example, 2.5 becomes 2 and 3.5 becomes 4.
    out = std::nearbyint(out);  // the default rounding mode: half to even
    return S_OK;
  }
  auto ascii = NumberText(Trimmed(v.bstrVal));
  if (!ascii) return DISP_E_TYPEMISMATCH;
  auto whole = platform::com::RoundDecimalText(*ascii);
  // Text that RoundDecimalText cannot give a whole number for is reported as overflow.
  if (!whole) return DISP_E_OVERFLOW;
  out = static_cast<Number>(*whole);
  return S_OK;
}

HRESULT ToInteger(const VARIANT& src, VARTYPE vt, VARIANT& out) {
  Number n = 0;
  if (HRESULT hr = ReadWholeNumber(src, n); FAILED(hr)) return hr;
  IntegerRange range = RangeOf(vt);
  // Written negated so that a NaN, which fails both comparisons, also overflows.
  if (!(n >= range.min && n <= range.max)) return DISP_E_OVERFLOW;
  StoreInteger(out, vt, n);
  return S_OK;
}

HRESULT ToReal(const VARIANT& src, VARTYPE vt, VARIANT& out) {
  Number n = 0;
  if (HRESULT hr = ReadNumber(src, vt == VT_R4 ? TextAs::Float : TextAs::Double, n); FAILED(hr)) return hr;
  out.vt = vt;
  if (vt == VT_R8) {
    out.dblVal = static_cast<double>(n);
    // Only a finite value that becomes infinite overflows; an infinite or NaN source passes
    // through, while for example 1e300 into VT_R4 gives DISP_E_OVERFLOW.
    if (std::isinf(out.dblVal) && !std::isinf(n)) return DISP_E_OVERFLOW;
  } else {
    out.fltVal = static_cast<float>(n);
    if (std::isinf(out.fltVal) && !std::isinf(n)) return DISP_E_OVERFLOW;
  }
  return S_OK;
}

HRESULT ToBool(const VARIANT& src, VARIANT& out) {
  out.vt = VT_BOOL;
  if (src.vt == VT_BSTR) {
    std::u16string_view text = Trimmed(src.bstrVal);
    // "True" or " FALSE " are matched before any number is parsed; otherwise "0.0" is false, "2"
    // is true and "abc" is a type mismatch.
    if (EqualsIgnoringCase(text, u"true") || EqualsIgnoringCase(text, u"false")) {
      out.boolVal = EqualsIgnoringCase(text, u"true") ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    }
  }
  Number n = 0;
  if (HRESULT hr = ReadNumber(src, TextAs::Double, n); FAILED(hr)) return hr;
  out.boolVal = n != 0 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// Reals keep up to `digits` significant digits without trailing zeros, in C's
// %G form ("0.5", "1E+20", "1.5E-07").
std::string RealText(double value, int digits) {
  // Without this case %G would print -0 as "-0".
  if (value == 0) return "0";  // also for -0
  char buffer[40];
  // Float targets keep 7 digits and double targets 15, so 0.1 prints as "0.1" and 1e20 as "1E+20".
  std::snprintf(buffer, sizeof buffer, "%.*G", digits, value);
  return buffer;
}

std::string TextOf(const VARIANT& src, USHORT flags) {
  if (IsIntegerType(src.vt)) {
    Number n = IntegerOf(src);
    // Values of 0 and above go through unsigned long long, so VT_UI8 values above the signed
    // maximum, such as 18446744073709551615, print correctly.
    return n < 0 ? std::to_string(static_cast<long long>(n)) : std::to_string(static_cast<unsigned long long>(n));
  }
  switch (src.vt) {
    case VT_R4: return RealText(src.fltVal, 7);
    case VT_R8: return RealText(src.dblVal, 15);
    case VT_BOOL:
      if (flags & VARIANT_ALPHABOOL) return src.boolVal ? "True" : "False";
      return src.boolVal ? "-1" : "0";
    // VT_EMPTY gives an empty text.
    default: return {};
  }
}

HRESULT ToText(const VARIANT& src, USHORT flags, VARIANT& out) {
  // Interfaces and unknown types cannot become text; a BSTR source never reaches this point,
  // because Convert copies same-type sources.
  if (src.vt != VT_EMPTY && src.vt != VT_BOOL && src.vt != VT_R4 && src.vt != VT_R8 && !IsIntegerType(src.vt))
    return DISP_E_TYPEMISMATCH;
  std::string ascii = TextOf(src, flags);
  // Widening char by char works because TextOf produces ASCII only.
  std::u16string text(ascii.begin(), ascii.end());
  BSTR s = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (!s) return E_OUTOFMEMORY;
  out.vt = VT_BSTR;
  out.bstrVal = s;
  return S_OK;
}

HRESULT ToInterface(const VARIANT& src, VARTYPE vt, VARIANT& out) {
  // A null interface pointer is a type mismatch, not an empty result.
  if ((src.vt != VT_UNKNOWN && src.vt != VT_DISPATCH) || !src.punkVal) return DISP_E_TYPEMISMATCH;
  void* p = nullptr;
  // The reference returned by QueryInterface is owned by the result.
  HRESULT hr = src.punkVal->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &p);
  if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
  out.vt = vt;
  out.punkVal = static_cast<IUnknown*>(p);
  return S_OK;
}

// A by-value view of a by-reference variant's target (nothing is copied or
// owned), so the conversions read one form.
std::optional<VARIANT> Dereferenced(const VARIANT& v) {
  // For a by-reference source, the pointed-to bytes are copied into the union member of matching
  // size; a BSTR or interface pointer lands in byref, which shares storage with bstrVal and
  // punkVal.
  VARIANT value = v;
  value.vt = v.vt & ~VT_BYREF;
  if (!(v.vt & VT_BYREF)) return value;
  if (!v.byref) return std::nullopt;
  switch (value.vt) {
    case VT_I1: case VT_UI1: std::memcpy(&value.bVal, v.byref, 1); break;
    case VT_I2: case VT_UI2: case VT_BOOL: std::memcpy(&value.iVal, v.byref, 2); break;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: std::memcpy(&value.lVal, v.byref, 4); break;
    case VT_I8: case VT_UI8: case VT_R8: std::memcpy(&value.llVal, v.byref, 8); break;
    case VT_BSTR: case VT_UNKNOWN: case VT_DISPATCH: std::memcpy(&value.byref, v.byref, sizeof(void*)); break;
    // Other by-reference types cannot be read, and VariantChangeType reports them as a type
    // mismatch.
    default: return std::nullopt;
  }
  return value;
}

HRESULT Convert(const VARIANT& src, USHORT flags, VARTYPE vt, VARIANT& out) {
  // A same-type conversion is a deep copy, with a fresh BSTR or an added reference, so a view from
  // Dereferenced is never owned by the result.
  if (src.vt == vt) return VariantCopy(&out, &src);
  if (IsIntegerType(vt)) return ToInteger(src, vt, out);
  switch (vt) {
    // A VT_EMPTY target yields an empty variant whatever the source holds.
    case VT_EMPTY: return S_OK;
    case VT_R4: case VT_R8: return ToReal(src, vt, out);
    case VT_BOOL: return ToBool(src, out);
    case VT_BSTR: return ToText(src, flags, out);
    case VT_UNKNOWN: case VT_DISPATCH: return ToInterface(src, vt, out);
    default: return DISP_E_TYPEMISMATCH;
  }
}

// Memory running out while text is built is E_OUTOFMEMORY at the border.
HRESULT ConvertAtBorder(const VARIANT& src, USHORT flags, VARTYPE vt, VARIANT& out) {
  try {
    return Convert(src, flags, vt, out);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace

// Sets only vt, leaving the rest of the union as it was.
void VariantInit(VARIANT* v) { v->vt = VT_EMPTY; }

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_INVALIDARG;
  // An unknown type leaves the variant untouched.
  if (!IsKnownType(v->vt & ~VT_BYREF)) return DISP_E_BADVARTYPE;
  // A by-reference variant owns nothing.
  if (v->vt == VT_BSTR) SysFreeString(v->bstrVal);
  // By-reference and null interface variants release nothing.
  if ((v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) && v->punkVal) v->punkVal->Release();
  v->vt = VT_EMPTY;
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dst, const VARIANT* src) {
  if (!dst || !src) return E_INVALIDARG;
  // Without this check, clearing dst would free src's BSTR before it is copied.
  if (dst == src) return S_OK;
  if (!IsKnownType(src->vt & ~VT_BYREF)) return DISP_E_BADVARTYPE;
  // If dst holds an unknown type, the copy fails and dst is unchanged.
  if (HRESULT hr = VariantClear(dst); FAILED(hr)) return hr;
  *dst = *src;
  if (src->vt == VT_BSTR && src->bstrVal) {
    // The text is copied by byte length, so odd lengths and embedded NULs survive.
    dst->bstrVal = SysAllocStringByteLen(reinterpret_cast<const char*>(src->bstrVal), SysStringByteLen(src->bstrVal));
    if (!dst->bstrVal) {
      // On failure dst is left empty rather than sharing src's BSTR.
      dst->vt = VT_EMPTY;
      return E_OUTOFMEMORY;
    }
  }
  // Interface copies share the object and add a reference; by-reference variants are copied
  // shallowly.
  if ((src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) && src->punkVal) src->punkVal->AddRef();
  return S_OK;
}

HRESULT VariantChangeType(VARIANT* dst, const VARIANT* src, USHORT flags, VARTYPE vt) {
  if (!dst || !src) return E_INVALIDARG;
  // Both types are checked before any work, so dst is untouched on failure.
  if (!IsKnownType(vt) || !IsKnownType(src->vt & ~VT_BYREF)) return DISP_E_BADVARTYPE;
  auto value = Dereferenced(*src);
  // Covers a null by-reference pointer and an unreadable by-reference type.
  if (!value) return DISP_E_TYPEMISMATCH;
  VARIANT result;
  VariantInit(&result);
  if (HRESULT hr = ConvertAtBorder(*value, flags, vt, result); FAILED(hr)) {
    // Clears a partial result, such as one whose vt was set before an overflow was found.
    VariantClear(&result);
    return hr;
  }
  // The result owns its own copy, so the source may be the destination.
  if (HRESULT hr = VariantClear(dst); FAILED(hr)) {
    // If dst cannot be cleared, the new value is discarded and dst keeps its old contents.
    VariantClear(&result);
    return hr;
  }
  *dst = result;
  return S_OK;
}
