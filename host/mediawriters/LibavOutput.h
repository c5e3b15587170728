#pragma once
// What the media writers share: one file written by a libav muxer from the
// packets of its encoders, every part set for byte-identical output (bitexact
// muxer and encoders, one encoding thread, no time stamps), staged under a
// temporary name and committed whole.
#include <filesystem>
#include <memory>
#include <string_view>

#include "host/mediawriters/SoftSound.h"
#include "host/mediawriters/StagedFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace host::media {

// Returns `result`, or throws std::runtime_error saying what libav refused and
// why when it is an error code.
int CheckLibav(int result, std::string_view what);

struct EncoderDeleter {
  void operator()(AVCodecContext* encoder) const { avcodec_free_context(&encoder); }
};
using Encoder = std::unique_ptr<AVCodecContext, EncoderDeleter>;

struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;

// An encoder for `id`, set for reproducible output; the caller fills in the
// format and calls OpenEncoder. Throws when this libav has no such encoder.
Encoder MakeEncoder(AVCodecID id);
void OpenEncoder(AVCodecContext& encoder);

// An opened encoder of one channel of sound in `format` (S16P or FLTP).
Encoder OpenMonoEncoder(AVCodecID id, AVSampleFormat format, int sampleRate, int bitRate);

// The next `samples` samples of `sound` as a frame for an encoder from
// OpenMonoEncoder, with its own buffers.
Frame NextSoundFrame(const AVCodecContext& encoder, SoftSound& sound, int samples);
// A picture of a video encoder's size and format, with its own buffers.
Frame MakeVideoFrame(const AVCodecContext& encoder);

struct MuxerDeleter {
  void operator()(AVFormatContext* muxer) const {
    if (muxer->pb) avio_closep(&muxer->pb);
    avformat_free_context(muxer);
  }
};
struct PacketDeleter {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

class MuxedFile {
 public:
  // `format` names the muxer ("mp3", "asf"); nothing is guessed from the name.
  MuxedFile(const std::filesystem::path& target, const char* format);

  // A stream for what an opened encoder produces; returns its index.
  int AddStream(const AVCodecContext& encoder);
  void WriteHeader();
  // Sends `frame` (null at the end) to the encoder of `stream` and writes
  // every packet it gives back. Returns the number of packets written.
  int Encode(AVCodecContext& encoder, int stream, const AVFrame* frame);
  // Writes the trailer and makes the file the target.
  void Finish();

 private:
  // CheckLibav for a step on this file: "<action> <target>".
  void Check(int result, const char* action) const;

  // The muxer closes its output before the staged file can remove it.
  StagedFile staged_;
  std::unique_ptr<AVFormatContext, MuxerDeleter> muxer_;
  std::unique_ptr<AVPacket, PacketDeleter> packet_;
};

}  // namespace host::media
