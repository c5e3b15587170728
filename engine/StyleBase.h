#pragma once
// The COM face of a style: IZRStyle, through which the host drives it, and
// IZRMakeStat. StyleBase keeps the style's identity (module name, style id,
// folder, localized texts), the host's application info and data processors, the
// lengths the host may choose from, the advised event sink and the in-memory
// timeline of the last construction with its make status. The construction
// itself is left to the virtual operations that style::GenericStyle supplies.
//
// The host calls, in order: Initialize, UpdateStyleData, GetDurations,
// ConstructZoral, SetTimelineFormat, ProcessZoralTimeLine (for preview, then for
// saving), GetPostMakeStatus; the naming and capability methods at any time.
// The most derived class adds the object root and the COM map that answers both
// interfaces.
#include <memory>
#include <mutex>
#include <string>

#include "engine/HostDataRef.h"
#include "engine/ModuleFile.h"
#include "platform/atl/CComBSTR.h"
#include "platform/atl/CComPtr.h"
#include "platform/host/style.h"
#include "timeline/LocalizedStringTable.h"
#include "timeline/TimeLine.h"

class StyleBase : public IZRStyle, public IZRMakeStat {
 public:
  StyleBase();
  StyleBase(const StyleBase&) = delete;
  StyleBase& operator=(const StyleBase&) = delete;

  // ---- IZRStyle (Initialize is style::GenericStyle's)
  STDMETHOD(UpdateStyleData)(IZRAppInfo* pAppInfo) override;
  STDMETHOD(GetDurations)(float* pMinDur, float* pMaxDur, float* pDefaultDur) override;
  STDMETHOD(ConstructZoral)(IZRAppInfo* pAppInfo, IAMTimeline* pTimeline) override;
  STDMETHOD(SetTimelineFormat)(ZR_VIDEO_FORMAT videoFormat, ZR_AUDIO_FORMAT audioFormat) override;
  STDMETHOD(ProcessZoralTimeLine)(IZRAppInfo* pAppInfo, IAMTimeline** ppTimeline, LONG* pPreview) override;
  STDMETHOD(GetPostMakeStatus)(ZR_ZORAL_MAKE_STATUS* pMVStat) override;
  STDMETHOD(SetLocale)(DWORD locale) override;
  STDMETHOD(GetLocale)(DWORD* pLocale) override;
  STDMETHOD(GetLocaleList)(DWORD* pLocales, DWORD* pCount) override;
  STDMETHOD(GetStyleDetails)(DWORD* pStyleID, BSTR* pInternalName, BSTR* pLocName, BSTR* pLocDesc,
                             BSTR* pIconPath, BSTR* pSampleZoralPath) override;
  STDMETHOD(GetDefaultText)(BSTR* pTitleIntName, BSTR* pCreditsIntName) override;
  STDMETHOD(GetCapabilities)(DWORD* pCapabilities) override;
  STDMETHOD(GetCapabilityParam)(ZR_STYLE_CAPABILITY capability, double* pParam1, double* pParam2) override;
  STDMETHOD(GetDataDllVersion)(LONG* pVersion) override;
  STDMETHOD(GetShuffle)(double* pShuffle) override;
  STDMETHOD(Advise)(IZRStyleEvent* pSink, DWORD* dwCookie) override;
  STDMETHOD(UnAdvise)(DWORD dwCookie) override;
  STDMETHOD(CancelConstruction)() override;

  // ---- IZRMakeStat
  STDMETHOD(GetMakeStat)(LONG type, double* pValue, double* pReserved) override;

  virtual ~StyleBase();
  // Reads the host's media data for a construction: keeps the application info,
  // adopts the music and video data and the module-wide factory, seeds the
  // random generator, tells the music data the movie's length and re-reads the
  // user's flags and shuffle level. A failing host call ends it with its result.
  virtual HRESULT ReadAppInfo(IZRAppInfo* pAppInfo);
  // Supplied by style::GenericStyle.
  virtual void SetShuffleLevel(float level) = 0;
  // Narrows the bounds and sets the default length (in-out, seconds).
  virtual void ComputeDurations(IZRAppInfo* appInfo, float& minimum, float& maximum, float& defaultLength) = 0;
  virtual void ConstructFromMedia(IZRAppInfo* appInfo, HostDataRef<IMusicData>& musicData,
                                  HostDataRef<IVideoData>& videoData, DWORD* userFlags, DWORD* makeStatus,
                                  destl::TimeLine& timeline) = 0;

  // The style folder followed by `name`; the folder alone for NULL.
  std::u16string StylePath(const WCHAR* name) const;
  // The advised progress sink, if any, with a reference of the caller's own:
  // the progress timer calls it on its own thread while the host may withdraw
  // or replace it on the host's thread.
  ATL::CComPtr<IZRStyleEvent> EventSink() const;

 protected:
  // Initialize calls this when it has set the engine up; constructions and
  // length refreshes are refused (E_UNEXPECTED) until then.
  void MarkInitialized() { initialized_ = true; }

  // Set by the style class before Initialize hands it to SetShuffleLevel;
  // GetShuffle returns it.
  double styleShuffleLevel_ = 0.0;
  // Set by the style class's constructor.
  LocalizedStringTable nameTable_;
  LocalizedStringTable descriptionTable_;
  // Counts of the last construction for GetMakeStat (types 1 and 2), kept by
  // the construction.
  std::int32_t effectCount_ = 0;
  std::int32_t transitionCount_ = 0;

 private:
  // Reads the user flags and, with flag 0x400, the user's shuffle level.
  HRESULT ReadUserFlagsAndShuffle(IZRAppInfo* appInfo);
  // Adopts the three handles of the host's media data, all or none.
  HRESULT AdoptMediaData(IZRMediaData& media);
  std::uint32_t StyleId() const;

  std::int32_t dataProcessorVersion_ = 1;
  DWORD capabilities_;
  ATL::CComBSTR defaultTitleName_;
  ATL::CComBSTR defaultCreditsName_;
  ATL::CComBSTR moduleBaseName_;
  float defaultLength_ = 0.0f;
  float minLength_ = 0.0f;
  float maxLength_ = 0.0f;
  DWORD randomSeed_ = 0;
  std::unique_ptr<destl::TimeLine> timeline_;
  IZRAppInfo* appInfo_ = nullptr;  // the host keeps it alive
  HostDataRef<IMusicData> musicData_;
  HostDataRef<IVideoData> videoData_;
  DWORD userFlags_ = 0;
  // Advise and UnAdvise swap the sink, and the timer takes its reference, under this lock.
  mutable std::mutex sinkLock_;
  ATL::CComPtr<IZRStyleEvent> sink_;
  DWORD makeStatus_ = 0;
  std::u16string styleFolder_;
  // The module file's parts, for the icon and sample movie paths.
  ModuleFile moduleFile_;
  bool initialized_ = false;
};
