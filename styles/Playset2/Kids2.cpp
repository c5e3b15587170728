/*
 * Kids2 sets up a style of pencil-drawn overlay animations and coloured wipes on top of
 * GenericStyle's selectors and compositors. The constructor hands over the localized name and
 * description tables. SetupStyle then fixes the tempo, the cut and transition curves and the media
 * targets, builds the transition list in fifty turns, and offers one image effect to the flat
 * compositor. The list is drawn from std::rand, so the generator's state when SetupStyle runs
 * decides which masks, colours, spins and swishes it holds. SetupCompositors runs the base
 * compositors first, then lays the overlay animations over the segments and effects they produced,
 * with their sounds, intro, outro, speeds, gaps and placements.
 */
#include "styles/Playset2/Kids2.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/construct/TransferCurve.h"
#include "engine/effects/MooSequencer.h"
#include "engine/effects/OverlayEntries.h"
#include "timeline/MPEffectParam.h"
#include "timeline/OutsideTransforms.h"
#include "timeline/ProbabilisticShuffle.h"
#include "timeline/StringUtil.h"

namespace {

using constr::CurvePoint;
using constr::TypePoint;

// ---- names

constexpr LocalizedStringRow kNames[] = {
    {0x0406, "Tegnehæfte"},
    {0x0407, "Malbuch"},
    {0x0409, "Drawing Book"},
    {0x0C0A, "Cuaderno de dibujo"},
    {0x040B, "Piirustuskirja"},
    {0x040C, "Cahier de dessin"},
    {0x0410, "Album da disegno"},
    {0x0411, "おえかき帳"},
    {0x0412, "그림책"},
    {0x0413, "Tekenboek"},
    {0x0414, "Tegnebok"},
    {0x0816, "Caderno de desenho"},
    {0x0416, "Caderno de desenho"},
    {0x041D, "Ritbok"},
    {0x0804, "涂鸦本"},
    {0x0404, "塗鴉本"},
    {0, ""},
};

// Same locale ids in the same order as kNames; both tables end with a {0, ""} row.
constexpr LocalizedStringRow kDescriptions[] = {
    {0x0406, "Tegnede busser, tog og fødselsdagslys kører gennem filmen, med farverige overgange mellem scenerne."},
    {0x0407,
     "Gezeichnete Busse, Züge und Geburtstagskerzen fahren durch den Film, mit bunten Wischblenden zwischen "
     "den Szenen."},
    {0x0409,
     "Pencil-drawn buses, trains and birthday candles travel through your movie, with colorful wipes between "
     "the scenes."},
    {0x0C0A,
     "Autobuses, trenes y velas de cumpleaños dibujados a lápiz recorren la película, con cortinillas de "
     "colores entre las escenas."},
    {0x040B,
     "Lyijykynällä piirretyt bussit, junat ja syntymäpäiväkynttilät kulkevat elokuvan läpi, ja kohtausten "
     "välillä on värikkäitä pyyhkäisyjä."},
    {0x040C,
     "Des bus, des trains et des bougies d'anniversaire dessinés au crayon traversent le film, avec des volets "
     "colorés entre les scènes."},
    {0x0410,
     "Autobus, treni e candeline di compleanno disegnati a matita attraversano il filmato, con tendine colorate "
     "tra le scene."},
    {0x0411,
     "えんぴつで描いたバスや電車、誕生日のろうそくが映像の中を走り、シーンの間をカラフルなワイプでつなぎます。"},
    {0x0412, "연필로 그린 버스와 기차, 생일 촛불이 영상 속을 달리고, 장면 사이는 알록달록한 와이프로 이어집니다."},
    {0x0413,
     "Getekende bussen, treinen en verjaardagskaarsjes rijden door je film, met kleurige veegovergangen tussen "
     "de scènes."},
    {0x0414, "Tegnede busser, tog og bursdagslys kjører gjennom filmen, med fargerike overganger mellom scenene."},
    {0x0816,
     "Autocarros, comboios e velas de aniversário desenhados a lápis percorrem o filme, com cortinas coloridas "
     "entre as cenas."},
    {0x0416,
     "Ônibus, trens e velas de aniversário desenhados a lápis percorrem o filme, com transições coloridas entre "
     "as cenas."},
    {0x041D, "Tecknade bussar, tåg och födelsedagsljus åker genom filmen, med färgglada svep mellan scenerna."},
    {0x0804, "铅笔画的公交车、火车和生日蜡烛穿过影片，场景之间以彩色划像转场。"},
    {0x0404, "鉛筆畫的公車、火車和生日蠟燭穿過影片，場景之間以彩色劃像轉場。"},
    {0, ""},
};

// ---- sound levels, set when the module loads

const float busHonkLevel = static_cast<float>(DecibelToPowerRatio(-6.0f));
// Bus and train sounds share -7 dB; the honk and the bus horn are 1 dB louder at -6 dB.
const float busLevel = static_cast<float>(DecibelToPowerRatio(-7.0f));
const float pencilLevel = static_cast<float>(DecibelToPowerRatio(-8.0f));
// The quietest level; the candle dings all use it.
const float candleLevel = static_cast<float>(DecibelToPowerRatio(-11.0f));
const float trainLevel = static_cast<float>(DecibelToPowerRatio(-7.0f));

// Seconds of an "s.ff" time (seconds and frames at 30 a second).
float Sff(double secondsAndFrames) { return static_cast<float>(SmpteToSeconds(secondsAndFrames)); }

// ---- the setup hook

constexpr float kTempo = 110.0f;
constexpr float kCutPattern[] = {3.0f, 1.0f, 1.5f, 2.0f, 1.5f, 2.0f, 1.0f, 1.0f, 1.0f, 1.5f};
// Intensity to a factor on the cut length.
constexpr CurvePoint kCutLengthFactorCurve[] = {{0.0f, 3.0f}, {0.4f, 2.0f}, {0.6f, 2.0f}, {1.0f, 1.0f}};
// From intensity 0.4 up, every point of this curve is the cut type.
constexpr TypePoint kTransitionTypeCurve[] = {
    {0.0f, constr::kTransitionType}, {0.4f, constr::kCutType}, {1.0f, constr::kCutType}};
// Intensity to the transition's length in beats.
constexpr CurvePoint kTransitionLengthCurve[] = {{0.0f, 2.0f}, {0.3f, 1.0f}, {0.4f, 1.0f}, {1.0f, 1.0f}};
// Intensity to a factor on a shot's wanted length.
constexpr CurvePoint kShotFactorCurve[] = {{0.0f, 0.3f}, {0.4f, 1.0f}, {0.7f, 1.0f}, {1.0f, 1.0f}};
// (low 1, low 2, high 1, high 2).
constexpr float kTargetRanges[] = {0.8f, -1.0f, 1.0f, -1.0f};
constexpr float kSecondTargetValues[] = {1.0f};
// The image effect's "Enrich".
constexpr LONG kEnrichEffectType = 10;

// ---- the transition list

// Border sizes are fractions of this many pixels.
constexpr double kBorderScale = 277.128;

// Three of each, picked in BuildTransitionList with std::rand() % 3.
constexpr const char* kSpinOutNames[] = {"trans/spin-out-1", "trans/spin-out-2", "trans/spin-out-3"};
constexpr const char* kSpinInNames[] = {"trans/spin-in-1", "trans/spin-in-2", "trans/spin-in-3"};

// What each transition of a run of ten is.
enum Recipe : std::int32_t {
  // Values start at 1, and every entry of kRecipe is one of these five, matching one case of
  // BuildTransitionList's switch.
  kWipe21 = 1,       // a wipe through mask 21
  kPatternWipe = 2,  // a wipe through a mask of kPatternMasks
  kShapeWipe = 3,    // a wipe through a mask of kShapeMasks
  kSpinOut = 4,
  kSpinIn = 5,
};
// Ten entries: two wipes through mask 21, four pattern wipes, two shape wipes, one spin-in and one
// spin-out. The list of 50 takes five turns through it, reshuffled at the start of each turn.
constexpr std::int32_t kRecipe[] = {kWipe21,      kWipe21,    kPatternWipe, kPatternWipe, kPatternWipe,
                                    kPatternWipe, kShapeWipe, kShapeWipe,   kSpinIn,      kSpinOut};
constexpr std::int32_t kTransitionCount = 50;

// Twenty-three colours, indexed by std::rand() % 23; all are non-negative, so MakeMaskWipe always
// sets BorderColor for them.
constexpr std::int32_t kBorderColours[] = {
    0xFFBF0F, 0xFF2D3D, 0x8FF300, 0xFF9E05, 0x00219B, 0x4683DA, 0x00AE2F, 0xFFFF00,
    0xFFED07, 0xFEB308, 0xF0474B, 0xFC3C3F, 0xFF4D68, 0xFF8DAC, 0xD282B3, 0x665F9A,
    0x8A5F45, 0x007AD5, 0x1D175F, 0x4CB638, 0x3BD6B3, 0xE8BE33, 0xFFFFE4,
};
// Repeated masks are drawn more often: of the 19 entries, 128 appears three times, so it is picked
// with odds 3 in 19.
constexpr std::int32_t kPatternMasks[] = {101, 101, 102, 102, 103, 104, 105, 106, 111, 112,
                                          113, 114, 119, 119, 124, 125, 128, 128, 128};
// Exactly four masks, because the shape wipe indexes this array with std::rand() & 3, which gives
// only 0 to 3.
constexpr std::int32_t kShapeMasks[] = {310, 311, 312, 313};

constexpr std::int32_t kMaskWipe21 = 21;
// 0.05 of kBorderScale is 13.856 pixels, cast toward zero to 13, for both width and softness.
constexpr float kWipeBorder = 0.05f;
// 0.035 of kBorderScale is 9.699 pixels, giving a width of 9; kShapeSoftness gives a softness of
// 0.
constexpr float kShapeBorder = 0.035f;
constexpr float kShapeSoftness = 0.0f;

// Each set's two swishes: the file and its media stop (s.ff).
struct WipeSound {
  const WCHAR* file;
  double mediaStop;
};
// The reverse pair goes with the mask-21 and pattern wipes and the spin-ins; the forward pair goes
// with the shape wipes and the spin-outs.
constexpr WipeSound kReverseWipeSounds[] = {{u"color-wipe-transit1-reverse-0.29.mp3", 0.29},
                                            {u"color-wipe-transit2-reverse-0.25.mp3", 0.25}};
constexpr WipeSound kForwardWipeSounds[] = {{u"color-wipe-transit1-1.21.mp3", 1.21},
                                            {u"color-wipe-transit2-1.07.mp3", 1.07}};
// The fade at either end of a swish: a fraction of the transition's span, not seconds.
constexpr float kWipeSoundFade = 0.025f;
// Converted once in BuildTransitionList and used for every swish.
constexpr float kWipeSoundLevelDb = -6.0f;

// ---- the overlay animations

constexpr const char* kIntro = "001";
// The outro is the entry after the last middle one; kIntro is the one before the first.
constexpr const char* kOutro = "023";
// Middle entries "002" to "022".
constexpr std::int32_t kFirstMiddle = 2;
constexpr std::int32_t kMiddleCount = 21;
constexpr std::int32_t kMiddlePasses = 3;

// Sounds by entry. Every time is s.ff; each table's unit is the animation's
// own length.
const SoundFX::Row kBusSounds[] = {
    // file, start, fade-in, fade-out, end, media start, media stop, rate exponent, level
    {u"bus1-honk-1.29.mp3", 0, 0, 0, -1, 0, Sff(1.29), 0, busHonkLevel},
    {u"bus2-vroom-to-stop-2.10.mp3", Sff(0.17), 0, Sff(0.1), Sff(1.29), 0, -1, 0, busLevel},
    {u"bus3-leaves-7.23.mp3", Sff(2.22), 0, Sff(0.1), -1, 0, Sff(7.23), 0, busLevel},
};
// The same file serves three rows with different media windows: the first and third play from 4 s
// to 8.01 of it, the second its start up to 3.15.
const SoundFX::Row kTrainSounds[] = {
    {u"train-8.01.mp3", 0, Sff(0.05), Sff(0.1), Sff(1.24), Sff(4), Sff(8.01), 0, trainLevel},
    {u"train-8.01.mp3", Sff(2.13), Sff(0.02), Sff(0.05), -1, 0, Sff(3.15), 0, trainLevel},
    {u"train-8.01.mp3", Sff(4), Sff(0.15), Sff(0.05), Sff(7), Sff(4), Sff(8.01), 0, trainLevel},
};
const SoundFX::Row kHornSounds[] = {
    {u"bus-horn-2.01.mp3", Sff(1.07), 0, 0, -1, 0, Sff(2.01), 0, busHonkLevel},
};
const SoundFX::Row kIntroPencilSounds[] = {
    {u"pencil-whoosh-single-1.01.mp3", Sff(3.23), Sff(0.05), Sff(0.05), Sff(4.20), 0, -1, 0, pencilLevel},
    {u"pencil-whoosh-single-1.01.mp3", Sff(4.22), Sff(0.05), Sff(0.05), Sff(5.16), 0, -1, 0, pencilLevel},
    {u"pencil-whoosh-single-1.01.mp3", Sff(5.15), Sff(0.05), Sff(0.05), Sff(6.10), 0, -1, 0, pencilLevel},
    {u"pencil-whoosh-single-1.01.mp3", Sff(7.04), Sff(0.05), Sff(0.05), Sff(8.00), 0, -1, 0, pencilLevel * 1.2f},
};
const SoundFX::Row kPencilSounds[] = {
    {u"pencil-whoosh-single-1.01.mp3", Sff(0.01), Sff(0.05), Sff(0.05), Sff(0.25), 0, -1, 0, pencilLevel},
    {u"pencil-whoosh-single-1.01.mp3", Sff(0.28), Sff(0.05), Sff(0.05), Sff(1.25), 0, -1, 0, pencilLevel},
    {u"pencil-whoosh-single-1.01.mp3", Sff(2.02), Sff(0.05), Sff(0.05), Sff(3.00), 0, -1, 0, pencilLevel},
    {u"pencil-whoosh-single-1.01.mp3", Sff(3.01), Sff(0.05), Sff(0.05), Sff(3.27), 0, -1, 0, pencilLevel},
    {u"pencil-whoosh-single-1.01.mp3", Sff(3.29), Sff(0.05), Sff(0.05), Sff(4.25), 0, -1, 0, pencilLevel},
    {u"pencil-whoosh-single-1.01.mp3", Sff(5.07), Sff(0.05), Sff(0.05), Sff(6.05), 0, -1, 0, pencilLevel * 1.2f},
};
const SoundFX::Row kLastPencilSounds[] = {
    {u"pencil-whoosh-single-1.01.mp3", Sff(0.05), Sff(0.05), Sff(0.05), Sff(1.02), 0, -1, 0, pencilLevel},
    {u"pencil-whoosh-single-1.01.mp3", Sff(1.04), Sff(0.05), Sff(0.05), Sff(2.02), 0, -1, 0, pencilLevel},
    {u"pencil-whoosh-single-1.01.mp3", Sff(2.01), Sff(0.05), Sff(0.05), Sff(2.29), 0, -1, 0, pencilLevel},
    {u"pencil-whoosh-single-1.01.mp3", Sff(2.28), Sff(0.05), Sff(0.05), Sff(3.27), 0, -1, 0, pencilLevel},
    {u"pencil-whoosh-single-1.01.mp3", Sff(3.26), Sff(0.05), Sff(0.05), Sff(4.21), 0, -1, 0, pencilLevel},
};
// Five dings of the same shot, each playing the whole 1.21 s of the file.
const SoundFX::Row kCandleSounds[] = {
    {u"cake-candle-ding-single-shot-1.21.mp3", Sff(0.15), 0, 0, -1, 0, Sff(1.21), 0, candleLevel},
    {u"cake-candle-ding-single-shot-1.21.mp3", Sff(1.20), 0, 0, -1, 0, Sff(1.21), 0, candleLevel},
    {u"cake-candle-ding-single-shot-1.21.mp3", Sff(2.27), 0, 0, -1, 0, Sff(1.21), 0, candleLevel},
    {u"cake-candle-ding-single-shot-1.21.mp3", Sff(3.15), 0, 0, -1, 0, Sff(1.21), 0, candleLevel},
    {u"cake-candle-ding-single-shot-1.21.mp3", Sff(4.02), 0, 0, -1, 0, Sff(1.21), 0, candleLevel},
};

// One entry's sounds; unit is passed to SoundFX::Create as the length that the rows' times are
// measured against.
struct EntrySounds {
  const char* entry;
  float unit;  // seconds
  std::span<const SoundFX::Row> rows;
};
// In the order they are attached.
const EntrySounds kEntrySounds[] = {
    {"003", Sff(6.22), kBusSounds},         {"009", Sff(6.12), kTrainSounds},  {"012", Sff(10.12), kHornSounds},
    {"001", Sff(8.25), kIntroPencilSounds}, {"007", Sff(6.10), kPencilSounds}, {"022", Sff(5.22), kLastPencilSounds},
    {"015", Sff(5.02), kCandleSounds},
};

// Intensity to the animations' playing speed.
constexpr CurvePoint kSpeedCurve[] = {{0.0f, 0.3f}, {0.4f, 1.0f}, {0.7f, 1.0f}, {1.0f, 1.2f}};
// Intensity to a factor on the wanted gaps.
constexpr CurvePoint kGapCurve[] = {{0.0f, 8.0f},  {0.1f, 4.0f},  {0.2f, 2.0f},
                                    {0.35f, 1.0f}, {0.45f, 0.0f}, {1.0f, 0.0f}};
// A floor on the gaps in beats, next to kGapCurve, whose factor reaches 0 from intensity 0.45 on.
constexpr float kMinGapBeats = 4.0f;
// Entry, ramp-in and ramp-out seconds, CentreX, CentreY, Scale, AngleOfRotation.
constexpr MooSequencer::TransformRow kPlacements[] = {
    {"003", 0.5f, 0.5f, 0.478f, 0.467f, 0.84f, 0},  {"012", 0.5f, 0.5f, 0.503f, 0.513f, 0.811f, 0},
    {"013", 0.5f, 0.5f, 0.494f, 0.494f, 0.888f, 0}, {"020", 0.5f, 0.5f, 0.514f, 0.488f, 0.801f, 0},
    {"022", 0.5f, 0.5f, 0.497f, 0.508f, 0.903f, 0},
};

}  // namespace

