#pragma once
// The title and credits object of a style module (IZRText, IZRText2): the host
// sets the text, font, colours, background and durations it wants to impose and
// says which of them count (SetParamType); RenderText builds a short timeline
// of its own (a background, the text drawn by the text transform with its
// animations, overlay animations, a sound) and writes it into a new editing
// timeline for the host. What the host does not impose comes from the style
// folder's text-style file (TextStyleReader), read again at every build, and
// from built-in defaults that depend on the language.
//
// The records of the files accumulate: a file read into the title or credits
// record changes only what it mentions. The Get methods report the records,
// which may differ from what RenderText renders (it reads the file first).
// The most derived class adds the object root and the COM map
// (style::frame::TextClass).
#include <memory>
#include <string>
#include <vector>

#include "engine/ModuleFile.h"
#include "engine/TextParams.h"
#include "engine/TextStyleReader.h"
#include "platform/atl/CComBSTR.h"
#include "platform/host/text.h"
#include "timeline/EffectParam.h"
#include "timeline/LocalizedStringTable.h"
#include "timeline/TimeLine.h"
#include "timeline/XMLEffectSpecs.h"

// Which of the host's settings count (SetParamType).
namespace text_type {
inline constexpr DWORD kUserText = 0x1;
inline constexpr DWORD kUserFont = 0x10;
inline constexpr DWORD kUserColor = 0x100;
inline constexpr DWORD kUserBkColor = 0x1000;  // a colour background
inline constexpr DWORD kUserImage = 0x2000;    // a picture background
inline constexpr DWORD kUserVideo = 0x4000;    // a video background
inline constexpr DWORD kTitle = 0x10000;       // a title; without it credits
inline constexpr DWORD kCredits = 0x20000;     // credits, for the Get methods
inline constexpr DWORD kUserDurations = 0x100000;  // GetDuration reports the user's
inline constexpr DWORD kAll = kUserText | kUserFont | kUserColor | kUserBkColor | kUserImage | kUserVideo | kTitle |
                              kCredits | kUserDurations;
}  // namespace text_type

class TextBase : public IZRText2 {
 public:
  // Named after the module the engine is linked into.
  TextBase();
  // Named after `file` (tests: a style folder of their own).
  explicit TextBase(const ModuleFile& file);
  TextBase(const TextBase&) = delete;
  TextBase& operator=(const TextBase&) = delete;
  virtual ~TextBase();

  // ---- IZRText
  STDMETHOD(SetTextDurations)(ZR_TEXT_DURATION durations) override;
  STDMETHOD(GetInfo)(BSTR* pInternalName, BSTR* pLocalName, BSTR* pDescription) override;
  STDMETHOD(SetString)(BSTR textString) override;
  STDMETHOD(GetString)(BSTR* pTextString) override;
  STDMETHOD(SetFont)(BSTR textFont) override;
  STDMETHOD(GetFont)(BSTR* pTextFont) override;
  STDMETHOD(SetColor)(DWORD color) override;
  STDMETHOD(GetColor)(DWORD* pColor) override;
  STDMETHOD(SetBkColor)(DWORD bkColor) override;
  STDMETHOD(GetBkColor)(DWORD* pBkColor) override;
  STDMETHOD(SetImage)(BSTR imageFileName) override;
  STDMETHOD(SetVideo)(BSTR videoFileName) override;
  STDMETHOD(SetParamType)(DWORD dwType) override;
  STDMETHOD(GetParamType)(DWORD* pdwType) override;
  STDMETHOD(GetDuration)(float* pTextDur) override;
  STDMETHOD(ConstructText)() override;
  STDMETHOD(SetTimelineFormat)(ZR_VIDEO_FORMAT videoFormat, ZR_AUDIO_FORMAT audioFormat) override;
  // S_FALSE, writing nothing, when the text is empty; E_FAIL when the length
  // is not a positive number (a background or animation whose length cannot be
  // read) or no editing timeline could be created; E_POINTER when
  // `ppTimeline` is NULL (the in-memory timeline is built all the same).
  STDMETHOD(RenderText)(IAMTimeline** ppTimeline, LONG bPreview) override;

  // ---- IZRText2
  STDMETHOD(SetLocale)(DWORD locale) override;
  STDMETHOD(GetLocale)(DWORD* pLocale) override;
  STDMETHOD(GetLocaleList)(DWORD* pLocales, DWORD* pCount) override;

  // The in-memory timeline of the last RenderText; null before the first.
  const destl::TimeLine* Timeline() const { return timeline_.get(); }

 private:
  // The record the Get methods report: the title's, the credits' or the
  // built-in title defaults, by the type bits.
  const TextParams& ReportedRecord() const;
  // Reads the text-style file into the title or credits record and applies
  // what the host imposes and the language's defaults.
  TextParams BuildParams();
  void AddBackground(const TextParams& params, float length, destl::Track& track);
  void AddTextEffect(const TextParams& params, float length, destl::Track& track);
  MPEffectParam OverlayAnimation(const std::u16string& name) const;
  // Parameter sets of a kept element (a stack), appended to `out`; drops it.
  void AddKeptEffect(XmlNode& kept, std::vector<std::shared_ptr<destl::EffectParam>>& out) const;
  void AddSound(const TextParams& params, float length);
  // folder + name, or the name itself when it holds a drive.
  std::u16string MediaPath(const std::u16string& name) const;

  CComBSTR internalName_;
  std::u16string baseName_;
  DWORD language_ = 0;
  LocalizedStringTable nameTable_;
  LocalizedStringTable descriptionTable_;
  LocalizedStringTable defaultTitleText_;
  LocalizedStringTable defaultCreditsText_;
  TextParams user_;
  TextParams titleDefault_;
  TextParams title_;
  TextParams credits_;
  DWORD paramType_ = text_type::kUserText;
  std::shared_ptr<destl::TimeLine> timeline_;
  std::vector<std::shared_ptr<destl::EffectParam>> foregroundEffects_;
  std::shared_ptr<XMLEffectSpecs> effectSpecs_;
  KeptElements kept_;
  std::u16string styleFolder_;
  ZR_VIDEO_FORMAT videoFormat_{};
  ZR_AUDIO_FORMAT audioFormat_{};
  bool formatsGiven_ = false;
  LONG preview_ = 0;
};
