#include "host/mediawriters/SoundFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "host/mediawriters/LibavOutput.h"

namespace host::media {
namespace {

constexpr int kSampleRate = 44100;
constexpr int kBitRate = 64000;
constexpr std::int64_t kFrameSamples = 1152;  // one MPEG-1 layer III frame

// The detector reads an MP3 stream's length from the frame count in its info
// header, so the length is set in whole frames. The encoder writes one frame
// more than the input fills (its start-up delay and end padding), so the input
// stops half a frame inside the last frame but one: clear of both edges.
std::int64_t FramesFor(double seconds) {
  return std::max<std::int64_t>(2, std::llround(seconds * kSampleRate / kFrameSamples));
}
std::int64_t SamplesFor(std::int64_t frames) { return (frames - 1) * kFrameSamples - kFrameSamples / 2; }

}  // namespace

void WriteMp3Sound(const std::filesystem::path& path, const SoundSpec& wanted) {
  if (!(wanted.seconds > 0 && wanted.seconds <= kMaxSoundSeconds))
    throw std::invalid_argument("a sound of " + std::to_string(wanted.seconds) + " s cannot be written to " +
                                path.string());
  const std::int64_t frames = FramesFor(wanted.seconds);
  const std::int64_t samples = SamplesFor(frames);

  Encoder encoder = OpenMonoEncoder(AV_CODEC_ID_MP3, AV_SAMPLE_FMT_S16P, kSampleRate, kBitRate);

  MuxedFile file(path, "mp3");
  const int stream = file.AddStream(*encoder);
  file.WriteHeader();

  SoftSound sound(wanted.kind, wanted.seed, kSampleRate, samples);
  std::int64_t packets = 0;
  for (std::int64_t done = 0; done < samples;) {
    const int count = static_cast<int>(std::min<std::int64_t>(encoder->frame_size, samples - done));
    Frame frame = NextSoundFrame(*encoder, sound, count);
    frame->pts = done;
    packets += file.Encode(*encoder, stream, frame.get());
    done += count;
  }
  packets += file.Encode(*encoder, stream, nullptr);
  // Another encoder version may pad differently; a file of the wrong length is
  // worse than none.
  if (packets != frames)
    throw std::runtime_error("the MP3 encoder wrote " + std::to_string(packets) + " frames for " + path.string() +
                             ", not " + std::to_string(frames));
  file.Finish();
}

}  // namespace host::media
