/*
 * Reads one host event list, jitters it and drops unusable events. It then keeps the window's
 * local maxima, trims those to the strongest at the given rate and restores time order.
 * CandidateFor then maps each kept event's index to an effect. ReadEvents always draws from the C
 * generator, and CandidateFor draws only with kRandomCandidates, so the call order decides the
 * picks.
 */
#include "engine/effects/PickMusicEvents.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/AppInfoReads.h"
#include "engine/HostDataRef.h"

namespace effects {

namespace {

// Strength added per unit of a draw: the largest draw adds just under 0.001.
constexpr double kJitterPerDraw = 3.051851e-8;

// Any kind other than onsets or intensity, including 0, reads the general event list.
HostDataRef<ITimedData> EventList(HostDataRef<IMusicData>& music, std::int32_t kind, float length) {
  switch (kind) {
    case kOnsetEvents:
      return music.GetOnsets(0.0f, length);
    case kIntensityEvents:
      return music.GetIntensity(0.0f, length);
    default:
      return music.GetEvents(0.0f, length);
  }
}

// The events of the list, jittered, without those the ordering cannot use.
std::vector<MusicEvent> ReadEvents(const HostDataRef<ITimedData>& list) {
  std::vector<MusicEvent> events;
  const std::int32_t count = list.GetEventCount();
  for (std::int32_t i = 0; i < count; ++i) {
    const auto [time, strength] = list.GetEvent(i);
    // One draw per event read, dropped or not.
    const auto jittered = static_cast<float>(strength + std::rand() * kJitterPerDraw);
    // Non-finite values are dropped because a NaN would break the window walk and the strict
    // ordering that stable_sort needs.
    if (std::isfinite(time) && std::isfinite(jittered)) events.push_back({time, jittered});
  }
  return events;
}

bool IsLocalMaximum(const std::vector<MusicEvent>& events, std::size_t v, float window) {
  const float time = events[v].time;
  const float strength = events[v].strength;
  // `j-- > 0` counts down from v-1 to 0 without wrapping. Ties with an earlier event lose but
  // later ones must be strictly stronger. With strength 1 at 0 s and at 0.1 s and a 0.2 s window,
  // only the first is a maximum.
  for (std::size_t j = v; j-- > 0;) {
    if (events[j].time <= time - window) break;
    if (events[j].strength >= strength) return false;
  }
  for (std::size_t j = v + 1; j < events.size(); ++j) {
    if (events[j].time >= time + window) break;
    if (events[j].strength > strength) return false;
  }
  return true;
}

// How many of the maxima to keep: their span at the rate, at least one.
std::size_t KeptCount(const std::vector<MusicEvent>& maxima, float eventsPerMinute) {
  // Maxima spanning 10 s to 130 s at 30 per minute give 120 x 30 / 60 = 60.
  const double wanted =
      static_cast<double>(maxima.back().time - maxima.front().time) * eventsPerMinute * (1.0 / 60.0);
  // Also catches NaN, a zero span and a negative rate.
  if (!(wanted >= 1.0)) return 1;
  // Caps at the maxima available, which also covers an infinite value before the cast.
  if (wanted >= static_cast<double>(maxima.size())) return maxima.size();
  return static_cast<std::size_t>(wanted);
}

}  // namespace

void PickMusicEvents(IZRAppInfo* appInfo, std::int32_t kind, float eventsPerMinute, float window,
                     std::vector<MusicEvent>& out) {
  out.clear();
  HostDataRef<IMusicData> music = GetMusicData(appInfo);
  // Returning before ReadEvents leaves the generator untouched.
  if (music.IsEmpty()) return;
  const float length = music.GetDuration();
  const std::vector<MusicEvent> events = ReadEvents(EventList(music, kind, length));
  if (events.empty()) return;

  std::vector<MusicEvent> maxima;
  for (std::size_t v = 0; v < events.size(); ++v)
    if (IsLocalMaximum(events, v, window)) maxima.push_back(events[v]);
  if (maxima.empty()) return;

  const std::size_t kept = KeptCount(maxima, eventsPerMinute);
  // Stable, so equal strengths stay in time order when the cut is made.
  std::stable_sort(maxima.begin(), maxima.end(),
                   [](const MusicEvent& a, const MusicEvent& b) { return a.strength > b.strength; });
  maxima.resize(kept);
  std::stable_sort(maxima.begin(), maxima.end(),
                   [](const MusicEvent& a, const MusicEvent& b) { return a.time < b.time; });
  out = std::move(maxima);
}

const std::shared_ptr<destl::EffectParam>& CandidateFor(const EffectList& candidates, std::int32_t flags,
                                                       std::size_t index) {
  // In turn, three candidates serve events 0 to 4 as 0, 1, 2, 0, 1.
  const std::size_t pick = (flags & kRandomCandidates) ? static_cast<std::size_t>(std::rand()) % candidates.size()
                                                       : index % candidates.size();
  return candidates[pick];
}

}  // namespace effects
