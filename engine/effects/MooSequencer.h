#pragma once
// Lays overlay animations (.moo files of the style folder) over the finished
// movie: an intro run that opens it, an outro run that closes it, and a middle
// stream between them that cycles through its list until an animation no
// longer fits. Gaps and playing speeds follow the music's intensity through
// two curves; every placed effect is bound to no segment (index -1), so the
// timeline assembly lays it over the video composition. The same object makes
// single moo effects by name, for example for transitions.
//
//   MooSequencer sequencer(StylePath(nullptr));
//   sequencer.SetIntro(std::array{SequenceEntry("001", 1.0f, 0.0f, 0.0f)});
//   sequencer.AttachSoundFX("001", SoundFX::Create(sfxFolder, 8.25f, kPencil));
//   sequencer.SetSpeedCurve(kSpeedCurve);
//   sequencer.Sequence(appInfo, segments, effects, spans, segmentIndices);
//
// An animation shorter than 0.01 s (no frame at any movie frame rate) is
// handled as one whose file cannot be read.
//
// A run places an animation only when its span has finite ends and ends after
// it starts; anything else (an unreadable file, a speed of 0 or below, an
// animation too short to move the position, music without tempo) ends the run
// there, as an animation that does not fit does. A run without a count also
// ends once a placement would not move on from the one before.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/HostDataRef.h"
#include "engine/construct/TransferCurve.h"
#include "engine/construct/WorkingLists.h"
#include "platform/host/hostcom.h"
#include "timeline/StringUtil.h"

class MPEffectParam;
class SoundFX;

// One animation of a run.
struct SequenceEntry {
  SequenceEntry(std::string name, float speedFactor, float leadGap, float trailGap,
                std::shared_ptr<MPEffectParam> wrapper = nullptr)
      : name(std::move(name)), speedFactor(speedFactor), leadGap(leadGap), trailGap(trailGap),
        wrapper(std::move(wrapper)) {}

  std::string name;   // the .moo file's name without ".moo"
  float speedFactor;  // divides the playing time (1: as authored)
  float leadGap;      // beats of room wanted before the animation
  float trailGap;     // beats of room wanted after it
  // When set, the placed effect is a copy of it with the animation as a
  // child. Copies of the entry share it.
  std::shared_ptr<MPEffectParam> wrapper;
};

class MooSequencer {
 public:
  // Where an animation sits in the frame, reached over `rampIn` seconds from
  // the identity and left over `rampOut` seconds before the end.
  struct Transform {
    std::string name;  // the animation's
    float rampIn = 0;
    float rampOut = 0;
    float centreX = 0.5f;
    float centreY = 0.5f;
    float scale = 1.0f;
    float angle = 0;
  };

  // A row of a style's transform table.
  struct TransformRow {
    const char* name;
    float rampIn, rampOut, centreX, centreY, scale, angle;
  };

  // What the sequencer knows of one animation name.
  struct EntryInfo {
    float length = -1;  // seconds; -1 when the .moo file cannot be read or is shorter than 0.01 s
    Transform transform;
    std::shared_ptr<SoundFX> sound;  // may be empty
  };

  // Forms of MakeMooEffect.
  static constexpr std::int32_t kEffectForm = 1;
  static constexpr std::int32_t kTransitionForm = 2;

  // `folder` holds the .moo files (a path ending in a separator, or empty).
  explicit MooSequencer(std::u16string folder);
  virtual ~MooSequencer();
  MooSequencer(const MooSequencer&) = delete;
  MooSequencer& operator=(const MooSequencer&) = delete;

  // Each replaces its list with copies of `entries`, in order, and looks
  // every name up.
  void SetIntro(std::span<const SequenceEntry> entries);
  void SetOutro(std::span<const SequenceEntry> entries);
  void SetMiddle(std::span<const SequenceEntry> entries);
  void AddMiddle(const SequenceEntry& entry);

  // Replaces the transform of each row's animation (its name stays the
  // animation's).
  void SetTransforms(std::span<const TransformRow> rows);
  // The animation's effects share `sound` from now on.
  void AttachSoundFX(const std::string& name, std::shared_ptr<SoundFX> sound);
  // Each empties its curve and adds the points (a key given twice keeps the
  // first). Gap curve: intensity to a factor of the wanted gaps, first (0, 0),
  // (1, 0); speed curve: intensity to a playing speed, first (0, 1), (1, 1).
  void SetGapCurve(std::span<const constr::CurvePoint> points);
  void SetSpeedCurve(std::span<const constr::CurvePoint> points);
  // Gaps between animations are never shorter than this (0 at first).
  void SetMinGapBeats(float beats) { minGapBeats_ = beats; }

  // The animation's information, made on first use: its length is read from
  // the folder's file of that name with ".moo" appended (-1 for a file that
  // cannot be read or lasts less than 0.01 s); the transform is the identity
  // and there are no sounds.
  EntryInfo& FindEntry(const std::string& name);
  // The animation's length in seconds (-1 as in FindEntry).
  float GetEntryValue(const std::string& name) { return FindEntry(name).length; }

  // A new effect that plays the animation: on the moo transform, as a
  // transition for kTransitionForm and as an effect otherwise, sharing the
  // animation's sounds. With `withTransform`, an animation whose transform is
  // not the identity comes as its placement effect with the moo effect as a
  // child.
  std::unique_ptr<MPEffectParam> MakeMooEffect(const std::string& name, std::int32_t mode, bool withTransform);

  // Appends the intro, outro and middle runs over the movie (the first
  // segment's start to the last one's end) to the three lists. Without
  // segments or music data nothing is placed; nothing is thrown for what the
  // host cannot give.
  virtual void Sequence(IZRAppInfo* appInfo, const ShotList& segments, EffectList& effects, SpanList& spans,
                        SegmentIndexList& segmentIndices);

 private:
  // Where a run goes and how far.
  struct RunPlan {
    float start;
    float limit;
    const std::vector<SequenceEntry>* list;
    std::int32_t first;
    std::int32_t step;
    std::int32_t count;  // -1: until an entry no longer fits
  };

  void Replace(std::vector<SequenceEntry>& list, std::span<const SequenceEntry> entries);
  // Places the run's entries; returns where the run ended (see Sequence).
  float Run(const RunPlan& plan, float& lo, float& hi, EffectList& effects, SpanList& spans,
            SegmentIndexList& segmentIndices);
  // Moves over the gap that the window [lo, hi] asks for, towards `limit`;
  // both ends become the new position, which is returned.
  float GapStep(bool forward, float& lo, float& hi, float limit);
  float IntensityAt(float time);

  MPEffectParam MooEffect(const std::string& name, const EntryInfo& info, std::int32_t kind) const;
  // The placement effect of the animation; null for the identity.
  std::unique_ptr<MPEffectParam> TransformEffect(const EntryInfo& info) const;
  // The effect one run places for `entry`: its wrapper, transform and moo effect.
  std::shared_ptr<MPEffectParam> PlacedEffect(const SequenceEntry& entry, const EntryInfo& info) const;

  std::u16string folder_;
  StringUtil strings_;
  std::vector<SequenceEntry> intro_;
  std::vector<SequenceEntry> middle_;
  std::vector<SequenceEntry> outro_;
  std::map<std::string, EntryInfo> entries_;
  constr::FloatCurve gapCurve_;
  constr::FloatCurve speedCurve_;
  float minGapBeats_ = 0;
  HostDataRef<IMusicData> music_;
  HostDataRef<ITimedData> intensity_;
  double beat_ = 0;  // seconds per beat
};
