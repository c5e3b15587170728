#pragma once
// The virtual video source: all usable video material and the chosen pictures
// laid end to end on one virtual time axis, so that choosing media for a
// segment becomes choosing a start on that axis.
//
// Build cuts each video item into candidate shots (between the host's shot
// boundaries, inside the usable ranges, never through a highlight), lays the
// material out once per pass, places the pictures, shuffles the shots locally,
// merges shots that touch in their source, and keeps the scene descriptors the
// partition matches against. The queries map between the axis and the media.
//
// Queries past the end of the axis answer as for its last instant.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/HostDataRef.h"
#include "engine/construct/ShotRecord.h"
#include "engine/construct/VideoShots.h"

namespace constr {

class VideoVirtualSrc {
 public:
  struct Parameters {
    float shuffleLevel = 0.0f;           // [0, 1]
    std::vector<std::int32_t> pictures;  // item indices, in the order to show them
    float maximumPieceLength = 0.0f;     // seconds: gaps are split into pieces of about this length
    float pictureLength = 0.0f;          // seconds, of each picture shot
    std::int32_t passes = 1;             // times the video material is laid out
    bool interleave = true;              // spread the pictures evenly, else at their item's place
  };

  // The descriptor of a picture's scene.
  static const std::vector<float>& PictureDescriptor();

  VideoVirtualSrc() = default;
  virtual ~VideoVirtualSrc() = default;
  VideoVirtualSrc(const VideoVirtualSrc&) = delete;
  VideoVirtualSrc& operator=(const VideoVirtualSrc&) = delete;

  // Rebuilds the shots and scenes. Throws the integer 0 when no shot results,
  // InvalidHostDataError when the material would make the axis longer than a
  // construction can use.
  void Build(const HostDataRef<IVideoData>& video, const Parameters& parameters);

  const std::vector<VideoShots>& Shots() const { return shots_; }
  // The timeline assembly may trim shots' ends.
  std::vector<VideoShots>& Shots() { return shots_; }

  // The virtual end of the last shot.
  float TotalLength() const;
  // The first shot whose virtual end is past `t`: its virtual end, its index.
  float ShotEndAt(float t) const;
  std::int32_t ShotIndexAt(float t) const;
  // A picture shot lies strictly around `t`.
  bool IsPictureAt(float t) const;
  // The virtual ends of all shots but the last.
  void ShotBoundaries(std::vector<float>& boundaries) const;
  // Rewrites a record spanning virtual times (start, end) as the media of the
  // shot that holds its start: a video's source range, or a picture (0, 0).
  void MapToSource(ShotRecord& segment) const;
  // `t` in the media of shot `shotIndex` as a virtual time.
  float ToVirtual(float t, std::int32_t shotIndex) const;
  // The host's highlights on the axis (each through the first shot of its item
  // that holds its middle) and the middle of every picture shot, sorted.
  void VirtualHighlights(std::vector<std::pair<float, float>>& highlights);
  // The virtual start and descriptor of every scene, ascending.
  void SceneData(std::vector<float>& starts, std::vector<std::vector<float>>& features) const;

 private:
  struct ItemSlices;

  void LayOutVideoItem(std::int32_t item, const Parameters& p);
  // Adds a shot's length to the material laid so far; InvalidHostDataError
  // beyond what one construction lays out.
  void CountLaid(float length);
  void InsertPictures(const Parameters& p, bool firstIsPicture, bool lastIsPicture);
  void AssignVirtualTimes();
  void MergeContiguous();
  void BuildScenes();
  void AddScene(const HostDataRef<ISlice>& slice, std::vector<float> descriptor, float start);

  HostDataRef<IVideoData> video_;
  std::vector<VideoShots> shots_;
  std::vector<bool> isVideo_;  // per item, as the last Build found it
  double laidLength_ = 0.0;
  std::vector<HostDataRef<ISlice>> sceneSlices_;
  std::vector<std::vector<float>> sceneFeatures_;
  std::vector<float> sceneStarts_;
};

}  // namespace constr
