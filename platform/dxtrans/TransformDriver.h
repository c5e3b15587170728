#pragma once
// Runs a transform as the editing services do: sets it up on surfaces made
// from pixels, puts its properties by name through IDispatch (directly or from
// a property setter at a given time), puts its progress, executes it and reads
// the output back. Used by tests, the command-line tools and the benchmarks.
//
//   TransformDriver driver(transform);
//   driver.Setup(std::span(&picture, 1), DXPF_ARGB32);
//   driver.PutProperty(u"FxType", CComVariant(u"edge_detect"));
//   driver.RenderFrame(0.5f, &output);
#include <span>
#include <string_view>
#include <vector>

#include "platform/com/ComRef.h"
#include "platform/des/des.h"
#include "platform/dxtrans/SurfaceFactory.h"

namespace platform::dxtrans {

class ZORAL_API TransformDriver {
 public:
  // Holds a reference on the transform (any object answering IDXTransform,
  // IDXEffect and IDispatch; each call asks for the interface it needs and
  // fails with E_NOINTERFACE when it is missing).
  explicit TransformDriver(IUnknown* transform);

  // Makes one input surface per picture and an output surface of the first
  // picture's size, all in `format`, and sets the transform up on them.
  HRESULT Setup(std::span<const Picture> inputs, DXSAMPLEFORMATENUM format, RowPitch pitch = RowPitch::Padded);
  // Sets the transform up on the caller's surfaces (inputs may be null).
  HRESULT Setup(std::span<IDXSurface* const> inputs, IDXSurface* output);

  // GetIDsOfNames for `name`, then Invoke with DISPATCH_PROPERTYPUT and `value`.
  HRESULT PutProperty(std::u16string_view name, const VARIANT& value);
  // Puts every property of the setter that has a value at `time` (relative to
  // the node's start; see PropertyValueAt), in the setter's order. Goes on
  // after a failed put and returns the first failure.
  HRESULT ApplyProperties(IPropertySetter* setter, REFERENCE_TIME time);
  HRESULT PutProgress(float progress);
  HRESULT Execute();

  IDXSurface* Output() const { return output_.get(); }
  HRESULT ReadOutput(Picture* picture) const;

  // One frame: the progress, Execute, and the output read back.
  HRESULT RenderFrame(float progress, Picture* output);

 private:
  template <class I>
  HRESULT Query(com::ComRef<I>& out) const;

  com::ComRef<IUnknown> transform_;
  std::vector<com::ComRef<IDXSurface>> inputs_;
  com::ComRef<IDXSurface> output_;
};

}  // namespace platform::dxtrans
