#include "styles/Playset4/Kids4.h"

#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/construct/BoundaryTightening.h"
#include "engine/construct/TransferCurve.h"
#include "engine/effects/MooSequencer.h"
#include "styles/Playset4/FlashParam.h"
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
    {0x0406, "Tegneseriehelte"},
    {0x0407, "Comic-Helden"},
    {0x0409, "Comic Heroes"},
    {0x0C0A, "Héroes de cómic"},
    {0x040B, "Sarjakuvasankarit"},
    {0x040C, "Héros de BD"},
    {0x0410, "Eroi dei fumetti"},
    {0x0411, "コミックヒーロー"},
    {0x0412, "만화 영웅"},
    {0x0413, "Stripsterren"},
    {0x0414, "Tegneseriehelter"},
    {0x0816, "Heróis da banda desenhada"},
    {0x0416, "Heróis dos quadrinhos"},
    {0x041D, "Seriehjältar"},
    {0x0804, "漫画英雄"},
    {0x0404, "漫畫英雄"},
    {0, ""},
};

constexpr LocalizedStringRow kDescriptions[] = {
    {0x0406, "Superhelte, pirater og drager springer gennem tegneseriescener med klare glimt i takt med musikken."},
    {0x0407, "Superhelden, Piraten und Drachen springen durch Comic-Szenen, mit hellen Blitzen im Takt."},
    {0x0409, "Superheroes, pirates and dragons leap through comic-strip scenes, with bright flashes on the beat."},
    {0x0C0A, "Superhéroes, piratas y dragones saltan por escenas de cómic, con destellos al ritmo de la música."},
    {0x040B,
     "Supersankarit, merirosvot ja lohikäärmeet loikkivat sarjakuvakohtausten läpi, ja välähdykset seuraavat rytmiä."},
    {0x040C,
     "Des super-héros, des pirates et des dragons bondissent dans des scènes de bande dessinée, avec des éclairs en "
     "rythme."},
    {0x0410, "Supereroi, pirati e draghi saltano tra scene a fumetti, con lampi di luce a tempo."},
    {0x0411, "スーパーヒーローや海賊、ドラゴンがマンガ風のシーンを駆け抜け、リズムに合わせて光がはじけます。"},
    {0x0412, "슈퍼히어로와 해적, 용이 만화 같은 장면을 누비고, 박자에 맞춰 빛이 번쩍입니다."},
    {0x0413, "Superhelden, piraten en draken springen door stripscènes, met felle flitsen op de maat."},
    {0x0414, "Superhelter, pirater og drager hopper gjennom tegneseriescener, med klare glimt i takt."},
    {0x0816, "Super-heróis, piratas e dragões saltam por cenas de banda desenhada, com clarões ao ritmo da música."},
    {0x0416, "Super-heróis, piratas e dragões saltam por cenas de quadrinhos, com flashes no ritmo da música."},
    {0x041D, "Superhjältar, pirater och drakar hoppar genom seriescener, med klara blixtar i takt."},
    {0x0804, "超级英雄、海盗和恶龙跃过漫画场景，闪光随节拍亮起。"},
    {0x0404, "超級英雄、海盜和惡龍躍過漫畫場景，閃光隨節拍亮起。"},
    {0, ""},
};

// ---- sound levels, set when the module loads

constexpr float kBaseLevelDb = -6.0f;
const float kids4Level = static_cast<float>(DecibelToPowerRatio(kBaseLevelDb));
const float robotLevel = static_cast<float>(DecibelToPowerRatio(kBaseLevelDb - 2.0f));
const float carpetLevel = static_cast<float>(DecibelToPowerRatio(kBaseLevelDb - 1.5f));
const float heroLevel = static_cast<float>(DecibelToPowerRatio(kBaseLevelDb - 1.0f));

// Seconds of an "s.ff" time (seconds and frames at 30 a second).
float Sff(double secondsAndFrames) { return static_cast<float>(SmpteToSeconds(secondsAndFrames)); }

// ---- the setup hook

