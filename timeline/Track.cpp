/*
 * Keeps a track's source clips and effects, runs the stepwise A/B pass that separates overlapping
 * clips, marks cut points that decide which way transitions take their inputs, and writes the
 * track as a node of the editing timeline. Clips are sorted lazily: clipsSorted_ records the order
 * and AddClip clears it. TakeNextClip keeps pass_ between calls and resets it when a pass reaches
 * the end of the list. Write creates the node, then writes clips, clip effects, the audio envelope
 * and the track's effects, in that order.
 */
#include "timeline/Track.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "timeline/StringUtil.h"
#include "timeline/VolumeEnvelope.h"
#include "timeline/WriterSupport.h"

namespace destl {
namespace {

// A clip that starts more than this before the previous one ends overlaps it.
constexpr float kOverlap = 0.04f;
// Clip ends and effect ends closer than this coincide.
constexpr float kCoincide = 0.001f;

}  // namespace

// scratch_, envelope_ and pass_ are left out, so a copy starts a fresh pass and holds no envelope
// properties.
Track::Track(const Track& other)
    : TLObject(other),
      cutPoints_(other.cutPoints_),
      clips_(other.clips_),
      effects_(other.effects_),
      clipsSorted_(other.clipsSorted_),
      kind_(other.kind_),
      volume_(other.volume_) {}

Track& Track::operator=(const Track& other) {
  // Builds a copy and move-assigns it, so the same fields are left out as in the copy constructor;
  // self-assignment changes nothing.
  if (this != &other) *this = Track(other);
  return *this;
}

Track::~Track() = default;

bool Track::AddClip(const SrcClip& clip) {
  if (clip.GetName().Length() == 0) return false;
  clips_.push_back(clip);
  // Any added clip invalidates the sort order.
  clipsSorted_ = false;
  return true;
}

bool Track::AddEffect(VideoEffect effect) {
  effects_.push_back(std::move(effect));
  return true;
}

// MarkCutPoints appends, so without clearing a second call would mix old and new cut points.
void Track::Clear() {
  clips_.clear();
  effects_.clear();
  cutPoints_.clear();
}

// Leaves effects and cut points in place.
void Track::ClearClips() { clips_.clear(); }

void Track::SortClips() {
  if (clipsSorted_) return;
  // Stable, so clips that ClipOrder ranks equal keep their insertion order.
  std::stable_sort(clips_.begin(), clips_.end(), ClipOrder);
  clipsSorted_ = true;
}

std::optional<SrcClip> Track::TakeNextClip(bool defer) {
  // Cleared at every step, so GetScratch shows only the clips set aside by the last step.
  scratch_.clear();
  SortClips();
  for (auto clip = clips_.begin(); clip != clips_.end();) {
    // Clips whose key is not above the last visited key were already visited, so each step resumes
    // after them although they may still be in the list.
    if (clip->GetOrderingKey() <= pass_.lastKey) {
      ++clip;
      continue;
    }
    pass_.lastKey = clip->GetOrderingKey();
    // keptStop takes the visited clip's end even when it does not overlap. Example: previous end
    // 4, next start 3: 4 - 3 = 1 > 0.04, an overlap; a start of 3.97 gives 0.03, no overlap. From
    // the initial -0.1, a first clip overlaps only if it starts before -0.14.
    const float previousStop = std::exchange(pass_.keptStop, clip->GetTimelineOut());
    if (previousStop - clip->GetTimelineIn() > kOverlap) {
      SrcClip found = *clip;
      // A deferring step leaves the found clip in the list.
      if (!defer) clips_.erase(clip);
      return found;
    }
    if (defer) {
      scratch_.push_back(*clip);
      // erase returns the next clip, so the loop goes on without stepping.
      clip = clips_.erase(clip);
    } else {
      ++clip;
    }
  }
  // End of the list: the next call starts a new pass from the first clip.
  pass_ = PassState{};
  return std::nullopt;
}

int Track::MarkCutPoints() {
  for (const SrcClip& clip : clips_) {
    cutPoints_.push_back(clip.GetTimelineIn());
    cutPoints_.push_back(clip.GetTimelineOut());
  }
  // Appended to any points kept from an earlier call, then sorted together.
  std::stable_sort(cutPoints_.begin(), cutPoints_.end());
  // Two clip ends that meet leave no cut point behind.
  for (size_t i = 0; i + 1 < cutPoints_.size();) {
    // Both points go; the index stays so the new neighbours are compared too. Example: clips 0..4
    // and 4..6 give 0, 4, 4, 6, which becomes 0, 6.
    if (std::fabs(cutPoints_[i] - cutPoints_[i + 1]) < kCoincide) {
      cutPoints_.erase(cutPoints_.begin() + static_cast<std::ptrdiff_t>(i),
                       cutPoints_.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    } else {
      ++i;
    }
  }

  std::stable_sort(effects_.begin(), effects_.end(),
                   [](const VideoEffect& a, const VideoEffect& b) { return a.GetStart() < b.GetStart(); });
  for (VideoEffect& effect : effects_) {
    // The first matching point decides, and at each point a start match wins over a stop match.
    // Example: a clip at 3..7 gives points 3 and 7; an effect at 3..4 gets swap false, one at 6..7
    // gets swap true, and one matching no point keeps its flag.
    for (float point : cutPoints_) {
      if (std::fabs(effect.GetStart() - point) < kCoincide) {
        effect.SetSwapInputs(false);
        break;
      }
      if (std::fabs(effect.GetStop() - point) < kCoincide) {
        effect.SetSwapInputs(true);
        break;
      }
    }
  }
  return 0;
}

HRESULT Track::Write(IAMTimeline* timeline, IAMTimelineComp* parent, const WriteOptions* options) {
  // Checked before any node is created.
  if (!timeline || !parent) return E_POINTER;
  CComPtr<IAMTimelineObj> node;
  DESTL_RETURN_IF_FAILED(timeline->CreateEmptyNode(&node, TIMELINE_MAJOR_TYPE_TRACK));
  DESTL_RETURN_IF_FAILED(parent->VTrackInsBefore(node, -1));
  CComPtr<IAMTimelineTrack> track;
  DESTL_RETURN_IF_FAILED(Query(node, track));

  // The results of clip and effect writes are not checked; once the track node exists Write
  // returns S_OK.
  for (const SrcClip& clip : clips_) clip.Write(timeline, track, options);
  for (const SrcClip& clip : clips_) clip.WriteEffects(timeline, track, options);
  // Every kind without the kVideo bit gets the envelope.
  if (!(kind_ & kVideo)) WriteVolumeEnvelope(timeline, track, options);
  for (const VideoEffect& effect : effects_) effect.Write(timeline, track, options);
  return S_OK;
}

HRESULT Track::WriteVolumeEnvelope(IAMTimeline* timeline, IAMTimelineTrack* track, const WriteOptions*) {
  if (!timeline || !track) return E_POINTER;
  SortClips();
  // Sorted first so front and back follow the clip order.
  if (clips_.empty()) return S_OK;
  const float start = clips_.front().GetTimelineIn();
  const float end = clips_.back().GetTimelineOut();

  CComPtr<IAMTimelineObj> node;
  DESTL_RETURN_IF_FAILED(timeline->CreateEmptyNode(&node, TIMELINE_MAJOR_TYPE_EFFECT));
  // If the track cannot take effects, the node is not inserted, yet its "Vol" keys are still
  // written.
  node->SetStartStop(SecondsToRefTime(start), SecondsToRefTime(end));
  node->SetSubObjectGUID(CLSID_AudMixer);
  CComPtr<IAMTimelineEffectable> effectable;
  if (SUCCEEDED(Query(track, effectable))) effectable->EffectInsBefore(node, -1);

  // Replaces the previous envelope, so only the properties of the last written envelope are kept
  // alive.
  envelope_ = std::make_shared<ParamProperties>(node);
  const auto keys = VolumeEnvelope(clips_, kind_, volume_);
  // The first key is the base value, each later one a timed point.
  envelope_->SetDouble(u"Vol", keys.front().value);
  for (auto key = keys.begin() + 1; key != keys.end(); ++key) {
    envelope_->AddDouble(SecondsToRefTime(key->time), key->value, key->interpolate);
  }
  envelope_->Commit();
  return S_OK;
}

}  // namespace destl
