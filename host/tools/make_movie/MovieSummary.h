#pragma once
// What make_movie prints when it has made a movie: read back from the written
// timeline and from the style, one "what: value" line each.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/des/TimelineView.h"

namespace make_movie {

// What the written timeline holds.
struct TimelineCounts {
  double seconds = 0;      // the end of the last video clip
  int segments = 0;        // clips of the video compositions
  int pictures = 0;        // picture-transform effects
  int transitions = 0;     // video transitions
  int effects = 0;         // other video effects
  int overlays = 0;        // overlay-animation effects
  int soundClips = 0;      // clips of the sound-effects composition (user id 6)
  int musicSections = 0;   // clips of the music composition (user id 5)
};

TimelineCounts CountTimeline(const platform::des::TimelineView& view);

struct MovieSummary {
  std::string style;      // as chosen: "Kids2"
  std::string styleName;  // the style's own name
  std::string progId;
  std::filesystem::path module;
  std::uint32_t seed = 0;
  TimelineCounts counts;
  double statEffects = 0;      // GetMakeStat type 1
  double statTransitions = 0;  // GetMakeStat type 2
  std::uint32_t makeStatus = 0;
  std::vector<std::filesystem::path> written;
};

std::string FormatSummary(const MovieSummary& summary);

// "62.48 s (1:02)".
std::string LengthText(double seconds);
// The make status's bits by name, joined with " | "; "none" for 0.
std::string MakeStatusText(std::uint32_t status);

}  // namespace make_movie
