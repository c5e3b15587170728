/*
 * Shows the description's media items to a style. SelectItem sets the current item, and the name,
 * slice, boundary, highlight, range and clip getters then answer for that item. With no item
 * selected they give 0, -1 or nothing. Callers size their buffers from a count or GetNameLength
 * call, then fill them with the matching getter.
 */
#include "host/VideoData.h"

#include <algorithm>
#include <cstring>

#include "host/Slice.h"
#include "platform/win32/codepage.h"

namespace host {

VideoData::VideoData(HostState& host, const std::vector<MediaItem>* items)
    : DataProcessor(host, "IVideoData"), items_(items) {}

const MediaItem* VideoData::Item(std::int32_t index) const {
  if (!items_ || index < 0 || static_cast<std::size_t>(index) >= items_->size()) return nullptr;
  return &(*items_)[index];
}

bool VideoData::SelectItem(std::int32_t index) {
  Note("IVideoData::SelectItem", Args(index));
  // An invalid index clears the current item, so a failed select leaves nothing selected rather
  // than the previous item.
  current_ = Item(index);
  // Paths reach the modules as ANSI text, as a Windows host hands them over.
  currentName_ = current_ ? platform::ToNarrow(platform::Utf8ToWide(current_->file.string()), CP_ACP) : std::string();
  return current_ != nullptr;
}

std::int32_t VideoData::GetItemCount() {
  Note("IVideoData::GetItemCount");
  return items_ ? Count(items_->size()) : 0;
}

std::int32_t VideoData::GetPictureCount() {
  Note("IVideoData::GetPictureCount");
  return items_ ? Count(std::count_if(items_->begin(), items_->end(), [](const MediaItem& i) { return !i.isVideo; })) : 0;
}

std::int32_t VideoData::GetNameLength() {
  Note("IVideoData::GetNameLength");
  return Count(currentName_.size());
}

void VideoData::GetName(char* path) {
  Note("IVideoData::GetName");
  // Copies the terminating NUL too, so the buffer needs GetNameLength() + 1 bytes.
  std::memcpy(path, currentName_.c_str(), currentName_.size() + 1);
}

std::int32_t VideoData::GetSliceCount() {
  Note("IVideoData::GetSliceCount");
  return current_ ? Count(current_->slices.size()) : 0;
}

void VideoData::GetSlices(ISlice** slices) {
  Note("IVideoData::GetSlices");
  if (!current_) return;
  // Each call makes new Slice objects in the host, one per scene slice of the current item.
  for (const auto& scene : current_->slices) *slices++ = host_.Make<Slice>(scene).HandOut();
}

std::int32_t VideoData::GetShotBoundaryCount() {
  Note("IVideoData::GetShotBoundaryCount");
  return current_ ? Count(current_->shotBoundaries.size()) : 0;
}

void VideoData::GetShotBoundaries(float* times) {
  Note("IVideoData::GetShotBoundaries");
  if (current_) std::copy(current_->shotBoundaries.begin(), current_->shotBoundaries.end(), times);
}

float VideoData::GetTotalVideoDuration() {
  Note("IVideoData::GetTotalVideoDuration");
  // Comes from the whole description, not from the current item; it is 0 only for an object made
  // without items.
  return items_ ? host_.media().UsableVideoSeconds() : 0.0f;
}

std::int32_t VideoData::GetItemId() {
  Note("IVideoData::GetItemId");
  return current_ ? current_->id : -1;
}

bool VideoData::IsVideoItem(std::int32_t index) {
  Note("IVideoData::IsVideoItem", Args(index));
  const MediaItem* item = Item(index);
  return item && item->isVideo;
}

// Writes two floats per range, start then end, so the buffer needs twice the range count.
void VideoData::PutRanges(const std::vector<TimeRange>& ranges, float* pairs) {
  for (const auto& r : ranges) {
    *pairs++ = r.start;
    *pairs++ = r.end;
  }
}

std::int32_t VideoData::GetHighlightCount() {
  Note("IVideoData::GetHighlightCount");
  return current_ ? Count(current_->highlights.size()) : 0;
}

void VideoData::GetHighlights(float* startEndPairs) {
  Note("IVideoData::GetHighlights");
  if (current_) PutRanges(current_->highlights, startEndPairs);
}

std::int32_t VideoData::GetRangeCount() {
  Note("IVideoData::GetRangeCount");
  return current_ ? Count(current_->usable.size()) : 0;
}

void VideoData::GetRanges(float* startEndPairs) {
  Note("IVideoData::GetRanges");
  if (current_) PutRanges(current_->usable, startEndPairs);
}

float VideoData::GetClipStart() {
  Note("IVideoData::GetClipStart");
  return current_ ? current_->clip.start : 0.0f;
}

float VideoData::GetClipEnd() {
  Note("IVideoData::GetClipEnd");
  return current_ ? current_->clip.end : 0.0f;
}

// Does nothing beyond noting the call.
void VideoData::Prepare() { Note("IVideoData::Prepare"); }

}  // namespace host
