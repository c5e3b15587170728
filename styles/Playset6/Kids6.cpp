#include "styles/Playset6/Kids6.h"

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/construct/TransferCurve.h"
#include "engine/effects/MooSequencer.h"
#include "styles/Playset6/BlurParam.h"
#include "timeline/MPEffectParam.h"
#include "timeline/OutsideTransforms.h"
#include "timeline/SoundFX.h"
#include "timeline/StringUtil.h"
#include "timeline/TransParam.h"

namespace {

using constr::CurvePoint;
using constr::TypePoint;

// ---- names


constexpr LocalizedStringRow kNames[] = {
    {0x0406, "Sov sødt"},
    {0x0407, "Süße Träume"},
    {0x0409, "Sweet Dreams"},
    {0x0C0A, "Dulces sueños"},
    {0x040B, "Kauniita unia"},
    {0x040C, "Fais de beaux rêves"},
    {0x0410, "Sogni d'oro"},
    {0x0411, "おやすみなさい"},
    {0x0412, "좋은 꿈 꿔"},
    {0x0413, "Slaap lekker"},
    {0x0414, "Sov godt"},
    {0x0816, "Bons sonhos"},
    {0x0416, "Bons sonhos"},
    {0x041D, "Sov gott"},
    {0x0804, "甜甜的梦"},
    {0x0404, "甜甜的夢"},
    {0, ""},
};

constexpr LocalizedStringRow kDescriptions[] = {
    {0x0406, "Fugle, stjerner og får, der tælles, driver forbi med lange, bløde overgange mellem scenerne."},
    {0x0407, "Vögel, Sterne und Schäfchen ziehen vorbei, mit langen, sanften Überblendungen zwischen den Szenen."},
    {0x0409, "Birds, stars and counting sheep drift by, with long, soft fades between the scenes."},
    {0x0C0A, "Pájaros, estrellas y ovejas que contar pasan flotando, con fundidos largos y suaves entre las escenas."},
    {0x040B,
     "Linnut, tähdet ja laskettavat lampaat leijuvat ohi, ja kohtaukset vaihtuvat pitkin, pehmein häivytyksin."},
    {0x040C,
     "Des oiseaux, des étoiles et des moutons à compter passent doucement, avec de longs fondus entre les scènes."},
    {0x0410, "Uccellini, stelle e pecorelle da contare fluttuano via, con lunghe dissolvenze morbide tra le scene."},
    {0x0411, "鳥や星、数えるひつじがふんわり流れ、シーンの間を長くやさしいフェードでつなぎます。"},
    {0x0412, "새와 별, 세는 양들이 두둥실 지나가고, 장면 사이는 길고 부드러운 페이드로 이어집니다."},
    {0x0413,
     "Vogels, sterren en schaapjes om te tellen drijven voorbij, met lange, zachte overgangen tussen de scènes."},
    {0x0414, "Fugler, stjerner og sauer å telle svever forbi, med lange, myke overtoninger mellom scenene."},
    {0x0816, "Pássaros, estrelas e ovelhas para contar passam a flutuar, com longas transições suaves entre as cenas."},
    {0x0416,
     "Passarinhos, estrelas e carneirinhos para contar passam flutuando, com transições longas e suaves entre as "
     "cenas."},
    {0x041D, "Fåglar, stjärnor och får att räkna svävar förbi, med långa, mjuka övertoningar mellan scenerna."},
    {0x0804, "小鸟、星星和数不完的绵羊缓缓飘过，场景之间以柔和的长淡化转场。"},
    {0x0404, "小鳥、星星和數不完的綿羊緩緩飄過，場景之間以柔和的長淡化轉場。"},
    {0, ""},
};

// ---- sound levels, set when the module loads: 3 dB less each sound's attenuation

constexpr float kLevelTop = 3.0f;
float Level(float attenuation) { return static_cast<float>(DecibelToPowerRatio(kLevelTop - attenuation)); }

const float birdTweetLevel = Level(12.0f);
const float flowerLevel = Level(13.5f);
const float windLevel = Level(7.0f);
const float birdTweet2Level = Level(13.5f);
const float windStarLevel = Level(7.0f);
const float starLevel = Level(11.5f);
const float sheepLevel = Level(6.0f);
const float sheepUpLevel = Level(6.5f);
const float heartLevel = Level(14.5f);

// Seconds of an "s.ff" time (seconds and frames at 30 a second).
float Sff(double secondsAndFrames) { return static_cast<float>(SmpteToSeconds(secondsAndFrames)); }

// ---- the setup hook

// (low 1, low 2, high 1, high 2).
constexpr float kTargetRanges[] = {0.8f, -1.0f, 1.0f, -1.0f};
constexpr float kCutPattern[] = {6.0f, 4.0f, 4.0f, 6.0f, 4.0f};
// Intensity to a factor on the cut length.
constexpr CurvePoint kCutLengthFactorCurve[] = {{0.0f, 2.0f}, {1.0f, 0.75f}};
// Intensity to a factor on a shot's wanted length.
constexpr CurvePoint kShotFactorCurve[] = {{0.0f, 0.25f}, {0.5f, 0.5f}, {1.0f, 0.5f}};
// Every boundary is a candidate for the fade.
constexpr TypePoint kTransitionTypeCurve[] = {{0.0f, constr::kTransitionType}, {1.0f, constr::kTransitionType}};
// Intensity to the transition's length in beats.
constexpr CurvePoint kTransitionLengthCurve[] = {{0.0f, 2.0f}, {1.0f, 1.5f}};
constexpr float kTransitionLengthScale = 2.0f;
constexpr float kMinShotBeats = 2.0f;

// The image effect's "Enrich".
constexpr LONG kEnrichEffectType = 10;
// The blur over the whole movie. A ray type of 0 is the transform's own
// default, so it is never written.
constexpr LONG kBrushLength = 5;
constexpr LONG kBrushInfluence = 8;
constexpr LONG kRayType = 0;
constexpr const WCHAR* kVignetteFile = u"WhiteVignette_10.png";
constexpr LONG kSimplePaste = 1;

// ---- the overlay animations

constexpr const char* kIntro = "000";
constexpr const char* kOutro = "006";
constexpr const char* kMiddle[] = {"001", "002", "003", "004", "005"};

// Sounds by entry. The four times are fractions of the animation (unit 1),
// the media stop is s.ff; several starts are counted in 53rds.
constexpr float kSoundUnit = 1.0f;
const SoundFX::Row kBirdSounds[] = {
    // file, start, fade-in, fade-out, end, media start, media stop, rate exponent, level
    {u"bird-tweet1-10.04.mp3", 0.0f, 0.15f, 0.05f, 1.0f, 0, -1, 0, birdTweetLevel},
};
const SoundFX::Row kFlowerSounds[] = {
    {u"flower-19.19.mp3", 0.0f, 0.15f, 0.15f, 1.0f, 0, -1, 0, flowerLevel},
};
const SoundFX::Row kWindSounds[] = {
    {u"wind-4.00.mp3", 0.1f, 0.1f, 0.1f, 0.48f, 0, -1, 0, windLevel},
    {u"bird-tweet2-5.23.mp3", 0.42f, 0.1f, 0.15f, 0.83f, 0, -1, 0, birdTweet2Level},
    {u"wind-and-star-6.08.mp3", 0.8f, 0.07f, 0.07f, 1.0f, 0, -1, 0, windStarLevel},
};
const SoundFX::Row kStarSounds[] = {
    {u"star-3.21.mp3", 2.0f / 53, 0.05f, 0.05f, -1, 0, Sff(3.21), 0, starLevel},
    {u"star-3.21.mp3", 9.8f / 53, 0.05f, 0.05f, -1, 0, Sff(3.21), 0, starLevel},
    {u"star-3.21.mp3", 29.0f / 53, 0.05f, 0.05f, -1, 0, Sff(3.21), 0, starLevel},
    {u"star-3.21.mp3", 36.0f / 53, 0.05f, 0.05f, -1, 0, Sff(3.21), 0, starLevel},
};
// The second bleat stops at 1.18, the first one's length, not at its own 1.15.
const SoundFX::Row kSheepSounds[] = {
    {u"sheep-bleat-min-1.18.mp3", 21.0f / 53, 0.07f, 0.07f, -1, 0, Sff(1.18), 0, sheepLevel},
    {u"sheep-bleat-min-2semi-up-1.15.mp3", 37.0f / 53, 0.07f, 0.07f, -1, 0, Sff(1.18), 0, sheepUpLevel},
};
// Ends far past the animation: the heartbeat plays its whole file.
const SoundFX::Row kHeartSounds[] = {
    {u"heart-11.00.mp3", 8.6f / 53, 0.07f, 0.07f, 20.0f, 0, Sff(11.00), 0, heartLevel},
};

struct EntrySounds {
  const char* entry;
  std::span<const SoundFX::Row> rows;
};
// In the order they are attached; "006" has none.
const EntrySounds kEntrySounds[] = {
    {"000", kBirdSounds}, {"001", kFlowerSounds}, {"002", kWindSounds},
    {"003", kStarSounds}, {"004", kSheepSounds},  {"005", kHeartSounds},
};

// An entry as every run of this style plays it: as authored, without gaps of its own.
SequenceEntry Entry(std::string name) { return SequenceEntry(std::move(name), 1.0f, 0.0f, 0.0f); }

}  // namespace

