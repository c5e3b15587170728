// Media files from outside (the videos and sounds of style folders) as the
// media detector reads them: the bytes are written to a file whose name ends
// in the extension the first byte picks (the name helps libavformat tell the
// container), and its streams are read. Beyond not crashing:
// - a read that fails leaves no stream;
// - every stream is video with a VIDEOINFOHEADER block or audio with a
//   WAVEFORMATEX block, its length and frame rate, when told, finite and
//   above 0, a frame rate only for video.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/des/MediaFile.h"
#include "platform/des/mediatype.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

using platform::des::MediaStream;

constexpr const char* kExtensions[] = {".avi", ".wav", ".mp4", ".mkv", ".mpg", ".mp3", ".ogg", ".bin"};

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "MediaStreams_fuzz: %s does not hold\n", what);
  std::abort();
}

bool Positive(double value) { return std::isfinite(value) && value > 0; }

void CheckStream(const MediaStream& stream) {
  const AM_MEDIA_TYPE& mt = stream.type.get();
  const bool video = mt.majortype == MEDIATYPE_Video;
  Require(video || mt.majortype == MEDIATYPE_Audio, "a stream is video or audio");
  if (video) {
    Require(mt.formattype == FORMAT_VideoInfo && stream.type.FormatAs<VIDEOINFOHEADER>() != nullptr,
            "a video stream has a VIDEOINFOHEADER");
  } else {
    Require(mt.formattype == FORMAT_WaveFormatEx && stream.type.FormatAs<WAVEFORMATEX>() != nullptr,
            "an audio stream has a WAVEFORMATEX");
    Require(!stream.frameRate, "no frame rate for sound");
  }
  Require(!stream.seconds || Positive(*stream.seconds), "a length told is above 0");
  Require(!stream.frameRate || Positive(*stream.frameRate), "a frame rate told is above 0");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  testing_support::FuzzFolder::Get();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string name = std::string("media") + kExtensions[data[0] % std::size(kExtensions)];
  const auto path = testing_support::FuzzFolder::Get().Write(name, data + 1, size - 1);
  std::vector<MediaStream> streams;
  const HRESULT hr = platform::des::ReadMediaStreams(path.string(), streams);
  Require(hr != HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), "the media reader library loads");
  if (FAILED(hr)) Require(streams.empty(), "a failed read leaves no stream");
  for (const MediaStream& stream : streams) CheckStream(stream);
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return 0;
}
