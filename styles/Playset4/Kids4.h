#pragma once
// Kids4, the style of Playset4: comic heroes: superheroes, pirates and
// dragons, with flashes on the beat. Every boundary is a fade at first; the
// compositor hook then lays a fixed cycle of seventeen animations over runs
// of consecutive segments itself: each run grows while the animation fits its
// natural length better, the cuts inside it are tightened, the fade at its end
// becomes the animation's own transition animation, and every segment of it
// gets a comic or a grain filter. An end animation closes the movie. The
// one-off compositor lays a flash of colour on musical events.
#include <cstdint>
#include <string>

#include "StyleModuleIds.h"
#include "engine/GenericStyle.h"
#include "engine/frame/StyleModule.h"

class MooSequencer;

class Kids4 : public CComObjectRootEx<CComSingleThreadModel>,
              public CComCoClass<Kids4, &CLSID_Kids4>,
              public style::GenericStyle {
 public:
  ZORAL_STYLE_CLASS_SCRIPT()
  ZORAL_STYLE_COM_MAP(Kids4)

  // The filter laid under every segment of a run.
  enum FilterMode : std::int32_t {
    kGrainFilter = 1,
    kComicFilter = 2,
  };

  // One animation of the cycle as a construction knows it.
  struct Animation {
    std::string name;
    float length;  // seconds, read from its .moo file; -1 when it cannot be read
    FilterMode mode;
    // Natural logarithms of the shortest and longest acceptable ratio of
    // placed length to natural length.
    double logShortest;
    double logLongest;
  };

  Kids4();

  // The setup hook: tempo, cut pattern, curves, the fade that every boundary
  // takes, the media targets and the flash.
  void SetupStyle() override;
  // BuildSequences.
  void SetupCompositors(IZRAppInfo* appInfo, ShotList& segments, ShotList& media, EffectList& transitions,
                        EffectList& effects, SpanList& effectSpans, SegmentIndexList& effectSegments) override;

  // Lays the end region and the runs of animations with their filters,
  // changing segment times, media times and transitions inside runs; then
  // runs the engine's compositors on the changed lists and puts their entries
  // in front of its own. A media list shorter than the segment list, or a
  // transition list without an entry for every boundary, throws
  // std::out_of_range before anything is changed.
  void BuildSequences(IZRAppInfo* appInfo, ShotList& segments, ShotList& media, EffectList& transitions,
                      EffectList& effects, SpanList& effectSpans, SegmentIndexList& effectSegments);
  // Gives the animations of `sequencer` their sounds.
  void AttachSounds(MooSequencer& sequencer) const;

  // How well `entry` fits playing over `placedLength` seconds: 1 at its
  // natural length, falling linearly in the log of the ratio to 0 at either
  // bound and on beyond it, ten times as steeply below and five times above.
  // The entry's length must be positive; a placed length that is not is
  // infinitely bad (minus infinity).
  static double FitScore(const Animation& entry, double placedLength);
  // constr::ReducedOverlap.
  static double ReducedOverlap(double overlap);
  // constr::TightenBoundary.
  static void TightenBoundary(double& laterStart, double& earlierEnd, double& earlierMediaEnd, double& laterMediaStart,
                              double earlierRate, double laterRate, double newOverlap);
};
