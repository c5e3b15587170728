#include "platform/des/MediaFile.h"

#include <cerrno>
#include <cstdint>
#include <memory>
#include <new>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/RegularFile.h"
#include "platform/win32/Win32Error.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace platform::des {
namespace {

// The containers opened; libavformat would otherwise also read text files,
// pictures and raw streams that the editing services do not.
constexpr const char* kContainers =
    "avi,wav,mov,mp4,m4a,3gp,matroska,webm,mpeg,mpegts,asf,flv,mp3,ogg,aiff,au,flac,dv";

void QuietLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

constexpr int kReadBufferBytes = 64 * 1024;

// The file's bytes for libavformat, read through a descriptor that was checked
// to be a regular file: a named pipe or a device would block the demuxer.
class FileInput {
 public:
  // Takes the descriptor; throws std::bad_alloc.
  explicit FileInput(int fd) : fd_(fd) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(kReadBufferBytes));
    if (buffer) context_ = avio_alloc_context(buffer, kReadBufferBytes, 0, this, Read, nullptr, Seek);
    if (!context_) {
      av_free(buffer);
      close(fd_);
      throw std::bad_alloc();
    }
  }
  ~FileInput() {
    av_freep(&context_->buffer);
    avio_context_free(&context_);
    close(fd_);
  }
  FileInput(const FileInput&) = delete;
  FileInput& operator=(const FileInput&) = delete;

  AVIOContext* get() const { return context_; }

 private:
  static int Read(void* opaque, std::uint8_t* buffer, int size) {
    const int fd = static_cast<FileInput*>(opaque)->fd_;
    for (;;) {
      const ssize_t n = read(fd, buffer, static_cast<size_t>(size));
      if (n > 0) return static_cast<int>(n);
      if (n == 0) return AVERROR_EOF;
      if (errno != EINTR) return AVERROR(errno);
    }
  }
  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
    const int fd = static_cast<FileInput*>(opaque)->fd_;
    if (whence & AVSEEK_SIZE) {
      struct stat info;
      return fstat(fd, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : AVERROR(errno);
    }
    const off_t at = lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<std::int64_t>(at);
  }

  int fd_;
  AVIOContext* context_ = nullptr;
};

struct CloseInput {
  void operator()(AVFormatContext* ctx) const { avformat_close_input(&ctx); }
};
using Input = std::unique_ptr<AVFormatContext, CloseInput>;

bool Wanted(const AVStream& stream) {
  auto type = stream.codecpar->codec_type;
  return (type == AVMEDIA_TYPE_VIDEO && !(stream.disposition & AV_DISPOSITION_ATTACHED_PIC)) ||
         type == AVMEDIA_TYPE_AUDIO;
}

// Some containers leave a stream's length out of their header (FFmpeg's AVI
// reader does for PCM sound); the packets then tell where each stream ends.
void MeasureFromPackets(AVFormatContext& file) {
  std::vector<std::int64_t> ends(file.nb_streams, AV_NOPTS_VALUE);
  AVPacket* packet = av_packet_alloc();
  if (!packet) throw std::bad_alloc();
  while (av_read_frame(&file, packet) >= 0) {
    // Streams that show up only while the data is read have no length to fill,
    // and times from a damaged file may not add up.
    const auto index = static_cast<size_t>(packet->stream_index);
    const std::int64_t at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    std::int64_t stop = 0;
    if (index < ends.size() && at != AV_NOPTS_VALUE && !__builtin_add_overflow(at, packet->duration, &stop) &&
        (ends[index] == AV_NOPTS_VALUE || stop > ends[index]))
      ends[index] = stop;
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  for (size_t i = 0; i < ends.size(); ++i) {
    AVStream& stream = *file.streams[i];
    if (stream.duration != AV_NOPTS_VALUE || ends[i] == AV_NOPTS_VALUE) continue;
    const std::int64_t start = stream.start_time != AV_NOPTS_VALUE ? stream.start_time : 0;
    if (std::int64_t length = 0; !__builtin_sub_overflow(ends[i], start, &length)) stream.duration = length;
  }
}

std::optional<double> Seconds(const AVFormatContext& file, const AVStream& stream) {
  if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) return stream.duration * av_q2d(stream.time_base);
  if (file.duration != AV_NOPTS_VALUE && file.duration > 0) return static_cast<double>(file.duration) / AV_TIME_BASE;
  return std::nullopt;
}

