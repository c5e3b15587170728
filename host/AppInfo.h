#pragma once
// The host's application info, which also answers the user's preferences and the
// source list. The host keeps it for the test's use (see TestHost::AppInfo).
#include <vector>

#include "host/ComObject.h"
#include "platform/host/hostcom.h"

namespace host {

class MediaSource;
template <class Base>
class HostComObject;

class AppInfo : public ComObjectBase, public IZRAppInfo, public IZRUserPrefs, public IZRSourceList {
 public:
  explicit AppInfo(HostState& host);

  BEGIN_COM_MAP(AppInfo)
    COM_INTERFACE_ENTRY(IZRAppInfo)
    COM_INTERFACE_ENTRY(IZRUserPrefs)
    COM_INTERFACE_ENTRY(IZRSourceList)
  END_COM_MAP()


  // IZRAppInfo
  STDMETHODIMP GetRefMusicDuration(float* seconds) override;
  STDMETHODIMP GetRefVideoDuration(float* seconds) override;
  STDMETHODIMP GetMediaData(IZRMediaData** mediaData) override;
  // IZRUserPrefs
  STDMETHODIMP GetUserDuration(float* seconds) override;
  STDMETHODIMP GetShuffleLevel(double* level) override;
  STDMETHODIMP GetRandomSeed(DWORD* seed) override;
  STDMETHODIMP GetUserFlags(DWORD* flags) override;
  // IZRSourceList
  STDMETHODIMP GetSourceCount(DWORD typeMask, DWORD* count) override;
  STDMETHODIMP GetSource(DWORD typeMask, DWORD index, IZRMediaSource** source) override;

 private:
  // Records the call and answers a failure a test asked for.
  std::optional<HRESULT> Enter(const char* call, std::string args = {});
  // Writes `value` through `out` after the usual checks.
  template <class T>
  HRESULT Answer(const char* call, T* out, T value, std::string args = {});

  // Every source in the host's order: the items, then the music. Each source's
  // object is made when it is first asked for and handed out again after that.
  struct Source {
    DWORD type;
    const MediaItem* item;  // none for the music
    HostComObject<MediaSource>* object = nullptr;
  };
  std::vector<Source> sources_;
};

}  // namespace host
