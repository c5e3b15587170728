#pragma once
// Kids1, the style of Playset1: bubbles, fish and dolphins under the sea. Cuts
// fall on a six-step pattern at the music's tempo (the engine's default tempo
// without music); calm music gets longer cuts joined by transitions, loud music
// hard cuts. Its transitions come in six runs,
// each a watery dissolve followed by ripple-mask wipes in small groups with a
// fade or a white flash between the groups. When the graphics-card probe rates
// the card 3 or more, the dissolves are Shadework's watery dissolve and every
// ripple mask carries Shadework's ripple waves; otherwise plain fades and masks.
// Nineteen overlay animations play over the movie with underwater sounds.
#include <cstdint>
#include <memory>

#include "StyleModuleIds.h"
#include "engine/GenericStyle.h"
#include "engine/frame/StyleModule.h"
#include "timeline/EffectParam.h"
#include "timeline/MPEffectParam.h"
#include "timeline/ParamKeyframes.h"
#include "timeline/SoundFX.h"

class MooSequencer;

// The probe's level (QueryGpuEffectLevel), one value for the module: every
// Kids1::SetupStyle writes it, and the transition builders read it.
extern std::int32_t gpuEffectLevel;

class Kids1 : public CComObjectRootEx<CComSingleThreadModel>,
              public CComCoClass<Kids1, &CLSID_Kids1>,
              public style::GenericStyle {
 public:
  ZORAL_STYLE_CLASS_SCRIPT()
  ZORAL_STYLE_COM_MAP(Kids1)

  Kids1();
  ~Kids1() override;

  // The setup hook: the probe, the cut pattern and length curve, the media
  // targets and the transition list. The tempo stays the engine's.
  void SetupStyle() override;
  // The engine's compositors, then the overlay animations (ConfigureOverlays).
  void SetupCompositors(IZRAppInfo* appInfo, ShotList& segments, ShotList& media, EffectList& transitions,
                        EffectList& effects, SpanList& effectSpans, SegmentIndexList& effectSegments) override;

  // low + (rand() & 0xFF) x (high - low) / 256: one draw, 256 steps in [low, high).
  static float RandomIn(float low, float high);
  // A splash's rate exponent (within a semitone) and level (between the
  // splash levels in decibels), drawn in this order.
  static void RandomSoundVariation(float& pitch, float& level);

  // A wipe through SMPTE mask `mask` from the point (offsetX, offsetY),
  // fractions of the frame from its centre, which the offset mappings turn
  // into pixels; border width and softness are fractions of 256 pixels
  // (truncated). It splashes with `pitch` and `level`, tints the picture
  // towards water blue up to `mix`, and from level 3 on ripples with
  // Shadework's waves from the same point.
  std::shared_ptr<destl::EffectParam> MakeRippleMaskEffect(std::int32_t mask, float borderWidth, float borderSoftness,
                                                           float offsetX, float offsetY, float mix, float pitch,
                                                           float level) const;
  // Draws a ripple mask's point on the frame's edge, its tint and splash, and
  // adds it to the transition list.
  void AddRippleMask(std::int32_t mask, float borderWidth, float borderSoftness);
  // From level 3 on Shadework's watery dissolve, with the bumpiness and the
  // ripple amount at its start, middle and end, and a drawn ripple sound;
  // otherwise a plain fade, with no draw.
  std::shared_ptr<destl::EffectParam> MakeWateryDissolve(float bumpiness, float rippleStart, float rippleMiddle,
                                                         float rippleEnd) const;
  // A transition that switches from the outgoing to the incoming clip at its
  // middle under a flash of `colour` (0xRRGGBB) up to `peak`, `width` of the
  // transition wide (at least 0.05).
  std::shared_ptr<destl::EffectParam> MakeColourFlash(std::int32_t colour, float peak, float width) const;
  // A white flash of drawn width, then drawn peak.
  std::shared_ptr<destl::EffectParam> MakeWhiteFlash() const;
  // One bubble from `start` to `end` that fades out over 0.8 of it, in an
  // animation `unit` long (all three s.ff).
  std::shared_ptr<SoundFX> MakeBubbleSound(double unit, double start, double end, float level) const;
  // Six runs of a watery dissolve and three to five ripple masks, fades and
  // flashes, all drawn from the C generator; then the transition selector's
  // curves.
  void BuildTransitionList();
  // Gives `sequencer` the overlay animations: intro, outro, three shuffled
  // passes over the middle, their sounds and the speed curve. Draws from the C
  // generator for the middle order.
  void ConfigureOverlays(MooSequencer& sequencer) const;

 private:
  // "OffsetX" by the output width and "OffsetY" by its height, each from
  // [0, 1] to [0, 1] of the side: a ripple mask's point in pixels.
  ParamMappings offsetMappings;
  // "Progress" from 0 to 1 over the node, which Shadework's transforms need
  // spelled out.
  ParamKeyframes progressKeyframes;
};