// The tables are handed over by pointer to static arrays, which stay valid for the style's
// lifetime.
Kids2::Kids2() {
  nameTable_.SetTable(kNames);
  descriptionTable_.SetTable(kDescriptions);
}

// BuildTransitionList runs here and makes every std::rand draw of the style's setup, so the
// generator's state on entry fixes the whole transition list.
void Kids2::SetupStyle() {
  defaultTempo_ = kTempo;
  cutPointSelector_->SetCutPattern(kCutPattern);
  cutPointSelector_->SetLengthFactorCurve(kCutLengthFactorCurve);
  transitionSelector_->SetTypeCurve(kTransitionTypeCurve);
  transitionSelector_->SetLengthCurve(kTransitionLengthCurve);
  cutPointSelector_->SetShotFactorCurve(kShotFactorCurve);
  BuildTransitionList();
  mediaSelector_->SetTargetRanges(kTargetRanges);
  mediaSelector_->SetSecondTargetValues(kSecondTargetValues);

  // The only candidate this style gives the flat compositor: the image effect with EffectType 10.
  auto enrich = std::make_shared<MPEffectParam>(destl::outside::ImageEffect::kClsid);
  enrich->SetInt("EffectType", kEnrichEffectType);
  flatComp_->AddCandidate(std::move(enrich));
}