constexpr float kTempo = 110.0f;
constexpr float kCutPattern[] = {6.0f, 4.0f, 4.0f, 3.5f, 6.5f, 4.0f, 6.0f, 8.0f, 2.5f, 3.5f, 4.0f};
// Intensity to a factor on the cut length.
constexpr CurvePoint kCutLengthFactorCurve[] = {{0.0f, 2.0f}, {0.2f, 2.0f}, {0.8f, 1.0f}, {1.0f, 1.0f}};
// Every boundary is a transition candidate.
constexpr TypePoint kTransitionTypeCurve[] = {{0.0f, constr::kTransitionType}, {1.0f, constr::kTransitionType}};
// Intensity to the transition's length in beats.
constexpr CurvePoint kTransitionLengthCurve[] = {{0.0f, 3.0f}, {1.0f, 2.0f}};
// (low 1, low 2, high 1, high 2).
constexpr float kTargetRanges[] = {0.8f, -1.0f, 1.0f, -1.0f};
// Intensity to a factor on a shot's wanted length.
constexpr CurvePoint kShotFactorCurve[] = {{0.0f, 0.5f}, {0.4f, 1.0f}, {0.75f, 1.0f}, {1.0f, 1.0f}};
constexpr float kLengthScale = 1.0f;
constexpr float kMinShotBeats = 0.0f;
constexpr double kFlashesPerMinute = 15.0;
constexpr double kFlashSizeScale = 0.2;

// ---- the animations

// An animation of the cycle, its filter, the acceptable ratios of placed to
// natural length, and the transition animation that ends its run.
struct CycleRow {
  const char* entry;
  Kids4::FilterMode mode;
  double shortest;
  double longest;
  const char* transition;
};
constexpr auto kGrain = Kids4::kGrainFilter;
constexpr auto kComic = Kids4::kComicFilter;
constexpr CycleRow kCycle[] = {
    {"000", kComic, 0.6, 1.1, "000t"},  {"001", kComic, 0.8, 1.1, "001t"},  {"002", kComic, 0.75, 1.1, "002t"},
    {"003", kComic, 0.8, 1.1, "003t"},  {"004", kComic, 0.8, 1.1, "004t"},  {"005", kComic, 0.5, 1.1, "005t"},
    {"006", kComic, 0.1, 10, "006t"},   {"007", kGrain, 0.8, 1.1, "007t"},  {"008", kComic, 0.7, 1.1, "008t"},
    {"009", kComic, 0.1, 10, "009t"},   {"010", kComic, 0.8, 1.1, "010t"},  {"011", kComic, 0.1, 10, "011t"},
    {"012", kComic, 0.1, 10, "012t"},   {"013", kComic, 0.1, 10, "013t"},   {"014", kComic, 0.85, 1.1, "014t"},
    {"015", kComic, 0.85, 1.1, "015t"}, {"016", kComic, 0.1, 10, "015t"},
};
constexpr std::size_t kCycleLength = std::size(kCycle);
// The animation of the run that holds the last segment before the end.
constexpr std::size_t kLastRun = kCycleLength - 1;
constexpr const char* kEndAnimation = "017_end";
// The end animation covers at least this share of its length.
constexpr double kEndShare = 0.8;
// A run grows while one more segment scores no worse than this below the fit without it.
constexpr double kGrowthTolerance = 0.01;
// An overlap kept below this becomes a cut.
constexpr double kShortestOverlap = 0.05;

