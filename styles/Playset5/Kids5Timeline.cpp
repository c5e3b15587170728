// Kids5's timeline assembly: the shared steps of constr::TimelineAssembly
// around a video part of its own, the blocks alternating between two video
// compositions.
#include "styles/Playset5/Kids5.h"

#include <array>
#include <optional>
#include <vector>

#include "engine/construct/TimelineAssembly.h"

namespace {

using constr::TimelineAssembly;
using Block = Kids5::BlockComposition;

constexpr int kA = 0;
constexpr int kB = 1;

// An effect or transition to lay once every clip is in.
struct Recorded {
  const destl::EffectParam* param;
  int composition;  // kA or kB
  float start;
  float stop;
  bool swapInputs;
};

}  // namespace

void Kids5::BuildTimeline(IZRAppInfo* appInfo, HostDataRef<IMusicData>& musicData, HostDataRef<IVideoData>& videoData,
                          ShotList& segments, ShotList& media, EffectList& transitions, EffectList& effects,
                          SpanList& effectSpans, SegmentIndexList&, MusicSectionList& musicSections,
                          destl::TimeLine& timeline, DWORD*) {
  // The movie ends with its last segment; without one there is no movie, and
  // the timeline stays empty.
  if (segments.empty()) return;
  TimelineAssembly assembly(appInfo, videoData, segments.back().end);
  assembly.AddMusicClips(musicData, musicSections);

  std::array<Block, 2> blocks;
  std::vector<Recorded> animations;     // of the blocks, on their compositions
  std::vector<Recorded> withinBlocks;   // on the second track of their composition
  std::vector<Recorded> betweenBlocks;  // on composition B
  int current = kA;
  int slot = Block::kFirst;
  std::int32_t blockLast = -1;  // none open
  const std::size_t count = segments.size();
  for (std::size_t j = 0; j < count; ++j) {
    const ShotRecord& segment = segments[j];
    const ShotRecord& record = media.at(j);
    destl::SrcClip clip = TimelineAssembly::SegmentClip(videoData, segment, record, static_cast<std::int32_t>(j));
    if (const auto& effect = segmentEffect_.at(j))
      clip.AddEffect(TimelineAssembly::TimedEffect(*effect, segment.start, segment.end));
    if (blockLast < 0) blockLast = blockRanges_.at(j).second - 1;
    AddClip(blocks[current], slot, clip, assembly, assembly.HasSound(record.source));

    // The transition into the next segment, over the two segments' overlap.
    const destl::EffectParam* transition = j + 1 < count && j < transitions.size() ? transitions[j].get() : nullptr;
    const float overlapStart = transition ? segments[j + 1].start : 0.0f;
    if (static_cast<std::int32_t>(j) < blockLast) {
      // The next clip goes onto the other track of the pair.
      if (transition) {
        withinBlocks.push_back({transition, current, overlapStart, segment.end, slot == Block::kSecond});
        slot = slot == Block::kFirst ? Block::kSecond : Block::kFirst;
      }
      continue;
    }
    const std::size_t animation = static_cast<std::size_t>(compositorEntryCount_) + j;
    if (const auto& param = effects.at(animation))
      animations.push_back({param.get(), current, effectSpans.at(animation).first, effectSpans.at(animation).second,
                            false});
    if (transition) betweenBlocks.push_back({transition, kB, overlapStart, segment.end, current == kB});
    blockLast = -1;
    slot = Block::kFirst;
    current = current == kA ? kB : kA;
  }

  for (const Recorded& a : animations)
    AddTimedEffect(*a.param, blocks[a.composition], Block::kFirst, a.start, a.stop, false, true, false, assembly);
  for (const Recorded& t : withinBlocks)
    AddTimedEffect(*t.param, blocks[t.composition], Block::kSecond, t.start, t.stop, t.swapInputs, false, true,
                   assembly);
  for (const Recorded& t : betweenBlocks)
    AddTimedEffect(*t.param, blocks[kB], Block::kFirst, t.start, t.stop, t.swapInputs, true, true, assembly);
  timeline.AddVideoComposition(blocks[kA].Finished());
  timeline.AddVideoComposition(blocks[kB].Finished());

  // Every entry of a block carries the block's animation with one span; its
  // sounds are placed once, with the entry of the block's last segment.
  EffectList placed;
  SpanList placedSpans;
  const auto firstBlockEntry = static_cast<std::size_t>(compositorEntryCount_);
  for (std::size_t k = 0; k < effects.size(); ++k) {
    if (k >= firstBlockEntry) {
      const std::size_t j = k - firstBlockEntry;
      if (j < blockRanges_.size() && blockRanges_[j].second - 1 != static_cast<std::int32_t>(j)) continue;
    }
    placed.push_back(effects[k]);
    placedSpans.push_back(effectSpans.at(k));
  }
  assembly.Finish(placed, placedSpans, timeline);
}

destl::Track& Kids5::BlockComposition::Slot(int slot) {
  std::optional<destl::Track>& track = slots.at(static_cast<std::size_t>(slot));
  if (!track) track.emplace().SetKind(destl::Track::kVideo);
  return *track;
}

destl::Composition Kids5::BlockComposition::Finished() const {
  destl::Composition finished = composition;
  for (const std::optional<destl::Track>& track : slots)
    if (track) finished.AddTrack(*track);
  return finished;
}

void Kids5::AddClip(BlockComposition& block, int slot, destl::SrcClip clip, TimelineAssembly& assembly,
                    bool hasSound) const {
  block.Slot(slot).AddClip(clip);
  // The shot on the video track keeps its times; its sound is fitted.
  if (hasSound && FitClip(clip)) assembly.AddShotSound(clip);
}

void Kids5::AddTimedEffect(const destl::EffectParam& param, BlockComposition& block, int slot, float start,
                           float stop, bool swapInputs, bool asCompositionEffect, bool placeSound,
                           TimelineAssembly& assembly) const {
  const destl::VideoEffect effect = TimelineAssembly::TimedEffect(param, start, stop, swapInputs);
  if (asCompositionEffect)
    block.composition.AddEffect(effect);
  else
    block.Slot(slot).AddEffect(effect);
  if (placeSound) assembly.PlaceSoundEffects(&param, start, stop);
}
