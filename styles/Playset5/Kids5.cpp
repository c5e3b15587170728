/*
 * Sets up Kids5: its localized names and descriptions, the tempo, cut and transition curves handed
 * to the selectors, the fourteen overlay animations with their sounds, and the slide transitions.
 * SetupStyle first clears every per-style list. BuildSequenceList then reads each entry through a
 * MooSequencer over the style folder, keeping one length and one effect per entry in kEntries
 * order. BuildSlideTransitions makes one effect per slide and repeats them into the thirteen-place
 * cycle. On each sequencer, all sounds are attached before any effect is made. The sound levels
 * are namespace constants, computed once when the module loads.
 */
#include "styles/Playset5/Kids5.h"

#include <array>
#include <span>
#include <string>

#include "engine/construct/TransferCurve.h"
#include "engine/effects/MooSequencer.h"
#include "timeline/MPEffectParam.h"
#include "timeline/SoundFX.h"
#include "timeline/StringUtil.h"
#include "timeline/TransParam.h"

namespace {

using constr::CurvePoint;
using constr::TypePoint;

// ---- names

constexpr LocalizedStringRow kNames[] = {
    {0x0406, "Borte-tit"},
    {0x0407, "Kuckuck"},
    {0x0409, "Peekaboo"},
    {0x0C0A, "Cucú"},
    {0x040B, "Kurkistus"},
    {0x040C, "Coucou"},
    {0x0410, "Cucù"},
    {0x0411, "いないいないばあ"},
    {0x0412, "까꿍"},
    {0x0413, "Kiekeboe"},
    {0x0414, "Titt-tei"},
    {0x0816, "Cucu"},
    {0x0416, "Achou!"},
    {0x041D, "Tittut"},
    {0x0804, "躲猫猫"},
    {0x0404, "躲貓貓"},
    {0, ""},
};

// Rows in the same language order as kNames, closed by the same zero row.
constexpr LocalizedStringRow kDescriptions[] = {
    {0x0406,
     "Vinduer åbner sig, rullegardiner går op, og scenerne glider ind, den ene lille historie efter den anden."},
    {0x0407,
     "Fenster gehen auf, Rollos rollen hoch und Szenen gleiten herein, eine kleine Geschichte nach der anderen."},
    {0x0409, "Windows open, blinds roll up and scenes slide in, one little story after another."},
    {0x0C0A, "Se abren ventanas, suben persianas y las escenas entran deslizándose, una pequeña historia tras otra."},
    {0x040B, "Ikkunat aukeavat, rullaverhot nousevat ja kohtaukset liukuvat esiin, pieni tarina toisensa perään."},
    {0x040C, "Les fenêtres s'ouvrent, les stores se lèvent et les scènes glissent, une petite histoire après l'autre."},
    {0x0410, "Si aprono finestre, si alzano tapparelle e le scene scorrono, una piccola storia dopo l'altra."},
    {0x0411, "窓が開き、ブラインドが上がり、シーンがすべり込む。小さなお話が次々と続きます。"},
    {0x0412, "창문이 열리고 블라인드가 올라가며 장면이 미끄러져 들어옵니다. 작은 이야기가 차례로 이어집니다."},
    {0x0413, "Ramen gaan open, rolgordijnen gaan omhoog en scènes schuiven binnen, het ene verhaaltje na het andere."},
    {0x0414, "Vinduer åpnes, rullegardiner går opp og scenene glir inn, den ene lille historien etter den andre."},
    {0x0816, "Abrem-se janelas, sobem estores e as cenas deslizam, uma pequena história atrás da outra."},
    {0x0416, "Janelas se abrem, persianas sobem e as cenas deslizam, uma pequena história depois da outra."},
    {0x041D,
     "Fönster öppnas, rullgardiner åker upp och scenerna glider in, den ena lilla berättelsen efter den andra."},
    {0x0804, "窗户打开，百叶窗卷起，场景滑入，一个个小故事接连上演。"},
    {0x0404, "窗戶打開，百葉窗捲起，場景滑入，一個個小故事接連上演。"},
    {0, ""},
};

// ---- sound levels, set when the module loads: steps below a base of -6 dB

constexpr float kBaseDb = -6.0f;
// Turns a level in decibels into the float power ratio that SoundFX rows carry; it is used only to
// build the level constants below.
float Level(float decibels) { return static_cast<float>(DecibelToPowerRatio(decibels)); }

// Each level is kBaseDb minus a step, so the bird sits at -9 dB and the first skateboard slide,
// the quietest, at -11 dB; blindLevel is also the level of every slide sound in
// BuildSlideTransitions.
const float blindLevel = Level(kBaseDb);               // "roll-up-blind" and the slides
const float catLevel = Level(kBaseDb - 2.0f);          // "cat-falling-down" of "010", "cat-tied-to-ballon"
const float fallingCatLevel = Level(kBaseDb - 1.5f);   // "cat-falling-down" of "005"
const float windowLevel = Level(kBaseDb - 1.0f);       // "window-open", "window2-open", "window2-close", "flower"
const float birdLevel = Level(kBaseDb - 3.0f);         // "bird"
const float firstSkateLevel = Level(kBaseDb - 5.0f);   // "skateboard-slide1"
const float secondSkateLevel = Level(kBaseDb - 4.0f);  // "skateboard-slide2"

// Seconds of an "s.ff" time (seconds and frames at 30 a second).
float Sff(double secondsAndFrames) { return static_cast<float>(SmpteToSeconds(secondsAndFrames)); }

// ---- the setup hook

constexpr float kTempo = 110.0f;
// Handed to the cut point selector in SetupStyle as the four-step pattern that the cuts follow.
constexpr float kCutPattern[] = {4.0f, 4.0f, 8.0f, 4.0f};
// Intensity to a factor on the cut length.
constexpr CurvePoint kCutLengthFactorCurve[] = {{0.0f, 2.0f}, {0.4f, 1.0f}, {0.6f, 1.0f}, {1.0f, 0.5f}};
// Every boundary is a transition candidate.
constexpr TypePoint kTransitionTypeCurve[] = {{0.0f, constr::kTransitionType}, {1.0f, constr::kTransitionType}};
// Intensity to the transition's length in beats.
constexpr CurvePoint kTransitionLengthCurve[] = {{0.0f, 2.0f}, {0.4f, 1.0f}, {1.0f, 1.0f}};
// (low 1, low 2, high 1, high 2).
constexpr float kTargetRanges[] = {0.8f, -1.0f, 1.0f, -1.0f};

// ---- the animations

// Entry 0 is the intro, 1 to 12 the middle cycle, 13 ("014") the end.
constexpr const char* kEntries[] = {"000", "001", "002", "003", "004", "005", "006",
                                    "007", "008", "009", "010", "011", "012", "014"};
// Indexes into kEntries: entry 1 opens the middle cycle, and entry 13 names file "014", since
// there is no "013"; SetupCompositors sums the lengths from endEntry_ onward to size the ending.
constexpr std::int32_t kFirstMiddleEntry = 1;
constexpr std::int32_t kEndEntry = 13;

// Sounds by entry. Every time is s.ff; each table's unit is the animation's
// own length; the media play from their start to their end.
const SoundFX::Row kBlindSounds[] = {
    // file, start, fade-in, fade-out, end, media start, media stop, rate exponent, level
    {u"roll-up-blind-2.01.mp3", Sff(1), 0, Sff(0.03), Sff(2.05), 0, -1, 0, blindLevel},
    {u"cat-falling-down-2.04.mp3", Sff(1.13), 0, Sff(0.03), Sff(2), 0, -1, 0, fallingCatLevel},
};
// Sff reads 2.24 as 2 s and 24 frames, so this sound ends 2.8 s into its animation.
const SoundFX::Row kWindowSounds[] = {
    {u"window-open-1.15.mp3", Sff(1.2), 0, Sff(0.03), Sff(2.24), 0, -1, 0, windowLevel},
};
// Two sounds on one animation; the closing one has no fade-out and ends at 5 s and 29 frames,
// about 5.97 s in.
const SoundFX::Row kSecondWindowSounds[] = {
    {u"window2-open-1.12.mp3", Sff(2.02), 0, Sff(0.03), Sff(2.23), 0, -1, 0, windowLevel},
    {u"window2-close-0.23.mp3", Sff(5.09), 0, 0, Sff(5.29), 0, -1, 0, windowLevel},
};
const SoundFX::Row kBirdSounds[] = {
    {u"bird-2.04.mp3", Sff(4), 0, Sff(0.15), Sff(6.15), 0, -1, 0, birdLevel},
};
// The only row on the intro "000", whose unit of 10 s is the longest in kEntrySounds.
const SoundFX::Row kFlowerSounds[] = {
    {u"flower-3.22.mp3", Sff(4), Sff(0.1), Sff(0.1), Sff(7), 0, -1, 0, windowLevel},
};
// The same file as the second row of kBlindSounds, but quieter (catLevel) and with a fade-in, on
// animation "010".
const SoundFX::Row kCatSounds[] = {
    {u"cat-falling-down-2.04.mp3", Sff(1.28), Sff(0.08), Sff(0.2), Sff(3), 0, -1, 0, catLevel},
};
const SoundFX::Row kBalloonSounds[] = {
    {u"cat-tied-to-ballon-1.23.mp3", Sff(1.02), Sff(0.08), Sff(2), Sff(4.11), 0, -1, 0, catLevel},
};
// Starts at the very start of animation "002", with no fade-in.
const SoundFX::Row kFirstSkateSounds[] = {
    {u"skateboard-slide1-1.26.mp3", 0, 0, Sff(0.1), Sff(2.04), 0, -1, 0, firstSkateLevel},
};
const SoundFX::Row kSecondSkateSounds[] = {
    {u"skateboard-slide2-1.20.mp3", Sff(0.03), 0, Sff(0.1), Sff(3.04), 0, -1, 0, secondSkateLevel},
};

// One animation's sounds: the entry they attach to, the animation's length as the unit of the
// rows' times, and the rows themselves.
struct EntrySounds {
  const char* entry;
  float unit;  // seconds
  // Views the namespace tables above, which last as long as the module.
  std::span<const SoundFX::Row> rows;
};
// In the order they are attached.
const EntrySounds kEntrySounds[] = {
    {"005", Sff(7), kBlindSounds},         {"004", Sff(7.15), kWindowSounds},   {"011", Sff(7.02), kSecondWindowSounds},
    {"007", Sff(6.2), kBirdSounds},        {"000", Sff(10), kFlowerSounds},     {"010", Sff(6.17), kCatSounds},
    {"009", Sff(7.15), kBalloonSounds},    {"002", Sff(8.1), kFirstSkateSounds}, {"003", Sff(7), kSecondSkateSounds},
};

// ---- the slides

enum Slide { kLeft, kRight, kUp, kDown };
// A slide: the animation file that becomes the transition, and the sound laid over it.
struct SlideRow {
  const char* animation;
  const WCHAR* sound;
};
// Indexed by Slide, so the row order must match the enum; left and right use the same sound file.
constexpr SlideRow kSlides[] = {
    {"trans/slide-left", u"slide-left-short-1.23.mp3"},
    {"trans/slide-right", u"slide-left-short-1.23.mp3"},
    {"trans/slide-up", u"slide-up-2.01.mp3"},
    {"trans/slide-down", u"slide-down-1.15.mp3"},
};
// A slide's sound over the whole slide, as fractions of it.
constexpr float kSlideSoundFade = 0.1f;
constexpr float kSlideSoundEnd = 1.0f;
// Thirteen places, one per block end; SegmentMerge walks it with slideIndex_ and goes back to the
// first place after the last, so the fourteenth slide is kDown again.
constexpr Slide kSlideCycle[] = {kDown, kDown, kLeft, kDown, kDown, kDown, kLeft,
                                 kUp,   kUp,   kUp,   kRight, kUp,  kRight};

}  // namespace

