#pragma once
// One shot or segment: the element of every segment list of a construction.
#include <cstdint>

struct ShotRecord {
  ShotRecord(float start, float length, std::int32_t source)
      : start(start), end(start + length), source(source) {}

  float start;  // seconds
  float end;    // seconds
  std::uint8_t picture = 0;  // 1: filled by a still picture
  // Index of the visual source: videos and pictures together, in the host's
  // order (the IVideoData items, IZRSourceList type mask 3).
  std::int32_t source;
  std::int32_t itemId = -1;    // the host's id of the item; -1 unset
  std::int32_t position = -1;  // the record's place in the partition's list; -1 unset
};
