/*
 * Implements IMediaDet over a stream list that put_Filename reads once. That call replaces the
 * file name, the stream list and the current index together. The stream getters then answer from
 * the entry the current index picks. Most methods run inside Guarded, so a fault rule can answer
 * first and allocation failures become E_OUTOFMEMORY. get_Filename, get_CurrentStream,
 * get_StreamMediaType and get_FrameRate run outside it.
 */
#include "platform/des/MediaDet.h"

#include "platform/des/Guarded.h"
#include "platform/win32/paths.h"

namespace platform::des {

const MediaStream* MediaDet::Current() const {
  if (streams_.empty()) return nullptr;
  // current_ stays valid while streams_ is non-empty: put_Filename resets it to 0 and
  // put_CurrentStream accepts only in-range indices.
  return &streams_[static_cast<size_t>(current_)];
}

STDMETHODIMP MediaDet::put_Filename(BSTR newVal) {
  // A null BSTR becomes an empty name, which the body rejects with E_INVALIDARG. SysStringLen
  // keeps any embedded nulls.
  std::u16string name = newVal ? std::u16string(newVal, SysStringLen(newVal)) : std::u16string();
  std::string native = NativePath(name);
  return Guarded("IMediaDet::put_Filename", native, [&] {
    // The old state is cleared before any check, so a failed call leaves no file open rather than
    // the previous one.
    filename_.clear();
    streams_.clear();
    current_ = 0;
    if (name.empty()) return E_INVALIDARG;
    std::vector<MediaStream> streams;
    // Streams are read into a local vector so that streams_ stays empty when reading fails.
    HRESULT hr = ReadMediaStreams(native, streams);
    if (FAILED(hr)) return hr;
    filename_ = std::move(name);
    streams_ = std::move(streams);
    return S_OK;
  });
}

STDMETHODIMP MediaDet::get_Filename(BSTR* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = SysAllocStringLen(filename_.data(), static_cast<UINT>(filename_.size()));
  return *pVal ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP MediaDet::get_OutputStreams(LONG* pVal) {
  return Guarded("IMediaDet::get_OutputStreams", "", [&] {
    if (!pVal) return E_POINTER;
    *pVal = 0;
    if (streams_.empty()) return E_INVALIDARG;
    *pVal = static_cast<LONG>(streams_.size());
    return S_OK;
  });
}

STDMETHODIMP MediaDet::get_CurrentStream(LONG* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = current_;
  return S_OK;
}

STDMETHODIMP MediaDet::put_CurrentStream(LONG newVal) {
  return Guarded("IMediaDet::put_CurrentStream", "", [&] {
    // With two streams, only 0 and 1 are accepted.
    if (streams_.empty() || newVal < 0 || static_cast<size_t>(newVal) >= streams_.size()) return E_INVALIDARG;
    current_ = newVal;
    return S_OK;
  });
}

STDMETHODIMP MediaDet::get_StreamType(GUID* pVal) {
  return Guarded("IMediaDet::get_StreamType", "", [&] {
    if (!pVal) return E_POINTER;
    *pVal = GUID_NULL;
    const MediaStream* stream = Current();
    if (!stream) return E_INVALIDARG;
    *pVal = stream->type.get().majortype;
    return S_OK;
  });
}

STDMETHODIMP MediaDet::get_StreamTypeB(BSTR* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = nullptr;
  GUID type;
  HRESULT hr = get_StreamType(&type);
  if (FAILED(hr)) return hr;
  std::u16string text = GuidToWide(type);
  *pVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *pVal ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP MediaDet::get_StreamLength(double* pVal) {
  return Guarded("IMediaDet::get_StreamLength", "", [&] {
    if (!pVal) return E_POINTER;
    *pVal = 0;
    const MediaStream* stream = Current();
    if (!stream) return E_INVALIDARG;
    // A missing length gives E_FAIL, which is distinct from the E_INVALIDARG returned when no file
    // is open.
    if (!stream->seconds) return E_FAIL;
    *pVal = *stream->seconds;
    return S_OK;
  });
}

STDMETHODIMP MediaDet::get_StreamMediaType(AM_MEDIA_TYPE* pVal) {
  if (!pVal) return E_POINTER;
  const MediaStream* stream = Current();
  if (!stream) return E_INVALIDARG;
  return stream->type.CopyTo(pVal);
}

STDMETHODIMP MediaDet::get_FrameRate(double* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = 0;
  const MediaStream* stream = Current();
  if (!stream) return E_INVALIDARG;
  // Audio streams and video without a known rate have none.
  if (!stream->frameRate) return E_FAIL;
  *pVal = *stream->frameRate;
  return S_OK;
}

}  // namespace platform::des
