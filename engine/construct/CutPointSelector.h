#pragma once
// Decides where the movie cuts: lays cut points on the music so that shots
// follow a rhythmic pattern in beats, stretched by the music's intensity and
// snapped to strong onsets near each planned cut. Also gives the average cut
// length that sizes the movie and a factor per shot on its wanted length.
//
// Created empty by Initialize, configured by the style's setup hook (pattern
// and curves), given its sources at each construction.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/HostDataRef.h"
#include "engine/construct/CutWindowScorer.h"
#include "engine/construct/TransferCurve.h"
#include "engine/construct/WorkingLists.h"

namespace constr {

class CutPointSelector {
 public:
  CutPointSelector() = default;
  virtual ~CutPointSelector() = default;
  CutPointSelector(const CutPointSelector&) = delete;
  CutPointSelector& operator=(const CutPointSelector&) = delete;

  virtual void SetSources(const HostDataRef<IMusicData>& music, const HostDataRef<IVideoData>& video);
  // One factor per shot on its wanted length: the shot factor curve at the
  // intensity where the shot starts (1 without a curve), values between 0.8
  // and 1 snapped to the nearer of the two (1 on a tie).
  virtual void ShotFactors(const ShotList& shots, std::vector<float>& factors);
  // Seconds: the mean cut length over the pattern and the intensities 0.01 to
  // 0.99 at 105 beats per minute, kept within [0.5, the maximum average].
  virtual float AverageCutLength();
  virtual std::int32_t PatternSize() const;
  // Seconds: pattern[index modulo its size] beats, times the length factor at
  // `intensity`, at `tempo` beats per minute. The pattern must not be empty.
  virtual float CutLength(float intensity, std::int32_t index, float tempo) const;

  // Music intensity to a factor on the cut length.
  void SetLengthFactorCurve(std::span<const CurvePoint> points);
  // Music intensity to a factor on a shot's wanted length.
  void SetShotFactorCurve(std::span<const CurvePoint> points);
  // Cut lengths in beats, used in turn.
  void SetCutPattern(std::span<const float> beats);

  // Fills `shots` with the shots between the cut points over the music, at
  // least `minimumShots` of them when the music is longer than 0 (the longest
  // shots are halved until there are enough). A music length that is not a
  // number from 0 to a day, a tempo that is not a number above 0, or a cut
  // shorter than a frame (1/30 s) is InvalidHostDataError.
  void ComputeCutPoints(ShotList& shots, std::int32_t minimumShots);

 protected:
  HostDataRef<IMusicData> music_;
  HostDataRef<IVideoData> video_;

 private:
  std::vector<float> pattern_;
  CutWindowScorer scorer_;
  FloatCurve lengthFactors_{true};
  FloatCurve shotFactors_{true};
  float maximumAverageCutLength_ = 10.0f;
};

}  // namespace constr
