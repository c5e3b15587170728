/*
 * Reads the media type of the timeline's output group and reports the bitmap header's width and
 * height from its video info. A null argument or a format without video info gives E_POINTER.
 */
#include "timeline/OutputFrameSize.h"

#include "timeline/WriterSupport.h"

HRESULT GetOutputFrameSize(IAMTimeline* timeline, int* width, int* height) {
  if (!timeline || !width || !height) return E_POINTER;
  CComPtr<IAMTimelineGroup> group;
  DESTL_RETURN_IF_FAILED(destl::OutputGroup(timeline, group));
  destl::FilledMediaType format;
  DESTL_RETURN_IF_FAILED(group->GetMediaType(&format.mt));
  const auto info = destl::VideoInfoOf(format.mt);
  if (!info) return E_POINTER;
  *width = info->bmiHeader.biWidth;
  *height = info->bmiHeader.biHeight;
  return S_OK;
}