// Only the localized tables are set here; everything else is built by SetupStyle.
Kids5::Kids5() {
  nameTable_.SetTable(kNames);
  descriptionTable_.SetTable(kDescriptions);
}

// Clears state first because BuildSequenceList and BuildSlideTransitions append. Without the
// clear, a second setup would push entryLengths_ and entryEffects_ past fourteen and the cycle
// past thirteen, and entry indexes would no longer match kEntries. slideIndex_ stays -1 until
// SetupCompositors sets it to 0.
void Kids5::SetupStyle() {
  slideCycle_.clear();
  entryLengths_.clear();
  blockRanges_.clear();
  entryEffects_.clear();
  newTransitions_.clear();
  slideIndex_ = -1;
  defaultTempo_ = kTempo;
  cutPointSelector_->SetCutPattern(kCutPattern);
  cutPointSelector_->SetLengthFactorCurve(kCutLengthFactorCurve);
  transitionSelector_->SetTypeCurve(kTransitionTypeCurve);
  transitionSelector_->SetLengthCurve(kTransitionLengthCurve);
  mediaSelector_->SetTargetRanges(kTargetRanges);
  BuildSequenceList();
  BuildSlideTransitions();
}

// Both per-entry lists grow by one element per kEntries item, in its order, so entry e is always
// kEntries[e], whether or not it can be read.
void Kids5::BuildSequenceList() {
  segmentEffect_.clear();
  MooSequencer sequencer(StylePath(nullptr));
  const std::u16string soundFolder = StylePath(u"sfx\\");
  // Attaches each table under its entry name, with the animation's length as the unit of its
  // times.
  for (const EntrySounds& sounds : kEntrySounds)
    sequencer.AttachSoundFX(sounds.entry, SoundFX::Create(soundFolder, sounds.unit, sounds.rows));

  firstMiddleEntry_ = kFirstMiddleEntry;
  endEntry_ = kEndEntry;
  for (const char* entry : kEntries) {
    // A negative value marks an entry whose file cannot be read.
    const float length = sequencer.GetEntryValue(entry);
    // An animation whose file cannot be read is none: its place stays empty,
    // so that the blocks still find theirs.
    std::shared_ptr<destl::EffectParam> animation;
    if (length >= 0) animation = sequencer.MakeMooEffect(entry, MooSequencer::kEffectForm, false);
    // Pushed even when empty, which keeps both lists aligned with kEntries.
    entryEffects_.push_back(std::move(animation));
    entryLengths_.push_back(length);
  }
}

