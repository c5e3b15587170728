#include "styles/Playset1/Kids1.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/construct/TransferCurve.h"
#include "engine/effects/MooSequencer.h"
#include "engine/effects/OverlayEntries.h"
#include "styles/Playset1/QueryGpuEffectLevel.h"
#include "timeline/EffectClsids.h"
#include "timeline/OutsideTransforms.h"
#include "timeline/StringUtil.h"
#include "timeline/TransParam.h"

std::int32_t gpuEffectLevel = 0;

namespace {

using constr::CurvePoint;
using constr::TypePoint;
using destl::outside::ColourMix;

// ---- names

constexpr LocalizedStringRow kNames[] = {
    {0x0406, "Under havet"},
    {0x0407, "Unter Wasser"},
    {0x0409, "Under the Sea"},
    {0x0C0A, "Bajo el mar"},
    {0x040B, "Meren alla"},
    {0x040C, "Sous la mer"},
    {0x0410, "Sotto il mare"},
    {0x0411, "海の中"},
    {0x0412, "바닷속"},
    {0x0413, "Onder water"},
    {0x0414, "Under havet"},
    {0x0816, "Debaixo do mar"},
    {0x0416, "No fundo do mar"},
    {0x041D, "Under havet"},
    {0x0804, "海底世界"},
    {0x0404, "海底世界"},
    {0, ""},
};

constexpr LocalizedStringRow kDescriptions[] = {
    {0x0406, "Bobler, fisk og delfiner svømmer gennem filmen, med krusninger mellem scenerne."},
    {0x0407, "Blasen, Fische und Delfine schwimmen durch den Film, mit Wellenblenden zwischen den Szenen."},
    {0x0409, "Bubbles, fish and dolphins swim through your movie, with rippling wipes between the scenes."},
    {0x0C0A, "Burbujas, peces y delfines nadan por la película, con ondas entre las escenas."},
    {0x040B, "Kuplat, kalat ja delfiinit uivat elokuvan läpi, ja kohtausten välillä vesi väreilee."},
    {0x040C, "Des bulles, des poissons et des dauphins nagent dans le film, avec des ondulations entre les scènes."},
    {0x0410, "Bolle, pesci e delfini nuotano nel filmato, con increspature tra le scene."},
    {0x0411, "泡や魚、イルカが映像の中を泳ぎ、シーンの間を波紋でつなぎます。"},
    {0x0412, "거품과 물고기, 돌고래가 영상 속을 헤엄치고, 장면 사이는 물결로 이어집니다."},
    {0x0413, "Bellen, vissen en dolfijnen zwemmen door je film, met rimpelingen tussen de scènes."},
    {0x0414, "Bobler, fisker og delfiner svømmer gjennom filmen, med krusninger mellom scenene."},
    {0x0816, "Bolhas, peixes e golfinhos nadam pelo filme, com ondulações entre as cenas."},
    {0x0416, "Bolhas, peixes e golfinhos nadam pelo filme, com ondulações entre as cenas."},
    {0x041D, "Bubblor, fiskar och delfiner simmar genom filmen, med krusningar mellan scenerna."},
    {0x0804, "气泡、鱼儿和海豚在影片中游动，场景之间以水波转场。"},
    {0x0404, "氣泡、魚兒和海豚在影片中游動，場景之間以水波轉場。"},
    {0, ""},
};

// ---- sound levels, set when the module loads

// Every level is raised by this many decibels.
constexpr float kLevelOffsetDb = 1.5f;
const float bubbleLevel = static_cast<float>(DecibelToPowerRatio(kLevelOffsetDb - 5.0f));
const float dolphinLevel = static_cast<float>(DecibelToPowerRatio(kLevelOffsetDb - 7.0f));
const float fishLevel = static_cast<float>(DecibelToPowerRatio(kLevelOffsetDb - 7.0f));
const float starfishLevel = static_cast<float>(DecibelToPowerRatio(kLevelOffsetDb - 7.5f));
// A splash's level is drawn between these, in decibels.
constexpr float splashMinDb = kLevelOffsetDb - 10.0f;
constexpr float splashMaxDb = kLevelOffsetDb - 8.0f;

// Seconds of an "s.ff" time (seconds and frames at 30 a second).
float Sff(double secondsAndFrames) { return static_cast<float>(SmpteToSeconds(secondsAndFrames)); }

// ---- the setup hook

// The probe asks for shaders of these versions.
constexpr unsigned kVertexShaderMajor = 2, kVertexShaderMinor = 0;
constexpr unsigned kPixelShaderMajor = 2, kPixelShaderMinor = 0;
// From this level on the transitions use Shadework's transforms.
constexpr std::int32_t kShadeworkLevel = 3;

constexpr float kCutPattern[] = {2.0f, 2.5f, 2.0f, 1.5f, 1.5f, 4.0f};
// Intensity to a factor on the cut length.
constexpr CurvePoint kCutLengthFactorCurve[] = {{0.0f, 3.0f}, {0.65f, 2.0f}, {1.0f, 1.0f}};
// (low 1, low 2, high 1, high 2).
constexpr float kTargetRanges[] = {0.8f, -1.0f, 1.0f, -1.0f};
constexpr float kSecondTargetValues[] = {0.5f};

// ---- the transitions

// Both from 0 to 1 of the output side.
constexpr LONG kOffsetXMapping = ParamMapping::kByWidth;
constexpr LONG kOffsetYMapping = ParamMapping::kByHeight;
// Border sizes are fractions of this many pixels.
constexpr float kBorderScale = 256.0f;

// With a backslash: the folder reaches the timeline's clip names byte for byte,
// and opening a file takes either separator.
constexpr const WCHAR* kSoundFolder = u"sfx\\";
// The splash of a ripple mask, in an animation of kSplashUnit (s.ff).
constexpr double kSplashUnit = 3.08;
constexpr const WCHAR* kSplashFile = u"wave-splwoosh1-3.08.mp3";
constexpr double kSplashFadeOut = 2, kSplashEnd = 6.08, kSplashMediaStop = 3.08;

// The water-blue tint of a ripple mask, 0xRRGGBB.
constexpr LONG kRippleTint = 0x6EAAF0;
constexpr float kWavesAmplitude = 2.0f;

constexpr const WCHAR* kBumpMap = u"Playset1_wateryDissolveBumpMap.dds";
// The ripple sound of a watery dissolve, in an animation of kRippleUnit (s.ff).
constexpr double kRippleUnit = 4;
constexpr const WCHAR* kRippleFile = u"ripple-effect-dissolve-2.19.mp3";
constexpr double kRippleFadeOut = 2, kRippleMediaStop = 2.19;
constexpr float kRippleSoundShare = 0.7f;

constexpr std::int32_t kWhite = 0xFFFFFF;
// A flash is never narrower than this share of its transition.
constexpr float kMinFlashWidth = 0.05f;

constexpr std::int32_t kRuns = 6;
// Slots that follow each watery dissolve.
constexpr std::int32_t kRunLengths[] = {3, 4, 5};
// Ripple masks in a row.
constexpr std::int32_t kGroupSizes[] = {2, 3};
// What stands between two groups.
enum Separator : std::int32_t { kFadeSeparator = 0, kFlashSeparator = 1 };
constexpr std::int32_t kSeparators[] = {kFadeSeparator, kFadeSeparator, kFlashSeparator, kFlashSeparator,
                                        kFlashSeparator};
constexpr std::int32_t kRippleMask = 119;
constexpr float kRippleBorderWidth = 0.0f;
constexpr float kRippleBorderSoftness = 0.1f;

constexpr float kTransitionLengthScale = 1.0f;
constexpr float kMinShotBeats = 0.6f;
constexpr TypePoint kTransitionTypeCurve[] = {
    {0.0f, constr::kTransitionType}, {0.65f, constr::kCutType}, {1.0f, constr::kCutType}};
// Intensity to the transition's length in beats.
constexpr CurvePoint kTransitionLengthCurve[] = {{0.0f, 2.0f}, {1.0f, 1.5f}};

// ---- the overlay animations

constexpr const char* kIntro = "001";
constexpr const char* kOutro = "019";
// Middle entries "002" to "018".
constexpr std::int32_t kFirstMiddle = 2;
constexpr std::int32_t kMiddleCount = 17;
constexpr std::int32_t kMiddlePasses = 3;

constexpr const WCHAR* kBubbleFile = u"bubble-short-2.15.mp3";

// Sounds of tables of their own. Times are s.ff in every column; each table's
// unit is the animation's own length.
const SoundFX::Row kBubblesAndFishSounds[] = {
    // file, start, fade-in, fade-out, end, media start, media stop, rate exponent, level
    {kBubbleFile, Sff(0.29), 0, Sff(0.15), Sff(1.15), 0, -1, 0, bubbleLevel},
    {kBubbleFile, Sff(6), 0, Sff(0.2), Sff(6.21), 0, -1, 0, bubbleLevel},
    {u"blue-fish-eat-octopus-2.15.mp3", Sff(8.13), 0, 0, -1, 0, Sff(2.15), 0, fishLevel},
};
const SoundFX::Row kDolphinSounds[] = {
    {u"dolphin-bounce-ball1-1.06.mp3", Sff(5.19), 0, 0, -1, 0, Sff(1.06), 0, dolphinLevel},
    {u"dolphin-bounce-ball2-1.07.mp3", Sff(7.22), 0, 0, -1, 0, Sff(1.07), 0, dolphinLevel},
};
const SoundFX::Row kStarfishSounds[] = {
    {u"star-fish-act-7.23.mp3", Sff(4.26), 0, 0, -1, 0, Sff(7.23), 0, starfishLevel},
    {kBubbleFile, Sff(6.04), 0, Sff(0.14), Sff(6.2), 0, -1, 0, bubbleLevel},
};

// An entry's sound: a table of its own, or one bubble (MakeBubbleSound).
struct EntrySounds {
  const char* entry;
  double unit;  // s.ff
  std::span<const SoundFX::Row> rows;
  double bubbleStart, bubbleEnd;  // s.ff, for an entry without rows
};
// In the order they are attached.
const EntrySounds kEntrySounds[] = {
    {"003", 11.02, kBubblesAndFishSounds, 0, 0},
    {"016", 12, kDolphinSounds, 0, 0},
    {"001", 5.15, {}, 0.15, 1.0},
    {"007", 6.07, {}, 1.11, 1.28},
    {"009", 6.27, {}, 1.23, 2.11},
    {"010", 6.27, {}, 1.22, 2.11},
    {"012", 7.15, {}, 2.05, 2.25},
    {"013", 5.25, {}, 0.21, 1.07},
    {"017", 5.15, {}, 0.12, 0.29},
    {"018", 11.02, kStarfishSounds, 0, 0},
};
// A bubble fades out over this share of its time.
constexpr float kBubbleFadeOutShare = 0.8f;

// Intensity to the animations' playing speed.
constexpr CurvePoint kSpeedCurve[] = {{0.0f, 0.5f}, {0.15f, 1.0f}, {0.65f, 1.0f}, {1.0f, 1.5f}};

// A keyframe block of the one float property `name`.
ParamKeyframes FloatBlock(const char* name) { return ParamKeyframes(ParamKeyframes::kFloat, {name}); }

}  // namespace

