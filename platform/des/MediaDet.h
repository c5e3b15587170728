#pragma once
// The media detector: opens a media file with libavformat and describes its
// video and audio streams (type, length, frame rate, media type).
#include <string>
#include <vector>

#include "platform/com/LayerObject.h"
#include "platform/des/MediaFile.h"

namespace platform::des {

class MediaDet final : public com::LayerObject<IMediaDet> {
 public:
  STDMETHODIMP get_OutputStreams(LONG* pVal) override;
  STDMETHODIMP get_CurrentStream(LONG* pVal) override;
  STDMETHODIMP put_CurrentStream(LONG newVal) override;
  STDMETHODIMP get_StreamType(GUID* pVal) override;
  STDMETHODIMP get_StreamTypeB(BSTR* pVal) override;
  STDMETHODIMP get_StreamLength(double* pVal) override;
  STDMETHODIMP get_Filename(BSTR* pVal) override;
  STDMETHODIMP put_Filename(BSTR newVal) override;
  STDMETHODIMP get_StreamMediaType(AM_MEDIA_TYPE* pVal) override;
  STDMETHODIMP get_FrameRate(double* pVal) override;


 private:
  // The current stream, or null when no file is open.
  const MediaStream* Current() const;

  std::u16string filename_;
  std::vector<MediaStream> streams_;
  LONG current_ = 0;
};

}  // namespace platform::des
