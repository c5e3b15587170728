#pragma once
// A parameter set that also carries a file name (a picture, say) for the
// transform its subclasses describe.
#include <memory>
#include <string_view>

#include "platform/atl/atl.h"
#include "timeline/EffectParam.h"

namespace destl {

class FileEffectParam : public EffectParam {
 public:
  FileEffectParam() = default;
  FileEffectParam(const FileEffectParam&) = default;
  FileEffectParam& operator=(const FileEffectParam&) = default;
  ~FileEffectParam() override;

  std::unique_ptr<EffectParam> Clone() const override;

  void SetFileName(std::u16string_view name) { fileName_ = CComBSTR(name); }
  // Empty when none was set.
  const CComBSTR& GetFileName() const { return fileName_; }

 private:
  CComBSTR fileName_;
};

}  // namespace destl