// Each sound table's unit is its animation's length; the times are s.ff
// unless a comment says plain seconds.
const SoundFX::Row kFunnySounds[] = {
    // file, start, fade-in, fade-out, end, media start, media stop, rate exponent, level
    {u"000-funny-sound-2.04.mp3", Sff(4.01), 0, 0, -1, 0, Sff(2.04), 0, kids4Level},
};
const SoundFX::Row kHorseSounds[] = {
    {u"001-horse-4.00.mp3", Sff(2.24), 0, 0, -1, 0, Sff(4), 0, kids4Level},
};
const SoundFX::Row kReversedRobotSounds[] = {
    {u"002-robot2-reversed-3.04.mp3", Sff(4.26), 0, 0, -1, 0, Sff(3.05), 0, kids4Level},
};
const SoundFX::Row kFrogSounds[] = {
    {u"003-frog-8.01.mp3", 0, 0, 0, -1, 0, Sff(8.01), 0, kids4Level},
};
const SoundFX::Row kSuperheroSounds[] = {
    {u"004-superhero-8.01.mp3", Sff(4.26), Sff(0.24), Sff(0.24), -1, 0, Sff(8.01), 0, kids4Level},
};
const SoundFX::Row kMetalDoorSounds[] = {
    {u"004t-metal-door-2.01.mp3", Sff(2.12), 0, 0, Sff(3.12), 0, -1, 0, kids4Level},
};
const SoundFX::Row kRobotSounds[] = {
    {u"005-robot1-5.08.mp3", Sff(1), 0, 0, -1, 0, Sff(5.08), 0, robotLevel},
};
const SoundFX::Row kGenieSounds[] = {
    {u"007-fat-genie-7.03.mp3", 0, 0, 0, Sff(5.06), 0, -1, 0, kids4Level},
};
const SoundFX::Row kPirateSounds[] = {
    {u"008-pirate-5.02.mp3", 0, Sff(0.2), Sff(0.2), Sff(5.2), 0, -1, 0, kids4Level},
};
// Fades in plain seconds.
const SoundFX::Row kEndWooshSounds[] = {
    {u"017_end-end-woosh-7.00.mp3", 0, 0.15f, 0.15f, Sff(1), 0, -1, 0, kids4Level},
};
// Start, fades and end in plain seconds.
const SoundFX::Row kCarpetSounds[] = {
    {u"012t-aladdin-flying-carpet-3.15.mp3", -0.1f, 0.15f, 0.15f, 1.2f, 0, -1, 0, carpetLevel},
};
const SoundFX::Row kHeroTransitionSounds[] = {
    {u"004-superhero-8.01.mp3", -0.1f, 0.15f, 0.15f, 1.2f, 0, -1, 0, heroLevel},
};
const SoundFX::Row kChangeSounds[] = {
    {u"change-0.27.mp3", Sff(2.2), 0, 0, -1, 0, Sff(0.27), 0, kids4Level},
    {u"change-0.27.mp3", Sff(4.2), 0, 0, -1, 0, Sff(0.27), 0, kids4Level},
    {u"change-0.27.mp3", Sff(6.2), 0, 0, -1, 0, Sff(0.27), 0, kids4Level},
};
const SoundFX::Row kDragonSounds[] = {
    {u"015-dragon-blowing-0.23.mp3", Sff(2), 0, 0, -1, 0, Sff(0.23), 0, kids4Level},
    {u"change-0.27.mp3", Sff(4.04), 0, 0, -1, 0, Sff(0.27), 0, kids4Level},
    {u"change-0.27.mp3", Sff(7), 0, 0, -1, 0, Sff(0.27), 0, kids4Level},
};
const SoundFX::Row kComicalDragonSounds[] = {
    {u"014-comical-dragon-3.15.mp3", Sff(1.27), 0, 0, Sff(10), 0, -1, 0, kids4Level},
    {u"014-magic-lamp-sliding-1.04.mp3", Sff(14.24), 0, 0, -1, 0, Sff(1.04), 0, kids4Level},
    {u"014-anvil-fall-01-1.03.mp3", Sff(21.2), 0, Sff(0.1), Sff(23.28), 0, -1, 0, kids4Level},
    {u"014-anvil-fall-02-2.11.mp3", Sff(23.29), 0, Sff(0.1), -1, 0, Sff(2.2), 0, kids4Level},
};

