#include "engine/construct/MusicSectionComposer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <utility>

#include "platform/host/records.h"

namespace constr {
namespace {

// The gain of a normalised section brings its peak here: 0.9 of a 16-bit full scale.
constexpr float kNormalisedPeak = 29490.299f;
// A section whose fade-out ends less than this before the movie's end is the last.
constexpr float kLastSectionMargin = 2.0f;
// The longest fade-out of a section that is cut at the movie's end without a fade-in.
constexpr float kLongestFadeOut = 8.0f;
// A fade-in shorter than this counts as none.
constexpr float kNoFadeIn = 0.001f;

bool IsTime(FloatPair point) {
  return std::isfinite(point.first) && std::isfinite(point.second) && point.first >= 0.0f && point.second >= 0.0f;
}

// Whether every point is a time and the section does not end on the timeline
// before it starts (its clip would have a negative length). Fades may overlap
// or come in any order: the envelope writer takes their points as they come.
bool IsUsable(const MusicSectionRecord& s) {
  const FloatPair points[] = {s.start, s.fadeInStart, s.fadeInEnd, s.fadeOutStart, s.fadeOutEnd, s.end};
  return std::all_of(std::begin(points), std::end(points), IsTime) && s.end.second >= s.start.second;
}

// Cuts a section that reaches the movie's end at `movieEnd`, with a fade-out
// as long as its fade-in; a section without fade-in fades out over what it
// has, at most 8 s. When the fade-in takes more than half of what is left, the
// two fades meet halfway.
void EndAtMovieEnd(MusicSectionRecord& s, float movieEnd) {
  const float musicAtEnd = movieEnd - (s.start.second - s.start.first);
  s.end = s.fadeOutEnd = {musicAtEnd, movieEnd};
  const float left = movieEnd - s.fadeInStart.second;
  const float fadeIn = s.fadeInEnd.second - s.fadeInStart.second;
  const float half = left * 0.5f;
  if (half >= fadeIn) {
    const float fadeOut = fadeIn < kNoFadeIn ? std::min(movieEnd - s.fadeInEnd.second, kLongestFadeOut) : fadeIn;
    s.fadeOutStart = {musicAtEnd - fadeOut, movieEnd - fadeOut};
  } else {
    s.fadeInEnd = s.fadeOutStart = {s.fadeInStart.first + half, s.fadeInStart.second + half};
  }
}

// The gain that brings the section's loudest sample to the normalised peak; 1
// for a silent section, and for peaks that describe no samples (the lowest
// above the highest).
float NormalisingGain(std::pair<std::int16_t, std::int16_t> peaks) {
  const int peak = std::max(-static_cast<int>(peaks.first), static_cast<int>(peaks.second));
  return peak > 0 ? kNormalisedPeak / static_cast<float>(peak) : 1.0f;
}

}  // namespace

void MusicSectionComposer::ComposeSections(MusicSectionList& sections, DWORD userFlags,
                                           HostDataRef<IMusicData>& music) {
  const float movieEnd = music.GetDuration();
  const std::int32_t count = music.GetSectionCount();
  if (!std::isfinite(movieEnd)) return;

  for (std::int32_t i = 0; i < count; ++i) {
    music.SelectSection(i);
    const HostDataRef<IAudioInfo> info = music.GetAudioInfo();
    if (info.IsEmpty()) return;
    MusicSectionRecord section;
    section.start = info.GetStart();
    section.fadeInStart = info.GetFadeInStart();
    if (movieEnd <= section.start.second || movieEnd <= section.fadeInStart.second) return;
    section.fadeInEnd = info.GetFadeInEnd();
    if (i == 0) section.fadeInStart = section.fadeInEnd = section.start;  // no fade-in at the very start
    section.fadeOutStart = info.GetFadeOutStart();
    section.fadeOutEnd = info.GetFadeOutEnd();
    section.end = info.GetEnd();
    if (!IsUsable(section)) return;

    bool last = true;
    if (movieEnd > section.fadeOutEnd.second)
      last = movieEnd - section.fadeOutEnd.second < kLastSectionMargin;
    else
      EndAtMovieEnd(section, movieEnd);

    section.volume = (userFlags & zr_flags::kPeakNormalise) ? NormalisingGain(music.GetPeaks(i)) : 1.0f;
    section.name = music.GetName(i);
    section.index = i;
    section.userId = music.GetClipUserId();
    sections.push_back(std::move(section));
    if (last) return;
  }
}

}  // namespace constr
