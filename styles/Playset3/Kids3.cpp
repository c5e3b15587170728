#include "styles/Playset3/Kids3.h"

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "engine/construct/TransferCurve.h"
#include "engine/effects/MooSequencer.h"
#include "timeline/OutsideTransforms.h"
#include "timeline/SoundFX.h"
#include "timeline/StringUtil.h"
#include "timeline/TransParam.h"

namespace {

using constr::CurvePoint;
using constr::TypePoint;

// ---- names

constexpr LocalizedStringRow kNames[] = {
    {0x0406, "Festtid"},
    {0x0407, "Partyzeit"},
    {0x0409, "Party Time"},
    {0x0C0A, "Hora de fiesta"},
    {0x040B, "Juhlahetki"},
    {0x040C, "C'est la fête"},
    {0x0410, "Si fa festa"},
    {0x0411, "パーティータイム"},
    {0x0412, "파티 타임"},
    {0x0413, "Feest!"},
    {0x0414, "Festtid"},
    {0x0816, "Hora da festa"},
    {0x0416, "Hora da festa"},
    {0x041D, "Kalastid"},
    {0x0804, "派对时光"},
    {0x0404, "派對時光"},
    {0, ""},
};

constexpr LocalizedStringRow kDescriptions[] = {
    {0x0406, "Mønstrede overgange i ti festfarver og fødselsdagslys, der klinger."},
    {0x0407, "Gemusterte Blenden in zehn Partyfarben und klingende Geburtstagskerzen."},
    {0x0409, "Patterned wipes in ten party colors, and birthday candles that ding."},
    {0x0C0A, "Cortinillas con dibujos en diez colores de fiesta y velas de cumpleaños que tintinean."},
    {0x040B, "Kuviollisia pyyhkäisyjä kymmenessä juhlavärissä ja kilahtelevia syntymäpäiväkynttilöitä."},
    {0x040C, "Des volets à motifs en dix couleurs de fête et des bougies d'anniversaire qui tintent."},
    {0x0410, "Tendine a motivi in dieci colori di festa e candeline di compleanno che tintinnano."},
    {0x0411, "10色のパーティーカラーの模様ワイプと、チリンと鳴る誕生日のろうそく。"},
    {0x0412, "열 가지 파티 색상의 무늬 와이프와 딩동 울리는 생일 촛불."},
    {0x0413, "Veegovergangen met patronen in tien feestkleuren en tingelende verjaardagskaarsjes."},
    {0x0414, "Mønstrede overganger i ti festfarger og bursdagslys som kimer."},
    {0x0816, "Cortinas com padrões em dez cores de festa e velas de aniversário que tilintam."},
    {0x0416, "Transições com padrões em dez cores de festa e velas de aniversário que tilintam."},
    {0x041D, "Mönstrade svep i tio kalasfärger och födelsedagsljus som plingar."},
    {0x0804, "十种派对色彩的图案划像，还有叮当作响的生日蜡烛。"},
    {0x0404, "十種派對色彩的圖案劃像，還有叮噹作響的生日蠟燭。"},
    {0, ""},
};

// ---- sound levels, set when the module loads

const float candleLevel3 = static_cast<float>(DecibelToPowerRatio(-10.0f));

// Seconds of an "s.ff" time (seconds and frames at 30 a second).
float Sff(double secondsAndFrames) { return static_cast<float>(SmpteToSeconds(secondsAndFrames)); }

// ---- the setup hook

constexpr float kTempo = 110.0f;
constexpr float kCutPattern[] = {3.0f, 1.0f, 1.5f, 2.0f, 1.5f, 2.0f, 1.0f, 1.0f, 1.0f, 1.5f};
// Intensity to a factor on the cut length.
constexpr CurvePoint kCutLengthFactorCurve[] = {{0.0f, 3.0f}, {0.4f, 1.5f}, {0.6f, 1.0f}, {1.0f, 0.65f}};
constexpr TypePoint kTransitionTypeCurve[] = {
    {0.0f, constr::kTransitionType}, {0.4f, constr::kCutType}, {1.0f, constr::kCutType}};
// Intensity to the transition's length in beats.
constexpr CurvePoint kTransitionLengthCurve[] = {{0.0f, 2.0f}, {0.4f, 1.0f}, {0.7f, 1.0f}, {1.0f, 1.0f}};
// (low 1, low 2, high 1, high 2).
constexpr float kTargetRanges[] = {0.8f, -1.0f, 1.0f, -1.0f};
constexpr float kSecondTargetValues[] = {1.0f};
// Intensity to a factor on a shot's wanted length.
constexpr CurvePoint kShotFactorCurve[] = {{0.0f, 0.3f}, {0.4f, 1.0f}, {0.55f, 1.0f}, {0.9f, 0.2f}, {1.0f, 0.2f}};

// ---- the transition list

constexpr std::int32_t kTransitionCount = 20;

constexpr std::int32_t kPalette[] = {0xFF4F4F, 0xFCB226, 0x352DAF, 0xFFF321, 0x24B747,
                                     0xFA8A10, 0xB1BBFF, 0xF771B9, 0xFDD4FF, 0xFFF954};
// What a transition is, by a drawn entry of kRecipe.
enum Recipe : std::int32_t {
  kFade = 0,          // the shared fade
  kPatternWipeA = 1,  // a pattern of kMasksA
  kPatternWipeB = 3,  // a pattern of kMasksB
  kPictureWipe = 4,   // a picture mask of the folder
};
constexpr std::int32_t kRecipe[] = {kFade, kFade, kPatternWipeA, kPatternWipeB, kPictureWipe};
constexpr std::int32_t kMasksA[] = {48, 102};
constexpr std::int32_t kMasksB[] = {264, 263};
constexpr const WCHAR* kPictureMasks[] = {u"edgegrad1.jpg", u"edgegrad2.jpg", u"edgegrad3.jpg"};
constexpr const WCHAR* kWipeSounds[] = {u"color-wipe-transit1-1.21.mp3", u"color-wipe-transit2-1.07.mp3",
                                        u"color-wipe-transit3-1.10.mp3"};

// Every wipe's border, in pixels.
constexpr LONG kBorderWidth = 5;
constexpr LONG kBorderSoftness = 15;
// A swish over the transition (unit 1): fades as fractions of it, and it may
// ring on a tenth past its end.
constexpr float kWipeSoundFade = 0.05f;
constexpr float kWipeSoundEnd = 1.1f;
constexpr float kWipeSoundLevelDb = -6.0f;

constexpr float kLengthScale = 0.5f;
constexpr float kMinShotBeats = 0.1f;

// ---- the overlay animations

// The middle run, in this order on every construction; no intro, no outro.
constexpr const char* kEntries[] = {"001", "002", "003", "004", "005", "006", "007", "008", "009", "010",
                                    "011", "012", "013", "014", "015", "016", "017", "018", "019", "020"};

constexpr const char* kCandleEntry = "005";
// The animation's length, s.ff.
constexpr double kCandleUnit = 5.02;
// Times s.ff. The media stop is a frame more than the file's name says, as
// the style has always played the ding.
const SoundFX::Row kCandleSounds[] = {
    // file, start, fade-in, fade-out, end, media start, media stop, rate exponent, level
    {u"cake-candle-ding-single-shot-1.21.mp3", Sff(0.12), 0, 0, -1, 0, Sff(1.22), 0, candleLevel3},
    {u"cake-candle-ding-single-shot-1.21.mp3", Sff(1.1), 0, 0, -1, 0, Sff(1.22), 0, candleLevel3},
    {u"cake-candle-ding-single-shot-1.21.mp3", Sff(2.05), 0, 0, -1, 0, Sff(1.22), 0, candleLevel3},
};

// Intensity to the animations' playing speed.
constexpr CurvePoint kSpeedCurve[] = {{0.0f, 0.3f}, {0.4f, 1.0f}, {0.55f, 1.0f}, {1.0f, 1.2f}};
// Entry, ramp-in and ramp-out seconds, CentreX, CentreY, Scale, AngleOfRotation.
constexpr MooSequencer::TransformRow kPlacements[] = {
    {"004", 0.5f, 0.5f, 0.5f, 0.5f, 0.86f, 0},
    {"009", 0.5f, 0.5f, 0.5f, 0.5f, 0.86f, 0},
    {"014", 0.5f, 0.5f, 0.5f, 0.5f, 0.86f, 0},
};

}  // namespace