struct EntrySounds {
  const char* entry;
  float unit;  // seconds
  std::span<const SoundFX::Row> rows;
};
// In the order they are attached.
const EntrySounds kEntrySounds[] = {
    {"000", Sff(7.1), kFunnySounds},
    {"001", Sff(7.12), kHorseSounds},
    {"002", Sff(20.25), kReversedRobotSounds},
    {"003", 1.0f, kFrogSounds},  // plain seconds
    {"004", Sff(23.1), kSuperheroSounds},
    {"004t", Sff(3.15), kMetalDoorSounds},
    {"005", Sff(8.22), kRobotSounds},
    {"007", Sff(9), kGenieSounds},
    {"008", Sff(6.05), kPirateSounds},
    {kEndAnimation, Sff(1), kEndWooshSounds},
    {"012t", Sff(1), kCarpetSounds},
    {"013t", Sff(1), kHeroTransitionSounds},
    {"010", Sff(8.02), kChangeSounds},
    {"015", Sff(9.2), kDragonSounds},
    {"014", Sff(32.12), kComicalDragonSounds},
};

// The two filters under the runs; each is one object shared by all its entries.
constexpr CLSID kCartoon = destl::outside::ArtisticFilter::kCartoon;
// The image effect's "GrainyGray".
constexpr LONG kGrainyGrayEffectType = 16;

// The entries of one construction: what a run of the cycle is laid with,
// made from the style folder's files.
struct CycleEntry {
  Kids4::Animation animation;
  const char* transition;
  float transitionLength;  // seconds; -1 when its file cannot be read
};

// Lays the end region and the runs over one construction's lists, appending
// to the hook's output lists. An animation whose file cannot be read is not
// laid, and a run of it does not grow.
class RunPlacement {
 public:
  RunPlacement(MooSequencer& sequencer, ShotList& segments, ShotList& media, EffectList& transitions,
               EffectList& effects, SpanList& spans, SegmentIndexList& segmentIndices)
      : sequencer_(sequencer), segments_(segments), media_(media), transitions_(transitions), effects_(effects),
        spans_(spans), segmentIndices_(segmentIndices) {
    for (const CycleRow& row : kCycle) {
      const Kids4::Animation animation{row.entry, sequencer.GetEntryValue(row.entry), row.mode,
                                       std::log(row.shortest), std::log(row.longest)};
      cycle_.push_back({animation, row.transition, -1.0f});
    }
    for (CycleEntry& entry : cycle_) entry.transitionLength = sequencer.GetEntryValue(entry.transition);
    endLength_ = sequencer.GetEntryValue(kEndAnimation);
    grain_->SetInt("EffectType", kGrainyGrayEffectType);
  }

  // The end region, then the runs before it.
  void Place() {
    if (segments_.empty()) return;
    std::size_t last = 0;
    if (EndRegion(last)) Runs(last);
  }

 private:
  double Start(std::size_t k) const { return segments_[k].start; }
  double End(std::size_t k) const { return segments_[k].end; }

  void Append(std::shared_ptr<destl::EffectParam> effect, double start, double stop, std::int32_t index) {
    effects_.push_back(std::move(effect));
    spans_.emplace_back(static_cast<float>(start), static_cast<float>(stop));
    segmentIndices_.push_back(index);
  }
  void Filter(Kids4::FilterMode mode, std::size_t k) {
    Append(mode == Kids4::kGrainFilter ? grain_ : comic_, Start(k), End(k), static_cast<std::int32_t>(k));
  }
  // The animation of the style folder, when its file could be read.
  std::shared_ptr<MPEffectParam> MooEffect(const std::string& name, float length, std::int32_t form) {
    if (!(length > 0)) return nullptr;
    return sequencer_.MakeMooEffect(name, form, false);
  }

  // Lays the comic filter over the last segments that give the end animation
  // room for most of its length, and the end animation over them from the end
  // of the first; the whole movie when no segments do. `last` is that first
  // segment; false when no run is left before it.
  bool EndRegion(std::size_t& last) {
    const std::size_t n = segments_.size();
    const double movieEnd = End(n - 1);
    std::size_t j = n - 1;
    double endStart = Start(0);
    bool runs = false;
    while (j > 0 && !runs) {
      --j;
      runs = movieEnd - End(j) >= kEndShare * endLength_;
    }
    if (runs) endStart = End(j);
    for (std::size_t k = j; k < n; ++k) Filter(Kids4::kComicFilter, k);
    if (auto closing = MooEffect(kEndAnimation, endLength_, MooSequencer::kEffectForm))
      Append(std::move(closing), endStart, movieEnd, -1);
    last = j;
    return runs;
  }