Kids1::Kids1() : progressKeyframes(FloatBlock("Progress")) {
  nameTable_.SetTable(kNames);
  descriptionTable_.SetTable(kDescriptions);
  offsetMappings["OffsetX"].Set(kOffsetXMapping, 0.0, 1.0, 0.0, 1.0);
  offsetMappings["OffsetY"].Set(kOffsetYMapping, 0.0, 1.0, 0.0, 1.0);
  progressKeyframes.AddJumpKeyframe(0.0f, {0.0f});
  progressKeyframes.AddInterpolatedKeyframe(1.0f, {1.0f});
}

Kids1::~Kids1() = default;

void Kids1::SetupStyle() {
  gpuEffectLevel = QueryGpuEffectLevel(kVertexShaderMajor, kVertexShaderMinor, kPixelShaderMajor, kPixelShaderMinor);
  cutPointSelector_->SetCutPattern(kCutPattern);
  cutPointSelector_->SetLengthFactorCurve(kCutLengthFactorCurve);
  mediaSelector_->SetTargetRanges(kTargetRanges);
  mediaSelector_->SetSecondTargetValues(kSecondTargetValues);
  BuildTransitionList();
}

float Kids1::RandomIn(float low, float high) {
  return low + static_cast<float>(std::rand() & 0xFF) * (high - low) / 256.0f;
}

