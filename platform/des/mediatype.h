#pragma once
// Media types as the editing services and the media detector describe streams:
// AM_MEDIA_TYPE with its format block (VIDEOINFOHEADER for video,
// WAVEFORMATEX for audio), the media GUIDs, and the helpers that copy and free
// a media type. Format blocks are task memory (CoTaskMemAlloc), as callers
// allocate and free them.
#include "platform/com/unknown.h"

struct AM_MEDIA_TYPE {
  GUID majortype;
  GUID subtype;
  BOOL bFixedSizeSamples;
  BOOL bTemporalCompression;
  ULONG lSampleSize;
  GUID formattype;
  IUnknown* pUnk;
  ULONG cbFormat;
  BYTE* pbFormat;
};

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct VIDEOINFOHEADER {
  RECT rcSource;
  RECT rcTarget;
  DWORD dwBitRate;
  DWORD dwBitErrorRate;
  REFERENCE_TIME AvgTimePerFrame;
  BITMAPINFOHEADER bmiHeader;
};
static_assert(sizeof(VIDEOINFOHEADER) == 88);

#pragma pack(push, 1)
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

inline constexpr WORD WAVE_FORMAT_PCM = 1;
inline constexpr DWORD BI_RGB = 0;

inline constexpr GUID MEDIATYPE_Video = platform::Guid("{73646976-0000-0010-8000-00AA00389B71}");
inline constexpr GUID MEDIATYPE_Audio = platform::Guid("{73647561-0000-0010-8000-00AA00389B71}");
inline constexpr GUID MEDIASUBTYPE_PCM = platform::Guid("{00000001-0000-0010-8000-00AA00389B71}");
inline constexpr GUID MEDIASUBTYPE_RGB8 = platform::Guid("{E436EB7A-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_RGB565 = platform::Guid("{E436EB7B-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_RGB555 = platform::Guid("{E436EB7C-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_RGB24 = platform::Guid("{E436EB7D-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_RGB32 = platform::Guid("{E436EB7E-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_ARGB32 = platform::Guid("{773C9AC0-3274-11D0-B724-00AA006C1A01}");
inline constexpr GUID FORMAT_VideoInfo = platform::Guid("{05589F80-C356-11CE-BF01-00AA0055595A}");
inline constexpr GUID FORMAT_WaveFormatEx = platform::Guid("{05589F81-C356-11CE-BF01-00AA0055595A}");

// The media subtype that stands for a four-character code (the "FOURCC GUID").
constexpr GUID FourccMediaSubtype(DWORD fourcc) {
  GUID g = platform::Guid("{00000000-0000-0010-8000-00AA00389B71}");
  g.Data1 = fourcc;
  return g;
}

// The DirectShow base helpers for media types. CopyMediaType deep-copies the
// format block into task memory and adds a reference to pUnk; it fails with
// E_OUTOFMEMORY (leaving `dst` zeroed) when the block cannot be allocated.
// FreeMediaType frees the block and releases pUnk, leaving the structure itself.
ZORAL_API HRESULT CopyMediaType(AM_MEDIA_TYPE* dst, const AM_MEDIA_TYPE* src);
ZORAL_API void FreeMediaType(AM_MEDIA_TYPE& mt);
// Frees a media type that was itself allocated with CoTaskMemAlloc, block included.
ZORAL_API void DeleteMediaType(AM_MEDIA_TYPE* mt);

namespace platform::des {

// A media type as a value: copies are deep, the block is freed with the object.
class MediaType {
 public:
  MediaType();
  explicit MediaType(const AM_MEDIA_TYPE& mt);  // throws std::bad_alloc when the block cannot be copied
  MediaType(const MediaType& other);
  MediaType(MediaType&& other) noexcept;
  MediaType& operator=(MediaType other) noexcept;
  ~MediaType();

  const AM_MEDIA_TYPE& get() const { return mt_; }
  // Writes a deep copy into `out` (which the caller frees with FreeMediaType).
  HRESULT CopyTo(AM_MEDIA_TYPE* out) const { return CopyMediaType(out, &mt_); }

  // The format block read as `Format`, or null when the block is absent or shorter.
  template <class Format>
  const Format* FormatAs() const {
    return mt_.pbFormat && mt_.cbFormat >= sizeof(Format) ? reinterpret_cast<const Format*>(mt_.pbFormat) : nullptr;
  }

 private:
  AM_MEDIA_TYPE mt_;
};

}  // namespace platform::des
