#pragma once
// The musical event picker of the event compositors: from one of the host's
// event lists it keeps the events that are the strongest within a window
// around them, then the strongest of those at a given rate per minute, in time
// order.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/construct/WorkingLists.h"
#include "platform/host/hostcom.h"

namespace effects {

// One event of the music: seconds from its start, and its strength.
struct MusicEvent {
  float time = 0;
  float strength = 0;
  bool operator==(const MusicEvent&) const = default;
};

// Flags of the event compositors: bits 2 to 4 give the kind of event list the
// picker reads; bit 0 draws each event's candidate at random instead of taking
// the candidates in turn.
inline constexpr std::int32_t kEventKindMask = 0x1C;
inline constexpr std::int32_t kRandomCandidates = 0x1;

// Event kinds, and the host's list each reads.
inline constexpr std::int32_t kOnsetEvents = 4;       // the onsets
inline constexpr std::int32_t kSecondEvents = 8;      // the second event list (also any unknown kind)
inline constexpr std::int32_t kIntensityEvents = 16;  // the intensity events

// Clears `out`, then fills it with the picked events of the music's list of
// `kind` over [0, the music's length]:
//  - every event read gets a jitter below 0.001 (one draw of the C generator
//    each) that separates equal strengths; an event whose time or strength is
//    not a finite number is then dropped;
//  - an event is a local maximum unless an earlier event less than `window`
//    before it is at least as strong, or a later one less than `window` after
//    it is stronger (an event exactly one window away is outside); the walks
//    follow the list's order, which the host gives in time order;
//  - of the local maxima, the strongest (span of their times x
//    eventsPerMinute / 60, at least 1) are kept, equal strengths in list order.
// Without music data, or when any host call fails, `out` stays empty.
void PickMusicEvents(IZRAppInfo* appInfo, std::int32_t kind, float eventsPerMinute, float window,
                     std::vector<MusicEvent>& out);

// The candidate of the `index`-th event: drawn at random (rand() mod the count)
// with kRandomCandidates in `flags`, else the candidates in turn. There must be
// candidates.
const std::shared_ptr<destl::EffectParam>& CandidateFor(const EffectList& candidates, std::int32_t flags,
                                                       std::size_t index);

}  // namespace effects
