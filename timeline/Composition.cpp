#include "timeline/Composition.h"

#include <algorithm>
#include <utility>

#include "timeline/WriterSupport.h"

namespace destl {
namespace {

// Moves clips from `from` to `to` in alternation: clips stay while they follow
// one another without overlap; from the first one that overlaps its
// predecessor on, clips go to `to` until the next one that overlaps, which
// stays; and so on.
void PassClips(Track& from, Track& to) {
  auto addSetAside = [&] {
    for (const SrcClip& clip : from.GetScratch()) to.AddClip(clip);
  };
  bool defer = false;
  while (auto clip = from.TakeNextClip(defer)) {
    defer = !defer;
    if (defer) {
      to.AddClip(*clip);
    } else {
      addSetAside();
    }
  }
  if (defer) addSetAside();
}

}  // namespace

bool Composition::AddEffect(VideoEffect effect) {
  effects_.push_back(std::move(effect));
  return true;
}

Track* Composition::NewTrack(LONG kind) {
  tracks_.emplace_back().SetKind(kind);
  return &tracks_.back();
}

void Composition::PackClips(const std::vector<SrcClip>& clips, LONG kind) {
  struct Lane {
    size_t track;
    float lastStop;
  };
  std::vector<Lane> lanes;
  for (const SrcClip& clip : clips) {
    auto lane = std::find_if(lanes.begin(), lanes.end(),
                             [&](const Lane& l) { return l.lastStop < clip.GetTimelineIn(); });
    if (lane == lanes.end()) {
      NewTrack(kind);
      lane = lanes.insert(lanes.end(), Lane{tracks_.size() - 1, 0});
    }
    tracks_[lane->track].AddClip(clip);
    // A refused clip (no name) still blocks its lane.
    lane->lastStop = clip.GetTimelineOut();
  }
}

void Composition::RemoveEmptyTracks() {
  std::erase_if(tracks_, [](const Track& t) { return t.IsEmpty(); });
}

bool Composition::IsEmpty() const {
  return effects_.empty() && std::all_of(tracks_.begin(), tracks_.end(), [](const Track& t) { return t.IsEmpty(); });
}

int Composition::Prepare() {
  LayoutABTracks();
  for (Track& track : tracks_) track.MarkCutPoints();
  return 0;
}

// The editing timeline wants overlapping clips on different tracks, and a
// transition on the upper track of the pair it joins: A keeps every other clip,
// B (the last track, which holds the transitions) takes the others, and two
// overflow tracks take clips that overlap on three or more layers.
void Composition::LayoutABTracks() {
  if (tracks_.empty()) return;
  const LONG kind = tracks_.front().GetKind();
  if (kind == Track::kSoundEffects) return;
  if (tracks_.size() == 1) {
    if (kind != Track::kShotSound && kind != Track::kMusic) return;
    NewTrack(kind);
  }

  Track& a = tracks_.front();
  Track& b = tracks_.back();
  for (const SrcClip& clip : b.GetClips()) a.AddClip(clip);
  b.ClearClips();
  PassClips(a, b);

  Track overflowA, overflowB;
  overflowA.SetKind(kind);
  overflowB.SetKind(kind);
  PassClips(a, overflowA);
  PassClips(b, overflowB);
  for (Track* overflow : {&overflowA, &overflowB}) {
    if (!overflow->IsEmpty()) tracks_.push_back(std::move(*overflow));
  }
}

HRESULT Composition::Write(IAMTimeline* timeline, IAMTimelineComp* parent, const WriteOptions* options) {
  if (!timeline || !parent) return E_POINTER;
  CComPtr<IAMTimelineObj> node;
  DESTL_RETURN_IF_FAILED(timeline->CreateEmptyNode(&node, TIMELINE_MAJOR_TYPE_COMPOSITE));
  if (userId_ != kNoUserId) node->SetUserID(userId_);
  DESTL_RETURN_IF_FAILED(parent->VTrackInsBefore(node, -1));
  CComPtr<IAMTimelineComp> self;
  DESTL_RETURN_IF_FAILED(Query(node, self));

  for (Track& track : tracks_) {
    if (!track.IsEmpty()) track.Write(timeline, self, options);
  }
  for (const VideoEffect& effect : effects_) effect.Write(timeline, self, options);
  return S_OK;
}

}  // namespace destl