GUID VideoSubtype(const AVCodecParameters& codec) {
  if (codec.codec_id == AV_CODEC_ID_RAWVIDEO) {
    switch (codec.format) {
      case AV_PIX_FMT_BGR24: return MEDIASUBTYPE_RGB24;
      case AV_PIX_FMT_BGRA: return MEDIASUBTYPE_ARGB32;
      case AV_PIX_FMT_BGR0: return MEDIASUBTYPE_RGB32;
      case AV_PIX_FMT_RGB555LE: return MEDIASUBTYPE_RGB555;
      case AV_PIX_FMT_RGB565LE: return MEDIASUBTYPE_RGB565;
      case AV_PIX_FMT_PAL8: return MEDIASUBTYPE_RGB8;
      default: break;
    }
  }
  return codec.codec_tag ? FourccMediaSubtype(codec.codec_tag) : GUID_NULL;
}

MediaStream VideoStream(const AVFormatContext& file, AVStream& stream) {
  const AVCodecParameters& codec = *stream.codecpar;
  AVRational rate = av_guess_frame_rate(const_cast<AVFormatContext*>(&file), &stream, nullptr);
  VIDEOINFOHEADER vih{};
  vih.rcSource = vih.rcTarget = RECT{0, 0, codec.width, codec.height};
  vih.dwBitRate = static_cast<DWORD>(codec.bit_rate);
  if (rate.num > 0 && rate.den > 0) vih.AvgTimePerFrame = static_cast<REFERENCE_TIME>(1e7 * rate.den / rate.num);
  BITMAPINFOHEADER& bmi = vih.bmiHeader;
  bmi.biSize = sizeof(BITMAPINFOHEADER);
  bmi.biWidth = codec.width;
  bmi.biHeight = codec.height;
  bmi.biPlanes = 1;
  bmi.biBitCount = static_cast<WORD>(codec.bits_per_coded_sample);
  bmi.biCompression = codec.codec_id == AV_CODEC_ID_RAWVIDEO ? BI_RGB : codec.codec_tag;
  // Unsigned arithmetic: the sizes come from the file and may be anything.
  const std::uint64_t rowBits = std::uint64_t{bmi.biBitCount} * static_cast<std::uint32_t>(codec.width);
  const std::uint64_t rowBytes = ((rowBits + 31) >> 5) * 4;
  bmi.biSizeImage = static_cast<DWORD>(rowBytes * static_cast<std::uint32_t>(codec.height));

  AM_MEDIA_TYPE mt{};
  mt.majortype = MEDIATYPE_Video;
  mt.subtype = VideoSubtype(codec);
  mt.bFixedSizeSamples = codec.codec_id == AV_CODEC_ID_RAWVIDEO;
  mt.bTemporalCompression = codec.codec_id != AV_CODEC_ID_RAWVIDEO;
  mt.lSampleSize = mt.bFixedSizeSamples ? bmi.biSizeImage : 0;
  mt.formattype = FORMAT_VideoInfo;
  mt.cbFormat = sizeof vih;
  mt.pbFormat = reinterpret_cast<BYTE*>(&vih);

  MediaStream result{MediaType(mt), Seconds(file, stream), std::nullopt};
  if (rate.num > 0 && rate.den > 0) result.frameRate = av_q2d(rate);
  return result;
}