// A negative borderColour leaves BorderColor unset, and a null sound attaches nothing; otherwise
// the colour's bits above the low 24 are cleared.
std::shared_ptr<destl::EffectParam> Kids2::MakeMaskWipe(std::int32_t mask, float borderWidth, float borderSoftness,
                                                        std::int32_t borderColour,
                                                        std::shared_ptr<SoundFX> sound) const {
  auto wipe = std::make_shared<MPEffectParam>(destl::outside::SmpteWipe::kClsid, MPEffectParam::kPlainTransition);
  wipe->SetInt("MaskNum", mask);
  // Toward zero, as the wipe's pixel sizes always were.
  wipe->SetInt("BorderWidth", static_cast<LONG>(borderWidth * kBorderScale));
  wipe->SetInt("BorderSoftness", static_cast<LONG>(borderSoftness * kBorderScale));
  if (borderColour >= 0) wipe->SetInt("BorderColor", borderColour & 0xFFFFFF);
  if (sound) wipe->AttachSoundFX(std::move(sound));
  return wipe;
}

// Only the low bit of choice is used, picking one of the two swishes of the set.
std::shared_ptr<SoundFX> Kids2::MakeWipeSound(WipeSet set, std::int32_t choice, float level) const {
  const WipeSound& sound = (set == WipeSet::kReverse ? kReverseWipeSounds : kForwardWipeSounds)[choice & 1];
  // With a unit of 1.0 the row's times are fractions of the transition: the fades of 0.025 take
  // 2.5% of its span at either end, while the media stop comes from the s.ff time of the file.
  const SoundFX::Row row[] = {
      {sound.file, 0.0f, kWipeSoundFade, kWipeSoundFade, -1.0f, 0.0f, Sff(sound.mediaStop), 0.0f, level}};
  return SoundFX::Create(StylePath(u"sfx/"), 1.0f, row);
}

