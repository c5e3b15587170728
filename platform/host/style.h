#pragma once
// The interfaces a style module offers its host, as its type library describes
// them: IZRStyle drives a style through its calls; IZRMakeStat reports counts of
// the last construction. Shared by the modules and by whatever hosts them (the
// test host's tools). Methods keep their positions (0 to 2 being IUnknown's).
#include "platform/des/des.h"
#include "platform/host/hostcom.h"
#include "platform/host/records.h"

struct ZORAL_API IZRStyle : IUnknown {
  STDMETHOD(Initialize)() = 0;                                                   // 3
  STDMETHOD(UpdateStyleData)(IZRAppInfo* pAppInfo) = 0;                          // 4
  STDMETHOD(GetDurations)(float* pMinDur, float* pMaxDur, float* pDefaultDur) = 0;  // 5
  // 6: `pTimeline` is not used.
  STDMETHOD(ConstructZoral)(IZRAppInfo* pAppInfo, IAMTimeline* pTimeline) = 0;
  STDMETHOD(SetTimelineFormat)(ZR_VIDEO_FORMAT videoFormat, ZR_AUDIO_FORMAT audioFormat) = 0;  // 7
  // 8: writes the last construction into a new editing timeline, which the
  // caller owns; `*pPreview` not 0 asks for preview output.
  STDMETHOD(ProcessZoralTimeLine)(IZRAppInfo* pAppInfo, IAMTimeline** ppTimeline, LONG* pPreview) = 0;
  STDMETHOD(GetPostMakeStatus)(ZR_ZORAL_MAKE_STATUS* pMVStat) = 0;  // 9
  STDMETHOD(SetLocale)(DWORD locale) = 0;                           // 10
  STDMETHOD(GetLocale)(DWORD* pLocale) = 0;                         // 11
  STDMETHOD(GetLocaleList)(DWORD* pLocales, DWORD* pCount) = 0;     // 12
  STDMETHOD(GetStyleDetails)(DWORD* pStyleID, BSTR* pInternalName, BSTR* pLocName, BSTR* pLocDesc,
                             BSTR* pIconPath, BSTR* pSampleZoralPath) = 0;     // 13
  STDMETHOD(GetDefaultText)(BSTR* pTitleIntName, BSTR* pCreditsIntName) = 0;  // 14
  STDMETHOD(GetCapabilities)(DWORD* pCapabilities) = 0;                       // 15
  STDMETHOD(GetCapabilityParam)(ZR_STYLE_CAPABILITY capability, double* pParam1, double* pParam2) = 0;  // 16
  STDMETHOD(GetDataDllVersion)(LONG* pVersion) = 0;                   // 17
  STDMETHOD(GetShuffle)(double* pShuffle) = 0;                        // 18
  STDMETHOD(Advise)(IZRStyleEvent* pSink, DWORD* dwCookie) = 0;       // 19
  STDMETHOD(UnAdvise)(DWORD dwCookie) = 0;                            // 20
  STDMETHOD(CancelConstruction)() = 0;                                // 21
};
ZORAL_DEFINE_IID(IZRStyle, "{28122E12-6C9A-46DF-BE10-940E21A12237}");

// The make statistics of the last construction: type 1 the number of effects,
// type 2 the number of transitions, written through `pValue`.
struct ZORAL_API IZRMakeStat : IUnknown {
  STDMETHOD(GetMakeStat)(LONG type, double* pValue, double* pReserved) = 0;  // 3
};
ZORAL_DEFINE_IID(IZRMakeStat, "{F19E331C-8097-4049-94D1-6F973A89DA4B}");