MediaStream AudioStream(const AVFormatContext& file, const AVStream& stream) {
  const AVCodecParameters& codec = *stream.codecpar;
  const bool pcm = codec.codec_id == AV_CODEC_ID_PCM_S16LE || codec.codec_id == AV_CODEC_ID_PCM_U8 ||
                   codec.codec_id == AV_CODEC_ID_PCM_S24LE || codec.codec_id == AV_CODEC_ID_PCM_S32LE;
  WAVEFORMATEX wfx{};
  wfx.wFormatTag = pcm ? WAVE_FORMAT_PCM : static_cast<WORD>(codec.codec_tag);
  wfx.nChannels = static_cast<WORD>(codec.ch_layout.nb_channels);
  wfx.nSamplesPerSec = static_cast<DWORD>(codec.sample_rate);
  wfx.wBitsPerSample = static_cast<WORD>(codec.bits_per_coded_sample);
  // Unsigned: a file may give 65,535 channels of 65,535 bits, whose product
  // is beyond int.
  wfx.nBlockAlign = static_cast<WORD>(codec.block_align ? static_cast<DWORD>(codec.block_align)
                                                        : DWORD{wfx.nChannels} * wfx.wBitsPerSample / 8);
  wfx.nAvgBytesPerSec = pcm ? wfx.nBlockAlign * wfx.nSamplesPerSec : static_cast<DWORD>(codec.bit_rate / 8);

  AM_MEDIA_TYPE mt{};
  mt.majortype = MEDIATYPE_Audio;
  mt.subtype = pcm ? MEDIASUBTYPE_PCM : FourccMediaSubtype(codec.codec_tag);
  mt.bFixedSizeSamples = pcm;
  mt.lSampleSize = pcm ? wfx.nBlockAlign : 0;
  mt.formattype = FORMAT_WaveFormatEx;
  mt.cbFormat = sizeof wfx;
  mt.pbFormat = reinterpret_cast<BYTE*>(&wfx);
  return MediaStream{MediaType(mt), Seconds(file, stream), std::nullopt};
}

}  // namespace

}  // namespace platform::des

// The one entry point of the media reader library, found by name when the
// detector first needs it.
extern "C" ZORAL_API HRESULT ZoralReadMediaStreams(const std::string& nativePath,
                                                   std::vector<platform::des::MediaStream>& streams) {
  using namespace platform::des;
  streams.clear();
  // A file that is not there (or cannot be reached, or is no regular file)
  // fails with its Win32 error, a missing folder told apart from a missing
  // file; a folder is no media.
  const int fd = platform::win32::OpenRegularFile(nativePath, O_RDONLY | O_CLOEXEC);
  if (fd < 0 && errno == EISDIR) return VFW_E_UNKNOWN_FILE_TYPE;
  if (fd < 0) return HRESULT_FROM_WIN32(static_cast<LONG>(platform::win32::ErrorFromErrno(errno, nativePath)));
  const FileInput input(fd);
  QuietLibrary();

  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) throw std::bad_alloc();
  raw->pb = input.get();
  AVDictionary* options = nullptr;
  av_dict_set(&options, "format_whitelist", kContainers, 0);
  // The name still helps to tell the container; the bytes come from `input`.
  int opened = avformat_open_input(&raw, nativePath.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) return VFW_E_UNKNOWN_FILE_TYPE;
  Input file(raw);
  // Lengths and rates the header leaves out are estimated from the data.
  avformat_find_stream_info(file.get(), nullptr);

  bool lengthsMissing = false;
  for (unsigned i = 0; i < file->nb_streams; ++i)
    lengthsMissing |= Wanted(*file->streams[i]) && file->streams[i]->duration == AV_NOPTS_VALUE;
  if (lengthsMissing) MeasureFromPackets(*file);

  std::vector<MediaStream> found;
  for (unsigned i = 0; i < file->nb_streams; ++i) {
    AVStream& stream = *file->streams[i];
    if (!Wanted(stream)) continue;
    found.push_back(stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO ? VideoStream(*file, stream)
                                                                       : AudioStream(*file, stream));
  }
  if (found.empty()) return VFW_E_UNKNOWN_FILE_TYPE;
  streams = std::move(found);
  return S_OK;
}
