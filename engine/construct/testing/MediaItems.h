#pragma once
// Media for the test host, built in code: files are named, never opened.
#include <string>
#include <utility>
#include <vector>

#include "host/MediaDescription.h"

namespace testmedia {

// A video whose clip is [0, seconds], usable where `usable` says (all of it
// when empty).
inline host::MediaItem Video(std::int32_t id, float seconds, std::vector<host::TimeRange> usable = {}) {
  host::MediaItem video;
  video.id = id;
  video.file = "/media/video" + std::to_string(id) + ".avi";
  video.clip = {0, seconds};
  video.usable = usable.empty() ? std::vector<host::TimeRange>{{0, seconds}} : std::move(usable);
  return video;
}

inline host::MediaItem Picture(std::int32_t id) {
  host::MediaItem picture;
  picture.isVideo = false;
  picture.id = id;
  picture.file = "/media/picture" + std::to_string(id) + ".png";
  return picture;
}

// A song of `seconds` at a steady `bpm`.
inline host::Music Song(float seconds, float bpm, std::vector<host::TimedPoint> onsets = {}) {
  host::Music music;
  music.file = "/media/song.wav";
  music.duration = seconds;
  music.tempo = bpm;
  music.tempoCurve = {{0, bpm}};
  music.onsets = std::move(onsets);
  return music;
}

}  // namespace testmedia
