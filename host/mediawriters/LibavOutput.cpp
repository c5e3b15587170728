/*
 * Wraps libav for the media writers. Errors become runtime_error carrying libav's reason, and
 * encoders are made bit-exact and single-threaded so that runs repeat. MuxedFile writes a
 * container to a staging path. Its call order is AddStream for each encoder, then WriteHeader,
 * then Encode for each frame (a null frame drains the encoder), then Finish.
 */
#include "host/mediawriters/LibavOutput.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace host::media {
namespace {

// Failures travel as exceptions with libav's reason; its own log would only
// repeat them (and its notes about encoder padding) on standard error.
void QuietLibrary() {
  static std::once_flag once;
  // Runs once per process, because the log level is global to libav.
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

}  // namespace

int CheckLibav(int result, std::string_view what) {
  if (result >= 0) return result;
  char reason[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(result, reason, sizeof reason);
  throw std::runtime_error("libav could not " + std::string(what) + ": " + reason);
}

Encoder MakeEncoder(AVCodecID id) {
  QuietLibrary();
  const AVCodec* codec = avcodec_find_encoder(id);
  if (!codec) throw std::runtime_error(std::string("libav has no ") + avcodec_get_name(id) + " encoder");
  Encoder encoder(avcodec_alloc_context3(codec));
  if (!encoder) throw std::bad_alloc();
  // Bit-exact mode, like the single thread below, keeps the output the same from run to run.
  encoder->flags |= AV_CODEC_FLAG_BITEXACT;
  // Threads may split the work differently from run to run.
  encoder->thread_count = 1;
  return encoder;
}

void OpenEncoder(AVCodecContext& encoder) {
  CheckLibav(avcodec_open2(&encoder, encoder.codec, nullptr),
             std::string("open the ") + encoder.codec->name + " encoder");
}

Encoder OpenMonoEncoder(AVCodecID id, AVSampleFormat format, int sampleRate, int bitRate) {
  Encoder encoder = MakeEncoder(id);
  encoder->sample_fmt = format;
  encoder->sample_rate = sampleRate;
  encoder->bit_rate = bitRate;
  // A time base of one sample, so this encoder's timestamps count samples.
  encoder->time_base = {1, sampleRate};
  av_channel_layout_default(&encoder->ch_layout, 1);
  OpenEncoder(*encoder);
  return encoder;
}

Frame NextSoundFrame(const AVCodecContext& encoder, SoftSound& sound, int samples) {
  Frame frame(av_frame_alloc());
  if (!frame) throw std::bad_alloc();
  frame->format = encoder.sample_fmt;
  frame->sample_rate = encoder.sample_rate;
  frame->nb_samples = samples;
  CheckLibav(av_channel_layout_copy(&frame->ch_layout, &encoder.ch_layout), "copy a channel layout");
  CheckLibav(av_frame_get_buffer(frame.get(), 0), "make a sound buffer");
  const auto count = static_cast<std::size_t>(samples);
  // Planar 16-bit mono has a single plane of int16 samples, so the sound fills the frame's buffer
  // directly. Any other format is written as float samples.
  if (encoder.sample_fmt == AV_SAMPLE_FMT_S16P) {
    sound.Fill(std::span(reinterpret_cast<std::int16_t*>(frame->data[0]), count));
    return frame;
  }
  std::vector<std::int16_t> pcm(count);
  sound.Fill(pcm);
  auto* out = reinterpret_cast<float*>(frame->data[0]);
  // Scales into [-1, 1): -32768 becomes -1.0 and 16384 becomes 0.5.
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<float>(pcm[i]) / 32768.0f;
  return frame;
}

Frame MakeVideoFrame(const AVCodecContext& encoder) {
  Frame frame(av_frame_alloc());
  if (!frame) throw std::bad_alloc();
  frame->format = encoder.pix_fmt;
  frame->width = encoder.width;
  frame->height = encoder.height;
  CheckLibav(av_frame_get_buffer(frame.get(), 0), "make a picture buffer");
  return frame;
}

MuxedFile::MuxedFile(const std::filesystem::path& target, const char* format)
    : staged_(target), packet_(av_packet_alloc()) {
  QuietLibrary();
  if (!packet_) throw std::bad_alloc();
  AVFormatContext* muxer = nullptr;
  // The format name picks the container; a failure throws with the target path in the message.
  Check(avformat_alloc_output_context2(&muxer, nullptr, format, nullptr), "make a muxer for");
  muxer_.reset(muxer);
  muxer_->flags |= AVFMT_FLAG_BITEXACT;
  // The "file:" protocol, so that no part of a folder name reads as another one.
  const std::string url = "file:" + staged_.TemporaryPath().string();
  // Writes go to the staging path's temporary file; Finish commits it only after the trailer is
  // written and the file closed.
  Check(avio_open(&muxer_->pb, url.c_str(), AVIO_FLAG_WRITE), "open");
}

int MuxedFile::AddStream(const AVCodecContext& encoder) {
  AVStream* stream = avformat_new_stream(muxer_.get(), nullptr);
  if (!stream) throw std::bad_alloc();
  Check(avcodec_parameters_from_context(stream->codecpar, &encoder), "set the stream parameters of");
  // WriteHeader may change the stream's time base, which is why Encode rescales each packet to the
  // stream's own time base.
  stream->time_base = encoder.time_base;
  return stream->index;
}

void MuxedFile::Check(int result, const char* action) const {
  if (result < 0) CheckLibav(result, std::string(action) + " " + staged_.Target().string());
}

void MuxedFile::WriteHeader() { Check(avformat_write_header(muxer_.get(), nullptr), "write the header of"); }

int MuxedFile::Encode(AVCodecContext& encoder, int stream, const AVFrame* frame) {
  Check(avcodec_send_frame(&encoder, frame), "encode a frame for");
  for (int written = 0;; ++written) {
    int received = avcodec_receive_packet(&encoder, packet_.get());
    // EAGAIN means the encoder wants more input and EOF that it is drained; both end the loop with
    // the count of packets written.
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return written;
    Check(received, "encode a frame for");
    packet_->stream_index = stream;
    // Video encoders leave a picture's duration out; without it a container
    // ends the stream where its last picture starts.
    if (packet_->duration == 0 && encoder.codec_type == AVMEDIA_TYPE_VIDEO && encoder.framerate.num > 0)
      packet_->duration = av_rescale_q(1, av_inv_q(encoder.framerate), encoder.time_base);
    av_packet_rescale_ts(packet_.get(), encoder.time_base, muxer_->streams[stream]->time_base);
    Check(av_interleaved_write_frame(muxer_.get(), packet_.get()), "write a packet to");
  }
}

void MuxedFile::Finish() {
  Check(av_write_trailer(muxer_.get()), "write the end of");
  // Commit comes last: an error in the trailer or the close throws before it.
  Check(avio_closep(&muxer_->pb), "close");
  staged_.Commit();
}

}  // namespace host::media
