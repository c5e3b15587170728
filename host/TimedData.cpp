/*
 * Keeps the points of a series cut to a range for the event getters. It also keeps a pointer to
 * the whole series, so ValueAt can interpolate outside that range. A factory-made object has
 * neither, and answers 0 with no events.
 */
#include "host/TimedData.h"

#include <algorithm>
#include <cmath>

namespace host {

TimedData::TimedData(HostState& host) : DataProcessor(host, "ITimedData") {}

TimedData::TimedData(HostState& host, const std::vector<TimedPoint>& series, float from, float to)
    : DataProcessor(host, "ITimedData"), series_(&series) {
  // Keeps the series order and includes both ends: points at 1, 2 and 3 cut to [2, 3] give two
  // events.
  for (const auto& p : series)
    if (p.time >= from && p.time <= to) events_.push_back(p);
}

float TimedData::Interpolate(const std::vector<TimedPoint>& series, float time) {
  if (series.empty()) return 0;
  // A time that is not a number answers as the series' start, as a time before it does.
  if (std::isnan(time) || time <= series.front().time) return series.front().value;
  if (time >= series.back().time) return series.back().value;
  // Assumes the series is sorted by time. The search finds the first point later than time, so
  // among points with equal times the last becomes a, and b.time > a.time keeps the division off
  // zero. With points (0, 10) and (2, 20), time 0.5 gives 12.5.
  auto after = std::upper_bound(series.begin(), series.end(), time,
                                [](float t, const TimedPoint& p) { return t < p.time; });
  const TimedPoint& b = *after;
  const TimedPoint& a = *(after - 1);
  return a.value + (b.value - a.value) * (time - a.time) / (b.time - a.time);
}

float TimedData::ValueAt(float time) {
  Note("ITimedData::ValueAt", Args(time));
  return series_ ? Interpolate(*series_, time) : 0.0f;
}

void TimedData::GetEvent(std::int32_t index, float* time, float* value) {
  Note("ITimedData::GetEvent", Args(index));
  bool valid = index >= 0 && static_cast<std::size_t>(index) < events_.size();
  // An out-of-range index writes a default TimedPoint rather than failing.
  TimedPoint p = valid ? events_[index] : TimedPoint{};
  if (time) *time = p.time;
  if (value) *value = p.value;
}

std::int32_t TimedData::GetEventCount() {
  Note("ITimedData::GetEventCount");
  return static_cast<std::int32_t>(events_.size());
}

void TimedData::GetEventTimes(float* times) {
  Note("ITimedData::GetEventTimes");
  for (const auto& p : events_) *times++ = p.time;
}

void TimedData::GetEventValues(float* values) {
  Note("ITimedData::GetEventValues");
  for (const auto& p : events_) *values++ = p.value;
}

}  // namespace host
