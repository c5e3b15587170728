/*
 * Builds media types for the video and audio output groups and writes each as a group node of the
 * editing timeline. BuildMediaType fills an AM_MEDIA_TYPE and attaches a VIDEOINFOHEADER or
 * WAVEFORMATEX block through WithFormat. Each Write picks preview or full-build Settings and hands
 * them to WriteNode. WriteNode creates the node, applies the settings and media type, hands out
 * the composition interface, and adds the group. SetFormat rebuilds the cached type, while a video
 * preview builds a fresh one at 12 frames per second.
 */
#include "timeline/Group.h"

#include <new>

#include "timeline/StringUtil.h"
#include "timeline/WriterSupport.h"

namespace destl {
namespace {

constexpr double kDefaultFrameRate = 25.0;
constexpr double kPreviewFrameRate = 12.0;
constexpr INT kPreviewBuffering = 300;
constexpr WORD kMaxFrameSide = 1000;

// The media type with `format` as its block. When the block cannot be
// allocated the type keeps its major and subtype and goes without a block.
template <class Format>
platform::des::MediaType WithFormat(AM_MEDIA_TYPE mt, const Format& format) {
  mt.cbFormat = sizeof(Format);
  mt.pbFormat = reinterpret_cast<BYTE*>(const_cast<Format*>(&format));
  try {
    return platform::des::MediaType(mt);
  } catch (const std::bad_alloc&) {
    // The format type is cleared along with the block, so the type never names a format it lacks.
    mt.formattype = GUID_NULL;
    mt.cbFormat = 0;
    mt.pbFormat = nullptr;
    return platform::des::MediaType(mt);
  }
}

// Depths other than 8, 24 and 32, such as 16, map to RGB555.
const GUID& VideoSubtype(WORD bitDepth) {
  switch (bitDepth) {
    case 8:
      return MEDIASUBTYPE_RGB8;
    case 24:
      return MEDIASUBTYPE_RGB24;
    case 32:
      return MEDIASUBTYPE_ARGB32;
    default:
      return MEDIASUBTYPE_RGB555;
  }
}

// Each axis keeps the low 16 bits of the host's value, at most 1000.
WORD FrameSide(DWORD hostValue) {
  // For example, 65856 (0x10140) keeps 320, while 70000 keeps 4464 and is then held to 1000.
  const auto side = static_cast<WORD>(hostValue);
  return side > kMaxFrameSide ? kMaxFrameSide : side;
}

}  // namespace

HRESULT Group::WriteNode(IAMTimeline* timeline, const platform::des::MediaType& mediaType, const Settings& settings,
                         CComPtr<IAMTimelineComp>& parent) {
  // A null timeline is refused before any node is made.
  if (!timeline) return E_POINTER;
  CComPtr<IAMTimelineObj> node;
  DESTL_RETURN_IF_FAILED(timeline->CreateEmptyNode(&node, TIMELINE_MAJOR_TYPE_GROUP));
  CComPtr<IAMTimelineGroup> group;
  DESTL_RETURN_IF_FAILED(Query(node, group));

  group->SetPreviewMode(settings.previewMode);
  if (settings.outputBuffering) group->SetOutputBuffering(*settings.outputBuffering);
  group->SetOutputFPS(settings.outputFps);
  // This sets the timeline's own default rate, not the group's.
  if (settings.defaultFps) timeline->SetDefaultFPS(*settings.defaultFps);
  group->SetMediaType(const_cast<AM_MEDIA_TYPE*>(&mediaType.get()));
  // The composition interface is taken before the group is added, and its result is not checked;
  // the value returned is AddGroup's.
  Query(node, parent);
  return timeline->AddGroup(node);
}

// The bit rate is 25 × 320 × 240 × 24 = 46,080,000 and is never changed by SetFormat. mediaType_
// is declared last, so it is built after the fields BuildMediaType reads.
VideoGroup::VideoGroup()
    : bitRate_(static_cast<LONG>(kDefaultFrameRate * 320 * 240 * 24)), mediaType_(BuildMediaType(frameRate_)) {}

void VideoGroup::SetFormat(float frameRate, DWORD width, DWORD height) {
  frameRate_ = frameRate;
  width_ = FrameSide(width);
  height_ = FrameSide(height);
  bitDepth_ = 24;
  mediaType_ = BuildMediaType(frameRate_);
}

platform::des::MediaType VideoGroup::BuildMediaType(double frameRate) const {
  // Rows are padded to whole 32-bit words. At 24 bits and 320 pixels: (7680 + 31) >> 5 = 240
  // words, or 960 bytes, giving 230,400 bytes for 240 rows.
  const DWORD stride = ((static_cast<DWORD>(bitDepth_) * width_ + 31) >> 5) * 4;

  AM_MEDIA_TYPE mt{};
  mt.majortype = MEDIATYPE_Video;
  mt.subtype = VideoSubtype(bitDepth_);
  mt.bFixedSizeSamples = TRUE;
  mt.bTemporalCompression = FALSE;
  mt.lSampleSize = stride * height_;
  mt.formattype = FORMAT_VideoInfo;

  VIDEOINFOHEADER info{};
  info.rcSource = RECT{0, 0, width_, height_};
  info.rcTarget = info.rcSource;
  info.dwBitRate = static_cast<DWORD>(bitRate_);
  info.dwBitErrorRate = 0;
  // In 100 ns units, 25 frames per second gives 400,000. A zero rate gives 0 instead of dividing
  // by zero.
  info.AvgTimePerFrame = frameRate == 0 ? 0 : TruncateToRefTime(10'000'000.0 / frameRate);
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width_;
  // A positive height marks a bottom-up bitmap.
  info.bmiHeader.biHeight = height_;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = bitDepth_;
  info.bmiHeader.biSizeImage = stride * height_;
  return WithFormat(mt, info);
}

HRESULT VideoGroup::Write(IAMTimeline* timeline, bool preview, CComPtr<IAMTimelineComp>& parent) const {
  // A preview uses buffering 300 and 12 frames per second, with a type rebuilt from the current
  // size; mediaType_ is left as it was.
  if (preview) {
    const Settings settings{TRUE, kPreviewBuffering, kPreviewFrameRate, kPreviewFrameRate};
    return WriteNode(timeline, BuildMediaType(kPreviewFrameRate), settings, parent);
  }
  // A full build leaves buffering alone and makes the group's rate the timeline's default too.
  return WriteNode(timeline, mediaType_, Settings{FALSE, std::nullopt, frameRate_, frameRate_}, parent);
}

AudioGroup::AudioGroup() : mediaType_(BuildMediaType()) {}

// The type has no subtype and no format block until the next SetFormat rebuilds it.
void AudioGroup::ResetMediaType() {
  AM_MEDIA_TYPE mt{};
  mt.majortype = MEDIATYPE_Audio;
  mt.bFixedSizeSamples = TRUE;
  mt.lSampleSize = 1;
  mediaType_ = platform::des::MediaType(mt);
}

void AudioGroup::SetFormat(DWORD sampleRate) {
  sampleRate_ = static_cast<LONG>(sampleRate);
  channels_ = 2;
  bitsPerSample_ = 16;
  mediaType_ = BuildMediaType();
}

platform::des::MediaType AudioGroup::BuildMediaType() const {
  WAVEFORMATEX wave{};
  wave.wFormatTag = WAVE_FORMAT_PCM;
  wave.nChannels = channels_;
  wave.nSamplesPerSec = static_cast<DWORD>(sampleRate_);
  wave.wBitsPerSample = bitsPerSample_;
  // With two channels of 16 bits, a block is 4 bytes, so 44,100 samples a second give 176,400
  // bytes a second.
  wave.nBlockAlign = static_cast<WORD>(channels_ * bitsPerSample_ / 8);
  wave.nAvgBytesPerSec = wave.nBlockAlign * static_cast<DWORD>(sampleRate_);
  wave.cbSize = 0;

  AM_MEDIA_TYPE mt{};
  mt.majortype = MEDIATYPE_Audio;
  mt.subtype = MEDIASUBTYPE_PCM;
  mt.bFixedSizeSamples = TRUE;
  mt.lSampleSize = wave.nBlockAlign;
  mt.formattype = FORMAT_WaveFormatEx;
  return WithFormat(mt, wave);
}

HRESULT AudioGroup::Write(IAMTimeline* timeline, bool preview, double videoFrameRate,
                          CComPtr<IAMTimelineComp>& parent) const {
  // Audio never changes the timeline's default rate; a preview still sets 12 as the output rate.
  const Settings settings = preview ? Settings{TRUE, kPreviewBuffering, kPreviewFrameRate, std::nullopt}
                                    : Settings{FALSE, std::nullopt, videoFrameRate, std::nullopt};
  return WriteNode(timeline, mediaType_, settings, parent);
}

}  // namespace destl
