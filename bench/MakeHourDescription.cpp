// Writes a media description of an hour of analysed video and a four-minute
// song, for the benchmark of whole constructions:
//   make_hour_description <description.json>
// 40 videos of 45 to 135 s (3600 s in all) with a shot every 4 to 12 s, a
// scene slice per shot, one or two highlights and, in every fourth video, an
// excluded range; 16 pictures; a song of 240 s at 120 beats a minute with
// onsets on the beats, events, an intensity curve and five sections. The same
// file every time. make_example_media writes the media files it names, so the
// pictures take the names of its recipes, four to a folder.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/ToolArguments.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr int kVideos = 40;
constexpr double kAverageVideo = 90.0;  // seconds: 40 of them make the hour
constexpr int kPictures = 16;
constexpr const char* kPictureNames[] = {"sunset.png", "tower.png", "family.png", "cake.png"};
constexpr double kSong = 240.0;
constexpr double kTempo = 120.0;
constexpr double kSections[] = {0, 48, 96, 144, 192, 240};

// A fixed sequence of numbers from 0 to 1 (splitmix64), the same on every
// machine and library.
class Draws {
 public:
  double Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<double>((z ^ (z >> 31)) >> 11) / 9007199254740992.0;
  }
  double Between(double low, double high) { return low + (high - low) * Next(); }

 private:
  std::uint64_t state_ = 2024;
};

// Times to the millisecond and levels to the hundredth, as an analysis writes them.
double Ms(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }
double Level(double value) { return std::round(std::clamp(value, 0.0, 1.0) * 100.0) / 100.0; }

Json Range(double start, double end) { return Json::array({Ms(start), Ms(end)}); }

Json Video(int index, double length, Draws& draws) {
  Json video;
  video["id"] = index + 1;
  video["file"] = "media/video" + std::to_string(index + 1) + ".avi";
  video["clip"] = Range(0, length);
  if (index % 4 == 3) {
    const double start = Ms(draws.Between(5, length - 15));
    video["excluded"] = Json::array({Range(start, start + draws.Between(2, 6))});
  }
  Json highlights = Json::array();
  const int count = draws.Next() < 0.5 ? 1 : 2;
  for (int h = 0; h < count; ++h) {
    const double start = Ms(draws.Between(h * length / 2, (h + 1) * length / 2 - 7));
    highlights.push_back(Range(start, start + draws.Between(3, 6)));
  }
  video["highlights"] = highlights;

  std::vector<double> shots;
  for (double at = Ms(draws.Between(4, 12)); at < length - 2; at = Ms(at + draws.Between(4, 12))) shots.push_back(at);
  video["shots"] = shots;
  Json slices = Json::array();
  for (std::size_t s = 0; s <= shots.size(); ++s) {
    Json slice;
    slice["start"] = s == 0 ? 0.0 : shots[s - 1];
    slice["end"] = s == shots.size() ? Ms(length) : shots[s];
    Json descriptor = Json::array();
    for (int e = 0; e < 5; ++e) descriptor.push_back(Level(draws.Between(0.05, 0.95)));
    slice["descriptor"] = descriptor;
    const double base = draws.Between(800, 2800);
    Json signature = Json::array();
    for (int e = 0; e < 16; ++e) signature.push_back(static_cast<int>(base + draws.Between(0, 400)));
    slice["signature"] = signature;
    slices.push_back(slice);
  }
  video["slices"] = slices;
  video["hasSync"] = draws.Next() < 0.6;
  return video;
}

Json Picture(int index) {
  Json picture;
  const char* name = kPictureNames[index % 4];
  picture["id"] = 1001 + index;
  picture["file"] = "media/pictures/" + std::to_string(index / 4 + 1) + "/" + name;
  if (index % 4 == 2) {
    picture["regionKind"] = 0;
    picture["regions"] = Json::array({{{"kind", 0}, {"rect", {0.35, 0.2, 0.65, 0.6}}}});
  }
  return picture;
}

// Loud and calm sections in turn, each fading in and out over a second.
Json Music(Draws& draws) {
  Json music;
  music["file"] = "media/song.wav";
  music["duration"] = kSong;
  music["userId"] = 5;
  music["tempo"] = kTempo;
  const double beat = 60.0 / kTempo;
  const auto loud = [](double at) { return static_cast<int>(at / 48.0) % 2 == 1; };
  Json onsets = Json::array();
  for (int b = 0; b * beat < kSong; ++b) {
    const double at = b == 0 ? 0.0 : Ms(b * beat + draws.Between(-0.02, 0.02));
    onsets.push_back({at, Level(0.45 + (b % 4 == 0 ? 0.25 : 0) + (loud(at) ? 0.2 : 0) + draws.Between(0, 0.1))});
  }
  music["onsets"] = onsets;
  Json events = Json::array();
  for (double at = 0; at < kSong; at += 16) events.push_back({at, Level(draws.Between(0.5, 1))});
  music["events"] = events;
  Json intensity = Json::array();
  for (double at = 0; at <= kSong; at += 2) intensity.push_back({at, Level((loud(at) ? 0.8 : 0.35) + draws.Between(0, 0.1))});
  music["intensity"] = intensity;
  Json sections = Json::array();
  for (std::size_t s = 0; s + 1 < std::size(kSections); ++s) {
    const double start = kSections[s], end = kSections[s + 1];
    const auto point = [](double at) { return Json::array({at, at}); };
    Json section;
    section["start"] = point(start);
    section["fadeInStart"] = point(start);
    section["fadeInEnd"] = point(s == 0 ? start : start + 1);
    section["fadeOutStart"] = point(end - 1);
    section["fadeOutEnd"] = point(end);
    section["end"] = point(end);
    const int peak = static_cast<int>(draws.Between(12000, 30000));
    section["peaks"] = {-peak, peak - 300};
    sections.push_back(section);
  }
  music["sections"] = sections;
  return music;
}

Json Description() {
  Draws draws;
  Json description;
  description["preferences"] = {{"flags", 1027}, {"seed", 1234}, {"duration", kSong}, {"shuffle", 0.3}};
  // Pairs of lengths around the average, so that the videos make the hour exactly.
  Json videos = Json::array();
  for (int v = 0; v < kVideos; v += 2) {
    const double spread = Ms(draws.Between(0, 45));
    videos.push_back(Video(v, kAverageVideo - spread, draws));
    videos.push_back(Video(v + 1, kAverageVideo + spread, draws));
  }
  description["videos"] = videos;
  Json pictures = Json::array();
  for (int p = 0; p < kPictures; ++p) pictures.push_back(Picture(p));
  description["pictures"] = pictures;
  // Five videos, then two pictures, and so on.
  Json order = Json::array();
  for (int v = 0, p = 0; v < kVideos; ++v) {
    order.push_back(v + 1);
    if (v % 5 == 4)
      for (int k = 0; k < 2 && p < kPictures; ++k) order.push_back(1001 + p++);
  }
  description["order"] = order;
  description["music"] = Music(draws);
  return description;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = testing_support::CheckToolArguments(argc, argv, 1, "make_hour_description <description.json>"))
    return *status;
  std::ofstream out(argv[1]);
  out << Description().dump(1) << '\n';
  out.close();
  if (!out) {
    std::cerr << "make_hour_description: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
