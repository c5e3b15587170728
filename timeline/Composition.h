#pragma once
// A composition of tracks and effects, written as one composition node of the
// editing timeline under its group.
#include <limits>

#include "platform/atl/atl.h"
#include "platform/des/des.h"
#include "timeline/TLObject.h"
#include "timeline/WriteOptions.h"

namespace destl {

class Composition : public TLObject {
 public:
  static constexpr LONG kNoUserId = std::numeric_limits<LONG>::min();

  void SetUserId(LONG userId) { userId_ = userId; }
  LONG UserId() const { return userId_; }

  // True when there is nothing to write.
  bool IsEmpty() const;
  int Prepare();
  HRESULT Write(IAMTimeline* timeline, IAMTimelineComp* parent, const WriteOptions* options) const;

 private:
  LONG userId_ = kNoUserId;
};

}  // namespace destl