Kids3::Kids3() {
  nameTable_.SetTable(kNames);
  descriptionTable_.SetTable(kDescriptions);
}

void Kids3::SetupStyle() {
  defaultTempo_ = kTempo;
  cutPointSelector_->SetCutPattern(kCutPattern);
  cutPointSelector_->SetLengthFactorCurve(kCutLengthFactorCurve);
  transitionSelector_->SetTypeCurve(kTransitionTypeCurve);
  transitionSelector_->SetLengthCurve(kTransitionLengthCurve);
  mediaSelector_->SetTargetRanges(kTargetRanges);
  mediaSelector_->SetSecondTargetValues(kSecondTargetValues);
  BuildTransitionList();
  cutPointSelector_->SetShotFactorCurve(kShotFactorCurve);
}

std::unique_ptr<MPEffectParam> Kids3::MakeMaskWipe(std::int32_t mask, std::int32_t colour, std::int32_t replicateX,
                                                   std::int32_t replicateY) const {
  auto wipe = std::make_unique<MPEffectParam>(destl::outside::SmpteWipe::kClsid, MPEffectParam::kPlainTransition);
  wipe->SetInt("MaskNum", mask);
  if (colour != -1) wipe->SetInt("BorderColor", colour);
  wipe->SetInt("BorderWidth", kBorderWidth);
  wipe->SetInt("BorderSoftness", kBorderSoftness);
  wipe->SetInt("ReplicateX", replicateX);
  wipe->SetInt("ReplicateY", replicateY);
  return wipe;
}

