#include "host/mediawriters/SampleMovie.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "host/mediawriters/LibavOutput.h"
#include "host/mediawriters/SoftSound.h"

namespace host::media {
namespace {

constexpr int kSampleRate = 22050;
constexpr int kVideoBitRate = 400'000;
constexpr int kAudioBitRate = 32'000;
constexpr int kMinFrames = 4;

void Validate(const std::filesystem::path& path, const MovieSpec& wanted) {
  const bool valid = wanted.width >= 16 && wanted.width <= 1920 && wanted.width % 2 == 0 && wanted.height >= 16 &&
                     wanted.height <= 1088 && wanted.height % 2 == 0 && wanted.framesPerSecond >= 1 &&
                     wanted.framesPerSecond <= 60 && wanted.seconds > 0 && wanted.seconds <= 600;
  if (!valid)
    throw std::invalid_argument("a movie of " + std::to_string(wanted.width) + "x" + std::to_string(wanted.height) +
                                " at " + std::to_string(wanted.framesPerSecond) + " frames a second for " +
                                std::to_string(wanted.seconds) + " s cannot be written to " + path.string());
}

// A picture in YUV 4:2:0: a vertical brightness ramp in the seed's colour, and
// a light square that crosses it from left to right over the movie, rising or
// falling as the seed says. Integer arithmetic only.
class PictureSequence {
 public:
  PictureSequence(const MovieSpec& wanted, int frames)
      : width_(wanted.width), height_(wanted.height), frames_(frames), seed_(wanted.seed) {}

  void Draw(AVFrame& picture, int index) const {
    const int side = std::max(4, height_ / 4) & ~1;
    const int travelX = width_ - side;
    const int travelY = height_ - side;
    const int last = std::max(1, frames_ - 1);
    const int left = travelX * index / last;
    const int rising = (seed_ / 2) % 2;
    const int top = rising ? travelY - travelY * index / last : travelY * index / last;
    for (int y = 0; y < height_; ++y) {
      std::uint8_t* row = picture.data[0] + static_cast<std::ptrdiff_t>(y) * picture.linesize[0];
      const auto ramp = static_cast<std::uint8_t>(48 + 120 * y / height_);
      for (int x = 0; x < width_; ++x)
        row[x] = (x >= left && x < left + side && y >= top && y < top + side) ? 220 : ramp;
    }
    const auto u = static_cast<std::uint8_t>(64 + (seed_ * 37) % 128);
    const auto v = static_cast<std::uint8_t>(64 + (seed_ * 91 + 40) % 128);
    for (int y = 0; y < height_ / 2; ++y) {
      std::fill_n(picture.data[1] + static_cast<std::ptrdiff_t>(y) * picture.linesize[1], width_ / 2, u);
      std::fill_n(picture.data[2] + static_cast<std::ptrdiff_t>(y) * picture.linesize[2], width_ / 2, v);
    }
  }

 private:
  int width_, height_, frames_;
  std::uint32_t seed_;
};

Encoder OpenVideoEncoder(const MovieSpec& wanted) {
  Encoder encoder = MakeEncoder(AV_CODEC_ID_WMV2);
  encoder->width = wanted.width;
  encoder->height = wanted.height;
  encoder->pix_fmt = AV_PIX_FMT_YUV420P;
  encoder->time_base = {1, wanted.framesPerSecond};
  encoder->framerate = {wanted.framesPerSecond, 1};
  encoder->bit_rate = kVideoBitRate;
  encoder->gop_size = wanted.framesPerSecond;  // a key frame every second
  OpenEncoder(*encoder);
  return encoder;
}

// The movie's sound, fed to its encoder in whole encoder frames up to a time.
class Soundtrack {
 public:
  // The encoder's start-up delay is part of the stream, so the sound fed is
  // that much shorter than the pictures, and the stream still ends with them.
  Soundtrack(MuxedFile& file, const MovieSpec& wanted, std::int64_t samples)
      : file_(file),
        encoder_(OpenMonoEncoder(AV_CODEC_ID_WMAV2, AV_SAMPLE_FMT_FLTP, kSampleRate, kAudioBitRate)),
        stream_(file.AddStream(*encoder_)),
        samples_(std::max<std::int64_t>(1, samples - encoder_->initial_padding)),
        sound_(SoundKind::Tone, wanted.seed, kSampleRate, samples_) {}

  // Encodes the sound up to `sample` (or its end).
  void EncodeUntil(std::int64_t sample) {
    const std::int64_t stop = std::min(sample, samples_);
    while (done_ < stop) {
      const int count = static_cast<int>(std::min<std::int64_t>(encoder_->frame_size, samples_ - done_));
      Frame frame = NextSoundFrame(*encoder_, sound_, count);
      // Counted from the delay, so that the first packet starts at zero and the
      // muxer need not shift the pictures to keep times positive.
      frame->pts = done_ + encoder_->initial_padding;
      file_.Encode(*encoder_, stream_, frame.get());
      done_ += count;
    }
  }
  void Finish() {
    EncodeUntil(samples_);
    file_.Encode(*encoder_, stream_, nullptr);
  }

 private:
  MuxedFile& file_;
  Encoder encoder_;
  int stream_;
  std::int64_t samples_;
  SoftSound sound_;
  std::int64_t done_ = 0;
};

}  // namespace

void WriteSampleMovie(const std::filesystem::path& path, const MovieSpec& wanted) {
  Validate(path, wanted);
  // ASF keeps no frame rate; readers guess it from the steps between the first
  // pictures, and need a few of them.
  const int frames = std::max(kMinFrames, static_cast<int>(std::lround(wanted.seconds * wanted.framesPerSecond)));
  const std::int64_t samples = std::int64_t{frames} * kSampleRate / wanted.framesPerSecond;

  Encoder video = OpenVideoEncoder(wanted);
  MuxedFile file(path, "asf");
  const int videoStream = file.AddStream(*video);
  std::optional<Soundtrack> sound;
  if (wanted.withSound) sound.emplace(file, wanted, samples);
  file.WriteHeader();

  const PictureSequence pictures(wanted, frames);
  for (int i = 0; i < frames; ++i) {
    // Sound and pictures reach the muxer in time order, so it holds few packets.
    if (sound) sound->EncodeUntil(std::int64_t{i + 1} * kSampleRate / wanted.framesPerSecond);
    Frame picture = MakeVideoFrame(*video);
    pictures.Draw(*picture, i);
    picture->pts = i;
    file.Encode(*video, videoStream, picture.get());
  }
  file.Encode(*video, videoStream, nullptr);
  if (sound) sound->Finish();
  file.Finish();
}

}  // namespace host::media
