// Writes the media descriptions of the benchmark of whole constructions into a
// folder:
//   make_hour_description <folder>
// hour.json: 40 videos of 45 to 135 s (3600 s in all) with a shot every 4 to
// 12 s, a scene slice per shot, one or two highlights and, in every fourth
// video, an excluded range; 16 pictures; a song of 240 s at 120 beats a minute
// with onsets on the beats, events, an intensity curve and a section every 48 s.
// ten-hours.json: the same made of 400 videos (ten hours) with a song of
// 20 minutes. lean-250.json, lean-1000.json and lean-4000.json: a whole
// archive of copies of one 42 s clip without analysis (3 to 47 hours), for a
// movie of 60 s. The same files every time. make_example_media writes the
// media files each names (the lean ones share theirs), so the pictures take
// the names of its recipes, four to a folder.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/ToolArguments.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr double kAverageVideo = 90.0;  // seconds: 40 of them make an hour
constexpr int kPictures = 16;
constexpr const char* kPictureNames[] = {"sunset.png", "tower.png", "family.png", "cake.png"};
constexpr double kTempo = 120.0;
constexpr double kSection = 48.0;
constexpr double kLeanClip = 42.0;
constexpr double kLeanMovie = 60.0;
constexpr double kLeanSong = 180.0;

// Analysed videos and pictures over a song: their count, the song's length and
// the folder under media/ of the videos and the song ("" for media/ itself).
struct Analysed {
  int videos;
  double song;
  std::string folder;
};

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

std::string MediaFile(const std::string& folder, const std::string& name) {
  return "media/" + (folder.empty() ? name : folder + "/" + name);
}

Json Video(int index, double length, const std::string& folder, Draws& draws) {
  Json video;
  video["id"] = index + 1;
  video["file"] = MediaFile(folder, "video" + std::to_string(index + 1) + ".avi");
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
Json Music(double song, const std::string& folder, Draws& draws) {
  Json music;
  music["file"] = MediaFile(folder, "song.wav");
  music["duration"] = song;
  music["userId"] = 5;
  music["tempo"] = kTempo;
  const double beat = 60.0 / kTempo;
  const auto loud = [](double at) { return static_cast<int>(at / 48.0) % 2 == 1; };
  Json onsets = Json::array();
  for (int b = 0; b * beat < song; ++b) {
    const double at = b == 0 ? 0.0 : Ms(b * beat + draws.Between(-0.02, 0.02));
    onsets.push_back({at, Level(0.45 + (b % 4 == 0 ? 0.25 : 0) + (loud(at) ? 0.2 : 0) + draws.Between(0, 0.1))});
  }
  music["onsets"] = onsets;
  Json events = Json::array();
  for (double at = 0; at < song; at += 16) events.push_back({at, Level(draws.Between(0.5, 1))});
  music["events"] = events;
  Json intensity = Json::array();
  for (double at = 0; at <= song; at += 2)
    intensity.push_back({at, Level((loud(at) ? 0.8 : 0.35) + draws.Between(0, 0.1))});
  music["intensity"] = intensity;
  Json sections = Json::array();
  for (int s = 0; s * kSection < song; ++s) {
    const double start = s * kSection, end = std::min(song, start + kSection);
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

Json Description(const Analysed& shape) {
  Draws draws;
  Json description;
  description["preferences"] = {{"flags", 1027}, {"seed", 1234}, {"duration", shape.song}, {"shuffle", 0.3}};
  // Pairs of lengths around the average, so that the videos make whole hours exactly.
  Json videos = Json::array();
  for (int v = 0; v < shape.videos; v += 2) {
    const double spread = Ms(draws.Between(0, 45));
    videos.push_back(Video(v, kAverageVideo - spread, shape.folder, draws));
    videos.push_back(Video(v + 1, kAverageVideo + spread, shape.folder, draws));
  }
  description["videos"] = videos;
  Json pictures = Json::array();
  for (int p = 0; p < kPictures; ++p) pictures.push_back(Picture(p));
  description["pictures"] = pictures;
  // Five videos, then two pictures, and so on.
  Json order = Json::array();
  for (int v = 0, p = 0; v < shape.videos; ++v) {
    order.push_back(v + 1);
    if (v % 5 == 4)
      for (int k = 0; k < 2 && p < kPictures; ++k) order.push_back(1001 + p++);
  }
  description["order"] = order;
  description["music"] = Music(shape.song, shape.folder, draws);
  return description;
}

// `clips` copies of one clip with nothing but its length, as a library that
// was never analysed holds them.
Json LeanDescription(int clips) {
  Draws draws;
  Json description;
  description["preferences"] = {{"flags", 1027}, {"seed", 1234}, {"duration", kLeanMovie}, {"shuffle", 0.3}};
  Json videos = Json::array();
  for (int v = 0; v < clips; ++v) {
    Json video;
    video["id"] = v + 1;
    video["file"] = MediaFile("lean", "clip.avi");
    video["clip"] = Range(0, kLeanClip);
    videos.push_back(video);
  }
  description["videos"] = videos;
  description["pictures"] = Json::array();
  description["music"] = Music(kLeanSong, "lean", draws);
  return description;
}

bool Write(const std::filesystem::path& path, const Json& description) {
  std::ofstream out(path);
  out << description.dump(1) << '\n';
  out.close();
  if (!out) std::cerr << "make_hour_description: cannot write " << path.string() << '\n';
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = testing_support::CheckToolArguments(argc, argv, 1, "make_hour_description <folder>"))
    return *status;
  const std::filesystem::path folder = argv[1];
  bool written = Write(folder / "hour.json", Description({40, 240.0, ""})) &&
                 Write(folder / "ten-hours.json", Description({400, 1200.0, "ten-hours"}));
  for (int clips : {250, 1000, 4000})
    written = written && Write(folder / ("lean-" + std::to_string(clips) + ".json"), LeanDescription(clips));
  return written ? 0 : 1;
}
