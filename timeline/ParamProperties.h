#pragma once
// Collects one node's properties, each a list of timed values, and hands them
// to a property setter of the editing services, which the node then carries.
#include <string>
#include <string_view>
#include <vector>

#include "platform/atl/atl.h"
#include "platform/des/des.h"

namespace destl {

class ParamProperties {
 public:
  // Creates the property setter; when that fails, nothing is ever delivered.
  explicit ParamProperties(IAMTimelineObj* node);
  virtual ~ParamProperties();
  ParamProperties(const ParamProperties&) = delete;
  ParamProperties& operator=(const ParamProperties&) = delete;

  // Each starts a new property (delivering the one before) with its first
  // value at time 0, as a jump.
  int SetBstr(std::u16string_view name, std::u16string_view value);
  int SetInt(std::u16string_view name, LONG value);
  int SetFloat(std::u16string_view name, float value);
  int SetDouble(std::u16string_view name, double value);

  // Each adds a value to the current property; `time` in 100-ns units from the
  // node's start, `interpolate` ramps to it from the previous value.
  int AddBstr(REFERENCE_TIME time, std::u16string_view value, bool interpolate);
  int AddInt(REFERENCE_TIME time, LONG value, bool interpolate);
  int AddFloat(REFERENCE_TIME time, float value, bool interpolate);
  int AddDouble(REFERENCE_TIME time, double value, bool interpolate);

  // Delivers the current property's values; 0 when nothing is pending.
  HRESULT Flush();
  // Delivers the last property and gives the node the property setter; a node
  // that received no property gets no property setter.
  void Commit();

 private:
  int Start(std::u16string_view name, const VARIANT& first);
  int Add(REFERENCE_TIME time, const VARIANT& value, bool interpolate);
  void ClearValues();

  CComPtr<IAMTimelineObj> node_;
  CComPtr<IPropertySetter> setter_;
  std::u16string name_;
  ULONG count_ = 0;
  std::vector<DEXTER_VALUE> values_;
};

}  // namespace destl
