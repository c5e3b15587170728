#pragma once
// A series of (time, value) points cut from one of the music's series over a
// range. The events are the points inside the range; ValueAt interpolates the
// whole series the points were cut from (see MediaDescription.md).
#include <vector>

#include "host/DataProcessor.h"

namespace host {

class TimedData : public DataProcessor<ITimedData> {
 public:
  // An empty series (the factory's).
  explicit TimedData(HostState& host);
  // The points of `series` in [from, to]; `series` outlives the object.
  TimedData(HostState& host, const std::vector<TimedPoint>& series, float from, float to);

  float ValueAt(float time) override;
  void GetEvent(std::int32_t index, float* time, float* value) override;
  std::int32_t GetEventCount() override;
  void GetEventTimes(float* times) override;
  void GetEventValues(float* values) override;

  // Piecewise-linear over the points, clamped to the first and last value; 0
  // without points. Where several points share a time, the last one holds from it on.
  static float Interpolate(const std::vector<TimedPoint>& series, float time);

 private:
  std::vector<TimedPoint> events_;
  const std::vector<TimedPoint>* series_ = nullptr;
};

}  // namespace host
