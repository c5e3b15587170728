#pragma once
// One media file of the user as a source: a video, a picture (which also answers
// IZRPictureInfo) or the music. Answers IZRMediaSource2 for every kind. Fault
// subjects of its calls are the file's name without folders.
#include <filesystem>

#include "host/ComObject.h"
#include "platform/host/hostcom.h"

namespace host {

class MediaSource : public ComObjectBase, public IZRPictureInfo {
 public:
  // `item` (none for the music) outlives the object.
  MediaSource(HostState& host, DWORD type, std::filesystem::path file, const MediaItem* item);

  BEGIN_COM_MAP(MediaSource)
    COM_INTERFACE_ENTRY(IZRMediaSource)
    COM_INTERFACE_ENTRY(IZRMediaSource2)
    COM_INTERFACE_ENTRY(IZRPictureInfo)
  END_COM_MAP()


  STDMETHODIMP GetType(DWORD* type) override;
  STDMETHODIMP GetName(BSTR* path, BSTR* displayName) override;
  STDMETHODIMP GetCountExclusions(DWORD* count) override;
  STDMETHODIMP GetHasSync(BOOL* hasSync) override;
  STDMETHODIMP GetRotation(double* degrees) override;
  STDMETHODIMP GetRegionCount(DWORD* count, LONG kind) override;
  STDMETHODIMP GetRegion(DWORD index, float* left, float* top, float* right, float* bottom, ULONGLONG* tag,
                         LONG kind) override;
  STDMETHODIMP GetRegionKind(LONG* kind) override;

 protected:
  // IZRPictureInfo for pictures only.
  bool Offers(REFIID riid) const override;

 private:
  // Records the call and answers a failure a test asked for.
  std::optional<HRESULT> Enter(const char* call, std::string args = {});
  const Region* RegionOfKind(DWORD index, LONG kind) const;

  const DWORD type_;
  const std::filesystem::path file_;
  const std::string subject_;
  const MediaItem* item_;
};

}  // namespace host
