#pragma once
// Automation from a table: the IDispatch side of a dual interface answered from
// a constant table of its properties instead of a type library.
//
//   inline constexpr platform::atl::DispatchMember kWidgetMembers[] = {
//       DISP_PROPPUT(IWidget, Speed, 1),   // put_Speed(float): VT_R4, put-only
//       DISP_PROP(IWidget, Name, 2),       // put_Name(BSTR) and get_Name(BSTR*)
//   };
//
// Names compare case-insensitively (ASCII letters); the declared type of each
// property is the type of its setter's argument.
#include <span>
#include <string_view>
#include <type_traits>

#include "platform/com/oleauto.h"

namespace platform::atl {

struct DispatchMember {
  std::u16string_view name;
  DISPID id;
  VARTYPE type;  // VT_I4, VT_R4, VT_R8, VT_BSTR or VT_BOOL
  // `object` is the dual interface; `value` is already of `type`. Null: no put.
  HRESULT (*put)(void* object, VARIANT& value);
  // Writes the value into an empty `result`. Null: the property is put-only.
  HRESULT (*get)(void* object, VARIANT* result);
};

// riid must be IID_NULL; the locale is not used. names[0] is looked up among the
// members; later names would be argument names, which no property has: they get
// DISPID_UNKNOWN and the call answers DISP_E_UNKNOWNNAME.
ZORAL_API HRESULT DispatchGetIDsOfNames(std::span<const DispatchMember> members, REFIID riid, LPOLESTR* names,
                                        UINT count, DISPID* ids);

// Property put: exactly one argument, coerced to the declared type with
// VariantChangeType (its failure is returned with argErr 0), then the setter.
// Property get: no argument. A member without the asked-for access, or a
// method call, is DISP_E_MEMBERNOTFOUND.
ZORAL_API HRESULT DispatchInvoke(std::span<const DispatchMember> members, void* object, DISPID id, REFIID riid,
                                 WORD flags, DISPPARAMS* params, VARIANT* result, UINT* argErr);

namespace detail {

// The VARTYPE of a property's declared C++ type, and the VARIANT member that holds it.
template <class T>
inline constexpr VARTYPE kDispatchVarType = std::is_same_v<T, LONG>           ? VT_I4
                                            : std::is_same_v<T, float>        ? VT_R4
                                            : std::is_same_v<T, double>       ? VT_R8
                                            : std::is_same_v<T, BSTR>         ? VT_BSTR
                                            : std::is_same_v<T, VARIANT_BOOL> ? VT_BOOL
                                                                              : VT_EMPTY;
template <class T>
T& DispatchField(VARIANT& v) {
  static_assert(kDispatchVarType<T> != VT_EMPTY, "properties are LONG, float, double, BSTR or VARIANT_BOOL");
  if constexpr (std::is_same_v<T, LONG>) return v.lVal;
  else if constexpr (std::is_same_v<T, float>) return v.fltVal;
  else if constexpr (std::is_same_v<T, double>) return v.dblVal;
  else if constexpr (std::is_same_v<T, BSTR>) return v.bstrVal;
  else return v.boolVal;
}

template <class Setter>
struct SetterArg;
template <class C, class A>
struct SetterArg<HRESULT (C::*)(A)> {
  using type = A;
};
template <class Getter>
struct GetterValue;
template <class C, class A>
struct GetterValue<HRESULT (C::*)(A*)> {
  using type = A;
};

template <class I, auto Put>
HRESULT PutThunk(void* object, VARIANT& value) {
  using Arg = typename SetterArg<decltype(Put)>::type;
  return (static_cast<I*>(object)->*Put)(DispatchField<Arg>(value));
}

template <class I, auto Get>
HRESULT GetThunk(void* object, VARIANT* result) {
  using Value = typename GetterValue<decltype(Get)>::type;
  Value value{};
  HRESULT hr = (static_cast<I*>(object)->*Get)(&value);
  if (FAILED(hr)) return hr;
  result->vt = kDispatchVarType<Value>;
  DispatchField<Value>(*result) = value;  // a getter's BSTR now belongs to the result
  return hr;
}

}  // namespace detail

// A put-only property of interface I, set through `Put` (an I::put_X method).
template <class I, auto Put>
constexpr DispatchMember DispPropPut(std::u16string_view name, DISPID id) {
  using Arg = typename detail::SetterArg<decltype(Put)>::type;
  return {name, id, detail::kDispatchVarType<Arg>, &detail::PutThunk<I, Put>, nullptr};
}

// A property of interface I that can be put and read.
template <class I, auto Put, auto Get>
constexpr DispatchMember DispProp(std::u16string_view name, DISPID id) {
  using Arg = typename detail::SetterArg<decltype(Put)>::type;
  static_assert(std::is_same_v<Arg, typename detail::GetterValue<decltype(Get)>::type>,
                "a property's getter and setter must have the same type");
  return {name, id, detail::kDispatchVarType<Arg>, &detail::PutThunk<I, Put>, &detail::GetThunk<I, Get>};
}

}  // namespace platform::atl

// Table rows named after the interface's put_<Name> / get_<Name> methods.
#define DISP_PROPPUT(Interface, Name, id) \
  ::platform::atl::DispPropPut<Interface, &Interface::put_##Name>(u"" #Name, id)
#define DISP_PROP(Interface, Name, id) \
  ::platform::atl::DispProp<Interface, &Interface::put_##Name, &Interface::get_##Name>(u"" #Name, id)
