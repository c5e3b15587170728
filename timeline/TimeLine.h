#pragma once
// The in-memory editing timeline: a video group and an audio group, each with
// an ordered list of compositions, written into a new editing timeline of the
// editing services on request.
#include <memory>
#include <vector>

#include "platform/des/des.h"
#include "platform/host/records.h"
#include "timeline/Composition.h"
#include "timeline/Group.h"

namespace destl {

class TimeLine {
 public:
  TimeLine();
  virtual ~TimeLine();
  TimeLine(const TimeLine&) = delete;
  TimeLine& operator=(const TimeLine&) = delete;

  // By value: a composition handed over with std::move is not copied.
  bool AddVideoComposition(Composition composition);
  bool AddAudioComposition(Composition composition);

  // Takes the host's formats (frame rate, frame size, aspect, sample rate).
  void SetFormat(ZR_VIDEO_FORMAT video, ZR_AUDIO_FORMAT audio);
  // Lays out the compositions' tracks for writing; once, after assembly.
  int Prepare();
  // Creates an editing timeline in `*out` (the caller's from then on, also when
  // a later step fails) and writes the groups with their compositions. Returns
  // the failure of the creation, else the result of the last group written.
  HRESULT Build(IAMTimeline** out, bool preview);

  const VideoGroup& Video() const { return *videoGroup_; }
  const AudioGroup& Audio() const { return *audioGroup_; }
  const std::vector<Composition>& VideoCompositions() const { return videoCompositions_; }
  const std::vector<Composition>& AudioCompositions() const { return audioCompositions_; }
  LONG PreviewFlag() const { return preview_; }
  LONG AspectCode() const { return aspectCode_; }

 private:
  std::unique_ptr<VideoGroup> videoGroup_;
  std::vector<Composition> videoCompositions_;
  std::unique_ptr<AudioGroup> audioGroup_;
  std::vector<Composition> audioCompositions_;
  LONG preview_ = 1;
  LONG aspectCode_ = -1;
};

}  // namespace destl