Kids6::Kids6() {
  nameTable_.SetTable(kNames);
  descriptionTable_.SetTable(kDescriptions);
}

void Kids6::SetupStyle() {
  mediaSelector_->SetTargetRanges(kTargetRanges);
  cutPointSelector_->SetCutPattern(kCutPattern);
  cutPointSelector_->SetLengthFactorCurve(kCutLengthFactorCurve);
  cutPointSelector_->SetShotFactorCurve(kShotFactorCurve);
  transitionSelector_->AddTransition(std::make_shared<destl::TransParam>(destl::TransParam::kFade));
  transitionSelector_->SetTypeCurve(kTransitionTypeCurve);
  transitionSelector_->SetLengthCurve(kTransitionLengthCurve);
  transitionSelector_->SetLengthScale(kTransitionLengthScale);
  transitionSelector_->SetMinShotBeats(kMinShotBeats);

  // Laid over the whole movie in this order.
  auto enrich = std::make_shared<MPEffectParam>(destl::outside::ImageEffect::kClsid);
  enrich->SetInt("EffectType", kEnrichEffectType);
  globalComp_->AddCandidate(std::move(enrich));

  auto blur = std::make_shared<BlurParam>();
  blur->SetBrushLength(kBrushLength, 0.0f);
  blur->SetBrushInfluence(kBrushInfluence, 0.0f);
  blur->SetRayType(kRayType, 0.0f);
  globalComp_->AddCandidate(std::move(blur));

  auto vignette = std::make_shared<MPEffectParam>(destl::outside::PicturePaste::kClsid, MPEffectParam::kEffect);
  vignette->SetWideString("File", StylePath(kVignetteFile));
  vignette->SetInt("SimplePasteOperation", kSimplePaste);
  globalComp_->AddCandidate(std::move(vignette));
}

void Kids6::SetupCompositors(IZRAppInfo* appInfo, ShotList& segments, ShotList& media, EffectList& transitions,
                             EffectList& effects, SpanList& effectSpans, SegmentIndexList& effectSegments) {
  GenericStyle::SetupCompositors(appInfo, segments, media, transitions, effects, effectSpans, effectSegments);
  MooSequencer sequencer(StylePath(nullptr));
  ConfigureOverlays(sequencer);
  sequencer.Sequence(appInfo, segments, effects, effectSpans, effectSegments);
}

void Kids6::ConfigureOverlays(MooSequencer& sequencer) const {
  sequencer.SetIntro(std::array{Entry(kIntro)});
  sequencer.SetOutro(std::array{Entry(kOutro)});
  std::vector<SequenceEntry> middle;
  for (const char* name : kMiddle) middle.push_back(Entry(name));
  sequencer.SetMiddle(middle);

  const std::u16string soundFolder = StylePath(u"sfx/");
  for (const EntrySounds& sounds : kEntrySounds)
    sequencer.AttachSoundFX(sounds.entry, SoundFX::Create(soundFolder, kSoundUnit, sounds.rows));
}
