// VARIANT conversion from text (read as tests/fuzz/FuzzText.h reads it). The
// text is converted to every numeric type and to VT_BOOL, and the results must
// agree: every target parses the text alike; the integer targets hold one
// whole number, each within its range and overflowing outside it; that number
// lies within a half of the double the text reads as, and a float within one
// step of that double; a whole number written as text reads back the same.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "platform/com/oleauto.h"
#include "tests/fuzz/FuzzText.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// A variant that clears itself.
struct Owned {
  Owned() { VariantInit(&v); }
  ~Owned() { VariantClear(&v); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  VARIANT v;
};

HRESULT Convert(const VARIANT& from, VARTYPE vt, Owned& to) {
  const HRESULT hr = VariantChangeType(&to.v, &from, 0, vt);
  Check(SUCCEEDED(hr) ? to.v.vt == vt : to.v.vt == VT_EMPTY);
  return hr;
}

// A whole number as the layer writes it, and its value.
struct Whole {
  std::u16string text;
  __int128 value = 0;
};

Whole WholeOf(const VARIANT& number) {
  Owned text;
  Check(Convert(number, VT_BSTR, text) == S_OK);
  Whole whole{std::u16string(text.v.bstrVal, SysStringLen(text.v.bstrVal))};
  const bool negative = !whole.text.empty() && whole.text[0] == u'-';
  for (std::size_t i = negative ? 1 : 0; i < whole.text.size(); ++i) {
    Check(whole.text[i] >= u'0' && whole.text[i] <= u'9');
    whole.value = whole.value * 10 + (whole.text[i] - u'0');
  }
  if (negative) whole.value = -whole.value;
  return whole;
}

struct IntegerTarget {
  VARTYPE vt;
  __int128 min, max;
};

template <class T>
constexpr IntegerTarget Target(VARTYPE vt) {
  return {vt, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
}

constexpr IntegerTarget kIntegers[] = {
    Target<std::int8_t>(VT_I1),    Target<std::uint8_t>(VT_UI1), Target<std::int16_t>(VT_I2),
    Target<std::uint16_t>(VT_UI2), Target<std::int32_t>(VT_I4),  Target<std::uint32_t>(VT_UI4),
    Target<std::int32_t>(VT_INT),  Target<std::uint32_t>(VT_UINT), Target<std::int64_t>(VT_I8),
    Target<std::uint64_t>(VT_UI8),
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string text = testing_support::FuzzWideText(data, size);
  Owned source;
  source.v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (!source.v.bstrVal) return 0;
  source.v.vt = VT_BSTR;

  Owned real, single;
  const HRESULT realHr = Convert(source.v, VT_R8, real);
  const HRESULT singleHr = Convert(source.v, VT_R4, single);
  const bool parses = realHr != DISP_E_TYPEMISMATCH;
  Check(parses == (singleHr != DISP_E_TYPEMISMATCH));
  if (SUCCEEDED(singleHr)) {
    Check(SUCCEEDED(realHr));
    const float nearest = static_cast<float>(real.v.dblVal);
    const float f = single.v.fltVal;
    Check(f == nearest || std::nextafter(f, nearest) == nearest);
  } else if (parses) {
    Check(singleHr == DISP_E_OVERFLOW);
    Check(FAILED(realHr) || std::fabs(real.v.dblVal) >= std::numeric_limits<float>::max());
  }

  // The one whole number: one of the widest targets holds it when any does.
  std::optional<Whole> whole;
  for (VARTYPE vt : {VT_I8, VT_UI8}) {
    Owned r;
    const HRESULT hr = Convert(source.v, vt, r);
    Check(parses == (hr != DISP_E_TYPEMISMATCH));
    if (SUCCEEDED(hr)) whole = WholeOf(r.v);
  }
  for (const IntegerTarget& target : kIntegers) {
    Owned r;
    const HRESULT hr = Convert(source.v, target.vt, r);
    Check(parses == (hr != DISP_E_TYPEMISMATCH));
    if (!parses) continue;
    const bool fits = whole && whole->value >= target.min && whole->value <= target.max;
    Check(SUCCEEDED(hr) == fits);
    if (!fits) {
      Check(hr == DISP_E_OVERFLOW);
      continue;
    }
    Owned written, back;
    Check(Convert(r.v, VT_BSTR, written) == S_OK);
    Check(std::u16string_view(written.v.bstrVal, SysStringLen(written.v.bstrVal)) == whole->text);
    Check(Convert(written.v, target.vt, back) == S_OK);
    Check(WholeOf(back.v).value == whole->value);
  }
  if (whole && SUCCEEDED(realHr)) {
    const long double d = real.v.dblVal;
    const long double step = std::fabs(d) * std::numeric_limits<double>::epsilon();
    Check(std::fabs(static_cast<long double>(whole->value) - d) <= 0.5L + step);
  }

  Owned truth;
  if (SUCCEEDED(realHr) && SUCCEEDED(Convert(source.v, VT_BOOL, truth)))
    Check((truth.v.boolVal != 0) == (real.v.dblVal != 0));
  return 0;
}
