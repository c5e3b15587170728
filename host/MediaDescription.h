#pragma once
// One analysed-media set as the test host serves it: the user's videos and
// pictures in the host's order, the music with its analysis, and the user's
// preferences. Read from a JSON media description (schema in
// MediaDescription.md) and validated whole: a description either loads
// completely or is rejected with a message that names the place.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct TimeRange {
  float start = 0;
  float end = 0;
  float Length() const { return end - start; }
};

// A sample of a curve or an event: seconds and a value.
struct TimedPoint {
  float time = 0;
  float value = 0;
};

// Scene descriptors have this many elements; element 2 is the scene's quality.
inline constexpr std::size_t kDescriptorSize = 5;
inline constexpr std::size_t kQualityElement = 2;

struct SceneSlice {
  TimeRange range;
  std::array<float, kDescriptorSize> descriptor{};
  std::vector<std::uint16_t> signature;
  std::vector<std::vector<float>> channels;  // GetValues by channel
};

struct Region {
  std::int32_t kind = 0;
  float left = 0, top = 0, right = 1, bottom = 1;
};

struct MediaItem {
  bool isVideo = true;
  std::int32_t id = 0;
  std::filesystem::path file;  // absolute
  double rotation = 0;         // degrees
  // Videos.
  TimeRange clip;
  std::vector<TimeRange> excluded;  // ascending, inside the clip
  std::vector<TimeRange> usable;    // the clip less the excluded ranges
  std::vector<TimeRange> highlights;
  std::vector<float> shotBoundaries;  // ascending
  std::vector<SceneSlice> slices;
  bool hasSync = false;
  // Pictures.
  bool excludedPicture = false;
  std::int32_t regionKind = -1;  // -1: no analysis
  std::vector<Region> regions;

  // GetCountExclusions: excluded ranges of a video, 1 for an excluded picture.
  std::uint32_t ExclusionCount() const;
};

// A point of a music section: where it is in the music and on the movie's timeline.
struct SectionPoint {
  float music = 0;
  float timeline = 0;
};

struct MusicSection {
  enum Point { kStart, kFadeInStart, kFadeInEnd, kFadeOutStart, kFadeOutEnd, kEnd, kPointCount };
  std::array<SectionPoint, kPointCount> points{};
  std::filesystem::path file;  // absolute; the song's file unless the section names its own
  std::int16_t lowest = 0;
  std::int16_t highest = 0;
};

struct Music {
  std::filesystem::path file;  // absolute
  float duration = 0;
  std::int32_t userId = 0;
  float tempo = 0;                    // beats per minute
  std::vector<TimedPoint> tempoCurve; // never empty: the single tempo when the description gives none
  std::vector<TimedPoint> onsets;
  std::vector<TimedPoint> events;
  std::vector<TimedPoint> intensity;
  std::vector<MusicSection> sections;
};

struct Preferences {
  std::uint32_t flags = 0;
  std::uint32_t seed = 0;
  std::optional<float> duration;  // the user's wished length; none: GetUserDuration fails
  double shuffle = -1.0;          // -1: no wish
};

struct MediaDescription {
  Preferences preferences;
  std::vector<MediaItem> items;  // videos and pictures in the host's order
  std::optional<Music> music;

  std::int32_t PictureCount() const;
  // Seconds of usable video over all video items.
  float UsableVideoSeconds() const;
};

// A description that cannot be served. `place` is a JSON pointer to the value at
// fault ("/videos/2/highlights/0"), "/" for the whole document.
class MediaDescriptionError : public std::runtime_error {
 public:
  MediaDescriptionError(std::string place, const std::string& message);
  const std::string& place() const { return place_; }

 private:
  std::string place_;
};

// Reads a description. Relative media file names resolve against `mediaFolder`
// when it is given, else against the description's own folder; every named file
// must exist.
MediaDescription LoadMediaDescription(const std::filesystem::path& file,
                                      const std::filesystem::path& mediaFolder = {});
MediaDescription ParseMediaDescription(std::string_view json, const std::filesystem::path& mediaFolder);

}  // namespace host
