/*
 * Tests PropertyValueAt through builders that make timed values of each numeric type and a ValueAt
 * helper that reads the result back as a double, with NaN standing for S_FALSE. The cases cover
 * values held from their time, linear ramps towards a value marked DEXTERF_INTERPOLATE, the later
 * value's type deciding the result, saturation and overflow, texts that never ramp, an empty list
 * and a null output.
 */
#include "platform/dxtrans/PropertyValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace platform::dxtrans {
namespace {

constexpr REFERENCE_TIME kSecond = 10'000'000;

DEXTER_VALUE Real(double value, REFERENCE_TIME time, DWORD interp = DEXTERF_JUMP) {
  DEXTER_VALUE v{};
  v.v.vt = VT_R8;
  v.v.dblVal = value;
  v.rt = time;
  v.dwInterp = interp;
  return v;
}
DEXTER_VALUE Single(float value, REFERENCE_TIME time, DWORD interp = DEXTERF_JUMP) {
  // Single and Integer start from Real so the time and interpolation flag are set in one place,
  // then overwrite the type tag and the union member.
  DEXTER_VALUE v = Real(0, time, interp);
  v.v.vt = VT_R4;
  v.v.fltVal = value;
  return v;
}
DEXTER_VALUE Integer(LONG value, REFERENCE_TIME time, DWORD interp = DEXTERF_JUMP) {
  DEXTER_VALUE v = Real(0, time, interp);
  v.v.vt = VT_I4;
  v.v.lVal = value;
  return v;
}

// The value at `time` as a double, NaN when none applies; `vt` receives its type.
double ValueAt(const std::vector<DEXTER_VALUE>& values, REFERENCE_TIME time, VARTYPE* vt = nullptr) {
  VARIANT v;
  VariantInit(&v);
  HRESULT hr = PropertyValueAt(values, time, &v);
  // Both success codes are accepted; S_FALSE leaves v as VT_EMPTY, so returning NaN below needs no
  // VariantClear.
  EXPECT_TRUE(hr == S_OK || hr == S_FALSE);
  if (vt) *vt = v.vt;
  if (hr == S_FALSE) return NAN;
  // The double is read from the member that matches the result's own type, which a ramp takes from
  // the later value.
  double result = v.vt == VT_I4 ? v.lVal : v.vt == VT_R4 ? v.fltVal : v.dblVal;
  VariantClear(&v);
  return result;
}

TEST(PropertyValueAt, JumpsHoldFromTheirTimeAndInterpolatedValuesRampFromThePreviousOne) {
  const std::vector<DEXTER_VALUE> values = {
      Real(1.0, 1 * kSecond),
      Real(3.0, 3 * kSecond, DEXTERF_INTERPOLATE),
      Real(10.0, 5 * kSecond),
      Real(0.0, 6 * kSecond, DEXTERF_INTERPOLATE),
  };
  struct Case {
    REFERENCE_TIME time;
    double want;
  };
  // Worked example: at 2 s, 1.0 holds from 1 s and the next value (3.0 at 3 s) interpolates, so
  // the fraction (2−1)/(3−1) = 0.5 gives 2.0. At 4 s, 3.0 holds because 10.0 at 5 s jumps. At 5.5
  // s the ramp from 10 towards 0 at 6 s is half done, giving 5.0. After 6 s the last value holds.
  for (const Case& c : {Case{0, NAN}, Case{kSecond - 1, NAN}, Case{kSecond, 1.0}, Case{2 * kSecond, 2.0},
                        Case{5 * kSecond / 2, 2.5}, Case{3 * kSecond, 3.0}, Case{4 * kSecond, 3.0},
                        Case{5 * kSecond, 10.0}, Case{11 * kSecond / 2, 5.0}, Case{6 * kSecond, 0.0},
                        Case{60 * kSecond, 0.0}}) {
    const double got = ValueAt(values, c.time);
    if (std::isnan(c.want))
      EXPECT_TRUE(std::isnan(got)) << c.time;
    else
      EXPECT_DOUBLE_EQ(got, c.want) << c.time;
  }
}

TEST(PropertyValueAt, ARampTakesTheLaterValuesTypeAndIntegersRoundHalfToEven) {
  VARTYPE vt = VT_EMPTY;
  const std::vector<DEXTER_VALUE> integers = {Integer(0, 0), Integer(10, 4 * kSecond, DEXTERF_INTERPOLATE)};
  EXPECT_EQ(ValueAt(integers, kSecond, &vt), 2.0);  // 2.5 rounds to even
  EXPECT_EQ(vt, VT_I4);
  EXPECT_EQ(ValueAt(integers, 3 * kSecond, &vt), 8.0);  // 7.5 rounds to even
  const std::vector<DEXTER_VALUE> mixed = {Integer(0, 0), Single(1.0f, 4 * kSecond, DEXTERF_INTERPOLATE)};
  // Integer 0 ramping to single 1.0 over 4 s gives 0.25 at 1 s, carried as VT_R4.
  EXPECT_EQ(ValueAt(mixed, kSecond, &vt), 0.25);
  EXPECT_EQ(vt, VT_R4);
  // Out of the later type's range: integers saturate, singles overflow to infinity.
  const std::vector<DEXTER_VALUE> huge = {Real(1e300, 0), Integer(0, 2 * kSecond, DEXTERF_INTERPOLATE),
                                          Real(-1e300, 3 * kSecond), Single(0, 5 * kSecond, DEXTERF_INTERPOLATE)};
  // At 1 s, halfway from 1e300 to 0 is 5e299, which ToInteger clamps to INT32_MAX. At 4 s, halfway
  // from −1e300 to 0 is −5e299, which ToFloat turns into −infinity.
  EXPECT_EQ(ValueAt(huge, kSecond), 2147483647.0);
  EXPECT_EQ(ValueAt(huge, 4 * kSecond), -INFINITY);
}

TEST(PropertyValueAt, TextsJumpEvenWhenMarkedToInterpolate) {
  std::vector<DEXTER_VALUE> values(2);
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i].v.vt = VT_BSTR;
    // Each value owns its own BSTR, and all of them are freed by the VariantClear loop at the end.
    values[i].v.bstrVal = SysAllocString(i == 0 ? u"first" : u"second");
    values[i].rt = static_cast<REFERENCE_TIME>(i) * 2 * kSecond;
    values[i].dwInterp = i == 0 ? DEXTERF_JUMP : DEXTERF_INTERPOLATE;
  }
  // At 1 s the first text still holds even though the second is marked to interpolate; at 2 s the
  // second text's time has come.
  for (auto [time, want] : {std::pair{kSecond, u"first"}, std::pair{2 * kSecond, u"second"}}) {
    VARIANT v;
    VariantInit(&v);
    ASSERT_EQ(PropertyValueAt(values, time, &v), S_OK);
    ASSERT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(v.bstrVal), want);
    EXPECT_NE(v.bstrVal, values[time == kSecond ? 0 : 1].v.bstrVal) << "the value is a copy";
    VariantClear(&v);
  }
  for (auto& value : values) VariantClear(&value.v);
}

TEST(PropertyValueAt, NoValuesGiveNothingAndAMissingOutputIsRefused) {
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(PropertyValueAt({}, 0, &v), S_FALSE);
  EXPECT_EQ(v.vt, VT_EMPTY);
  const DEXTER_VALUE one = Real(1.0, 0);
  // The null check comes before the search, so even a value whose time has come yields E_POINTER.
  EXPECT_EQ(PropertyValueAt(std::span(&one, 1), 0, nullptr), E_POINTER);
}

}  // namespace
}  // namespace platform::dxtrans
