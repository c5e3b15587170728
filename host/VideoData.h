#pragma once
// The user's videos and pictures in the host's order, with a current item.
#include <string>
#include <vector>

#include "host/DataProcessor.h"

namespace host {

class VideoData : public DataProcessor<IVideoData> {
 public:
  // `items` outlives the object; none gives an object without items (the factory's).
  VideoData(HostState& host, const std::vector<MediaItem>* items);

  bool SelectItem(std::int32_t index) override;
  std::int32_t GetItemCount() override;
  std::int32_t GetPictureCount() override;
  std::int32_t GetNameLength() override;
  void GetName(char* path) override;
  std::int32_t GetSliceCount() override;
  void GetSlices(ISlice** slices) override;
  std::int32_t GetShotBoundaryCount() override;
  void GetShotBoundaries(float* times) override;
  float GetTotalVideoDuration() override;
  std::int32_t GetItemId() override;
  bool IsVideoItem(std::int32_t index) override;
  std::int32_t GetHighlightCount() override;
  void GetHighlights(float* startEndPairs) override;
  std::int32_t GetRangeCount() override;
  void GetRanges(float* startEndPairs) override;
  float GetClipStart() override;
  float GetClipEnd() override;
  void Prepare() override;

 private:
  const MediaItem* Item(std::int32_t index) const;
  static std::int32_t Count(std::size_t n) { return static_cast<std::int32_t>(n); }
  static void PutRanges(const std::vector<TimeRange>& ranges, float* pairs);

  const std::vector<MediaItem>* items_;
  const MediaItem* current_ = nullptr;
  std::string currentName_;  // the current item's path in the ANSI code page
};

}  // namespace host
