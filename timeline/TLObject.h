#pragma once
// The common base of the timeline's written parts (groups, compositions,
// tracks, effects): abstract and without data.

namespace destl {

class TLObject {
 public:
  virtual ~TLObject() = 0;

 protected:
  TLObject() = default;
  TLObject(const TLObject&) = default;
  TLObject& operator=(const TLObject&) = default;
};

inline TLObject::~TLObject() = default;

}  // namespace destl
