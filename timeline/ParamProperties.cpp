/*
 * Gathers one node's properties as lists of timed VARIANT values. Each Set call delivers the
 * pending property through Flush and starts a new one with a jump at time 0. Each Add call appends
 * a value to the current property, and Commit delivers the last property and attaches the property
 * setter to the node. The first count_ entries of values_ are the live ones, and text entries own
 * a BSTR until ClearValues releases them.
 */
#include "timeline/ParamProperties.h"

namespace destl {
namespace {

// Most properties hold one value or a few keyframes; the list doubles as needed.
constexpr size_t kInitialValues = 8;

// Zero-initialises the whole VARIANT, then sets the type tag and the one union member that the
// pointer-to-member names.
template <class T>
VARIANT Variant(VARTYPE vt, T VARIANT::*member, T value) {
  VARIANT v{};
  v.vt = vt;
  v.*member = value;
  return v;
}

VARIANT IntVariant(LONG value) { return Variant(VT_I4, &VARIANT::lVal, value); }
VARIANT FloatVariant(float value) { return Variant(VT_R4, &VARIANT::fltVal, value); }
VARIANT DoubleVariant(double value) { return Variant(VT_R8, &VARIANT::dblVal, value); }

// The text is copied by the value list, which owns it until it is delivered.
VARIANT TextVariant(std::u16string_view value) {
  return Variant(VT_BSTR, &VARIANT::bstrVal, SysAllocStringLen(value.data(), static_cast<UINT>(value.size())));
}

}  // namespace

ParamProperties::ParamProperties(IAMTimelineObj* node) : node_(node) {
  // On failure setter_ stays null, so every Flush returns E_POINTER and Commit attaches nothing.
  setter_.CoCreateInstance(CLSID_PropertySetter, nullptr, CLSCTX_INPROC_SERVER);
}

ParamProperties::~ParamProperties() { ClearValues(); }

int ParamProperties::SetBstr(std::u16string_view name, std::u16string_view value) {
  return Start(name, TextVariant(value));
}
int ParamProperties::SetInt(std::u16string_view name, LONG value) { return Start(name, IntVariant(value)); }
int ParamProperties::SetFloat(std::u16string_view name, float value) { return Start(name, FloatVariant(value)); }
int ParamProperties::SetDouble(std::u16string_view name, double value) { return Start(name, DoubleVariant(value)); }

int ParamProperties::AddBstr(REFERENCE_TIME time, std::u16string_view value, bool interpolate) {
  return Add(time, TextVariant(value), interpolate);
}
int ParamProperties::AddInt(REFERENCE_TIME time, LONG value, bool interpolate) {
  return Add(time, IntVariant(value), interpolate);
}
int ParamProperties::AddFloat(REFERENCE_TIME time, float value, bool interpolate) {
  return Add(time, FloatVariant(value), interpolate);
}
int ParamProperties::AddDouble(REFERENCE_TIME time, double value, bool interpolate) {
  return Add(time, DoubleVariant(value), interpolate);
}

int ParamProperties::Start(std::u16string_view name, const VARIANT& first) {
  Flush();
  // Flush leaves count_ as it was, so it is reset only here, after the previous property has gone
  // out.
  count_ = 0;
  name_ = name;
  return Add(0, first, false);
}

int ParamProperties::Add(REFERENCE_TIME time, const VARIANT& value, bool interpolate) {
  // Capacity grows 8, 16, 32 and so on; the 600 values of one property end in a list of 1024
  // entries, the unused ones value-initialised.
  if (count_ == values_.size()) values_.resize(values_.empty() ? kInitialValues : values_.size() * 2);
  values_[count_] = DEXTER_VALUE{value, time, interpolate ? DEXTERF_INTERPOLATE : DEXTERF_JUMP};
  ++count_;
  return 0;
}

// The count stays until the next property starts, so Commit still sees that
// a property was written.
HRESULT ParamProperties::Flush() {
  if (count_ == 0) return 0;
  HRESULT hr = E_POINTER;
  if (setter_) {
    // The name is passed as a BSTR allocated for this call and freed as soon as AddProp returns.
    DEXTER_PARAM param{SysAllocStringLen(name_.data(), static_cast<UINT>(name_.size())), 0,
                       static_cast<LONG>(count_)};
    hr = setter_->AddProp(param, values_.data());
    SysFreeString(param.Name);
  }
  // The values are released whether or not AddProp succeeded.
  ClearValues();
  return hr;
}

void ParamProperties::Commit() {
  if (count_ == 0) return;
  Flush();
  if (setter_ && node_) node_->SetPropertySetter(setter_);
}

void ParamProperties::ClearValues() {
  for (ULONG i = 0; i < count_; ++i) VariantClear(&values_[i].v);
}

}  // namespace destl
