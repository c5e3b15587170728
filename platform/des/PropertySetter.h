#pragma once
// The property setter: named, timed values for one node's transform, kept as
// deep copies in the order they were added.
#include <string>
#include <vector>

#include "platform/com/LayerObject.h"
#include "platform/des/des.h"

namespace platform::des {

// A VARIANT that owns its contents (copied with VariantCopy, freed with VariantClear).
class OwnedVariant {
 public:
  OwnedVariant();
  explicit OwnedVariant(const VARIANT& v);  // throws std::bad_alloc when the copy fails
  OwnedVariant(const OwnedVariant& other);
  OwnedVariant(OwnedVariant&& other) noexcept;
  OwnedVariant& operator=(const OwnedVariant& other) = delete;
  ~OwnedVariant();
  const VARIANT& get() const { return v_; }

 private:
  VARIANT v_;
};

class PropertySetter final : public com::LayerObject<IPropertySetter> {
 public:
  struct Value {
    OwnedVariant v;
    REFERENCE_TIME rt;
    DWORD interp;
  };
  struct Property {
    std::u16string name;
    DISPID dispId;
    std::vector<Value> values;
  };

  const std::vector<Property>& properties() const { return properties_; }

  STDMETHODIMP AddProp(DEXTER_PARAM Param, DEXTER_VALUE* paValue) override;
  STDMETHODIMP GetProps(LONG* pcParams, DEXTER_PARAM** paParam, DEXTER_VALUE** paValue) override;
  STDMETHODIMP FreeProps(LONG cParams, DEXTER_PARAM* paParam, DEXTER_VALUE* paValue) override;
  STDMETHODIMP ClearProps() override;

 private:
  std::vector<Property> properties_;
};

}  // namespace platform::des
