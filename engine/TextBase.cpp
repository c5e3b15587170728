/*
 * Builds a titles or credits clip as an editing timeline, taking its settings from the host, the
 * style's XML files and the module's string tables. The host stores its values in user_ with Set
 * methods and picks which of them count with the paramType_ mask. BuildParams reads the title or
 * credits XML into title_ or credits_ and lays the chosen user values over a copy. RenderText puts
 * those params on a new destl timeline as one video composition (background, text effect,
 * foreground animation, kept effects) and an optional sound composition, then builds the editing
 * timeline. Getters report the user value when its mask bit is set, otherwise the record that
 * ReportedRecord picks.
 */
#include "engine/TextBase.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "engine/ComBoundary.h"
#include "engine/StringHandOut.h"
#include "engine/StyleMedia.h"
#include "engine/TextEffect.h"
#include "engine/TextTables.h"
#include "engine/ThisModule.h"
#include "platform/win32/codepage.h"
#include "timeline/ComHelpers.h"
#include "timeline/OutsideTransforms.h"
#include "timeline/SettingsKey.h"
#include "timeline/StringUtil.h"

namespace {

// The language of a process's multibyte code page.
struct CodePageLanguage {
  int codePage;
  DWORD language;
};
// Maps a process code page to the language id the object starts with; ProcessLanguage falls back
// to 1033 for any code page not listed.
constexpr CodePageLanguage kCodePageLanguages[] = {{932, 1041}, {936, 2052}, {949, 1042}, {950, 1028}};
constexpr DWORD kEnglishUs = 1033;

// _getmbcp gives the process's multibyte code page. A listed one returns its row's language; a
// code page of 936, for example, gives 2052.
DWORD ProcessLanguage() {
  const int codePage = _getmbcp();
  for (const CodePageLanguage& row : kCodePageLanguages)
    if (row.codePage == codePage) return row.language;
  return kEnglishUs;
}

// Copies by the stored length, so embedded null characters survive. A null BSTR gives an empty
// string.
std::u16string FromBstr(BSTR text) { return text ? std::u16string(text, SysStringLen(text)) : std::u16string(); }

// The length is passed explicitly, so embedded nulls are kept. A null result means the allocation
// failed, and callers turn that into E_OUTOFMEMORY.
BSTR AllocBstr(const std::u16string& text) {
  return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// The table's text in the module-wide language (with its fallbacks); with
// `exactly`, nothing unless the language has a row.
std::optional<std::u16string> LocalizedText(const LocalizedStringRow* table, bool exactly) {
  // Get fills raw whether or not the language had its own row. Attaching it to a CComBSTR frees it
  // on every return, including the nullopt one.
  BSTR raw = nullptr;
  const bool found = LocalizedStringTable(table).Get(raw);
  CComBSTR text;
  text.Attach(raw);
  if (exactly && !found) return std::nullopt;
  return std::u16string(text.View());
}

// The background video at 25 frames a second, when the style has one.
constexpr std::u16string_view kThirtyMark = u"_30";
// Markers in a background video's file name: for a 25 fps final render, a "_30" path is tried as
// its "_25" variant.
constexpr std::u16string_view kTwentyFiveMark = u"_25";
// Any rate from 24 to 26 counts as 25 fps. So 24.5 qualifies, but 29.97 does not.
bool IsTwentyFiveRate(float frameRate) { return frameRate >= 24.0f && frameRate <= 26.0f; }

// The effect spans the whole clip, from 0 to length seconds.
destl::VideoEffect Timed(std::unique_ptr<destl::EffectParam> param, float length) {
  destl::VideoEffect effect;
  effect.SetParam(std::move(param));
  effect.SetStart(0);
  effect.SetStop(length);
  return effect;
}

// Clones the param so the caller's object, whether a shared kept effect or a local one, stays
// intact and can be used again.
destl::VideoEffect Timed(const destl::EffectParam& param, float length) { return Timed(param.Clone(), length); }

destl::SrcClip ColourClip(DWORD colour, float length) {
  // A plain colour clip named "Color" that runs from 0 to length in the picture slot. It is the
  // base that every background except a found video draws over.
  destl::SrcClip clip(std::string("Color"), 0, length, 0, length);
  clip.SetSourceType(destl::SrcClip::kPictureSlot);
  clip.SetColor(static_cast<LONG>(colour));
  return clip;
}

}  // namespace

// Builds the object from this module's file, which gives the text names, the base name and the
// style folder.
TextBase::TextBase() : TextBase(ModuleFile::Of(ThisModule())) {}

TextBase::TextBase(const ModuleFile& file)
    : internalName_(file.TextName()),
      baseName_(file.BaseName()),
      defaultTitleText_(kDefaultTitleTexts),
      defaultCreditsText_(kDefaultCreditsTexts),
      styleFolder_(file.StyleFolder()) {
  credits_.font = kCreditsFont;
  credits_.durations.ctIntroDuration = kCreditsLength;
  // The language is set module-wide through LocalizedStringTable. Each new object therefore resets
  // the shared language to the process's.
  SetLocale(ProcessLanguage());
  // Finds out whether the GPU effects can be created, which loads their module.
  effectSpecs_ = std::make_shared<XMLEffectSpecs>(styleFolder_);
}

TextBase::~TextBase() = default;

// ---- the host's settings

STDMETHODIMP TextBase::SetTextDurations(ZR_TEXT_DURATION durations) {
  user_.durations = durations;
  return S_OK;
}

STDMETHODIMP TextBase::GetInfo(BSTR* pInternalName, BSTR* pLocalName, BSTR* pDescription) {
  // StringHandOut builds only the strings that were asked for. If any of them cannot be allocated,
  // HandOut returns false and the call answers E_OUTOFMEMORY.
  return ComBoundary([&] {
    StringHandOut strings;
    strings.Add(pInternalName, [&] { return internalName_.Copy(); });
    strings.Add(pLocalName, [&] {
      BSTR name = nullptr;
      nameTable_.CopyTo(&name);
      return name;
    });
    strings.Add(pDescription, [&] {
      BSTR description = nullptr;
      descriptionTable_.CopyTo(&description);
      return description;
    });
    return strings.HandOut() ? S_OK : E_OUTOFMEMORY;
  });
}

STDMETHODIMP TextBase::SetString(BSTR textString) {
  return ComBoundary([&] { user_.text = FromBstr(textString); });
}

STDMETHODIMP TextBase::GetString(BSTR* pTextString) {
  if (!pTextString) return E_POINTER;
  // With kUserText set, the host's string is reported. Otherwise the text comes from
  // ReportedRecord, which may be title_, credits_ or titleDefault_ as last read.
  const std::u16string& text = paramType_ & text_type::kUserText ? user_.text : ReportedRecord().text;
  *pTextString = AllocBstr(text);
  return *pTextString ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP TextBase::SetFont(BSTR textFont) {
  return ComBoundary([&] { user_.font = FromBstr(textFont); });
}

STDMETHODIMP TextBase::GetFont(BSTR* pTextFont) {
  if (!pTextFont) return E_POINTER;
  return ComBoundary([&] {
    *pTextFont = AllocBstr(BuildParams().font);
    return *pTextFont ? S_OK : E_OUTOFMEMORY;
  });
}

STDMETHODIMP TextBase::SetColor(DWORD color) {
  user_.textColor = color;
  return S_OK;
}

STDMETHODIMP TextBase::GetColor(DWORD* pColor) {
  if (!pColor) return E_POINTER;
  *pColor = paramType_ & text_type::kUserColor ? user_.textColor : ReportedRecord().textColor;
  return S_OK;
}

STDMETHODIMP TextBase::SetBkColor(DWORD bkColor) {
  user_.backgroundColor = bkColor;
  return S_OK;
}

STDMETHODIMP TextBase::GetBkColor(DWORD* pBkColor) {
  if (!pBkColor) return E_POINTER;
  *pBkColor = paramType_ & text_type::kUserBkColor ? user_.backgroundColor : ReportedRecord().backgroundColor;
  return S_OK;
}

STDMETHODIMP TextBase::SetImage(BSTR imageFileName) {
  return ComBoundary([&] { user_.backgroundPicture = FromBstr(imageFileName); });
}

STDMETHODIMP TextBase::SetVideo(BSTR videoFileName) {
  return ComBoundary([&] { user_.backgroundVideo = FromBstr(videoFileName); });
}

STDMETHODIMP TextBase::SetParamType(DWORD dwType) {
  // Any bit outside text_type::kAll is refused, and the previous mask stays in place.
  if (dwType & ~text_type::kAll) return E_INVALIDARG;
  paramType_ = dwType;
  return S_OK;
}

STDMETHODIMP TextBase::GetParamType(DWORD* pdwType) {
  if (!pdwType) return E_POINTER;
  *pdwType = paramType_;
  return S_OK;
}

STDMETHODIMP TextBase::GetDuration(float* pTextDur) {
  if (!pTextDur) return E_POINTER;
  const ZR_TEXT_DURATION& durations =
      paramType_ & text_type::kUserDurations ? user_.durations : ReportedRecord().durations;
  // A negative length is refused. Otherwise the result is the intro length minus its dissolve, so
  // 5 and 1 give 4.
  if (durations.ctIntroDuration < 0 || durations.ctIntroDissolveDuration < 0) return E_FAIL;
  *pTextDur = durations.ctIntroDuration - durations.ctIntroDissolveDuration;
  return S_OK;
}

STDMETHODIMP TextBase::ConstructText() { return S_OK; }

STDMETHODIMP TextBase::SetTimelineFormat(ZR_VIDEO_FORMAT videoFormat, ZR_AUDIO_FORMAT audioFormat) {
  // Kept for the timelines of later renders too.
  videoFormat_ = videoFormat;
  audioFormat_ = audioFormat;
  formatsGiven_ = true;
  // The formats are kept even when there is no timeline yet, and RenderText applies them to the
  // timeline it makes. E_POINTER here only means no render has run.
  if (!timeline_) return E_POINTER;
  timeline_->SetFormat(videoFormat, audioFormat);
  return S_OK;
}

STDMETHODIMP TextBase::SetLocale(DWORD locale) {
  language_ = locale;
  LocalizedStringTable::SetCurrentLangId(static_cast<LONG>(locale));
  return S_OK;
}

STDMETHODIMP TextBase::GetLocale(DWORD* pLocale) {
  if (!pLocale) return E_POINTER;
  *pLocale = language_;
  return S_OK;
}

STDMETHODIMP TextBase::GetLocaleList(DWORD*, DWORD*) { return E_NOTIMPL; }

const TextParams& TextBase::ReportedRecord() const {
  // The title bit wins over the credits bit. With neither bit set, the titleDefault_ record is
  // reported.
  if (paramType_ & text_type::kTitle) return title_;
  if (paramType_ & text_type::kCredits) return credits_;
  return titleDefault_;
}

// ---- the full parameter build

TextParams TextBase::BuildParams() {
  // Credits are built unless the title bit is set.
  const bool title = paramType_ & text_type::kTitle;
  TextParams& record = title ? title_ : credits_;
  // The XML is read into the stored record, so the getters see it after a build. kept_ receives
  // the nodes for the text, background and foreground effects. The file read is baseName_ followed
  // by "_Title.xml" or "_Credits.xml".
  TextStyleReader(styleFolder_, title).Read(baseName_ + (title ? u"_Title.xml" : u"_Credits.xml"), record, kept_);
  TextParams params = record;

  // The first background the host imposes; the length stays the record's.
  if (paramType_ & text_type::kUserBkColor) {
    params.backgroundType = text_background::kColour;
    params.backgroundColor = user_.backgroundColor;
  } else if (paramType_ & text_type::kUserImage) {
    params.backgroundType = text_background::kPicture;
    params.backgroundPicture = user_.backgroundPicture;
  } else if (paramType_ & text_type::kUserVideo) {
    params.backgroundType = text_background::kVideo;
    params.backgroundVideo = user_.backgroundVideo;
  }

  params.text = paramType_ & text_type::kUserText
                    ? user_.text
                    : *LocalizedText(title ? kDefaultTitleTexts : kDefaultCreditsTexts, false);
  if (paramType_ & text_type::kUserColor) params.textColor = user_.textColor;
  // The font comes from the user's font if kUserFont is set. Otherwise it comes from the localized
  // table, but only when the language has its own row. Failing both, the XML record's font stays.
  if (paramType_ & text_type::kUserFont)
    params.font = user_.font;
  else if (auto font = LocalizedText(title ? kTitleFonts : kCreditsFonts, true))
    params.font = *font;
  return params;
}

// ---- rendering

STDMETHODIMP TextBase::RenderText(IAMTimeline** ppTimeline, LONG bPreview) {
  return ComBoundary([&]() -> HRESULT {
    // The preview flag is stored for AddBackground, which only swaps in a 25 fps video for a final
    // render.
    preview_ = bPreview;
    // A new timeline is made for each render, and formats given earlier through SetTimelineFormat
    // are applied to it.
    timeline_ = std::make_shared<destl::TimeLine>();
    if (formatsGiven_) timeline_->SetFormat(videoFormat_, audioFormat_);
    // Cleared so that effects from an earlier render are not added a second time.
    foregroundEffects_.clear();

    const TextParams params = BuildParams();
    // An empty text gives S_FALSE. timeline_ has already been replaced with the new, empty one by
    // then.
    if (params.text.empty()) return S_FALSE;
    const float length = params.durations.ctIntroDuration;
    // The editing timeline counts 100-nanosecond units in 64 bits: a length
    // beyond them is refused like one beyond the float range.
    if (!std::isfinite(length) || length <= 0 || SecondsToRefTime(length) == INT64_MIN) return E_FAIL;

    destl::Composition video;
    destl::Track& track = *video.NewTrack(destl::Track::kVideo);
    AddBackground(params, length, track);
    AddTextEffect(params, length, track);
    if (!params.foregroundAnimation.empty())
      track.AddEffect(Timed(OverlayAnimation(params.foregroundAnimation), length));
    // AddKeptEffect empties kept_.foreground as it parses it, so each XML read feeds that node in
    // only once.
    AddKeptEffect(kept_.foreground, foregroundEffects_);
    for (const auto& effect : foregroundEffects_) track.AddEffect(Timed(*effect, length));
    timeline_->AddVideoComposition(std::move(video));
    AddSound(params, length);
    timeline_->Prepare();

    // The out pointer is checked only after the timeline is prepared. timeline_ is therefore in
    // place, for SetTimelineFormat, even when this returns E_POINTER.
    if (!ppTimeline) return E_POINTER;
    // Compositions that fail to be written are missing from it; only the
    // editing timeline's creation decides.
    timeline_->Build(ppTimeline, bPreview != 0);
    return *ppTimeline ? S_OK : E_FAIL;
  });
}

std::u16string TextBase::MediaPath(const std::u16string& name) const {
  // Only a drive letter followed by a colon counts as absolute, as in "C:\x.avi". Any other name,
  // including "\\server\x", is joined to the style folder.
  const bool hasDrive = name.size() >= 2 && name[1] == u':';
  return hasDrive ? name : styleFolder_ + name;
}

void TextBase::AddBackground(const TextParams& params, float length, destl::Track& track) {
  using destl::outside::PictureRenderer;
  // Every case lays down a colour clip first, except a video that exists, which becomes the clip
  // itself.
  switch (params.backgroundType) {
    case text_background::kPicture: {
      // An empty or missing picture leaves the plain colour. An existing picture is drawn over it,
      // zoomed to fill.
      track.AddClip(ColourClip(params.backgroundColor, length));
      if (params.backgroundPicture.empty()) return;
      const std::u16string path = MediaPath(params.backgroundPicture);
      if (!IsExistingFile(path)) return;
      MPEffectParam picture(PictureRenderer::kClsid);
      picture.SetWideString("PictureFile", path);
      picture.SetWideString("ResizeMode", u"zoomfill");
      track.AddEffect(Timed(picture, length));
      return;
    }
    case text_background::kVideo: {
      std::u16string path = MediaPath(params.backgroundVideo);
      // For a final render at about 25 fps, every "_30" in the path is replaced with "_25", and
      // that file is used if it exists. For example, "intro_30.avi" becomes "intro_25.avi".
      if (!preview_ && IsTwentyFiveRate(videoFormat_.frameRate)) {
        std::u16string twentyFive = path;
        ReplaceAll(twentyFive, kThirtyMark, kTwentyFiveMark);
        if (IsExistingFile(twentyFive)) path = twentyFive;
      }
      // A missing video gives a black clip (colour 0), not the record's background colour.
      if (!IsExistingFile(path)) {
        track.AddClip(ColourClip(0, length));
        return;
      }
      destl::SrcClip clip(CComBSTR(path), 0, length, 0, length);
      clip.SetSourceType(destl::SrcClip::kVideoShot);
      track.AddClip(clip);
      return;
    }
    case text_background::kAnimation:
      track.AddClip(ColourClip(params.backgroundColor, length));
      track.AddEffect(Timed(OverlayAnimation(params.backgroundAnimation), length));
      return;
    // The kept background effect stack is drawn over the colour clip. If the stack does not parse,
    // only the colour remains.
    case text_background::kEffect: {
      track.AddClip(ColourClip(params.backgroundColor, length));
      std::vector<std::shared_ptr<destl::EffectParam>> background;
      AddKeptEffect(kept_.background, background);
      for (const auto& effect : background) track.AddEffect(Timed(*effect, length));
      return;
    }
    default:
      track.AddClip(ColourClip(params.backgroundColor, length));
      return;
  }
}

void TextBase::AddTextEffect(const TextParams& params, float length, destl::Track& track) {
  using destl::outside::TextRenderer;
  // The text effect is told whether the text renderer exposes an AutoResize member.
  MPEffectParam text = MakeTextEffect(params, HasDispatchMember(TextRenderer::kClsid, SysAllocString(u"AutoResize")));
  // The kept text parameters are applied once. The node is then cleared, so a later render without
  // a new read skips them.
  if (kept_.text.IsValid()) {
    XmlNode element = std::exchange(kept_.text, XmlNode());
    element.SelectNodes(u"param");
    effectSpecs_->ParseParams(element, text);
  }
  track.AddEffect(Timed(std::make_unique<MPEffectParam>(std::move(text)), length));
}

MPEffectParam TextBase::OverlayAnimation(const std::u16string& name) const {
  using destl::outside::MooPlayer;
  MPEffectParam animation(MooPlayer::kClsid, MPEffectParam::kEffect);
  animation.SetWideString("MooFile", name);
  animation.SetWideString("MooPath", styleFolder_);
  return animation;
}

// Consumes the kept node whether or not it parses, and a stack that fails to parse adds nothing.
void TextBase::AddKeptEffect(XmlNode& kept, std::vector<std::shared_ptr<destl::EffectParam>>& out) const {
  if (!kept.IsValid()) return;
  const XmlNode element = std::exchange(kept, XmlNode());
  if (auto effect = effectSpecs_->ParseStack(element)) out.push_back(effect);
}

void TextBase::AddSound(const TextParams& params, float length) {
  // No sound is added when the SoundEffectsDisable setting is one or the record names no sound
  // file.
  if (SettingsKey().IsValueOne("SoundEffectsDisable") || params.soundFile.empty()) return;
  // Unlike MediaPath, the sound file is always joined to the style folder, even when it has a
  // drive letter.
  const std::u16string path = styleFolder_ + params.soundFile;
  if (!IsExistingFile(path)) return;
  destl::SrcClip clip(CComBSTR(path), 0, length, 0, length);
  clip.SetSourceType(destl::SrcClip::kSoundEffect);
  // The volume rises from 0 to soundFadeIn and falls from length minus soundFadeOut to length.
  // With length 10, a fade-in of 1 and a fade-out of 2, the points are 0, 1, 8 and 10.
  clip.SetEnvelopeTimes(0, params.soundFadeIn, length - params.soundFadeOut, length);
  clip.SetVolume(params.soundGain);
  destl::Composition audio;
  audio.NewTrack(destl::Track::kSoundEffects)->AddClip(clip);
  timeline_->AddAudioComposition(std::move(audio));
}
