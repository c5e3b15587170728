#pragma once
// Kids2, the style of Playset2: drawn buses, trains, pencils and birthday
// candles. Cuts fall on a ten-step pattern at the music's tempo (110 beats a
// minute without music); calm music gets longer cuts joined by colour wipes
// and spins, loud music short hard cuts. Every boundary that takes a transition
// gets the next of fifty wipes and spins made at Initialize: each wipe with its
// own swish, while the three spins of each direction are shared objects that
// all play the swish attached to them last. Twenty-three overlay animations
// play over the movie with the sounds of the things they show.
#include <cstdint>
#include <memory>

#include "StyleModuleIds.h"
#include "engine/GenericStyle.h"
#include "engine/frame/StyleModule.h"
#include "timeline/EffectParam.h"
#include "timeline/SoundFX.h"

class MooSequencer;

class Kids2 : public CComObjectRootEx<CComSingleThreadModel>,
              public CComCoClass<Kids2, &CLSID_Kids2>,
              public style::GenericStyle {
 public:
  ZORAL_STYLE_CLASS_SCRIPT()
  ZORAL_STYLE_COM_MAP(Kids2)

  // The two sets of wipe sounds.
  enum class WipeSet { kForward, kReverse };

  Kids2();

  // The setup hook: tempo, cut pattern, curves, the transition list, the
  // media targets and the flat compositor's candidate.
  void SetupStyle() override;
  // The engine's compositors, then the overlay animations (ConfigureOverlays).
  void SetupCompositors(IZRAppInfo* appInfo, ShotList& segments, ShotList& media, EffectList& transitions,
                        EffectList& effects, SpanList& effectSpans, SegmentIndexList& effectSegments) override;

  // A wipe through SMPTE mask `mask`, as a transition without the standard
  // properties; the border width and softness (fractions) become whole pixels
  // by truncation, the colour (0xRRGGBB) is set only when it is not negative,
  // and the sound is attached only when there is one.
  std::shared_ptr<destl::EffectParam> MakeMaskWipe(std::int32_t mask, float borderWidth, float borderSoftness,
                                                   std::int32_t borderColour, std::shared_ptr<SoundFX> sound) const;
  // One swish of `set` over the whole transition: item (choice & 1) of the set.
  std::shared_ptr<SoundFX> MakeWipeSound(WipeSet set, std::int32_t choice, float level) const;
  void AddTransition(std::shared_ptr<destl::EffectParam> transition);
  // Fifty transitions in runs of ten, each run a shuffle of one recipe; every
  // choice of mask, colour, sound and spin drawn from the C generator.
  void BuildTransitionList();
  // Gives `sequencer` the overlay animations: intro, outro, three shuffled
  // passes over the middle, their sounds and placements, and the two curves.
  // Draws from the C generator for the middle order.
  void ConfigureOverlays(MooSequencer& sequencer) const;
};
