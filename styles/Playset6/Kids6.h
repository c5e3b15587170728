#pragma once
// Kids6, the style of Playset6: sweet dreams. Long cuts on a five-step pattern
// at the engine's own tempo, every boundary a candidate for one shared fade
// that runs long; the whole movie is enriched, softly blurred and framed by a
// white vignette. Birds, a flower, wind and stars, sheep to count and a
// heartbeat play as overlay animations with their sounds, always in the same
// order.
#include "StyleModuleIds.h"
#include "engine/GenericStyle.h"
#include "engine/frame/StyleModule.h"

class MooSequencer;

class Kids6 : public CComObjectRootEx<CComSingleThreadModel>,
              public CComCoClass<Kids6, &CLSID_Kids6>,
              public style::GenericStyle {
 public:
  ZORAL_STYLE_CLASS_SCRIPT()
  ZORAL_STYLE_COM_MAP(Kids6)

  Kids6();

  // The setup hook: media targets, cut pattern and curves, the fade and its
  // lengths, and the three effects over the whole movie. Draws nothing.
  void SetupStyle() override;
  // The engine's compositors, then the overlay animations (ConfigureOverlays).
  void SetupCompositors(IZRAppInfo* appInfo, ShotList& segments, ShotList& media, EffectList& transitions,
                        EffectList& effects, SpanList& effectSpans, SegmentIndexList& effectSegments) override;

  // Gives `sequencer` the overlay animations: intro "000", outro "006", the
  // middle "001" to "005" in that order, and their sounds.
  void ConfigureOverlays(MooSequencer& sequencer) const;
};
