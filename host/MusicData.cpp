/*
 * MusicData answers music queries from the loaded Music, or, when there is none, from values set
 * through its setters. Every call is noted first. Series come back as TimedData objects over a
 * from-to window, or nullptr when a fault is requested. The state is shared: target_ overrides the
 * reported duration, SelectSection sets current_ for GetAudioInfo, and SetTempo fills setTempo_,
 * which is used only without music.
 */
#include "host/MusicData.h"

#include <cstring>

#include "host/AudioInfo.h"
#include "host/TimedData.h"
#include "platform/win32/codepage.h"

namespace host {

MusicData::MusicData(HostState& host, const Music* music) : DataProcessor(host, "IMusicData"), music_(music) {}

const MusicSection* MusicData::Section(std::int32_t index) const {
  // Negative or too-large indices, or no music, give nullptr.
  if (!music_ || index < 0 || static_cast<std::size_t>(index) >= music_->sections.size()) return nullptr;
  return &music_->sections[index];
}

std::string MusicData::SectionName(std::int32_t index) const {
  const MusicSection* s = Section(index);
  // The name is converted to the ANSI code page; loading ensured that this conversion is lossless.
  return s ? platform::ToNarrow(platform::Utf8ToWide(s->file.string()), CP_ACP) : std::string();
}

float MusicData::GetDuration() {
  Note("IMusicData::GetDuration");
  // A duration set through either setter overrides the music's own.
  if (target_) return *target_;
  return music_ ? music_->duration : 0.0f;
}

void MusicData::SetTargetDuration(float seconds) {
  Note("IMusicData::SetTargetDuration", Args(seconds));
  target_ = seconds;
}

void MusicData::SetTargetDurationNoMusic(float seconds) {
  Note("IMusicData::SetTargetDurationNoMusic", Args(seconds));
  target_ = seconds;
}

void MusicData::SelectSection(std::int32_t index) {
  Note("IMusicData::SelectSection", Args(index));
  // An unknown index clears the selection, so GetAudioInfo then gives nullptr.
  current_ = Section(index);
}

std::int32_t MusicData::GetSectionCount() {
  Note("IMusicData::GetSectionCount");
  return music_ ? static_cast<std::int32_t>(music_->sections.size()) : 0;
}

std::int32_t MusicData::GetClipUserId() {
  Note("IMusicData::GetClipUserId");
  return music_ ? music_->userId : 0;
}

std::int32_t MusicData::GetNameLength(std::int32_t section) {
  Note("IMusicData::GetNameLength", Args(section));
  // The length excludes the terminator, while GetName writes one byte more, so the caller's buffer
  // needs GetNameLength + 1 bytes.
  return static_cast<std::int32_t>(SectionName(section).size());
}

void MusicData::GetName(std::int32_t section, char* path) {
  Note("IMusicData::GetName", Args(section));
  std::string name = SectionName(section);
  // The copy includes the terminating NUL, so an unknown section writes just that byte.
  std::memcpy(path, name.c_str(), name.size() + 1);
}

void MusicData::Series(const char* call, const std::vector<TimedPoint>& series, float from, float to,
                       ITimedData** out) {
  Note(call, Args(from, to));
  // With no out-pointer, the call is only noted.
  if (!out) return;
  *out = Fault(call) ? nullptr : host_.Make<TimedData>(series, from, to).HandOut();
}

void MusicData::GetTempo(float from, float to, ITimedData** tempo) {
  // Without music, the tempo set by SetTempo is used; before any SetTempo this series is empty.
  Series("IMusicData::GetTempo", music_ ? music_->tempoCurve : setTempo_, from, to, tempo);
}

float MusicData::GetMusicTempo() {
  Note("IMusicData::GetMusicTempo");
  if (music_) return music_->tempo;
  // The value of the single point SetTempo stored.
  return setTempo_.empty() ? 0.0f : setTempo_.front().value;
}

void MusicData::GetOnsets(float from, float to, ITimedData** onsets) {
  // An empty series, so a description without music still yields a TimedData.
  static const std::vector<TimedPoint> kNone;
  Series("IMusicData::GetOnsets", music_ ? music_->onsets : kNone, from, to, onsets);
}

void MusicData::GetEvents(float from, float to, ITimedData** events) {
  static const std::vector<TimedPoint> kNone;
  Series("IMusicData::GetEvents", music_ ? music_->events : kNone, from, to, events);
}

void MusicData::GetIntensity(float from, float to, ITimedData** intensity) {
  static const std::vector<TimedPoint> kNone;
  Series("IMusicData::GetIntensity", music_ ? music_->intensity : kNone, from, to, intensity);
}

void MusicData::GetAudioInfo(IAudioInfo** section) {
  Note("IMusicData::GetAudioInfo");
  if (!section) return;
  // Fault is consulted on every call with an out-pointer, whether or not a section is selected.
  bool fail = Fault("IMusicData::GetAudioInfo").has_value();
  *section = (current_ && !fail) ? host_.Make<AudioInfo>(*current_).HandOut() : nullptr;
}

void MusicData::GetPeaks(std::int32_t section, std::int16_t* lowest, std::int16_t* highest) {
  Note("IMusicData::GetPeaks", Args(section));
  const MusicSection* s = Section(section);
  // An unknown section reports 0 for both peaks.
  if (lowest) *lowest = s ? s->lowest : 0;
  if (highest) *highest = s ? s->highest : 0;
}

void MusicData::SetTempo(float bpm) {
  Note("IMusicData::SetTempo", Args(bpm));
  // Replaces any earlier tempo with one point at time 0.
  setTempo_ = {TimedPoint{0, bpm}};
}

// These calls are only noted.
void MusicData::PrepareSections10() { Note("IMusicData::PrepareSections10"); }
void MusicData::PrepareSections20() { Note("IMusicData::PrepareSections20"); }
void MusicData::PrepareSections100() { Note("IMusicData::PrepareSections100"); }

}  // namespace host
