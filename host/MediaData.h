#pragma once
// Hands out a new video data, music data or factory on every call.
#include "host/ComObject.h"
#include "platform/host/hostcom.h"

namespace host {

class MediaData : public ComObjectBase, public IZRMediaData {
 public:
  explicit MediaData(HostState& host);

  BEGIN_COM_MAP(MediaData)
    COM_INTERFACE_ENTRY(IZRMediaData)
  END_COM_MAP()


  STDMETHODIMP GetVideoDPHandle(IZRDataProcessor** videoData) override;
  STDMETHODIMP GetMusicDPHandle(IZRDataProcessor** musicData) override;
  STDMETHODIMP GetInterfaceObjectFactory(IZRDataProcessor** factory) override;

 private:
  enum class Kind { Video, Music, Factory };
  // The object asked for, or one of another kind when a test asked for that.
  HRESULT HandOutProcessor(const char* call, Kind kind, IZRDataProcessor** out);
};

}  // namespace host