void Kids1::RandomSoundVariation(float& pitch, float& level) {
  pitch = RandomIn(-1.0f, 1.0f) / 12.0f;
  const float decibels = RandomIn(splashMinDb, splashMaxDb);
  level = static_cast<float>(DecibelToPowerRatio(decibels));
}

std::shared_ptr<destl::EffectParam> Kids1::MakeRippleMaskEffect(std::int32_t mask, float borderWidth,
                                                                float borderSoftness, float offsetX, float offsetY,
                                                                float mix, float pitch, float level) const {
  auto wipe = std::make_shared<MPEffectParam>(destl::outside::SmpteWipe::kClsid, MPEffectParam::kPlainTransition);
  wipe->SetInt("MaskNum", mask);
  wipe->SetFloat("OffsetX", offsetX);
  wipe->SetFloat("OffsetY", offsetY);
  // Toward zero, as the wipe's pixel sizes always were.
  wipe->SetInt("BorderWidth", static_cast<LONG>(borderWidth * kBorderScale));
  wipe->SetInt("BorderSoftness", static_cast<LONG>(borderSoftness * kBorderScale));
  wipe->SetMappings(offsetMappings);

  const SoundFX::Row splash[] = {
      {kSplashFile, 0, 0, Sff(kSplashFadeOut), Sff(kSplashEnd), 0, Sff(kSplashMediaStop), pitch, level}};
  wipe->AttachSoundFX(SoundFX::Create(StylePath(kSoundFolder), Sff(kSplashUnit), splash));

  // The tint rises to `mix` at the middle and is gone at the end.
  MPEffectParam tint(ColourMix::kClsid, MPEffectParam::kEffect);
  tint.SetInt("Color", kRippleTint);
  ParamKeyframes tintMix = FloatBlock("VideoColorMix");
  tintMix.AddJumpKeyframe(0.0f, {0.0f});
  tintMix.AddInterpolatedKeyframe(0.15f, {0.0f});
  tintMix.AddInterpolatedKeyframe(0.35f, {mix / 2});
  tintMix.AddInterpolatedKeyframe(0.5f, {mix});
  tintMix.AddInterpolatedKeyframe(1.0f, {0.0f});
  tint.AddKeyframes(tintMix);
  wipe->AddChild(tint);

  if (gpuEffectLevel >= kShadeworkLevel) {
    MPEffectParam waves(destl::clsids::kGPUDrivenEffects, MPEffectParam::kPlainEffect);
    waves.AddKeyframes(progressKeyframes);
    waves.SetString("FxType", "many_ripple_waves");
    waves.SetFloat("CenterX", offsetX);
    waves.SetFloat("CenterY", offsetY);
    waves.SetInt("Randomize", 0);
    waves.SetFloat("WavesAmplitude", kWavesAmplitude);
    wipe->AddChild(waves);
  }
  return wipe;
}