void Kids2::AddTransition(std::shared_ptr<destl::EffectParam> transition) {
  transitionSelector_->AddTransition(std::move(transition));
}

void Kids2::BuildTransitionList() {
  // Static, so it is computed on the first call and kept for every later call.
  static const float wipeSoundLevel = static_cast<float>(DecibelToPowerRatio(kWipeSoundLevelDb));

  // Each spin is one object however often it is added: it plays with the
  // sound attached to it last.
  MooSequencer sequencer(StylePath(nullptr));
  std::array<std::shared_ptr<MPEffectParam>, 3> spinOut;
  std::array<std::shared_ptr<MPEffectParam>, 3> spinIn;
  for (std::size_t k = 0; k < spinOut.size(); ++k)
    spinOut[k] = sequencer.MakeMooEffect(kSpinOutNames[k], MooSequencer::kTransitionForm, false);
  for (std::size_t k = 0; k < spinIn.size(); ++k)
    spinIn[k] = sequencer.MakeMooEffect(kSpinInNames[k], MooSequencer::kTransitionForm, false);

  // Every draw has its own statement: the order of the draws is the list.
  std::array<std::int32_t, std::size(kRecipe)> recipe;
  // A copy, because the shuffle runs in place and kRecipe is constexpr.
  std::copy(std::begin(kRecipe), std::end(kRecipe), recipe.begin());
  for (std::int32_t i = 0; i < kTransitionCount; ++i) {
    // turn runs 0 to 9 five times; at i = 0, 10, 20, 30 and 40 the recipe is reshuffled before it
    // is read.
    const auto turn = static_cast<std::size_t>(i) % recipe.size();
    if (turn == 0) ProbabilisticShuffle(recipe, recipe, 0.0f);
    switch (recipe[turn]) {
      case kWipe21: {
        // The sound's draw comes first, then the colour: two std::rand calls for this recipe.
        const std::int32_t soundChoice = std::rand();
        const auto sound = MakeWipeSound(WipeSet::kReverse, soundChoice, wipeSoundLevel);
        const std::int32_t colour = kBorderColours[std::rand() % std::size(kBorderColours)];
        AddTransition(MakeMaskWipe(kMaskWipe21, kWipeBorder, kWipeBorder, colour, sound));
        break;
      }
      case kPatternWipe: {
        const std::int32_t soundChoice = std::rand();
        const auto sound = MakeWipeSound(WipeSet::kReverse, soundChoice, wipeSoundLevel);
        const std::int32_t colour = kBorderColours[std::rand() % std::size(kBorderColours)];
        // Third draw of a pattern wipe: the sound, the colour, then the mask.
        const std::int32_t mask = kPatternMasks[std::rand() % std::size(kPatternMasks)];
        AddTransition(MakeMaskWipe(mask, kWipeBorder, kWipeBorder, colour, sound));
        break;
      }
      case kShapeWipe: {
        const std::int32_t soundChoice = std::rand();
        const auto sound = MakeWipeSound(WipeSet::kForward, soundChoice, wipeSoundLevel);
        const std::int32_t colour = kBorderColours[std::rand() % std::size(kBorderColours)];
        // Masks with & 3 rather than %, which picks the same index as % 4 only because kShapeMasks
        // has four entries.
        const std::int32_t mask = kShapeMasks[std::rand() & 3];
        AddTransition(MakeMaskWipe(mask, kShapeBorder, kShapeSoftness, colour, sound));
        break;
      }
      case kSpinOut: {
        // The spin is picked before its sound is drawn; a spin recipe makes two std::rand calls.
        const auto k = static_cast<std::size_t>(std::rand() % 3);
        const std::int32_t soundChoice = std::rand();
        spinOut[k]->AttachSoundFX(MakeWipeSound(WipeSet::kForward, soundChoice, wipeSoundLevel));
        AddTransition(spinOut[k]);
        break;
      }
      case kSpinIn: {
        const auto k = static_cast<std::size_t>(std::rand() % 3);
        const std::int32_t soundChoice = std::rand();
        spinIn[k]->AttachSoundFX(MakeWipeSound(WipeSet::kReverse, soundChoice, wipeSoundLevel));
        AddTransition(spinIn[k]);
        break;
      }
    }
  }
  // Applied after all fifty turns, to the whole transition list.
  transitionSelector_->SetLengthScale(1.0f);
  transitionSelector_->SetMinShotBeats(0.7f);
}

