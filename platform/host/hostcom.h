#pragma once
// The host's COM interfaces, as the style modules see them. Each method keeps its
// position in the table of operations (0 to 2 being IUnknown's); the positions
// the system never calls are placeholders that answer E_NOTIMPL.
#include "platform/com/oleauto.h"
#include "platform/host/dataprocessors.h"
#include "platform/host/records.h"

#define ZR_PLACEHOLDER(n) \
  STDMETHOD(Reserved##n)() { return E_NOTIMPL; }

struct IZRMediaData;
struct IZRMediaSource;

// The host's application info, handed to a style for each call; the style keeps
// it without a reference of its own. Also answers IZRUserPrefs and IZRSourceList.
struct ZORAL_API IZRAppInfo : IUnknown {
  ZR_PLACEHOLDER(3)
  ZR_PLACEHOLDER(4)
  ZR_PLACEHOLDER(5)
  STDMETHOD(GetRefMusicDuration)(float* seconds) = 0;    // 6
  STDMETHOD(GetRefVideoDuration)(float* seconds) = 0;    // 7: non-excluded video
  STDMETHOD(GetMediaData)(IZRMediaData** mediaData) = 0; // 8
};
ZORAL_DEFINE_IID(IZRAppInfo, "{DBFB5B37-8968-43EF-818D-0AE85C77A854}");

// Hands out the data processors; each handed-out object carries one reference.
struct ZORAL_API IZRMediaData : IUnknown {
  ZR_PLACEHOLDER(3)
  ZR_PLACEHOLDER(4)
  ZR_PLACEHOLDER(5)
  ZR_PLACEHOLDER(6)
  ZR_PLACEHOLDER(7)
  ZR_PLACEHOLDER(8)
  ZR_PLACEHOLDER(9)
  STDMETHOD(GetVideoDPHandle)(IZRDataProcessor** videoData) = 0;        // 10: an IVideoData
  STDMETHOD(GetMusicDPHandle)(IZRDataProcessor** musicData) = 0;        // 11: an IMusicData
  STDMETHOD(GetInterfaceObjectFactory)(IZRDataProcessor** factory) = 0; // 12: an IZRInterfaceObjectFactory
};
ZORAL_DEFINE_IID(IZRMediaData, "{BA2C55AB-24FD-4327-B7F8-BAC2BCB6D202}");

// The user's preferences for one movie.
struct ZORAL_API IZRUserPrefs : IUnknown {
  ZR_PLACEHOLDER(3)
  ZR_PLACEHOLDER(4)
  ZR_PLACEHOLDER(5)
  STDMETHOD(GetUserDuration)(float* seconds) = 0;  // 6
  ZR_PLACEHOLDER(7)
  ZR_PLACEHOLDER(8)
  ZR_PLACEHOLDER(9)
  STDMETHOD(GetShuffleLevel)(double* level) = 0;  // 10
  ZR_PLACEHOLDER(11)
  STDMETHOD(GetRandomSeed)(DWORD* seed) = 0;  // 12
  ZR_PLACEHOLDER(13)
  ZR_PLACEHOLDER(14)
  ZR_PLACEHOLDER(15)
  ZR_PLACEHOLDER(16)
  STDMETHOD(GetUserFlags)(DWORD* flags) = 0;  // 17
};
ZORAL_DEFINE_IID(IZRUserPrefs, "{0BB6A045-6B58-41F1-BAD2-9D73FB74E506}");

// The user's media files by kind. `typeMask` is an OR of _ZR_SOURCE_TYPE values;
// the sources of a mask are indexed in the host's order (videos and pictures in
// the order of the IVideoData items).
struct ZORAL_API IZRSourceList : IUnknown {
  STDMETHOD(GetSourceCount)(DWORD typeMask, DWORD* count) = 0;                           // 3
  STDMETHOD(GetSource)(DWORD typeMask, DWORD index, IZRMediaSource** source) = 0;        // 4
};
ZORAL_DEFINE_IID(IZRSourceList, "{B0440532-A8C6-48B3-89AF-CC808A68150A}");

// One media file of the user. Its extensions continue its table of operations,
// so one object can answer all three.
struct ZORAL_API IZRMediaSource : IUnknown {
  ZR_PLACEHOLDER(3)
  STDMETHOD(GetType)(DWORD* type) = 0;  // 4: a _ZR_SOURCE_TYPE value
  ZR_PLACEHOLDER(5)
  ZR_PLACEHOLDER(6)
  ZR_PLACEHOLDER(7)
  // 8: the file path; the display name only when asked for (may be NULL).
  STDMETHOD(GetName)(BSTR* path, BSTR* displayName) = 0;
  ZR_PLACEHOLDER(9)
  ZR_PLACEHOLDER(10)
  ZR_PLACEHOLDER(11)
  ZR_PLACEHOLDER(12)
  ZR_PLACEHOLDER(13)
  ZR_PLACEHOLDER(14)
  ZR_PLACEHOLDER(15)
  ZR_PLACEHOLDER(16)
  ZR_PLACEHOLDER(17)
  STDMETHOD(GetCountExclusions)(DWORD* count) = 0;  // 18
  ZR_PLACEHOLDER(19)
  ZR_PLACEHOLDER(20)
  ZR_PLACEHOLDER(21)
  ZR_PLACEHOLDER(22)
  ZR_PLACEHOLDER(23)
  ZR_PLACEHOLDER(24)
  ZR_PLACEHOLDER(25)
  STDMETHOD(GetHasSync)(BOOL* hasSync) = 0;  // 26: the video carries its own sound
  ZR_PLACEHOLDER(27)
  ZR_PLACEHOLDER(28)
  ZR_PLACEHOLDER(29)
  ZR_PLACEHOLDER(30)
  ZR_PLACEHOLDER(31)
  ZR_PLACEHOLDER(32)
};
ZORAL_DEFINE_IID(IZRMediaSource, "{034D74E3-C57E-4319-A77E-8C36D5F95EF8}");

struct ZORAL_API IZRMediaSource2 : IZRMediaSource {
  STDMETHOD(GetRotation)(double* degrees) = 0;  // 33
  ZR_PLACEHOLDER(34)
  ZR_PLACEHOLDER(35)
  ZR_PLACEHOLDER(36)
  ZR_PLACEHOLDER(37)
};
ZORAL_DEFINE_IID(IZRMediaSource2, "{EE83A5C7-EAE2-4D64-8D3F-A14943B06777}");

// The host's analysis of a picture: regions in picture coordinates ((0, 0) top
// left, (1, 1) bottom right), of the kinds in zr_region.
struct ZORAL_API IZRPictureInfo : IZRMediaSource2 {
  STDMETHOD(GetRegionCount)(DWORD* count, LONG kind) = 0;  // 38
  // 39: `tag` is the host's own value for the region.
  STDMETHOD(GetRegion)(DWORD index, float* left, float* top, float* right, float* bottom, ULONGLONG* tag,
                       LONG kind) = 0;
  ZR_PLACEHOLDER(40)
  ZR_PLACEHOLDER(41)
  STDMETHOD(GetRegionKind)(LONG* kind) = 0;  // 42
};
ZORAL_DEFINE_IID(IZRPictureInfo, "{82706419-1F40-41DB-8C01-34B6352CCB99}");

// The host's progress sink. Called from any thread; its result is ignored.
struct ZORAL_API IZRStyleEvent : IUnknown {
  STDMETHOD(Fire)(LONG eventID, LONG progress) = 0;  // 3
};
ZORAL_DEFINE_IID(IZRStyleEvent, "{BD15D0EC-941D-4F3F-B283-EDDAE02E8983}");

#undef ZR_PLACEHOLDER
