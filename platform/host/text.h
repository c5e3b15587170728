#pragma once
// The interfaces of a style module's title and credits object, as its type
// library describes them: the host sets what it wants shown and has the object
// render it into an editing timeline of its own. Shared by the modules and by
// whatever hosts them. Methods keep their positions (0 to 2 being IUnknown's).
#include "platform/des/des.h"
#include "platform/host/records.h"

struct ZORAL_API IZRText : IUnknown {
  STDMETHOD(SetTextDurations)(ZR_TEXT_DURATION durations) = 0;                         // 3
  STDMETHOD(GetInfo)(BSTR* pInternalName, BSTR* pLocalName, BSTR* pDescription) = 0;  // 4
  STDMETHOD(SetString)(BSTR textString) = 0;                                           // 5
  STDMETHOD(GetString)(BSTR* pTextString) = 0;                                         // 6
  // 7: a LOGFONT as 14 comma-separated fields ending with the face name.
  STDMETHOD(SetFont)(BSTR textFont) = 0;
  STDMETHOD(GetFont)(BSTR* pTextFont) = 0;          // 8
  STDMETHOD(SetColor)(DWORD color) = 0;             // 9: 0xRRGGBB
  STDMETHOD(GetColor)(DWORD* pColor) = 0;           // 10
  STDMETHOD(SetBkColor)(DWORD bkColor) = 0;         // 11: 0xAARRGGBB
  STDMETHOD(GetBkColor)(DWORD* pBkColor) = 0;       // 12
  STDMETHOD(SetImage)(BSTR imageFileName) = 0;      // 13
  STDMETHOD(SetVideo)(BSTR videoFileName) = 0;      // 14
  STDMETHOD(SetParamType)(DWORD dwType) = 0;        // 15: which of the host's settings count
  STDMETHOD(GetParamType)(DWORD* pdwType) = 0;      // 16
  STDMETHOD(GetDuration)(float* pTextDur) = 0;      // 17: seconds
  STDMETHOD(ConstructText)() = 0;                   // 18
  STDMETHOD(SetTimelineFormat)(ZR_VIDEO_FORMAT videoFormat, ZR_AUDIO_FORMAT audioFormat) = 0;  // 19
  // 20: writes the title or credits into a new editing timeline, which the
  // caller owns; `bPreview` not 0 asks for preview output.
  STDMETHOD(RenderText)(IAMTimeline** ppTimeline, LONG bPreview) = 0;
};
ZORAL_DEFINE_IID(IZRText, "{F7B7F728-B92A-4196-91B8-BE3A2FA42CA5}");

struct ZORAL_API IZRText2 : IZRText {
  STDMETHOD(SetLocale)(DWORD locale) = 0;                        // 21: a language id
  STDMETHOD(GetLocale)(DWORD* pLocale) = 0;                      // 22
  STDMETHOD(GetLocaleList)(DWORD* pLocales, DWORD* pCount) = 0;  // 23
};
ZORAL_DEFINE_IID(IZRText2, "{45CA8DC3-5317-4A86-8555-378819B2F1E7}");