// The base compositors fill the lists first; the overlay sequencer then works on those results,
// with a sequencer of its own, separate from the one BuildTransitionList used.
void Kids2::SetupCompositors(IZRAppInfo* appInfo, ShotList& segments, ShotList& media, EffectList& transitions,
                             EffectList& effects, SpanList& effectSpans, SegmentIndexList& effectSegments) {
  GenericStyle::SetupCompositors(appInfo, segments, media, transitions, effects, effectSpans, effectSegments);
  MooSequencer sequencer(StylePath(nullptr));
  ConfigureOverlays(sequencer);
  sequencer.Sequence(appInfo, segments, effects, effectSpans, effectSegments);
}

void Kids2::ConfigureOverlays(MooSequencer& sequencer) const {
  const std::u16string soundFolder = StylePath(u"sfx\\");
  // The sounds are attached in kEntrySounds' order, before the intro, outro and middle passes are
  // set.
  for (const EntrySounds& sounds : kEntrySounds)
    sequencer.AttachSoundFX(sounds.entry, SoundFX::Create(soundFolder, sounds.unit, sounds.rows));
  // Intro and outro are each a single plain entry.
  sequencer.SetIntro(std::array{PlainEntry(kIntro)});
  sequencer.SetOutro(std::array{PlainEntry(kOutro)});
  // Three passes over the middle entries, each pass shuffled by AddShuffledMiddlePasses.
  AddShuffledMiddlePasses(sequencer, kFirstMiddle, kMiddleCount, kMiddlePasses);

  sequencer.SetSpeedCurve(kSpeedCurve);
  sequencer.SetGapCurve(kGapCurve);
  sequencer.SetMinGapBeats(kMinGapBeats);
  // Only five entries get placements, each ramping in and out over 0.5 s, with no rotation.
  sequencer.SetTransforms(kPlacements);
}