void Kids1::AddRippleMask(std::int32_t mask, float borderWidth, float borderSoftness) {
  // Every draw has its own statement: the order of the draws is the list.
  const std::int32_t r = std::rand();
  const float mix = RandomIn(0.15f, 0.3f);
  float pitch = 0, level = 0;
  RandomSoundVariation(pitch, level);
  // An odd r starts the ripple on the left or right edge, an even one on the
  // top or bottom edge; the other coordinate is drawn.
  const float edge = (r & 2) == 0 ? 0.5f : -0.5f;
  float offsetX = edge, offsetY = edge;
  if (r & 1)
    offsetY = RandomIn(-0.5f, 0.5f);
  else
    offsetX = RandomIn(-0.5f, 0.5f);
  transitionSelector_->AddTransition(
      MakeRippleMaskEffect(mask, borderWidth, borderSoftness, offsetX, offsetY, mix, pitch, level));
}

std::shared_ptr<destl::EffectParam> Kids1::MakeWateryDissolve(float bumpiness, float rippleStart, float rippleMiddle,
                                                              float rippleEnd) const {
  if (gpuEffectLevel < kShadeworkLevel) return std::make_shared<destl::TransParam>(destl::TransParam::kFade);

  auto dissolve =
      std::make_shared<MPEffectParam>(destl::clsids::kGPUDrivenTransitions, MPEffectParam::kPlainTransition);
  dissolve->AddKeyframes(progressKeyframes);
  dissolve->SetString("TxType", "watery_dissolve");
  dissolve->SetWideString("BumpFileName", StylePath(kBumpMap));
  dissolve->SetFloat("Bumpiness", bumpiness);
  ParamKeyframes ripple = FloatBlock("RippleAmount");
  ripple.AddJumpKeyframe(0.0f, {rippleStart});
  ripple.AddInterpolatedKeyframe(0.5f, {rippleMiddle});
  ripple.AddInterpolatedKeyframe(1.0f, {rippleEnd});
  dissolve->AddKeyframes(ripple);

  // The pitch is drawn, as the level is, and left unused.
  float pitch = 0, level = 0;
  RandomSoundVariation(pitch, level);
  const SoundFX::Row sound[] = {
      {kRippleFile, 0, 0, Sff(kRippleFadeOut), -1, 0, Sff(kRippleMediaStop), 0, kRippleSoundShare * level}};
  dissolve->AttachSoundFX(SoundFX::Create(StylePath(kSoundFolder), Sff(kRippleUnit), sound));
  return dissolve;
}

