/*
 * Drives a DXTransform object held only as IUnknown, asking it on each call for the IDXTransform,
 * IDispatch or IDXEffect interface that call needs. Setup makes surfaces or takes the caller's and
 * connects them to the transform. The driver keeps references on them only once the transform has
 * accepted them. Properties are put through IDispatch, one at a time or from a property setter's
 * values at a time, and RenderFrame chains PutProgress, Execute and ReadOutput, stopping at the
 * first failure.
 */
#include "platform/dxtrans/TransformDriver.h"

#include <new>
#include <string>

#include "platform/dxtrans/PropertyValues.h"

namespace platform::dxtrans {
namespace {

// The property setter's arrays, freed with FreeProps when they go.
class SetterProperties {
 public:
  // Holds no reference on the setter; the caller keeps it alive while this object lives.
  explicit SetterProperties(IPropertySetter* setter) : setter_(setter) {}
  ~SetterProperties() {
    // The arrays are freed only when GetProps handed some out.
    if (params_) setter_->FreeProps(count_, params_, values_);
  }
  SetterProperties(const SetterProperties&) = delete;
  SetterProperties& operator=(const SetterProperties&) = delete;

  HRESULT Read() { return setter_->GetProps(&count_, &params_, &values_); }
  // Only meaningful after Read succeeded.
  std::span<const DEXTER_PARAM> params() const { return {params_, static_cast<std::size_t>(count_)}; }
  // One flat array in which each parameter's nValues values follow those of the parameter before
  // it.
  const DEXTER_VALUE* values() const { return values_; }

