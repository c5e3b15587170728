#include "engine/StyleBase.h"

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <utility>

#include "engine/ComBoundary.h"
#include "engine/ModuleFile.h"
#include "engine/ProgressScope.h"
#include "engine/ProgressState.h"
#include "engine/StringHandOut.h"
#include "engine/ThisModule.h"
#include "platform/crt/crt.h"
#include "timeline/StringUtil.h"

namespace {

constexpr DWORD kAllCapabilities = ZR_STYLE_CAN_RANDOMIZE | ZR_STYLE_CAN_USE_ALL_SHOTS | ZR_STYLE_CAN_DO_SMART_JOIN |
                                   ZR_STYLE_CAN_SCALE_MUSIC | ZR_STYLE_CAN_INTERLEAVE_IMAGES |
                                   ZR_STYLE_CAN_REPEAT_VIDPIX | ZR_STYLE_CAN_REPEAT_MUSIC;
static_assert(kAllCapabilities == 1629);

// The bounds that UpdateStyleData hands to ComputeDurations to narrow, seconds.
constexpr float kShortestZoral = 5.0f;
constexpr float kLongestZoral = 59999.0f;

// What GetShuffleLevel leaves when the host writes nothing; clamped to 0.
constexpr double kShuffleUnread = -11.0;
// The host's "no wish" for the shuffle level.
constexpr double kShuffleNoWish = -1.0;

// Cookie of the one sink a style keeps.
constexpr DWORD kSinkCookie = 1;

// A data processor handed out by the host, owned until a holder adopts it.
using OwnedProcessor = std::unique_ptr<IZRDataProcessor, ReleaseHostObject>;

HRESULT TakeProcessor(IZRMediaData& media, HRESULT (IZRMediaData::*get)(IZRDataProcessor**), OwnedProcessor& out) {
  IZRDataProcessor* raw = nullptr;
  HRESULT hr = (media.*get)(&raw);
  out.reset(raw);
  if (FAILED(hr)) return hr;
  return out ? S_OK : E_FAIL;
}

BSTR AllocBstr(const std::u16string& text) {
  return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

}  // namespace

StyleBase::StyleBase() : capabilities_(kAllCapabilities), moduleFile_(ModuleFile::Of(ThisModule())) {
  styleFolder_ = moduleFile_.StyleFolder();
  moduleBaseName_ = ATL::CComBSTR(moduleFile_.BaseName());
  // The text objects' internal name, for both the title and the credits.
  defaultTitleName_ = ATL::CComBSTR(moduleFile_.TextName());
  defaultCreditsName_ = ATL::CComBSTR(moduleFile_.TextName());
}

StyleBase::~StyleBase() = default;

std::u16string StyleBase::StylePath(const WCHAR* name) const {
  return name ? styleFolder_ + name : styleFolder_;
}

// ---- the host's data

HRESULT StyleBase::ReadUserFlagsAndShuffle(IZRAppInfo* appInfo) {
  ATL::CComPtr<IZRUserPrefs> prefs;
  if (HRESULT hr = appInfo->QueryInterface(&prefs); FAILED(hr)) return hr;
  DWORD flags = 0;
  if (HRESULT hr = prefs->GetUserFlags(&flags); FAILED(hr)) return hr;
  userFlags_ = flags;
  if (!(userFlags_ & zr_flags::kUserShuffle)) return S_OK;

  // A host that answers nothing leaves the marker, which the clamp turns into 0.
  double level = kShuffleUnread;
  prefs->GetShuffleLevel(&level);
  if (level == kShuffleNoWish) return S_OK;
  if (level < 0.0) level = 0.0;
  if (level > 1.0) level = 1.0;
  SetShuffleLevel(static_cast<float>(level));
  return S_OK;
}

HRESULT StyleBase::AdoptMediaData(IZRMediaData& media) {
  OwnedProcessor music, video, factory;
  if (HRESULT hr = TakeProcessor(media, &IZRMediaData::GetMusicDPHandle, music); FAILED(hr)) return hr;
  if (HRESULT hr = TakeProcessor(media, &IZRMediaData::GetVideoDPHandle, video); FAILED(hr)) return hr;
  if (HRESULT hr = TakeProcessor(media, &IZRMediaData::GetInterfaceObjectFactory, factory); FAILED(hr)) return hr;
  try {
    auto musicData = HostDataRef<IMusicData>::Adopt(music.release());
    auto videoData = HostDataRef<IVideoData>::Adopt(video.release());
    auto objectFactory = HostDataRef<IZRInterfaceObjectFactory>::Adopt(factory.release());
    musicData_ = std::move(musicData);
    videoData_ = std::move(videoData);
    SetHostFactory(std::move(objectFactory));
  } catch (const std::bad_cast&) {
    return E_FAIL;  // a handle of the wrong kind
  }
  return S_OK;
}

HRESULT StyleBase::ReadAppInfo(IZRAppInfo* pAppInfo) {
  appInfo_ = pAppInfo;
  {
    ATL::CComPtr<IZRMediaData> media;
    if (HRESULT hr = pAppInfo->GetMediaData(&media); FAILED(hr)) return hr;
    if (!media) return E_FAIL;
    if (HRESULT hr = AdoptMediaData(*media); FAILED(hr)) return hr;
  }

  // The preferences are asked for afresh for each read, and given back after it.
  {
    ATL::CComPtr<IZRUserPrefs> prefs;
    if (HRESULT hr = pAppInfo->QueryInterface(&prefs); FAILED(hr)) return hr;
    DWORD seed = 0;
    if (HRESULT hr = prefs->GetRandomSeed(&seed); FAILED(hr)) return hr;
    randomSeed_ = seed % 1000;
    std::srand((randomSeed_ * 1000000u) % 65535u);
  }

  float minimum = 0, maximum = 0, length = 0;
  GetDurations(&minimum, &maximum, &length);
  float wished = 0;
  bool haveWish = false;
  {
    ATL::CComPtr<IZRUserPrefs> prefs;
    if (HRESULT hr = pAppInfo->QueryInterface(&prefs); FAILED(hr)) return hr;
    haveWish = SUCCEEDED(prefs->GetUserDuration(&wished));
  }
  if ((userFlags_ & zr_flags::kUserDuration) && haveWish) {
    length = wished;
    if (length < minimum) length = minimum;
    if (length > maximum) length = maximum;
  }
  if (musicData_.GetSectionCount() > 0)
    musicData_.SetTargetDuration(length);
  else
    musicData_.SetTargetDurationNoMusic(length);

  return ReadUserFlagsAndShuffle(pAppInfo);
}

// ---- IZRStyle

STDMETHODIMP StyleBase::UpdateStyleData(IZRAppInfo* pAppInfo) {
  if (!pAppInfo) return E_POINTER;
  if (!initialized_) return E_UNEXPECTED;
  return ComBoundary([&] {
    appInfo_ = pAppInfo;
    ReadUserFlagsAndShuffle(pAppInfo);  // a failed read leaves the flags as they were
    minLength_ = kShortestZoral;
    maxLength_ = kLongestZoral;
    ComputeDurations(pAppInfo, minLength_, maxLength_, defaultLength_);
  });
}

STDMETHODIMP StyleBase::GetDurations(float* pMinDur, float* pMaxDur, float* pDefaultDur) {
  if (pMinDur) *pMinDur = minLength_;
  if (pMaxDur) *pMaxDur = maxLength_;
  if (pDefaultDur) *pDefaultDur = defaultLength_;
  return S_OK;
}

STDMETHODIMP StyleBase::ConstructZoral(IZRAppInfo* pAppInfo, IAMTimeline*) {
  if (!pAppInfo) return E_POINTER;
  if (!initialized_) return E_UNEXPECTED;
  return ComBoundary([&]() -> HRESULT {
    // A cancel request made before this call stays set: the user may cancel
    // just before the host's call arrives, and the first checkpoint takes it.
    timeline_.reset();
    UpdateStyleData(pAppInfo);
    if (HRESULT hr = ReadAppInfo(pAppInfo); FAILED(hr)) return hr;
    timeline_ = std::make_unique<destl::TimeLine>();

    ProgressScope progress(*this);
    HRESULT result = ComBoundary([&] {
      ConstructFromMedia(pAppInfo, musicData_, videoData_, &userFlags_, &makeStatus_, *timeline_);
    });
    progress.Finish(result);
    return result;
  });
}

STDMETHODIMP StyleBase::SetTimelineFormat(ZR_VIDEO_FORMAT videoFormat, ZR_AUDIO_FORMAT audioFormat) {
  if (!timeline_) return E_POINTER;
  timeline_->SetFormat(videoFormat, audioFormat);
  return S_OK;
}

STDMETHODIMP StyleBase::ProcessZoralTimeLine(IZRAppInfo* pAppInfo, IAMTimeline** ppTimeline, LONG* pPreview) {
  if (!ppTimeline) return E_POINTER;
  if (*ppTimeline) {
    (*ppTimeline)->Release();
    *ppTimeline = nullptr;
  }
  if (!pAppInfo || !pPreview || !timeline_) return E_POINTER;
  UpdateStyleData(pAppInfo);

  ProgressScope progress(*this);
  // Only the editing timeline's creation decides: groups or compositions that
  // fail to be written are simply missing from it.
  HRESULT result = ComBoundary([&] { timeline_->Build(ppTimeline, *pPreview != 0); });
  if (SUCCEEDED(result) && !*ppTimeline) result = E_FAIL;
  progress.Finish(result);
  return result;
}

STDMETHODIMP StyleBase::GetPostMakeStatus(ZR_ZORAL_MAKE_STATUS* pMVStat) {
  if (!pMVStat) return E_POINTER;
  *pMVStat = static_cast<ZR_ZORAL_MAKE_STATUS>(makeStatus_);
  return S_OK;
}

STDMETHODIMP StyleBase::SetLocale(DWORD locale) {
  const LONG language = static_cast<LONG>(locale);
  LocalizedStringTable::SetCurrentLangId(language);
  return S_OK;
}

STDMETHODIMP StyleBase::GetLocale(DWORD* pLocale) {
  if (!pLocale) return E_POINTER;
  *pLocale = static_cast<DWORD>(LocalizedStringTable::GetCurrentLangId());
  return S_OK;
}

STDMETHODIMP StyleBase::GetLocaleList(DWORD*, DWORD*) { return E_NOTIMPL; }

std::uint32_t StyleBase::StyleId() const {
  // Characters 2 to 6 of the base name, as far as they are decimal digits.
  const std::u16string_view name = moduleBaseName_.View();
  const std::string head = StringUtil().ToNarrow(std::u16string(name.substr(0, 6)));
  std::uint32_t id = 0;
  for (std::size_t i = 1; i < head.size() && i < 6 && head[i] >= '0' && head[i] <= '9'; ++i)
    id = id * 10 + static_cast<std::uint32_t>(head[i] - '0');
  return id;
}

STDMETHODIMP StyleBase::GetStyleDetails(DWORD* pStyleID, BSTR* pInternalName, BSTR* pLocName, BSTR* pLocDesc,
                                        BSTR* pIconPath, BSTR* pSampleZoralPath) {
  return ComBoundary([&] {
    const DWORD id = StyleId();
    // The folder's icon and sample movie are named like the folder.
    const std::string folder =
        moduleFile_.drive + moduleFile_.directory + moduleFile_.base + "\\" + moduleFile_.base;
    const StringUtil text;
    StringHandOut strings;
    strings.Add(pInternalName, [&] { return moduleBaseName_.Copy(); });
    strings.Add(pLocName, [&] {
      BSTR name = nullptr;
      nameTable_.CopyTo(&name);
      return name;
    });
    strings.Add(pLocDesc, [&] {
      BSTR description = nullptr;
      descriptionTable_.CopyTo(&description);
      return description;
    });
    strings.Add(pIconPath, [&] { return AllocBstr(text.ToWide(folder + ".bmp")); });
    strings.Add(pSampleZoralPath, [&] { return AllocBstr(text.ToWide(folder + ".wmv")); });
    if (!strings.HandOut()) return E_OUTOFMEMORY;
    if (pStyleID) *pStyleID = id;
    return S_OK;
  });
}

STDMETHODIMP StyleBase::GetDefaultText(BSTR* pTitleIntName, BSTR* pCreditsIntName) {
  return ComBoundary([&] {
    StringHandOut strings;
    strings.Add(pTitleIntName, [&] { return defaultTitleName_.Copy(); });
    strings.Add(pCreditsIntName, [&] { return defaultCreditsName_.Copy(); });
    return strings.HandOut() ? S_OK : E_OUTOFMEMORY;
  });
}

STDMETHODIMP StyleBase::GetCapabilities(DWORD* pCapabilities) {
  if (!pCapabilities) return E_POINTER;
  *pCapabilities = capabilities_;
  return S_OK;
}

STDMETHODIMP StyleBase::GetCapabilityParam(ZR_STYLE_CAPABILITY, double*, double*) { return S_FALSE; }

STDMETHODIMP StyleBase::GetDataDllVersion(LONG* pVersion) {
  if (!pVersion) return E_POINTER;
  *pVersion = dataProcessorVersion_;
  return S_OK;
}

STDMETHODIMP StyleBase::GetShuffle(double* pShuffle) {
  if (!pShuffle) return E_POINTER;
  *pShuffle = styleShuffleLevel_;
  return S_OK;
}

ATL::CComPtr<IZRStyleEvent> StyleBase::EventSink() const {
  std::lock_guard lock(sinkLock_);
  return sink_;
}

// The sink that goes is released outside the lock: its release runs the host's code.
STDMETHODIMP StyleBase::Advise(IZRStyleEvent* pSink, DWORD* dwCookie) {
  if (!pSink || !dwCookie) return E_POINTER;
  ATL::CComPtr<IZRStyleEvent> previous(pSink);
  {
    std::lock_guard lock(sinkLock_);
    std::swap(sink_, previous);
  }
  *dwCookie = kSinkCookie;
  return S_OK;
}

STDMETHODIMP StyleBase::UnAdvise(DWORD dwCookie) {
  if (dwCookie != kSinkCookie) return S_OK;
  ATL::CComPtr<IZRStyleEvent> withdrawn;
  {
    std::lock_guard lock(sinkLock_);
    std::swap(sink_, withdrawn);
  }
  return S_OK;
}

// Any thread: the running construction stops at its next checkpoint.
STDMETHODIMP StyleBase::CancelConstruction() {
  ProgressState::Module().RequestCancel();
  return S_OK;
}

// ---- IZRMakeStat

STDMETHODIMP StyleBase::GetMakeStat(LONG type, double* pValue, double* pReserved) {
  if (!pValue && !pReserved) return E_INVALIDARG;
  // E_FAIL on every path, also after the value is written: hosts ignore it.
  if (!pValue) return E_FAIL;
  if (type == 1) *pValue = effectCount_;
  if (type == 2) *pValue = transitionCount_;
  return E_FAIL;
}
