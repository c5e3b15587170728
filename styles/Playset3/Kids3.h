#pragma once
// Kids3, the style of Playset3: a party. Cuts fall on a ten-step pattern at
// 110 beats a minute; calm music gets short transitions, loud music hard cuts.
// The boundaries that take a transition get in turn twenty made at Initialize:
// fades, and wipes through repeated patterns or the folder's grey picture
// masks, each wipe in one of ten party colours with a swish. Twenty overlay
// animations play over the movie in their fixed order; one rings birthday
// candles.
#include <cstdint>
#include <memory>
#include <string_view>

#include "StyleModuleIds.h"
#include "engine/GenericStyle.h"
#include "engine/frame/StyleModule.h"
#include "timeline/MPEffectParam.h"

class MooSequencer;

class Kids3 : public CComObjectRootEx<CComSingleThreadModel>,
              public CComCoClass<Kids3, &CLSID_Kids3>,
              public style::GenericStyle {
 public:
  ZORAL_STYLE_CLASS_SCRIPT()
  ZORAL_STYLE_COM_MAP(Kids3)

  Kids3();

  // The setup hook: tempo, cut pattern, curves, the media targets and the
  // transition list. No compositor candidate.
  void SetupStyle() override;
  // The engine's compositors, then the overlay animations (ConfigureOverlays).
  void SetupCompositors(IZRAppInfo* appInfo, ShotList& segments, ShotList& media, EffectList& transitions,
                        EffectList& effects, SpanList& effectSpans, SegmentIndexList& effectSegments) override;

  // A wipe through SMPTE pattern `mask` repeated `replicateX` times across
  // and `replicateY` times down, as a transition without the standard
  // properties, with a border of 5 pixels softened over 15; the border colour
  // (0xRRGGBB) is written unless it is -1.
  std::unique_ptr<MPEffectParam> MakeMaskWipe(std::int32_t mask, std::int32_t colour, std::int32_t replicateX,
                                              std::int32_t replicateY) const;
  // A wipe through the grey picture `maskFile` (a full path), with the same
  // border in `colour`, which is always written.
  std::unique_ptr<MPEffectParam> MakePictureMaskWipe(std::u16string_view maskFile, std::int32_t colour) const;
  // Twenty transitions, each a fade, a pattern wipe or a picture-mask wipe by
  // a drawn recipe entry; every choice of pattern, repeat, colour, mask and
  // sound drawn from the C generator.
  void BuildTransitionList();
  // Gives `sequencer` the overlay animations: all twenty in name order as the
  // middle run, the candles' sound, the three placements and the speed curve.
  // Draws nothing.
  void ConfigureOverlays(MooSequencer& sequencer) const;
};
