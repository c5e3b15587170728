#pragma once
// The music of the movie: its sections, tempo and analysed series. The host fits
// the music to the movie's length: once a target length is set, the music plays
// for exactly that long (see MediaDescription.md).
#include <optional>

#include "host/DataProcessor.h"

namespace host {

class MusicData : public DataProcessor<IMusicData> {
 public:
  // `music` outlives the object; none gives an object without music.
  MusicData(HostState& host, const Music* music);

  float GetDuration() override;
  void SetTargetDuration(float seconds) override;
  void SelectSection(std::int32_t index) override;
  std::int32_t GetSectionCount() override;
  std::int32_t GetClipUserId() override;
  std::int32_t GetNameLength(std::int32_t section) override;
  void GetName(std::int32_t section, char* path) override;
  void GetTempo(float from, float to, ITimedData** tempo) override;
  float GetMusicTempo() override;
  void GetOnsets(float from, float to, ITimedData** onsets) override;
  void GetEvents(float from, float to, ITimedData** events) override;
  void GetIntensity(float from, float to, ITimedData** intensity) override;
  void GetAudioInfo(IAudioInfo** section) override;
  void GetPeaks(std::int32_t section, std::int16_t* lowest, std::int16_t* highest) override;
  void SetTempo(float bpm) override;
  void PrepareSections10() override;
  void PrepareSections20() override;
  void PrepareSections100() override;
  void SetTargetDurationNoMusic(float seconds) override;

 private:
  const MusicSection* Section(std::int32_t index) const;
  std::string SectionName(std::int32_t index) const;
  // Hands out the points of `series` in [from, to], or nothing when a test made
  // `call` fail.
  void Series(const char* call, const std::vector<TimedPoint>& series, float from, float to, ITimedData** out);

  const Music* music_;
  std::optional<float> target_;
  std::vector<TimedPoint> setTempo_;  // the tempo a style set, served when there is no music
  const MusicSection* current_ = nullptr;
};

}  // namespace host
