/*
 * Lays cut points over the music and turns them into shots. ComputeCutPoints reads the duration,
 * onsets, intensity and tempo once, then walks forward. At each step CutLength plans a cut from
 * the pattern, intensity and tempo, and the scorer snaps it to an onset when one scores inside the
 * window. If there are too few shots, the longest gaps are halved. AverageCutLength and
 * ShotFactors use the same curves to size the movie and to weight each shot.
 */
#include "engine/construct/CutPointSelector.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/construct/HostLimits.h"

namespace constr {
namespace {

// The tempo at which AverageCutLength measures the pattern.
constexpr float kReferenceTempo = 105.0f;
// Seconds: one frame at 30 frames a second.
constexpr float kShortestCut = 1.0f / 30.0f;

// The cut list's index of the first of the longest gaps.
std::size_t LongestGap(const std::vector<float>& cuts) {
  // Strict > keeps the first of equal gaps: for {0, 5, 10} both gaps are 5 and index 0 is
  // returned. The cut list must hold at least two cuts.
  std::size_t longest = 0;
  for (std::size_t k = 1; k + 1 < cuts.size(); ++k)
    if (cuts[k + 1] - cuts[k] > cuts[longest + 1] - cuts[longest]) longest = k;
  return longest;
}

}  // namespace

void CutPointSelector::SetSources(const HostDataRef<IMusicData>& music, const HostDataRef<IVideoData>& video) {
  music_ = music;
  video_ = video;
}

void CutPointSelector::SetLengthFactorCurve(std::span<const CurvePoint> points) { AddPoints(lengthFactors_, points); }

void CutPointSelector::SetShotFactorCurve(std::span<const CurvePoint> points) { AddPoints(shotFactors_, points); }

void CutPointSelector::SetCutPattern(std::span<const float> beats) { pattern_.assign(beats.begin(), beats.end()); }

std::int32_t CutPointSelector::PatternSize() const { return static_cast<std::int32_t>(pattern_.size()); }

float CutPointSelector::CutLength(float intensity, std::int32_t index, float tempo) const {
  if (pattern_.empty()) throw std::logic_error("constr::CutPointSelector: no cut pattern");
  float factor = 1.0f;
  lengthFactors_.Evaluate(intensity, factor);
  // The pattern repeats: index 4 of a three-entry pattern reads entry 1.
  const std::size_t at = static_cast<std::size_t>(index) % pattern_.size();
  // Beats become seconds at `tempo`, so 2 beats at 120 bpm with factor 1 give 1 s.
  return pattern_[at] * factor * 60.0f / tempo;
}

float CutPointSelector::AverageCutLength() {
  if (pattern_.empty()) return 0.5f;
  float total = 0.0f;
  for (std::int32_t i = 0; i < PatternSize(); ++i) {
    float sum = 0.0f;
    // There are 99 intensities from 0.01 to 0.99. The constant on the next line is about 1/99, so
    // each pattern entry contributes its mean over intensity.
    for (int j = 0; j < 99; ++j) sum += CutLength(static_cast<float>(j) * 0.01f + 0.01f, i, kReferenceTempo);
    total += sum * 0.01010101f;
  }
  float average = total / static_cast<float>(pattern_.size());
  if (average < 0.5f) average = 0.5f;
  if (average > maximumAverageCutLength_) average = maximumAverageCutLength_;
  return average;
}

void CutPointSelector::ComputeCutPoints(ShotList& shots, std::int32_t minimumShots) {
  const float musicLength = music_.GetDuration();
  // The duration is checked before any onset or curve is fetched.
  RequireHostLength(musicLength, "the music length");
  scorer_.SetEvents(music_.GetOnsets(0.0f, musicLength), 0.0f);
  HostDataRef<ITimedData> intensity = music_.GetIntensity(0.0f, musicLength);
  HostDataRef<ITimedData> tempo = music_.GetTempo(0.0f, musicLength);

  std::vector<float> cuts = {0.0f};
  float t = 0.0f;
  std::int32_t index = 0;
  while (t < musicLength) {
    const float level = intensity.ValueAt(t);
    const float bpm = tempo.ValueAt(t);
    // Written as !(bpm > 0) so that NaN is refused along with 0 and negative tempos.
    if (!(bpm > 0.0f) || std::isinf(bpm))
      throw InvalidHostDataError("the tempo at " + std::to_string(t) + " s is not a number above 0");
    const float cut = CutLength(level, index, bpm);
    // A cut shorter than a frame (a tempo far beyond any music) would give
    // millions of shots, or none at all and never end.
    if (!(cut >= kShortestCut))
      throw InvalidHostDataError("the cut length at " + std::to_string(t) + " s is shorter than a frame");
    // The search looks from half a cut to two cuts ahead, aiming at one cut: a 2 s cut searches 1
    // to 4 s ahead.
    scorer_.SetWindow(cut * 0.5f, cut * 2.0f, cut);
    const float onset = scorer_.Best(t);
    // Best returns -1 when no onset is found. An onset must also leave more than half a cut before
    // the end: in 3 s music with 2 s cuts, an onset at 2.5 s is refused.
    if (onset > 0.0f && musicLength - onset > cut * 0.5f) {
      cuts.push_back(onset);
      // The pattern advances only when an onset is taken; a planned cut without one keeps the same
      // entry.
      ++index;
      t = onset;
    } else {
      t += cut;
    }
  }
  // Music of length 0 leaves {0}, which already ends at the length, so no shots result.
  if (cuts.back() != musicLength) cuts.push_back(musicLength);

  // Music of no length has no gap to split.
  while (cuts.size() >= 2 && static_cast<std::int64_t>(cuts.size()) - 1 < minimumShots) {
    const std::size_t k = LongestGap(cuts);
    // The midpoint goes after the longest gap's start: {0, 10} with a minimum of 3 becomes {0, 5,
    // 10}, then {0, 2.5, 5, 10}.
    cuts.insert(cuts.begin() + static_cast<std::ptrdiff_t>(k) + 1, (cuts[k] + cuts[k + 1]) * 0.5f);
  }

  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) shots.emplace_back(cuts[k], cuts[k + 1] - cuts[k], -1);
}

void CutPointSelector::ShotFactors(const ShotList& shots, std::vector<float>& factors) {
  if (shots.empty()) return;
  HostDataRef<ITimedData> intensity = music_.GetIntensity(shots.front().start, shots.back().end);
  for (const ShotRecord& shot : shots) {
    float factor = 1.0f;
    shotFactors_.Evaluate(intensity.ValueAt(shot.start), factor);
    // 0.85 snaps to 0.8 (0.15 against 0.05 away), while 0.95 snaps to 1.
    if (factor > 0.8f && factor < 1.0f) factor = 1.0f - factor > factor - 0.8f ? 0.8f : 1.0f;
    factors.push_back(factor);
  }
}

}  // namespace constr
