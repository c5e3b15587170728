/*
 * Collects video and audio compositions and writes them into a new editing timeline, each list
 * under its own group. SetFormat configures both groups and derives the aspect code, Prepare
 * readies the compositions, and Build creates the timeline and writes each group with content,
 * then its non-empty compositions, passing the preview flag and aspect code down through
 * WriteOptions.
 */
#include "timeline/TimeLine.h"

#include <algorithm>
#include <utility>

#include "timeline/WriterSupport.h"

namespace destl {
namespace {

// The host's compression code that leaves the audio format as it was.
constexpr LONG kKeepAudioFormat = 22;
// With this compression, ASF profiles 3 to 5 carry the picture's aspect in keyFrame.
constexpr LONG kAspectCompression = 8;

bool HasContent(const std::vector<Composition>& compositions) {
  return std::any_of(compositions.begin(), compositions.end(), [](const Composition& c) { return !c.IsEmpty(); });
}

void WriteCompositions(std::vector<Composition>& compositions, IAMTimeline* timeline, IAMTimelineComp* parent,
                       const WriteOptions& options) {
  for (Composition& composition : compositions) {
    if (!composition.IsEmpty()) composition.Write(timeline, parent, &options);
  }
}

}  // namespace

TimeLine::TimeLine() : videoGroup_(std::make_unique<VideoGroup>()), audioGroup_(std::make_unique<AudioGroup>()) {}

TimeLine::~TimeLine() = default;

bool TimeLine::AddVideoComposition(Composition composition) {
  videoCompositions_.push_back(std::move(composition));
  return true;
}

bool TimeLine::AddAudioComposition(Composition composition) {
  audioCompositions_.push_back(std::move(composition));
  return true;
}

void TimeLine::SetFormat(ZR_VIDEO_FORMAT video, ZR_AUDIO_FORMAT audio) {
  // Example: compression 8 with ASF profile 4 and keyFrame 2 gives aspect code 2; profile 6, or
  // any other compression, gives -1.
  const bool aspectProfile = video.asfProfile >= 3 && video.asfProfile <= 5;
  aspectCode_ = video.compression == kAspectCompression && aspectProfile ? video.keyFrame : -1;

  videoGroup_->SetFormat(video.frameRate, video.width, video.height);

  // The audio media type is reset on every call, and only a compression other than 22 then sets a
  // sample rate.
  audioGroup_->ResetMediaType();
  if (video.compression == kKeepAudioFormat) return;
  audioGroup_->SetFormat(audio.sampleRate);
}

int TimeLine::Prepare() {
  for (auto* compositions : {&videoCompositions_, &audioCompositions_}) {
    // A list with no content is not prepared at all; otherwise every composition in it, empty ones
    // included, gets Prepare.
    if (!HasContent(*compositions)) continue;
    for (Composition& composition : *compositions) composition.Prepare();
  }
  return 0;
}

HRESULT TimeLine::Build(IAMTimeline** out, bool preview) {
  if (!out) return E_POINTER;
  HRESULT hr = CoCreateInstance(CLSID_AMTimeline, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(out));
  if (FAILED(hr)) return hr;
  IAMTimeline* timeline = *out;

  preview_ = preview;
  // Preview writes never carry an aspect code.
  const WriteOptions options{preview, preview ? -1 : aspectCode_};

  if (HasContent(videoCompositions_)) {
    CComPtr<IAMTimelineComp> parent;
    hr = videoGroup_->Write(timeline, preview, parent);
    if (SUCCEEDED(hr)) WriteCompositions(videoCompositions_, timeline, parent, options);
  }
  if (HasContent(audioCompositions_)) {
    CComPtr<IAMTimelineComp> parent;
    // The audio group is written with the video group's frame rate.
    hr = audioGroup_->Write(timeline, preview, videoGroup_->FrameRate(), parent);
    if (SUCCEEDED(hr)) WriteCompositions(audioCompositions_, timeline, parent, options);
  }
  // The result is that of the last group write attempted, or of the creation when neither list has
  // content; past creation, *out holds the timeline either way.
  return hr;
}

}  // namespace destl
