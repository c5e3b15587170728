/*
 * Answers the six getters of one borrowed music section. Each getter records its call and then
 * writes the selected point's music time and timeline time. Either output pointer may be null, and
 * that value is then skipped.
 */
#include "host/AudioInfo.h"

namespace host {

AudioInfo::AudioInfo(HostState& host, const MusicSection& section) : DataProcessor(host, "IAudioInfo"), section_(section) {}

void AudioInfo::Point(const char* call, MusicSection::Point which, float* musicTime, float* timelineTime) {
  Note(call);
  // `which` indexes `points` directly; the two times are written independently.
  if (musicTime) *musicTime = section_.points[which].music;
  if (timelineTime) *timelineTime = section_.points[which].timeline;
}

void AudioInfo::GetStart(float* m, float* t) { Point("IAudioInfo::GetStart", MusicSection::kStart, m, t); }
void AudioInfo::GetFadeInStart(float* m, float* t) { Point("IAudioInfo::GetFadeInStart", MusicSection::kFadeInStart, m, t); }
void AudioInfo::GetFadeInEnd(float* m, float* t) { Point("IAudioInfo::GetFadeInEnd", MusicSection::kFadeInEnd, m, t); }
void AudioInfo::GetFadeOutStart(float* m, float* t) { Point("IAudioInfo::GetFadeOutStart", MusicSection::kFadeOutStart, m, t); }
void AudioInfo::GetFadeOutEnd(float* m, float* t) { Point("IAudioInfo::GetFadeOutEnd", MusicSection::kFadeOutEnd, m, t); }
void AudioInfo::GetEnd(float* m, float* t) { Point("IAudioInfo::GetEnd", MusicSection::kEnd, m, t); }

}  // namespace host