// Each slide sound uses a unit of 1, so its row times are fractions of the slide: it starts at 0,
// fades over a tenth at each end and ends with the slide.
void Kids5::BuildSlideTransitions() {
  MooSequencer sequencer(StylePath(nullptr));
  const std::u16string soundFolder = StylePath(u"sfx\\");
  // One effect per Slide value, in enum order.
  std::array<std::shared_ptr<destl::EffectParam>, std::size(kSlides)> slides;
  for (std::size_t k = 0; k < slides.size(); ++k) {
    const SoundFX::Row sound[] = {
        {kSlides[k].sound, 0.0f, kSlideSoundFade, kSlideSoundFade, kSlideSoundEnd, 0.0f, -1.0f, 0.0f, blindLevel}};
    sequencer.AttachSoundFX(kSlides[k].animation, SoundFX::Create(soundFolder, 1.0f, sound));
  }
  // The effects are made, in transition form, only after all four sounds are attached.
  for (std::size_t k = 0; k < slides.size(); ++k)
    slides[k] = sequencer.MakeMooEffect(kSlides[k].animation, MooSequencer::kTransitionForm, false);
  // The cycle holds shared pointers to the four effects, so the same object recurs at several
  // places.
  for (const Slide slide : kSlideCycle) slideCycle_.push_back(slides[slide]);

  // The selector's one transition, a fade; SegmentMerge replaces a boundary's transition with a
  // slide only at a block end that has one.
  transitionSelector_->AddTransition(std::make_shared<destl::TransParam>(destl::TransParam::kFade));
  transitionSelector_->SetLengthScale(1.0f);
  transitionSelector_->SetMinShotBeats(0.0f);
}