 private:
  IPropertySetter* setter_;
  LONG count_ = 0;
  DEXTER_PARAM* params_ = nullptr;
  DEXTER_VALUE* values_ = nullptr;
};

// Clears a VARIANT the driver filled when it goes.
struct ClearedVariant {
  VARIANT v;
  ClearedVariant() { VariantInit(&v); }
  ~ClearedVariant() { VariantClear(&v); }
  ClearedVariant(const ClearedVariant&) = delete;
  ClearedVariant& operator=(const ClearedVariant&) = delete;
};

}  // namespace

// With a null transform, every Query returns E_POINTER.
TransformDriver::TransformDriver(IUnknown* transform) : transform_(com::ComRef<IUnknown>::Share(transform)) {}

template <class I>
HRESULT TransformDriver::Query(com::ComRef<I>& out) const {
  if (!transform_) return E_POINTER;
  return transform_->QueryInterface(InterfaceId<I>::value, reinterpret_cast<void**>(out.put()));
}

HRESULT TransformDriver::Setup(std::span<const Picture> inputs, DXSAMPLEFORMATENUM format, RowPitch pitch) {
  // The output takes the first picture's size, so at least one picture is needed.
  if (inputs.empty()) return E_INVALIDARG;
  // made keeps each new surface alive until the transform holds its own reference, and pointers is
  // the raw list the other Setup takes.
  std::vector<com::ComRef<IDXSurface>> made;
  std::vector<IDXSurface*> pointers;
  try {
    for (const Picture& picture : inputs) {
      com::ComRef<IDXSurface> surface;
      HRESULT hr = CreateSurface(picture, format, pitch, surface.put());
      // A failed surface ends Setup with the earlier connection untouched.
      if (FAILED(hr)) return hr;
      pointers.push_back(surface.get());
      made.push_back(std::move(surface));
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  com::ComRef<IDXSurface> output;
  // The output gets the same format and pitch as the inputs.
  HRESULT hr = CreateSurface(inputs[0].width, inputs[0].height, format, pitch, output.put());
  if (FAILED(hr)) return hr;
  return Setup(pointers, output.get());
}

HRESULT TransformDriver::Setup(std::span<IDXSurface* const> inputs, IDXSurface* output) {
  if (!output) return E_POINTER;
  com::ComRef<IDXTransform> transform;
  HRESULT hr = Query(transform);
  if (FAILED(hr)) return hr;
  std::vector<com::ComRef<IDXSurface>> held;
  std::vector<IUnknown*> unknowns;
  try {
    for (IDXSurface* input : inputs) {
      // The references are collected first and stored only if the transform accepts.
      held.push_back(com::ComRef<IDXSurface>::Share(input));
      unknowns.push_back(input);
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  IUnknown* outputs[] = {output};
  // Exactly one output and flags 0 are passed.
  hr = transform->Setup(unknowns.data(), static_cast<ULONG>(unknowns.size()), outputs, 1, 0);
  if (FAILED(hr)) return hr;
  // Replaced only after the transform accepts, so a refused Setup keeps the earlier surfaces alive
  // and connected.
  inputs_ = std::move(held);
  output_ = com::ComRef<IDXSurface>::Share(output);
  return hr;
}

HRESULT TransformDriver::PutProperty(std::u16string_view name, const VARIANT& value) {
  com::ComRef<IDispatch> dispatch;
  HRESULT hr = Query(dispatch);
  if (FAILED(hr)) return hr;
  // Copied so GetIDsOfNames gets a null-terminated name, since a string view need not end in one.
  std::u16string text(name);
  LPOLESTR names[] = {text.data()};
  DISPID id = DISPID_UNKNOWN;
  hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  VARIANT argument = value;  // Invoke reads its arguments without changing them
  DISPID named = DISPID_PROPERTYPUT;
  // A property put passes its single argument as the named argument DISPID_PROPERTYPUT.
  DISPPARAMS params{&argument, &named, 1, 1};
  UINT argErr = 0;
  return dispatch->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr,
                          &argErr);
}

HRESULT TransformDriver::ApplyProperties(IPropertySetter* setter, REFERENCE_TIME time) {
  if (!setter) return E_POINTER;
  SetterProperties properties(setter);
  HRESULT hr = properties.Read();
  if (FAILED(hr)) return hr;
  HRESULT first = S_OK;
  const DEXTER_VALUE* values = properties.values();
  for (const DEXTER_PARAM& param : properties.params()) {
    // A negative count stops the walk before the flat pointer could move backwards.
    if (param.nValues < 0) return E_UNEXPECTED;
    const std::span<const DEXTER_VALUE> own(values, static_cast<std::size_t>(param.nValues));
    values += param.nValues;
    ClearedVariant value;
    // Only S_OK means a value exists at time; any other success result skips the put without
    // counting as a failure.
    hr = PropertyValueAt(own, time, &value.v);
    if (hr == S_OK)
      hr = PutProperty({param.Name ? param.Name : u"", SysStringLen(param.Name)}, value.v);
    // Later properties are still put, but only the first failure is returned.
    if (FAILED(hr) && SUCCEEDED(first)) first = hr;
  }
  return first;
}

HRESULT TransformDriver::PutProgress(float progress) {
  com::ComRef<IDXEffect> effect;
  HRESULT hr = Query(effect);
  if (FAILED(hr)) return hr;
  return effect->put_Progress(progress);
}

HRESULT TransformDriver::Execute() {
  com::ComRef<IDXTransform> transform;
  HRESULT hr = Query(transform);
  if (FAILED(hr)) return hr;
  return transform->Execute(nullptr, nullptr, nullptr);
}

HRESULT TransformDriver::ReadOutput(Picture* picture) const {
  // Fails before any successful Setup, whatever picture pointer is passed.
  if (!output_) return E_UNEXPECTED;
  return ReadSurface(output_.get(), picture);
}

HRESULT TransformDriver::RenderFrame(float progress, Picture* output) {
  HRESULT hr = PutProgress(progress);
  // Execute runs only after an accepted progress, and the output is read only when asked for.
  if (SUCCEEDED(hr)) hr = Execute();
  if (SUCCEEDED(hr) && output) hr = ReadOutput(output);
  return hr;
}

}  // namespace platform::dxtrans