std::unique_ptr<MPEffectParam> Kids3::MakePictureMaskWipe(std::u16string_view maskFile, std::int32_t colour) const {
  auto wipe = std::make_unique<MPEffectParam>(destl::outside::SmpteWipe::kClsid, MPEffectParam::kPlainTransition);
  wipe->SetWideString("MaskName", maskFile);
  wipe->SetInt("BorderColor", colour);
  wipe->SetInt("BorderWidth", kBorderWidth);
  wipe->SetInt("BorderSoftness", kBorderSoftness);
  return wipe;
}

void Kids3::BuildTransitionList() {
  const float wipeSoundLevel = static_cast<float>(DecibelToPowerRatio(kWipeSoundLevelDb));
  const std::u16string soundFolder = StylePath(u"sfx/");
  const auto fade = std::make_shared<destl::TransParam>(destl::TransParam::kFade);

  // Every draw has its own statement: the order of the draws is the list.
  const auto patternWipe = [this](const std::int32_t(&masks)[2]) {
    const std::int32_t repeats = (std::rand() & 1) + 1;
    const std::int32_t colour = kPalette[std::rand() % std::size(kPalette)];
    const std::int32_t mask = masks[std::rand() & 1];
    return MakeMaskWipe(mask, colour, repeats, repeats);
  };
  for (std::int32_t i = 0; i < kTransitionCount; ++i) {
    const std::int32_t kind = kRecipe[std::rand() % std::size(kRecipe)];
    std::unique_ptr<MPEffectParam> wipe;
    switch (kind) {
      case kFade:
        transitionSelector_->AddTransition(fade);
        continue;
      case kPatternWipeA:
        wipe = patternWipe(kMasksA);
        break;
      case kPatternWipeB:
        wipe = patternWipe(kMasksB);
        break;
      case kPictureWipe: {
        const std::u16string file = StylePath(kPictureMasks[std::rand() % std::size(kPictureMasks)]);
        const std::int32_t colour = kPalette[std::rand() % std::size(kPalette)];
        wipe = MakePictureMaskWipe(file, colour);
        break;
      }
    }
    const WCHAR* sound = kWipeSounds[std::rand() % std::size(kWipeSounds)];
    const SoundFX::Row row[] = {
        {sound, 0.0f, kWipeSoundFade, kWipeSoundFade, kWipeSoundEnd, 0.0f, -1.0f, 0.0f, wipeSoundLevel}};
    wipe->AttachSoundFX(SoundFX::Create(soundFolder, 1.0f, row));
    transitionSelector_->AddTransition(std::move(wipe));
  }
  transitionSelector_->SetLengthScale(kLengthScale);
  transitionSelector_->SetMinShotBeats(kMinShotBeats);
}

void Kids3::SetupCompositors(IZRAppInfo* appInfo, ShotList& segments, ShotList& media, EffectList& transitions,
                             EffectList& effects, SpanList& effectSpans, SegmentIndexList& effectSegments) {
  GenericStyle::SetupCompositors(appInfo, segments, media, transitions, effects, effectSpans, effectSegments);
  MooSequencer sequencer(StylePath(nullptr));
  ConfigureOverlays(sequencer);
  sequencer.Sequence(appInfo, segments, effects, effectSpans, effectSegments);
}

void Kids3::ConfigureOverlays(MooSequencer& sequencer) const {
  std::vector<SequenceEntry> middle;
  // Each as authored, without gaps of its own.
  for (const char* name : kEntries) middle.emplace_back(name, 1.0f, 0.0f, 0.0f);
  sequencer.SetMiddle(middle);
  sequencer.AttachSoundFX(kCandleEntry, SoundFX::Create(StylePath(u"sfx/"), Sff(kCandleUnit), kCandleSounds));
  sequencer.SetSpeedCurve(kSpeedCurve);
  sequencer.SetTransforms(kPlacements);
}
