#pragma once
// The parameter set of a short effect fired on a musical event: how strong it
// is and how long it lasts. The one-off compositor lays an impulse over its
// own length; a style's own impulse (a flash, say) derives from it and writes
// the node.
#include <memory>

#include "timeline/EffectParam.h"

namespace destl {

class ImpulseParam : public EffectParam {
 public:
  ImpulseParam() = default;
  ImpulseParam(const ImpulseParam&) = default;
  ImpulseParam& operator=(const ImpulseParam&) = default;
  ~ImpulseParam() override;

  std::unique_ptr<EffectParam> Clone() const override;

  virtual double GetAmount() const { return amount_; }
  virtual void SetAmount(double amount) { amount_ = amount; }
  // Seconds.
  virtual float GetLength() const { return length_; }
  virtual void SetLength(float seconds) { length_ = seconds; }

 private:
  double amount_ = 100.0;
  float length_ = 0.2f;
};

}  // namespace destl
