#include "engine/construct/DPEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "engine/Exceptions.h"
#include "engine/ProgressState.h"
#include "engine/construct/PreviousStartScan.h"
#include "timeline/TempFile.h"

namespace constr {
namespace {

constexpr float kJitterScale = 3.051851e-7f;  // 0.01 / 32767
constexpr float kGapPenalty = -0.9f;
// An axis beyond this many quanta (about 194 days) is not partitioned.
constexpr std::int64_t kMostQuanta = std::int64_t{1} << 26;
// Times far outside any axis are held here so that quanta stay in range.
constexpr float kFarQuanta = 1.0e15f;

const float kPi = static_cast<float>(4.0 * std::atan(1.0));

// The quantum a time lies in (truncated); none for a time that is not a number.
std::optional<std::int64_t> QuantumOf(float seconds) {
  const float quanta = seconds / DPEngine::kQuantum;
  if (std::isnan(quanta)) return std::nullopt;
  return static_cast<std::int64_t>(std::clamp(quanta, -kFarQuanta, kFarQuanta));
}

// Poor material costs: 0 above quality 0.5, -5 for quality exactly 0.
float QualityTerm(float quality) {
  if (quality > 0.5f) return 0.0f;
  if (quality == 0.0f) return -5.0f;
  return (0.5f - quality) * -2.0f;
}

// The mean weighted distance of a descriptor from a target over the elements
// with a weight; a descriptor shorter than the target reads as 0 beyond its end.
float Distance(const std::vector<float>& descriptor, const std::vector<float>& target,
               const std::vector<float>& weights) {
  float sum = 0.0f;
  std::int32_t used = 0;
  for (std::size_t e = 0; e < target.size(); ++e) {
    const float w = e < weights.size() ? weights[e] : 0.0f;
    if (w == 0.0f) continue;
    const float d = e < descriptor.size() ? descriptor[e] : 0.0f;
    sum += w * std::fabs(d - target[e]);
    ++used;
  }
  return sum / static_cast<float>(used);
}

bool HasWeight(const std::vector<float>& target, const std::vector<float>& weights) {
  for (std::size_t e = 0; e < target.size() && e < weights.size(); ++e)
    if (weights[e] != 0.0f) return true;
  return false;
}

// Throws unless the whole transfer happened: a short one would leave a
// truncated table.
void RequireTransfer(bool ok, DWORD moved, DWORD wanted, const char* what) {
  if (!ok || moved != wanted) throw InsufficientDiskSpaceError(std::string("DPEngine prvStartsFile ") + what);
}

}  // namespace

void DPEngine::Setup(const ShotList& wanted, float totalLength, const std::vector<float>& sceneStarts,
                     const std::vector<std::vector<float>>& sceneFeatures,
                     const std::vector<std::pair<float, float>>& highlights, const std::vector<float>& boundaries,
                     const std::vector<std::vector<float>>& targets, const std::vector<std::vector<float>>& weights) {
  const float quanta = totalLength / kQuantum;
  if (quanta > static_cast<float>(kMostQuanta))
    throw InvalidHostDataError("the virtual axis of " + std::to_string(totalLength) + " s is too long to partition");
  quanta_ = quanta >= 1.0f ? static_cast<std::int32_t>(quanta) : 0;
  const auto n = static_cast<std::size_t>(quanta_);

  // Each quantum's scene: the last whose start lies before it (the first
  // when none does), found by a search that only moves on.
  features_.assign(sceneFeatures.begin(), sceneFeatures.begin() + std::min(sceneFeatures.size(), sceneStarts.size()));
  sceneOf_.assign(n, features_.empty() ? -1 : 0);
  std::size_t scene = 0;
  for (std::size_t j = 0; j < n && !features_.empty(); ++j) {
    const float at = static_cast<float>(j) * kQuantum;
    while (scene + 1 < features_.size() && sceneStarts[scene + 1] < at) ++scene;
    sceneOf_[j] = static_cast<std::int32_t>(scene);
  }
  // Where each quantum's run of quanta of one scene ends.
  runEnd_.assign(n, quanta_);
  for (std::size_t j = n; j-- > 1;)
    runEnd_[j - 1] = sceneOf_[j - 1] == sceneOf_[j] ? runEnd_[j] : static_cast<std::int32_t>(j);

  lengths_.clear();
  for (const ShotRecord& entry : wanted) {
    if (entry.picture) continue;
    const float length = std::ceil((entry.end - entry.start) / kQuantum);
    // A length that is not a number or below 0 wants nothing.
    const float quanta = length >= 0.0f ? std::min(length, static_cast<float>(kMostQuanta)) : 0.0f;
    lengths_.push_back(static_cast<std::int32_t>(quanta));
  }
  targets_ = targets;
  weights_ = weights;
  highlights_.clear();
  boundaries_.clear();
  jitter_.clear();
  qualityTerm_.clear();
  total_ = 0;
  if (lengths_.empty()) return;

  for (const auto& [start, end] : highlights) {
    const auto a = QuantumOf(start), b = QuantumOf(end);
    if (a && b) highlights_.emplace_back(*a, *b);
  }
  for (float time : boundaries)
    if (const auto b = QuantumOf(time)) boundaries_.push_back(*b);
  for (std::int32_t length : lengths_) total_ += length;

  jitter_.resize(n);
  for (float& value : jitter_) value = static_cast<float>(std::rand()) * kJitterScale;
  qualityTerm_.resize(n);
  for (std::size_t j = 0; j < n; ++j) {
    const std::int32_t s = sceneOf_[j];
    const std::vector<float>* descriptor = s < 0 ? nullptr : &features_[static_cast<std::size_t>(s)];
    qualityTerm_[j] = QualityTerm(descriptor && descriptor->size() > 2 ? (*descriptor)[2] : 0.0f);
  }
  // One draw per boundary, unused, keeps the generator's sequence.
  for (std::size_t b = 0; b < boundaries.size(); ++b) std::rand();
}

void DPEngine::EvenOverlap(std::vector<std::int32_t>& starts) const {
  const auto k = static_cast<std::int64_t>(lengths_.size());
  const std::int64_t overlap = (total_ - quanta_ + k - 1) / k;
  // No piece starts past the axis: a piece there would have no media.
  const std::int64_t last = std::max<std::int64_t>(quanta_ - 1, 0);
  std::int64_t start = 0;
  for (std::size_t i = 0; i < lengths_.size(); ++i) {
    if (i > 0) start = std::clamp<std::int64_t>(start + lengths_[i - 1] - overlap, 0, last);
    starts[i] = static_cast<std::int32_t>(start);
  }
}

void DPEngine::Solve(std::vector<std::int32_t>& starts) {
  const std::size_t k = lengths_.size();
  starts.assign(k, 0);
  if (k == 0) return;
  const std::int64_t slack = quanta_ - total_;
  if (slack <= 0) {
    EvenOverlap(starts);
    return;
  }

  std::vector<float> gap(static_cast<std::size_t>(slack) + 1);
  gap[0] = kGapPenalty;
  for (std::size_t e = 1; e < gap.size(); ++e) gap[e] = static_cast<float>(-0.9 / std::sqrt(static_cast<double>(e)));

  const std::uint64_t rowEntries = static_cast<std::uint64_t>(slack) + 1;
  const std::uint64_t fileBytes = rowEntries * k * sizeof(std::int32_t);
  if (utils::FreeTempSpace() < fileBytes) throw InsufficientDiskSpaceError("DPEngine segScoresFile");
  utils::TempFile file;
  if (!file.Create(static_cast<std::int64_t>(fileBytes))) throw InsufficientDiskSpaceError("DPEngine prvStartsFile");
  const auto rowBytes = static_cast<DWORD>(rowEntries * sizeof(std::int32_t));

  // The lowest start of each segment: the pieces before it laid end to end.
  std::vector<std::int64_t> lows(k, 0);
  for (std::size_t g = 1; g < k; ++g) lows[g] = lows[g - 1] + lengths_[g - 1];

  std::vector<float> previous, row;
  std::vector<std::int32_t> choices(static_cast<std::size_t>(rowEntries));
  std::optional<PreviousStartScan> scan;
  if (!referenceScan_) scan.emplace(gap);
  SegmentScores(0, 0, slack, previous);
  for (std::size_t g = 1; g < k; ++g) {
    ProgressState::Module().TestCancel();
    const std::int64_t progress = 10 + static_cast<std::int64_t>(g) * 60 / static_cast<std::int64_t>(k);
    ProgressState::Module().UpdateWithoutCancelTest(static_cast<LONG>(progress), 100);
    SegmentScores(g, lows[g], slack, row);
    if (scan)
      scan->Choose(previous, row, choices);
    else
      PreviousStartScan::ChooseReference(gap, previous, row, choices);
    for (std::int32_t& choice : choices) choice += static_cast<std::int32_t>(lows[g - 1]);
    DWORD written = rowBytes;
    RequireTransfer(file.Write(choices.data(), written), written, rowBytes, "write");
    std::swap(previous, row);
  }

  // The last piece where its row is best (the first such start), then back
  // through the file.
  std::size_t best = 0;
  for (std::size_t t = 1; t < previous.size(); ++t)
    if (previous[t] > previous[best]) best = t;
  starts[k - 1] = static_cast<std::int32_t>(lows[k - 1] + static_cast<std::int64_t>(best));
  for (std::size_t g = k - 1; g-- > 0;) {
    const std::int64_t at = starts[g + 1] - lows[g + 1];
    const auto offset =
        static_cast<std::int64_t>((g * rowEntries + static_cast<std::uint64_t>(at)) * sizeof(std::int32_t));
    if (file.Seek(offset, FILE_BEGIN) != offset) throw InsufficientDiskSpaceError("DPEngine prvStartsFile seek");
    std::int32_t choice = 0;
    DWORD read = sizeof choice;
    RequireTransfer(file.Read(&choice, read), read, sizeof choice, "read");
    if (choice < lows[g] || choice > lows[g] + slack) throw InsufficientDiskSpaceError("DPEngine prvStartsFile read");
    starts[g] = choice;
  }
}

void DPEngine::SegmentScores(std::size_t k, std::int64_t lo, std::int64_t slack, std::vector<float>& scores) {
  const std::int64_t length = lengths_[k];
  const std::int64_t hi = lo + slack;
  const auto count = static_cast<std::size_t>(slack) + 1;

  // A boundary inside a piece costs 2 to 3, most near the piece's edges.
  kernel_.assign(count, 0.0f);
  if (length > 0) {
    const float middle = static_cast<float>(length) * 0.5f;
    std::vector<float> kernelAt(static_cast<std::size_t>(length));
    for (std::int64_t l = 0; l < length; ++l) {
      const float at = static_cast<float>(l);
      kernelAt[static_cast<std::size_t>(l)] =
          at < middle ? at / middle - 3.0f
                      : static_cast<float>(length - l - 1) / (static_cast<float>(length) - middle) - 3.0f;
    }
    for (std::int64_t b : boundaries_) {
      if (b < lo || b > hi + length + 1) continue;
      // Only starts lo .. hi are ever read.
      const std::int64_t from = std::max<std::int64_t>({0, b - hi, b - quanta_ + 1});
      const std::int64_t to = std::min<std::int64_t>({length - 1, b - lo, b});
      for (std::int64_t l = from; l <= to; ++l)
        kernel_[static_cast<std::size_t>(b - l - lo)] += kernelAt[static_cast<std::size_t>(l)];
    }
  }

  // A piece overlapping a highlight gains 2.5, up to 3.5 with the highlight
  // in its middle.
  bump_.assign(count, 0.0f);
  for (const auto& [a, b] : highlights_) {
    const std::int64_t first = a - length;
    const std::int64_t span = length + b - a;
    const std::int64_t from = std::max<std::int64_t>({first, 0, lo});
    const std::int64_t to = std::min(b - 1, hi);
    for (std::int64_t s = from; s <= to; ++s)
      bump_[static_cast<std::size_t>(s - lo)] +=
          std::sin(static_cast<float>(s - first) * kPi / static_cast<float>(span)) + 2.5f;
  }

  scores.resize(count);
  for (std::size_t t = 0; t < count; ++t) scores[t] = kernel_[t] + bump_[t];

  // The means over each piece's quanta: the window lo .. hi + length - 1 lies
  // on the axis. A piece of no length has no quanta; its means count 0.
  if (length > 0) {
    const auto windowSize = count + static_cast<std::size_t>(length) - 1;
    window_.assign(qualityTerm_.begin() + lo, qualityTerm_.begin() + lo + static_cast<std::int64_t>(windowSize));
    if (k < targets_.size() && k < weights_.size() && HasWeight(targets_[k], weights_[k])) {
      // The distance of each quantum's scene from the target, a run of
      // quanta of one scene at a time.
      distanceWindow_.resize(windowSize);
      const std::vector<float> zero;
      for (std::size_t w = 0; w < windowSize;) {
        const std::int32_t at = sceneOf_[static_cast<std::size_t>(lo) + w];
        const float distance =
            Distance(at < 0 ? zero : features_[static_cast<std::size_t>(at)], targets_[k], weights_[k]);
        const std::size_t end =
            std::min(windowSize, static_cast<std::size_t>(runEnd_[static_cast<std::size_t>(lo) + w] - lo));
        std::fill(distanceWindow_.data() + w, distanceWindow_.data() + end, distance);
        w = end;
      }
      // Both running sums in one pass: two chains side by side.
      AddWindowMeans(window_, distanceWindow_, length, scores);
    } else {
      WindowMeans(window_, length, means_);
      for (std::size_t t = 0; t < count; ++t) scores[t] += means_[t];
    }
  }

  // Pieces of no length after all others may start at the axis's end, past
  // every quantum's jitter.
  for (std::size_t t = 0; t < count; ++t) {
    const auto at = static_cast<std::size_t>(lo) + t;
    if (at < jitter_.size()) scores[t] += jitter_[at];
  }
}

void DPEngine::WindowMeans(const std::vector<float>& values, std::int64_t length, std::vector<float>& means) {
  const auto l = static_cast<std::size_t>(length);
  const std::size_t count = values.size() + 1 - l;
  means.resize(count);
  float sum = 0.0f;
  for (std::size_t j = 0; j < l; ++j) sum += values[j];
  means[0] = sum / static_cast<float>(length);
  for (std::size_t s = 1; s < count; ++s) {
    sum += values[s + l - 1];
    sum -= values[s - 1];
    means[s] = sum / static_cast<float>(length);
  }
}

void DPEngine::AddWindowMeans(const std::vector<float>& quality, const std::vector<float>& distance,
                              std::int64_t length, std::vector<float>& scores) {
  const auto l = static_cast<std::size_t>(length);
  const std::size_t count = quality.size() + 1 - l;
  float sum = 0.0f, distanceSum = 0.0f;
  for (std::size_t j = 0; j < l; ++j) {
    sum += quality[j];
    distanceSum += distance[j];
  }
  for (std::size_t s = 0; s < count; ++s) {
    if (s > 0) {
      sum += quality[s + l - 1];
      sum -= quality[s - 1];
      distanceSum += distance[s + l - 1];
      distanceSum -= distance[s - 1];
    }
    scores[s] += sum / static_cast<float>(length);
    scores[s] += 1.0f - distanceSum / static_cast<float>(length);
  }
}

}  // namespace constr
