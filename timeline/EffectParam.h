#pragma once
// The base of every parameter set of an effect or transition node: which
// transform the node names and how its properties are written. A timed effect
// owns one and hands it the node once the node exists.
#include <memory>
#include <string>
#include <string_view>

#include "platform/atl/atl.h"
#include "platform/des/des.h"
#include "timeline/WriteOptions.h"

namespace destl {

class EffectParam {
 public:
  EffectParam() = default;
  EffectParam(const EffectParam&) = default;
  EffectParam& operator=(const EffectParam&) = default;
  virtual ~EffectParam();

  // A new copy of the same dynamic type; every subclass overrides it.
  virtual std::unique_ptr<EffectParam> Clone() const;
  // Writes the node's properties. The base writes nothing (E_NOTIMPL).
  virtual HRESULT Apply(IAMTimeline* timeline, IAMTimelineObj* node, bool preview);
  // The entry of every writer. The base passes the preview flag on.
  virtual HRESULT ApplyWithOptions(IAMTimeline* timeline, IAMTimelineObj* host, IAMTimelineObj* node,
                                   const WriteOptions* options);
  // The base forgets the host and calls Apply.
  virtual HRESULT ApplyWithHost(IAMTimeline* timeline, IAMTimelineObj* host, IAMTimelineObj* node, bool preview);

  std::string GetName() const { return name_; }
  // The transform's class id as braced text; empty when the node names none.
  CComBSTR GetCLSID() const { return clsid_; }
  bool IsTransition() const { return transition_ != 0; }

 protected:
  void SetCLSID(std::u16string_view clsid) { clsid_ = CComBSTR(clsid); }
  void SetTransition(LONG transition) { transition_ = transition; }
  void SetName(std::string name) { name_ = std::move(name); }

 private:
  CComBSTR clsid_;
  LONG transition_ = 0;
  std::string name_ = "NONE";
};

}  // namespace destl