  // Runs over segments 0 to `last` through the cycle; the run that holds
  // `last` plays the last animation.
  void Runs(std::size_t last) {
    std::size_t c = 0;
    double runStart = Start(0);
    std::size_t first = 0;
    for (std::size_t i = 0; i <= last; ++i) {
      const Kids4::Animation& current = cycle_[c].animation;
      // A run grows while one more segment fits its animation about as well.
      while (i < last && current.length > 0 &&
             Kids4::FitScore(current, Start(i + 2) - runStart) >
                 Kids4::FitScore(current, Start(i + 1) - runStart) - kGrowthTolerance) {
        Tighten(i);
        ++i;
      }
      const CycleEntry& entry = cycle_[i == last ? kLastRun : c];
      for (std::size_t k = first; k <= i; ++k) Filter(entry.animation.mode, k);
      if (auto played = MooEffect(entry.animation.name, entry.animation.length, MooSequencer::kEffectForm)) {
        if (End(i) > Start(i + 1)) {
          if (auto ending = MooEffect(entry.transition, entry.transitionLength, MooSequencer::kTransitionForm))
            transitions_[i] = std::move(ending);
        }
        Append(std::move(played), runStart, Start(i + 1), -1);
      }
      c = (c + 1) % kCycleLength;
      runStart = End(i);
      first = i + 1;
    }
  }

  // Shortens the overlap of segments i and i + 1 inside a run; a picture
  // keeps its media times, and an overlap that becomes a cut loses its
  // transition.
  void Tighten(std::size_t i) {
    ShotRecord& earlier = segments_[i];
    ShotRecord& later = segments_[i + 1];
    ShotRecord& earlierMedia = media_[i];
    ShotRecord& laterMedia = media_[i + 1];
    double laterStart = later.start, earlierEnd = earlier.end;
    double earlierMediaEnd = earlierMedia.end, laterMediaStart = laterMedia.start;
    const double overlap = Kids4::ReducedOverlap(earlierEnd - laterStart);
    Kids4::TightenBoundary(laterStart, earlierEnd, earlierMediaEnd, laterMediaStart, MediaRate(earlier, earlierMedia),
                           MediaRate(later, laterMedia), overlap);
    later.start = static_cast<float>(laterStart);
    earlier.end = static_cast<float>(earlierEnd);
    if (!earlierMedia.picture) earlierMedia.end = static_cast<float>(earlierMediaEnd);
    if (!laterMedia.picture) laterMedia.start = static_cast<float>(laterMediaStart);
    if (overlap < kShortestOverlap) transitions_[i] = nullptr;
  }

  // Media seconds per timeline second of a segment.
  static double MediaRate(const ShotRecord& segment, const ShotRecord& media) {
    return (media.end - media.start) / (segment.end - segment.start);
  }

  MooSequencer& sequencer_;
  ShotList& segments_;
  ShotList& media_;
  EffectList& transitions_;
  EffectList& effects_;
  SpanList& spans_;
  SegmentIndexList& segmentIndices_;
  std::vector<CycleEntry> cycle_;
  float endLength_ = -1;
  const std::shared_ptr<MPEffectParam> comic_ = std::make_shared<MPEffectParam>(kCartoon, MPEffectParam::kPlainEffect);
  const std::shared_ptr<MPEffectParam> grain_ = std::make_shared<MPEffectParam>(destl::outside::ImageEffect::kClsid);
};

}  // namespace

Kids4::Kids4() {
  nameTable_.SetTable(kNames);
  descriptionTable_.SetTable(kDescriptions);
}

