#pragma once
// A style folder of overlay animations and a test style whose compositor hook
// lays them over the movie with a MooSequencer after the engine's five
// compositors, configured the way the reference style configures its own:
// an intro, an outro, 21 middle animations in three shuffled passes, sounds on
// a few of them, a speed and a gap curve, a minimum gap and five placements.
// Used by the whole-construction test and the construction benchmark.
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "engine/effects/MooSequencer.h"
#include "engine/frame/StyleModule.h"
#include "engine/testing/LaidEffects.h"
#include "engine/testing/ScriptedStyle.h"
#include "platform/atl/atl.h"
#include "platform/gdiplus/DecodeCount.h"
#include "platform/win32/codepage.h"
#include "tests/fixtures/ElementPictures.h"
#include "tests/fixtures/MooFiles.h"
#include "timeline/MPEffectParam.h"
#include "timeline/ProbabilisticShuffle.h"
#include "timeline/SoundFX.h"

namespace testing_support {

inline constexpr int kOverlayAnimations = 23;

// "001" to "023".
inline std::string OverlayName(int number) {
  std::string name = std::to_string(number);
  return std::string(3 - name.size(), '0') + name;
}

// Writes the 23 animations into `folder`, each from 1.5 to 4.25 seconds long
// with three frame-sized element pictures, one of them a placeholder.
inline void WriteOverlayFolder(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const std::uint32_t ids[] = {1, 2, 3};
  const auto plain = moo::EncodeElementPng(moo::PlainPicture(720, 576));
  const auto placeholder = moo::EncodeElementPng(moo::PlaceholderPicture("VIDEO - A", 720, 576));
  for (int i = 1; i <= kOverlayAnimations; ++i) {
    const std::string file = OverlayName(i) + ".moo";
    moo::Write(folder / file, moo::Animation(1.5 + (i % 12) * 0.25, ids));
    for (std::uint32_t id : ids) moo::WriteElementPicture(folder, file, id, id == 2 ? placeholder : plain);
  }
}

// The folder as the sequencer takes it, ending in a separator.
inline std::u16string OverlayFolderText(const std::filesystem::path& folder) {
  return platform::Utf8ToWide(folder.string()) + u"/";
}

// What the hook's sequencer did in the last construction.
struct OverlayRun {
  double lookUpSeconds = 0;           // the entries' look-ups (their .moo durations)
  std::uint64_t lookUpDecodes = 0;    // pictures decoded meanwhile
  std::size_t placed = 0;             // effects the sequencer appended
};

// Configures `sequencer` as the reference style does, with its own tables
// shortened. Draws from the C generator for the middle order.
inline void ConfigureOverlays(MooSequencer& sequencer, const std::u16string& soundFolder) {
  constexpr SoundFX::Row kHonk[] = {{u"honk.mp3", 0, 0, 0, -1, 0, 1.97f, 0, 0.25f},
                                    {u"vroom.mp3", 0.57f, 0, 0.1f, 1.97f, 0, -1, 0, 0.2f}};
  constexpr SoundFX::Row kWhoosh[] = {{u"whoosh.mp3", 3.77f, 0.05f, 0.05f, 4.67f, 0, -1, 0, 0.16f},
                                      {u"whoosh.mp3", 5.5f, 0.05f, 0.05f, 6.33f, 0, -1, 0, 0.19f}};
  constexpr constr::CurvePoint kSpeed[] = {{0.0f, 0.3f}, {0.4f, 1.0f}, {0.7f, 1.0f}, {1.0f, 1.2f}};
  constexpr constr::CurvePoint kGap[] = {{0.0f, 8.0f}, {0.1f, 4.0f}, {0.2f, 2.0f},
                                         {0.35f, 1.0f}, {0.45f, 0.0f}, {1.0f, 0.0f}};
  constexpr MooSequencer::TransformRow kPlacements[] = {
      {"003", 0.5f, 0.5f, 0.478f, 0.467f, 0.84f, 0}, {"012", 0.5f, 0.5f, 0.503f, 0.513f, 0.811f, 0},
      {"013", 0.5f, 0.5f, 0.494f, 0.494f, 0.888f, 0}, {"020", 0.5f, 0.5f, 0.514f, 0.488f, 0.801f, 0},
      {"022", 0.5f, 0.5f, 0.497f, 0.508f, 0.903f, 0}};

  sequencer.AttachSoundFX("003", SoundFX::Create(soundFolder, 6.73f, kHonk));
  sequencer.AttachSoundFX("001", SoundFX::Create(soundFolder, 8.83f, kWhoosh));
  sequencer.SetIntro(std::array{SequenceEntry("001", 1.0f, 0.0f, 0.0f)});
  sequencer.SetOutro(std::array{SequenceEntry(OverlayName(kOverlayAnimations), 1.0f, 0.0f, 0.0f)});
  std::vector<std::int32_t> order(kOverlayAnimations - 2);
  std::iota(order.begin(), order.end(), 0);
  for (int pass = 0; pass < 3; ++pass) {
    ProbabilisticShuffle(order, order, 0.0f);
    for (std::int32_t m : order) sequencer.AddMiddle(SequenceEntry(OverlayName(2 + m), 1.0f, 0.0f, 0.0f));
  }
  sequencer.SetSpeedCurve(kSpeed);
  sequencer.SetGapCurve(kGap);
  sequencer.SetMinGapBeats(4.0f);
  sequencer.SetTransforms(kPlacements);
}

// The scripted steps, candidates for both event compositors, and the overlays
// of `overlayFolder` laid after the engine's five compositors.
class OverlayStyle : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>, public ScriptedStyle {
 public:
  ZORAL_STYLE_COM_MAP(OverlayStyle)

  std::u16string overlayFolder;
  OverlayRun overlays;
  // What the compositor step left, overlays included.
  ShotList laidMedia;
  EffectList laid;
  SpanList laidSpans;
  SegmentIndexList laidSegments;

  void SetupStyle() override {
    ScriptedStyle::SetupStyle();
    AddEventCandidates(*decayComp_, *oneOffComp_);
  }

  void SetupCompositors(IZRAppInfo* appInfo, ShotList& segments, ShotList& media, EffectList& transitions,
                        EffectList& effects, SpanList& effectSpans, SegmentIndexList& effectSegments) override {
    GenericStyle::SetupCompositors(appInfo, segments, media, transitions, effects, effectSpans, effectSegments);
    MooSequencer sequencer(overlayFolder);
    const std::uint64_t decodedBefore = platform::gdiplus::PicturesDecoded();
    const auto lookUpStart = std::chrono::steady_clock::now();
    ConfigureOverlays(sequencer, overlayFolder + u"sfx/");
    overlays.lookUpSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - lookUpStart).count();
    overlays.lookUpDecodes = platform::gdiplus::PicturesDecoded() - decodedBefore;
    const std::size_t before = effects.size();
    sequencer.Sequence(appInfo, segments, effects, effectSpans, effectSegments);
    overlays.placed = effects.size() - before;
    laidMedia = media;
    laid = effects;
    laidSpans = effectSpans;
    laidSegments = effectSegments;
  }
};

}  // namespace testing_support
