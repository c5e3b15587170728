/*
 * Builds the keyframe list of a track's volume envelope, with times in seconds from the first
 * clip's timeline in-point. VolumeEnvelope chooses one of two builders by the track's kind bits,
 * then appends a final silent keyframe. Both builders walk the clips in order and keep the
 * previous clip's end, so an overlapping clip starts where the last one ended. Per clip they emit
 * an optional silent point, a rise, a hold and a fall, at the track volume divided by the clip's
 * slow-motion factor.
 */
#include "timeline/VolumeEnvelope.h"

#include <algorithm>
#include <cmath>

#include "timeline/Track.h"

namespace destl {
namespace {

constexpr float kLongestRamp = 5.0f;
constexpr float kShortestRamp = 0.15f;
constexpr float kCoincide = 0.0001f;
// Fade segments, gaps and overlaps no longer than this count as absent in ClipEnvelopes, so float
// noise adds no keyframe.
constexpr float kGap = 0.001f;
// The envelope ends at 0 one second after the last clip.
constexpr float kAfterLastClip = 1.0f;

// A tenth of the clip (`share`), at most 5 s; when not above 0.15 s, 0.15 s
// or, for a shorter clip, the whole clip.
float RampLength(float share, float clipLength) {
  const float ramp = std::min(share, kLongestRamp);
  if (ramp > kShortestRamp) return ramp;
  // E.g. a 10 s clip gets a 1 s ramp; a 1 s clip has a share of 0.1, so 0.15 s; a 0.1 s clip has
  // 0.01, so the whole 0.1 s.
  return clipLength > kShortestRamp ? kShortestRamp : clipLength;
}

float Clamp(float value, float low, float high) { return std::min(std::max(value, low), high); }

// Video shots' own sound: a rise and a fall over every clip.
std::vector<EnvelopeKeyframe> SlowedClipRamps(const std::vector<SrcClip>& clips, float trackStart, double volume) {
  std::vector<EnvelopeKeyframe> keys{{0, 0.0, false}};
  float previousEnd = 0;
  for (const SrcClip& clip : clips) {
    float s = clip.GetTimelineIn() - trackStart;
    const float e = clip.GetTimelineOut() - trackStart;
    if (s < previousEnd) s = previousEnd;
    const float length = e - s;
    const float factor = clip.GetSlowMotionFactor();
    const float rise = RampLength(0.1f * length, length);
    // Slow motion scales only the fall's share: factor 2 on a 1 s clip gives a 0.2 s fall, so the
    // fall starts at 0.8 s.
    const float fall = RampLength(0.1f * factor * length, length);

    float riseEnd = s + rise;
    float fallStart = e - fall;
    // Ramps that would cross meet at the middle: a 0.1 s clip rises to 0.05 s and falls from
    // there.
    if (fallStart < riseEnd) riseEnd = fallStart = s + 0.5f * length;
    const double level = volume / factor;

    // A gap before the clip stays at 0 through a jump keyframe at its start; a clip starting at
    // the previous end ramps on from that end's 0.
    if (s > previousEnd) keys.push_back({s, 0.0, false});
    keys.push_back({riseEnd, level, true});
    if (std::fabs(fallStart - riseEnd) > kCoincide) keys.push_back({fallStart, level, false});
    keys.push_back({e, 0.0, true});
    previousEnd = e;
  }
  return keys;
}

// Music sections and sound effects: each clip fades in and out as its own fade
// times say.
std::vector<EnvelopeKeyframe> ClipEnvelopes(const std::vector<SrcClip>& clips, float trackStart, double volume) {
  std::vector<EnvelopeKeyframe> keys;
  float previousEnd = 0;
  for (const SrcClip& clip : clips) {
    const bool first = keys.empty();
    float s = clip.GetTimelineIn() - trackStart;
    float e = clip.GetTimelineOut() - trackStart;
    // Only an overlap longer than kGap moves the start, and the fade times below are offsets from
    // this possibly moved start.
    if (previousEnd - s > kGap) s = previousEnd;

    float fadeInStart = s + clip.GetFadeInStart();
    float fadeInEnd = s + clip.GetFadeInEnd();
    float fadeOutStart = s + clip.GetFadeOutStart();
    float fadeOutEnd = s + clip.GetFadeOutEnd();
    if (e < s) {
      e = fadeInStart = fadeInEnd = fadeOutStart = fadeOutEnd = s;
    } else {
      // The clamps keep fadeInStart ≤ fadeInEnd ≤ fadeOutStart ≤ fadeOutEnd within [s, e]: fades
      // {-1, 12, 3, 15} on a 0..10 s clip become 0, 10, 10, 10.
      fadeInStart = Clamp(fadeInStart, s, e);
      fadeInEnd = Clamp(fadeInEnd, fadeInStart, e);
      fadeOutEnd = Clamp(fadeOutEnd, fadeInEnd, e);
      fadeOutStart = Clamp(fadeOutStart, fadeInEnd, fadeOutEnd);
    }

    const double level = volume / clip.GetSlowMotionFactor() * clip.GetVolume();
    const bool gap = fadeInStart - previousEnd > kGap;
    const bool rise = fadeInEnd - fadeInStart > kGap;
    const bool hold = fadeOutStart - fadeInEnd > kGap;
    const bool fall = fadeOutEnd - fadeOutStart > kGap;
    const bool audible = level > 0 && (rise || hold || fall);

    // Only the first clip writes the time-0 keyframe: its level when sound starts at once without
    // a fade-in, else 0.
    if (first) keys.push_back({0, audible && !gap && !rise ? level : 0.0, false});
    if (audible) {
      if (gap && rise) keys.push_back({fadeInStart, 0.0, false});
      // Later clips always mark fadeInEnd, ramping only when there is a rise; on a first clip
      // without gap or rise the time-0 keyframe already holds the level.
      if (!first || gap || rise) keys.push_back({fadeInEnd, level, rise});
      if (hold && fall) keys.push_back({fadeOutStart, level, false});
      keys.push_back({fadeOutEnd, 0.0, fall});
    }
    previousEnd = e;
  }
  return keys;
}

}  // namespace

std::vector<EnvelopeKeyframe> VolumeEnvelope(const std::vector<SrcClip>& clips, LONG kind, double volume) {
  if (clips.empty()) return {};
  const float trackStart = clips.front().GetTimelineIn();
  const bool clipEnvelopes = kind & (Track::kMusic | Track::kSoundEffects);
  auto keys = clipEnvelopes ? ClipEnvelopes(clips, trackStart, volume) : SlowedClipRamps(clips, trackStart, volume);
  // The end is taken from the last clip in the list, not the latest out-point.
  keys.push_back({clips.back().GetTimelineOut() - trackStart + kAfterLastClip, 0.0, false});
  return keys;
}

}  // namespace destl