std::shared_ptr<destl::EffectParam> Kids1::MakeColourFlash(std::int32_t colour, float peak, float width) const {
  auto flash = std::make_shared<MPEffectParam>(ColourMix::kClsid, MPEffectParam::kTransition);
  flash->SetInt("Color", colour);
  // The picture switches to the incoming clip at the middle.
  ParamKeyframes input = FloatBlock("InputMix");
  input.AddJumpKeyframe(0.0f, {0.0f});
  input.AddJumpKeyframe(0.5f, {1.0f});
  input.AddJumpKeyframe(1.0f, {1.0f});
  flash->AddKeyframes(input);
  // The flash, d wide, rises to a quarter over its outer half and to the
  // peak at the middle.
  const float d = std::max(width, kMinFlashWidth);
  const float h = d / 2;
  ParamKeyframes flashMix = FloatBlock("VideoColorMix");
  flashMix.AddJumpKeyframe(0.0f, {0.0f});
  flashMix.AddJumpKeyframe((1 - d) / 2, {0.0f});
  flashMix.AddInterpolatedKeyframe((1 - h) / 2, {peak / 4});
  flashMix.AddInterpolatedKeyframe(0.5f, {peak});
  flashMix.AddInterpolatedKeyframe((1 + h) / 2, {peak / 4});
  flashMix.AddInterpolatedKeyframe((1 + d) / 2, {0.0f});
  flashMix.AddInterpolatedKeyframe(1.0f, {0.0f});
  flash->AddKeyframes(flashMix);
  return flash;
}

