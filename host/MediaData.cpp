/*
 * All three getters go through `HandOutProcessor`. It records the call, applies a requested fault,
 * then creates a new host-owned processor on every call and hands it out with one reference. A
 * pending wrong-kind request swaps the kind before the processor is built.
 */
#include "host/MediaData.h"

#include "host/MusicData.h"
#include "host/ObjectFactory.h"
#include "host/VideoData.h"

namespace host {

MediaData::MediaData(HostState& host) : ComObjectBase(host, "IZRMediaData") {}

HRESULT MediaData::HandOutProcessor(const char* call, Kind kind, IZRDataProcessor** out) {
  Note(call);
  if (auto hr = Fault(call)) return *hr;
  if (!out) return E_POINTER;
  // A wrong-kind request is consumed only after the fault and null checks pass. Video becomes
  // music, and both music and factory become video.
  if (host_.monitor().TakeWrongKind(call)) kind = kind == Kind::Video ? Kind::Music : Kind::Video;
  const MediaDescription& media = host_.media();
  switch (kind) {
    case Kind::Video:
      *out = host_.Make<VideoData>(&media.items).HandOut();
      break;
    case Kind::Music:
      *out = host_.Make<MusicData>(media.music ? &*media.music : nullptr).HandOut();
      break;
    case Kind::Factory:
      *out = host_.Make<ObjectFactory>().HandOut();
      break;
  }
  return S_OK;
}

STDMETHODIMP MediaData::GetVideoDPHandle(IZRDataProcessor** videoData) {
  return HandOutProcessor("IZRMediaData::GetVideoDPHandle", Kind::Video, videoData);
}

STDMETHODIMP MediaData::GetMusicDPHandle(IZRDataProcessor** musicData) {
  return HandOutProcessor("IZRMediaData::GetMusicDPHandle", Kind::Music, musicData);
}

STDMETHODIMP MediaData::GetInterfaceObjectFactory(IZRDataProcessor** factory) {
  return HandOutProcessor("IZRMediaData::GetInterfaceObjectFactory", Kind::Factory, factory);
}

}  // namespace host
