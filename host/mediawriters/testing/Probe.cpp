/*
 * Opens a file with libavformat, collects the container's name and each stream's codec name, and
 * then closes it. If the file cannot be opened, an empty Probed is returned.
 */
#include "host/mediawriters/testing/Probe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace host::media::testing {

Probed Probe(const std::filesystem::path& path) {
  AVFormatContext* file = nullptr;
  if (avformat_open_input(&file, ("file:" + path.string()).c_str(), nullptr, nullptr) < 0) return {};
  Probed probed{file->iformat->name, {}};
  for (unsigned i = 0; i < file->nb_streams; ++i)
    probed.codecs.emplace_back(avcodec_get_name(file->streams[i]->codecpar->codec_id));
  avformat_close_input(&file);
  return probed;
}

}  // namespace host::media::testing