void Kids4::SetupStyle() {
  defaultTempo_ = kTempo;
  cutPointSelector_->SetCutPattern(kCutPattern);
  cutPointSelector_->SetLengthFactorCurve(kCutLengthFactorCurve);
  transitionSelector_->SetTypeCurve(kTransitionTypeCurve);
  transitionSelector_->SetLengthCurve(kTransitionLengthCurve);
  mediaSelector_->SetTargetRanges(kTargetRanges);
  cutPointSelector_->SetShotFactorCurve(kShotFactorCurve);
  transitionSelector_->AddTransition(std::make_shared<destl::TransParam>(destl::TransParam::kFade));
  transitionSelector_->SetLengthScale(kLengthScale);
  transitionSelector_->SetMinShotBeats(kMinShotBeats);

  oneOffComp_->SetEventsPerMinute(kFlashesPerMinute);
  auto flash = std::make_shared<destl::FlashParam>();
  flash->SetColourEnabled(false);
  flash->SetSizeScale(kFlashSizeScale);
  oneOffComp_->AddCandidate(std::move(flash));
}

void Kids4::SetupCompositors(IZRAppInfo* appInfo, ShotList& segments, ShotList& media, EffectList& transitions,
                             EffectList& effects, SpanList& effectSpans, SegmentIndexList& effectSegments) {
  BuildSequences(appInfo, segments, media, transitions, effects, effectSpans, effectSegments);
}

void Kids4::AttachSounds(MooSequencer& sequencer) const {
  const std::u16string soundFolder = StylePath(u"sfx/");
  for (const EntrySounds& sounds : kEntrySounds)
    sequencer.AttachSoundFX(sounds.entry, SoundFX::Create(soundFolder, sounds.unit, sounds.rows));
}

double Kids4::FitScore(const Animation& entry, double placedLength) {
  if (!(placedLength > 0)) return -std::numeric_limits<double>::infinity();
  constexpr double e = 0.0001;
  const double logRatio = std::log(placedLength / entry.length);
  const double c = entry.logShortest;
  const double d = entry.logLongest;
  if (logRatio < c + e) return 10 * (c - logRatio) / (c - e);
  if (logRatio > d - e) return -5 * (logRatio - d) / (d + e);
  return logRatio >= 0 ? (d - logRatio) / (d + e) : (c - logRatio) / (c - e);
}

double Kids4::ReducedOverlap(double overlap) { return constr::ReducedOverlap(overlap); }

void Kids4::TightenBoundary(double& laterStart, double& earlierEnd, double& earlierMediaEnd, double& laterMediaStart,
                            double earlierRate, double laterRate, double newOverlap) {
  constr::TightenBoundary(laterStart, earlierEnd, earlierMediaEnd, laterMediaStart, earlierRate, laterRate,
                          newOverlap);
}

void Kids4::BuildSequences(IZRAppInfo* appInfo, ShotList& segments, ShotList& media, EffectList& transitions,
                           EffectList& effects, SpanList& effectSpans, SegmentIndexList& effectSegments) {
  const std::size_t n = segments.size();
  if (media.size() < n || transitions.size() + 1 < n)
    throw std::out_of_range("Kids4: " + std::to_string(n) + " segments with " + std::to_string(media.size()) +
                            " media and " + std::to_string(transitions.size()) + " transitions");

  MooSequencer sequencer(StylePath(nullptr));
  RunPlacement placement(sequencer, segments, media, transitions, effects, effectSpans, effectSegments);
  AttachSounds(sequencer);
  placement.Place();

  // The engine's compositors see the changed segments; their entries go first.
  EffectList baseEffects;
  SpanList baseSpans;
  SegmentIndexList baseSegments;
  GenericStyle::SetupCompositors(appInfo, segments, media, transitions, baseEffects, baseSpans, baseSegments);
  effects.insert(effects.begin(), baseEffects.begin(), baseEffects.end());
  effectSpans.insert(effectSpans.begin(), baseSpans.begin(), baseSpans.end());
  effectSegments.insert(effectSegments.begin(), baseSegments.begin(), baseSegments.end());
}
