/*
 * Opens a file with the DirectShow media detector and reads each output stream's major type,
 * subtype, length in seconds and, when the detector gives one, frame rate. Any failed step before
 * the frame rate empties the whole result, so a file that is only partly read never looks like one
 * with fewer streams. COM must already be initialised by the caller.
 */
#include "host/mediawriters/testing/Detected.h"

#include "platform/atl/CComBSTR.h"
#include "platform/com/ComRef.h"
#include "platform/com/com.h"
#include "platform/win32/codepage.h"

namespace host::media::testing {

std::vector<DetectedStream> Detect(const std::filesystem::path& path) {
  platform::com::ComRef<IMediaDet> detector;
  if (FAILED(CoCreateInstance(CLSID_MediaDet, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(detector.put()))) ||
      FAILED(detector->put_Filename(ATL::CComBSTR(platform::Utf8ToWide(path.string())))))
    return {};
  LONG count = 0;
  if (FAILED(detector->get_OutputStreams(&count))) return {};
  std::vector<DetectedStream> streams;
  for (LONG i = 0; i < count; ++i) {
    DetectedStream stream;
    AM_MEDIA_TYPE type{};
    if (FAILED(detector->put_CurrentStream(i)) || FAILED(detector->get_StreamType(&stream.majorType)) ||
        FAILED(detector->get_StreamLength(&stream.seconds)) || FAILED(detector->get_StreamMediaType(&type)))
      return {};
    stream.subtype = type.subtype;
    // The media type holds memory of its own that FreeMediaType releases; only the subtype GUID is
    // kept.
    FreeMediaType(type);
    if (double rate = 0; SUCCEEDED(detector->get_FrameRate(&rate))) stream.frameRate = rate;
    streams.push_back(stream);
  }
  return streams;
}

}  // namespace host::media::testing
