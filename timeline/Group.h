#pragma once
// The two output groups of a timeline with their media formats, and the writer
// that turns each into a group of the editing timeline.
#include <optional>

#include "platform/atl/atl.h"
#include "platform/des/des.h"
#include "timeline/TLObject.h"

namespace destl {

class Group : public TLObject {
 public:
  ~Group() override = 0;

 protected:
  // How a group node is configured before it is added to the timeline.
  struct Settings {
    BOOL previewMode = FALSE;
    std::optional<INT> outputBuffering;  // empty: left as the editing timeline has it
    double outputFps = 0;
    std::optional<double> defaultFps;  // empty: the timeline's default is left alone
  };

  // Creates a group node with `mediaType` and `settings` and adds it to the
  // timeline; `parent` receives the group's composition interface, under which
  // the group's compositions are written. Returns the failure of the node's
  // creation, else the result of adding it; the settings' results are ignored.
  static HRESULT WriteNode(IAMTimeline* timeline, const platform::des::MediaType& mediaType,
                           const Settings& settings, CComPtr<IAMTimelineComp>& parent);
};

inline Group::~Group() = default;

class VideoGroup final : public Group {
 public:
  VideoGroup();

  // Takes the host's frame rate and frame size: each axis keeps the low 16 bits
  // of its value, at most 1000. The bit depth becomes 24.
  void SetFormat(float frameRate, DWORD width, DWORD height);

  // A preview is written at 12 frames per second; the group keeps its own rate
  // for later builds.
  HRESULT Write(IAMTimeline* timeline, bool preview, CComPtr<IAMTimelineComp>& parent) const;

  LONG BitRate() const { return bitRate_; }
  double FrameRate() const { return frameRate_; }
  WORD BitDepth() const { return bitDepth_; }
  WORD Width() const { return width_; }
  WORD Height() const { return height_; }
  const platform::des::MediaType& MediaType() const { return mediaType_; }

 private:
  platform::des::MediaType BuildMediaType(double frameRate) const;

  LONG bitRate_;
  double frameRate_ = 25.0;
  WORD bitDepth_ = 24;
  WORD width_ = 320;
  WORD height_ = 240;
  platform::des::MediaType mediaType_;
};

class AudioGroup final : public Group {
 public:
  AudioGroup();

  // Leaves the media type with the audio major type alone.
  void ResetMediaType();
  // Takes the host's sample rate; two channels of 16 bits.
  void SetFormat(DWORD sampleRate);

  // The output frame rate of a full build is the video group's.
  HRESULT Write(IAMTimeline* timeline, bool preview, double videoFrameRate, CComPtr<IAMTimelineComp>& parent) const;

  LONG SampleRate() const { return sampleRate_; }
  WORD Channels() const { return channels_; }
  WORD BitsPerSample() const { return bitsPerSample_; }
  const platform::des::MediaType& MediaType() const { return mediaType_; }

 private:
  platform::des::MediaType BuildMediaType() const;

  LONG sampleRate_ = 44100;
  WORD channels_ = 2;
  WORD bitsPerSample_ = 16;
  platform::des::MediaType mediaType_;
};

}  // namespace destl
