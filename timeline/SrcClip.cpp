/*
 * Holds one clip's times and settings and writes them into an editing-services timeline. Write
 * creates a source node with the timeline range and, for positive ids, a user id. A clip named
 * Color then gets colour properties; any other clip gets a media name and media times, with a
 * sub-frame video clip lengthened. Write then adds the node to the track, and on a 576- or
 * 480-line output, outside preview, it may add a slow-motion effect. WriteEffects writes the
 * clip's own effects in a separate call, and ClipOrder sorts clips.
 */
#include "timeline/SrcClip.h"

#include <utility>

#include "timeline/OutsideTransforms.h"
#include "timeline/ParamProperties.h"
#include "timeline/StringUtil.h"
#include "timeline/WriterSupport.h"

namespace destl {
namespace {

// Where a slow-motion node goes among the track's effects: after all of them.
constexpr LONG kSlowMotionPriority = 10000;
// A clip shorter than one output frame plays this much of its media.
constexpr float kShortestMedia = 0.001f;

// Music sections and shot sound (which sound effects share) skip the sub-frame lengthening, the
// slow-motion check and the clip effects.
bool HasOwnMediaTimes(LONG sourceType) {
  return sourceType == SrcClip::kMusicSection || sourceType == SrcClip::kShotSound;
}

}  // namespace

// The length is taken from the BSTR itself; a null BSTR has length 0.
SrcClip::SrcClip(BSTR name) : name_(static_cast<int>(SysStringLen(name)), name) {}

SrcClip::SrcClip(const std::string& name) : name_(name.c_str()) {}

SrcClip::SrcClip(BSTR name, float mediaIn, float mediaOut, float timelineIn, float timelineOut) : SrcClip(name) {
  SetTimes(mediaIn, mediaOut, timelineIn, timelineOut);
}

SrcClip::SrcClip(const std::string& name, float mediaIn, float mediaOut, float timelineIn, float timelineOut)
    : SrcClip(name) {
  SetTimes(mediaIn, mediaOut, timelineIn, timelineOut);
}

SrcClip::~SrcClip() = default;

void SrcClip::SetMediaTimes(float mediaIn, float mediaOut) {
  mediaIn_ = mediaIn;
  mediaOut_ = mediaOut;
}

void SrcClip::SetTimelineTimes(float timelineIn, float timelineOut) {
  timelineIn_ = timelineIn;
  timelineOut_ = timelineOut;
}

void SrcClip::SetTimes(float mediaIn, float mediaOut, float timelineIn, float timelineOut) {
  SetMediaTimes(mediaIn, mediaOut);
  SetTimelineTimes(timelineIn, timelineOut);
}

bool SrcClip::AddEffect(VideoEffect effect) {
  effects_.push_back(std::move(effect));
  return true;
}

void SrcClip::SetEnvelopeTimes(float fadeInStart, float fadeInEnd, float fadeOutStart, float fadeOutEnd) {
  fadeInStart_ = fadeInStart;
  fadeInEnd_ = fadeInEnd;
  fadeOutStart_ = fadeOutStart;
  fadeOutEnd_ = fadeOutEnd;
}

// Ordering key outranks time: a key-1 clip at 5 s sorts before a key-2 clip at 1 s. Equal clips
// compare false both ways.
bool ClipOrder(const SrcClip& x, const SrcClip& y) {
  if (x.GetOrderingKey() != y.GetOrderingKey()) return x.GetOrderingKey() < y.GetOrderingKey();
  return x.GetTimelineIn() < y.GetTimelineIn();
}

HRESULT SrcClip::Write(IAMTimeline* timeline, IAMTimelineTrack* track, const WriteOptions* options) const {
  // Null pointers are rejected before any node is created.
  if (!timeline || !track) return E_POINTER;
  CComPtr<IAMTimelineObj> node;
  DESTL_RETURN_IF_FAILED(timeline->CreateEmptyNode(&node, TIMELINE_MAJOR_TYPE_SOURCE));
  DESTL_RETURN_IF_FAILED(node->SetStartStop(SecondsToRefTime(timelineIn_), SecondsToRefTime(timelineOut_)));
  CComPtr<IAMTimelineSrc> source;
  DESTL_RETURN_IF_FAILED(Query(node, source));
  // Only ids above 0 are written, and never on shot sound, so sound effects carry none.
  if (userId_ > 0 && sourceType_ != kShotSound) DESTL_RETURN_IF_FAILED(node->SetUserID(userId_));

  // A local copy, so WriteMedia can lengthen the written media out, and the slow-motion check can
  // see it, while the clip itself stays unchanged.
  float mediaOut = mediaOut_;
  bool slowMotionOutput = false;
  // A colour source gets no media name or times and never sets slowMotionOutput.
  if (name_.View() == kColourName) {
    WriteColour(node);
  } else {
    DESTL_RETURN_IF_FAILED(WriteMedia(timeline, source, mediaOut, slowMotionOutput));
  }
  // The method returns this result. The slow-motion step below does not change it.
  const HRESULT added = track->SrcAdd(node);

  if (slowMotionOutput && !(options && options->IsPreview())) {
    // 10,000,000 units a second, the same scale SecondsToRefTime uses.
    AddSlowMotion(mediaIn_, mediaOut, timelineIn_, timelineOut_, 10'000'000.0, timeline, track);
  }
  return added;
}

// Names the media and sets the media times. A video clip shorter than one
// output frame is lengthened to a thousandth of a second of media; a video
// clip on a standard-definition output may get a slow-motion node.
HRESULT SrcClip::WriteMedia(IAMTimeline* timeline, IAMTimelineSrc* source, float& mediaOut,
                            bool& slowMotionOutput) const {
  DESTL_RETURN_IF_FAILED(source->SetMediaName(name_));
  if (!HasOwnMediaTimes(sourceType_)) {
    LONG groups = 0;
    DESTL_RETURN_IF_FAILED(timeline->GetGroupCount(&groups));
    CComPtr<IAMTimelineGroup> group;
    DESTL_RETURN_IF_FAILED(OutputGroup(timeline, group));
    FilledMediaType format;
    DESTL_RETURN_IF_FAILED(group->GetMediaType(&format.mt));
    if (format.mt.majortype == MEDIATYPE_Video) {
      double fps = 0;
      DESTL_RETURN_IF_FAILED(group->GetOutputFPS(&fps));
      // The editing services refuse a rate of 0; a rate that is not positive
      // leaves the media times alone rather than divide by it.
      if (fps > 0 && mediaOut - mediaIn_ < 1.0 / fps) mediaOut = mediaIn_ + kShortestMedia;
      const auto info = VideoInfoOf(format.mt);
      const LONG height = info ? info->bmiHeader.biHeight : 0;
      // Only outputs 576 or 480 lines high count. Without video info, the height is 0 and the flag
      // stays false.
      slowMotionOutput = height == 576 || height == 480;
    }
  }
  return source->SetMediaTimes(SecondsToRefTime(mediaIn_), SecondsToRefTime(mediaOut));
}

// A solid-colour source: best effort, failures leave the colour unset.
void SrcClip::WriteColour(IAMTimelineObj* node) const {
  // The results are not checked, so a failed colour source still lets Write go on.
  node->SetSubObjectGUID(CLSID_ColorSource);
  ParamProperties properties(node);
  properties.SetInt(u"Color", color_);
  properties.Commit();
}

HRESULT SrcClip::WriteEffects(IAMTimeline* timeline, IAMTimelineTrack* track, const WriteOptions* options) const {
  if (!timeline || !track) return E_POINTER;
  // Music and shot sound return S_OK without writing anything. Each effect's own result is not
  // checked, so any call that gets past the pointer test returns S_OK.
  if (HasOwnMediaTimes(sourceType_)) return S_OK;
  for (const VideoEffect& effect : effects_) effect.Write(timeline, track, options);
  return S_OK;
}

HRESULT SrcClip::AddSlowMotion(double mediaIn, double mediaOut, double timelineIn, double timelineOut, double scale,
                               IAMTimeline* timeline, IAMTimelineTrack* track) {
  const double mediaLength = mediaOut - mediaIn;
  const double timelineLength = timelineOut - timelineIn;
  // The 0.99999 factor absorbs rounding. Over a 2 s timeline, media of 1.99999 s adds no node,
  // while 1.9999 s does.
  if (mediaLength >= timelineLength * 0.99999) return S_OK;
  // This check comes after the length test, so a call with nothing to slow returns S_OK even with
  // null pointers.
  if (!timeline || !track) return E_POINTER;

  CComPtr<IAMTimelineObj> node;
  DESTL_RETURN_IF_FAILED(timeline->CreateEmptyNode(&node, TIMELINE_MAJOR_TYPE_EFFECT));
  node->SetSubObjectGUIDB(CComBSTR(outside::ImageEffect::kClsidText));
  DESTL_RETURN_IF_FAILED(
      node->SetStartStop(TruncateToRefTime(scale * timelineIn), TruncateToRefTime(scale * timelineOut)));

  ParamProperties properties(node);
  properties.SetInt(outside::ImageEffect::kEffectType, outside::ImageEffect::kSlowMotionType);
  properties.SetInt(outside::kCopyrightProperty, outside::kCopyright);
  // The timeline length over the media length: 2 s of timeline over 1 s of media gives 2.
  properties.SetDouble(outside::ImageEffect::kSloMoFactor, timelineLength / mediaLength);
  properties.Commit();

  CComPtr<IAMTimelineEffectable> effectable;
  DESTL_RETURN_IF_FAILED(Query(track, effectable));
  return effectable->EffectInsBefore(node, kSlowMotionPriority);
}

}  // namespace destl