std::shared_ptr<destl::EffectParam> Kids1::MakeWhiteFlash() const {
  const float width = RandomIn(0.4f, 0.55f);
  const float peak = RandomIn(0.8f, 1.0f);
  return MakeColourFlash(kWhite, peak, width);
}

std::shared_ptr<SoundFX> Kids1::MakeBubbleSound(double unit, double start, double end, float level) const {
  const float from = Sff(start), to = Sff(end);
  const SoundFX::Row bubble[] = {{kBubbleFile, from, 0, kBubbleFadeOutShare * (to - from), to, 0, -1, 0, level}};
  return SoundFX::Create(StylePath(kSoundFolder), Sff(unit), bubble);
}

void Kids1::BuildTransitionList() {
  const auto fade = std::make_shared<destl::TransParam>(destl::TransParam::kFade);
  for (std::int32_t run = 0; run < kRuns; ++run) {
    // Every draw has its own statement: the order of the draws is the list.
    const float rippleEnd = RandomIn(0.4f, 0.6f);
    const float rippleMiddle = RandomIn(0.7f, 0.9f);
    const float rippleStart = RandomIn(0.4f, 0.6f);
    const float bumpiness = RandomIn(0.0f, 0.1f);
    transitionSelector_->AddTransition(MakeWateryDissolve(bumpiness, rippleStart, rippleMiddle, rippleEnd));

    const std::int32_t slots = kRunLengths[std::rand() % std::size(kRunLengths)];
    for (std::int32_t filled = 0; filled < slots;) {
      const std::int32_t group = std::min(kGroupSizes[std::rand() & 1], slots - filled);
      for (std::int32_t m = 0; m < group; ++m) AddRippleMask(kRippleMask, kRippleBorderWidth, kRippleBorderSoftness);
      filled += group;
      if (filled >= slots) break;
      if (kSeparators[std::rand() % std::size(kSeparators)] == kFadeSeparator)
        transitionSelector_->AddTransition(fade);
      else
        transitionSelector_->AddTransition(MakeWhiteFlash());
      filled += 1;
    }
  }
  transitionSelector_->SetLengthScale(kTransitionLengthScale);
  transitionSelector_->SetMinShotBeats(kMinShotBeats);
  transitionSelector_->SetTypeCurve(kTransitionTypeCurve);
  transitionSelector_->SetLengthCurve(kTransitionLengthCurve);
}

void Kids1::SetupCompositors(IZRAppInfo* appInfo, ShotList& segments, ShotList& media, EffectList& transitions,
                             EffectList& effects, SpanList& effectSpans, SegmentIndexList& effectSegments) {
  GenericStyle::SetupCompositors(appInfo, segments, media, transitions, effects, effectSpans, effectSegments);
  MooSequencer sequencer(StylePath(nullptr));
  ConfigureOverlays(sequencer);
  sequencer.Sequence(appInfo, segments, effects, effectSpans, effectSegments);
}

void Kids1::ConfigureOverlays(MooSequencer& sequencer) const {
  const std::u16string soundFolder = StylePath(kSoundFolder);
  for (const EntrySounds& sounds : kEntrySounds) {
    sequencer.AttachSoundFX(sounds.entry,
                            sounds.rows.empty()
                                ? MakeBubbleSound(sounds.unit, sounds.bubbleStart, sounds.bubbleEnd, bubbleLevel)
                                : SoundFX::Create(soundFolder, Sff(sounds.unit), sounds.rows));
  }
  sequencer.SetIntro(std::array{PlainEntry(kIntro)});
  sequencer.SetOutro(std::array{PlainEntry(kOutro)});
  AddShuffledMiddlePasses(sequencer, kFirstMiddle, kMiddleCount, kMiddlePasses);
  sequencer.SetSpeedCurve(kSpeedCurve);
}
