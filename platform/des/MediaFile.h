#pragma once
// Reads the video and audio streams of a media file with libavformat.
#include <optional>
#include <string>
#include <vector>

#include "platform/des/des.h"

namespace platform::des {

struct MediaStream {
  MediaType type;                   // major type, subtype and format block
  std::optional<double> seconds;    // length, when the file tells it
  std::optional<double> frameRate;  // video streams
};

// The file's video and audio streams in the order the file lists them. Fails
// with the Win32 error of a missing file or folder, or VFW_E_UNKNOWN_FILE_TYPE
// when the file is not media the detector reads (containers the editing
// services read: AVI, WAV, MPEG, ASF, QuickTime/MP4, Matroska, MP3, Ogg, ...).
HRESULT ReadMediaStreams(const std::string& nativePath, std::vector<MediaStream>& streams);

}  // namespace platform::des
