/*
 * Implements the shared construction of every style. Initialize rebuilds the selectors and
 * compositors, then runs the style's setup hook on them. ComputeDurations measures the material
 * from the usable pictures and the host's reference video time and keeps that length and the
 * average cut length in members. The construction reads both later: SelectCutPoints checks the
 * material length and derives the pass count from it and the music length it records, and
 * MakeStatus uses that pass count again. Each checkpoint can throw on a cancel request, and
 * Initialize runs its work through ComBoundary.
 */
#include "engine/GenericStyle.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ComBoundary.h"
#include "engine/ProgressState.h"
#include "engine/construct/HostLimits.h"
#include "engine/construct/MusicSectionComposer.h"
#include "engine/construct/PassCount.h"
#include "engine/construct/TimelineAssembly.h"
#include "platform/atl/CComPtr.h"

namespace style {

namespace {

// A progress checkpoint of the construction, where a cancel request stops it.
void Checkpoint(LONG value) { ProgressState::Module().Update(value, 100); }

// The user's flags as the host gives them now; 0 when they cannot be read.
DWORD ReadUserFlags(IZRAppInfo* appInfo) {
  // The query yields a null pointer when the info does not offer the preferences, and that case
  // reads as 0.
  ATL::CComQIPtr<IZRUserPrefs> prefs(appInfo);
  DWORD flags = 0;
  if (!prefs || FAILED(prefs->GetUserFlags(&flags))) return 0;
  return flags;
}

// The number of sources of the kinds in `typeMask`; 0 when the host cannot say.
DWORD CountSources(IZRSourceList* sources, DWORD typeMask) {
  DWORD count = 0;
  if (!sources || FAILED(sources->GetSourceCount(typeMask, &count))) return 0;
  return count;
}

// Pictures that count towards the material: those without exclusions.
std::int32_t CountUsablePictures(IZRAppInfo* appInfo) {
  ATL::CComQIPtr<IZRSourceList> sources(appInfo);
  const DWORD pictures = CountSources(sources, ZR_SOURCE_TYPE_IMAGE);
  // Starts from every picture and takes one away for each picture reporting exclusions; a picture
  // whose source or count cannot be read stays counted. Example: 5 pictures, 2 with exclusions,
  // gives 3.
  std::int32_t usable = static_cast<std::int32_t>(pictures);
  // With no source list the count is 0, so the loop never touches the null pointer.
  for (DWORD i = 0; i < pictures; ++i) {
    ATL::CComPtr<IZRMediaSource> source;
    DWORD exclusions = 0;
    if (SUCCEEDED(sources->GetSource(ZR_SOURCE_TYPE_IMAGE, i, &source)) && source &&
        SUCCEEDED(source->GetCountExclusions(&exclusions)) && exclusions != 0)
      --usable;
  }
  return usable;
}

}  // namespace

GenericStyle::GenericStyle() = default;

GenericStyle::~GenericStyle() = default;

STDMETHODIMP GenericStyle::Initialize() {
  return ComBoundary([&] {
    // Defaults restored on each Initialize; the setup hook below may change them.
    materialFactor_ = 0.5;
    defaultTempo_ = 99.0f;
    musicLength_ = 0.0f;
    shuffleLevel_ = 0.0f;

    // The previous objects go first, with whatever the setup hook made of them.
    cutPointSelector_.reset();
    mediaSelector_.reset();
    transitionSelector_.reset();
    imageComp_.reset();
    flatComp_.reset();
    decayComp_.reset();
    oneOffComp_.reset();
    globalComp_.reset();

    // The objects exist before the shuffle level and the setup hook, which both configure them.
    cutPointSelector_ = std::make_unique<constr::CutPointSelector>();
    mediaSelector_ = std::make_unique<constr::MediaSelector>();
    transitionSelector_ = std::make_unique<constr::TransitionSelector>();
    imageComp_ = std::make_unique<effects::ImageComp>();
    flatComp_ = std::make_unique<effects::FlatComp>();
    decayComp_ = std::make_unique<effects::DecayComp>();
    oneOffComp_ = std::make_unique<effects::OneOffComp>();
    globalComp_ = std::make_unique<effects::GlobalComp>();

    SetShuffleLevel(static_cast<float>(styleShuffleLevel_));
    SetupStyle();
    // Reached only when nothing above threw; a throw ends the work and ComBoundary returns its
    // code instead.
    MarkInitialized();
  });
}

void GenericStyle::SetShuffleLevel(float level) {
  // The negated test also sends not-a-number to 0, which a plain level < 0 would let through.
  if (!(level >= 0.0f)) level = 0.0f;
  if (level > 1.0f) level = 1.0f;
  mediaSelector_->SetShuffleLevel(level);
  shuffleLevel_ = level;
}

void GenericStyle::ComputeDurations(IZRAppInfo* appInfo, float& minimum, float& maximum, float& defaultLength) {
  float video = 0.0f;
  float music = 0.0f;
  // The HRESULTs are ignored: a duration the host cannot give stays 0.
  appInfo->GetRefVideoDuration(&video);
  appInfo->GetRefMusicDuration(&music);
  const DWORD flags = ReadUserFlags(appInfo);
  const std::int32_t pictures = CountUsablePictures(appInfo);

  averageCutLength_ = cutPointSelector_->AverageCutLength();
  // Example: average cut 2 s, 3 usable pictures, 40 s of video at factor 0.5 gives 2*3 + 20 = 26
  // s.
  materialLength_ = static_cast<float>(averageCutLength_ * pictures + video * materialFactor_);

  // The material caps the maximum unless the user lifted that cap.
  if (!(flags & zr_flags::kNoMaterialCap) && maximum > materialLength_) maximum = materialLength_;
  // Music of some length also caps the maximum, except when the hundred-section preparation is
  // asked for.
  if (music > 0.0f && !(flags & zr_flags::kPrepareSections100) && maximum > music) maximum = music;
  // The minimum wins over both caps, so the range never inverts.
  if (maximum < minimum) maximum = minimum;

  // Example: user-duration flag and 30 s of music make 30 the default; without either flag the
  // material length is used, and the result is then clamped to [minimum, maximum].
  const bool musicIsDefault = (flags & (zr_flags::kUserDuration | zr_flags::kNoMaterialCap)) && music > 0.0f;
  defaultLength = musicIsDefault ? music : materialLength_;
  if (defaultLength < minimum) defaultLength = minimum;
  if (defaultLength > maximum) defaultLength = maximum;
}

void GenericStyle::ConstructFromMedia(IZRAppInfo* appInfo, HostDataRef<IMusicData>& musicData,
                                      HostDataRef<IVideoData>& videoData, DWORD* userFlags, DWORD* makeStatus,
                                      destl::TimeLine& timeline) {
  // The video data is prepared before any selector reads it.
  videoData.Prepare();
  const bool hasMusic = *userFlags & zr_flags::kHasMusic;
  hasMusic_ = hasMusic;
  if (hasMusic) {
    // The three flags are tested separately, so several preparations can run for one construction.
    if (*userFlags & zr_flags::kPrepareSections100) musicData.PrepareSections100();
    if (*userFlags & zr_flags::kPrepareSections20) musicData.PrepareSections20();
    if (*userFlags & zr_flags::kPrepareSections10) musicData.PrepareSections10();
  } else {
    // Without music the data still gets a tempo, the default of 99 unless the setup hook changed
    // it.
    musicData.SetTempo(defaultTempo_);
  }

  ShotList segments;
  ShotList media;
  EffectList transitions;
  EffectList effects;
  SpanList effectSpans;
  SegmentIndexList effectSegments;
  MusicSectionList musicSections;

  SelectAll(musicData, videoData, segments, media, makeStatus, userFlags, appInfo, effects, effectSpans,
            effectSegments, transitions);
  // Sections are composed from whatever preparations ran above.
  if (hasMusic) constr::MusicSectionComposer().ComposeSections(musicSections, *userFlags, musicData);

  Checkpoint(75);
  BuildTimeline(appInfo, musicData, videoData, segments, media, transitions, effects, effectSpans, effectSegments,
                musicSections, timeline, userFlags);
  Checkpoint(80);
}

void GenericStyle::SelectAll(HostDataRef<IMusicData>& musicData, HostDataRef<IVideoData>& videoData,
                             ShotList& segments, ShotList& media, DWORD* makeStatus, DWORD* userFlags,
                             IZRAppInfo* appInfo, EffectList& effects, SpanList& effectSpans,
                             SegmentIndexList& effectSegments, EffectList& transitions) {
  // A cancel here throws before the cut points, so none of the later steps run.
  Checkpoint(5);
  SelectCutPoints(appInfo, musicData, videoData, segments, media);
  Checkpoint(10);
  SelectMedia(segments, media, materialFactor_, userFlags);
  Checkpoint(70);
  SelectTransitions(musicData, videoData, segments, media, transitions);
  SetupCompositors(appInfo, segments, media, transitions, effects, effectSpans, effectSegments);

  *makeStatus = MakeStatus(appInfo, musicData, videoData, media);
  // Taken after the compositors have appended their effects.
  effectCount_ = static_cast<std::int32_t>(effects.size());
  transitionCount_ = static_cast<std::int32_t>(transitions.size());
}

void GenericStyle::SelectCutPoints(IZRAppInfo* appInfo, HostDataRef<IMusicData>& musicData,
                                   HostDataRef<IVideoData>& videoData, ShotList& segments, ShotList& media) {
  cutPointSelector_->SetSources(musicData, videoData);
  // Kept before the checks, as PassCount and MakeStatus read this member.
  musicLength_ = musicData.GetDuration();
  // Lengths that no construction can cut end it before anything is drawn.
  constr::RequireHostLength(musicLength_, "the music length");
  constr::RequireHostLength(materialLength_, "the material length");
  // Zero passes the range check, so music of no length is refused here, and only when the
  // construction has music.
  if (hasMusic_ && musicLength_ == 0.0f) throw InvalidHostDataError("the music has no length");
  // Needs the material length that ComputeDurations stored.
  const std::int32_t passes = PassCount();
  mediaSelector_->SetSources(appInfo, musicData, videoData);
  const std::int32_t minimumShots =
      mediaSelector_->PictureCount(musicLength_, 0.5f, passes, materialFactor_, averageCutLength_);
  cutPointSelector_->ComputeCutPoints(segments, minimumShots);

  std::vector<float> factors;
  cutPointSelector_->ShotFactors(segments, factors);
  // Each media record starts at 0 with no source (-1) and wants the segment's length times its
  // factor. Example: segment 4 to 6 with factor 1.5 wants 3 s. factors.at throws when fewer
  // factors than segments come back.
  for (std::size_t i = 0; i < segments.size(); ++i)
    media.emplace_back(0.0f, (segments[i].end - segments[i].start) * factors.at(i), -1);
}

void GenericStyle::SelectMedia(ShotList& segments, ShotList& media, double materialFactor, DWORD* userFlags) {
  mediaSelector_->Select(segments, media, materialFactor, materialLength_, averageCutLength_, *userFlags);
}

void GenericStyle::SelectTransitions(HostDataRef<IMusicData>& musicData, HostDataRef<IVideoData>& videoData,
                                     ShotList& segments, ShotList& media, EffectList& transitions) {
  transitionSelector_->SetSources(musicData, videoData);
  transitionSelector_->AssignTransitions(segments, media, transitions);
}

void GenericStyle::SetupCompositors(IZRAppInfo* appInfo, ShotList& segments, ShotList& media, EffectList&,
                                    EffectList& effects, SpanList& effectSpans, SegmentIndexList& effectSegments) {
  // The compositors run in this order, each appending to the three parallel lists: an effect, its
  // span and its segment index share one position k.
  imageComp_->Compose(appInfo, segments, media, effects, effectSpans, effectSegments);
  flatComp_->Compose(appInfo, segments, media, effects, effectSpans, effectSegments);
  decayComp_->Compose(appInfo, segments, media, effects, effectSpans, effectSegments);
  oneOffComp_->Compose(appInfo, segments, media, effects, effectSpans, effectSegments);
  globalComp_->Compose(appInfo, segments, media, effects, effectSpans, effectSegments);
}

void GenericStyle::BuildTimeline(IZRAppInfo* appInfo, HostDataRef<IMusicData>& musicData,
                                 HostDataRef<IVideoData>& videoData, ShotList& segments, ShotList& media,
                                 EffectList& transitions, EffectList& effects, SpanList& effectSpans,
                                 SegmentIndexList& effectSegments, MusicSectionList& musicSections,
                                 destl::TimeLine& timeline, DWORD*) {
  // The movie ends with its last segment; without one there is no movie, and
  // the timeline stays empty.
  if (segments.empty()) return;
  using constr::TimelineAssembly;
  // The assembly is given the end of the last segment as the movie's length.
  TimelineAssembly assembly(appInfo, videoData, segments.back().end);
  assembly.AddMusicClips(musicData, musicSections);

  destl::Track& videoTrack = assembly.VideoTrack();
  destl::Composition& main = assembly.MainComposition();
  for (std::size_t j = 0; j < segments.size(); ++j) {
    // media is indexed like segments; .at throws when it is shorter.
    const ShotRecord& record = media.at(j);
    destl::SrcClip clip = TimelineAssembly::SegmentClip(videoData, segments[j], record, static_cast<std::int32_t>(j));
    for (std::size_t k = 0; k < effects.size(); ++k) {
      // An effect belongs to clip j when its segment index is j; null entries are skipped.
      if (effects[k] && effectSegments.at(k) == static_cast<std::int32_t>(j))
        clip.AddEffect(TimelineAssembly::TimedEffect(*effects[k], effectSpans.at(k).first, effectSpans.at(k).second));
    }
    videoTrack.AddClip(clip);
    // The shot on the video track keeps its times; its sound is fitted.
    if (assembly.HasSound(record.source) && FitClip(clip)) assembly.AddShotSound(clip);
  }

  // A boundary without an entry in the transition list is a cut.
  bool clipsMoved = false;
  // Entry j is the boundary between segments j and j+1; the loop stops at whichever list ends
  // first.
  for (std::size_t j = 0; j + 1 < segments.size() && j < transitions.size(); ++j) {
    if (!transitions[j]) continue;
    const float start = segments[j + 1].start;  // the two segments overlap here
    const float stop = segments[j].end;
    // From the first transition on, the clips lie on a track of their own
    // and the video track carries only the transitions.
    if (!clipsMoved) {
      main.AddTrack(videoTrack);
      videoTrack.Clear();
      clipsMoved = true;
    }
    videoTrack.AddEffect(TimelineAssembly::TimedEffect(*transitions[j], start, stop));
    assembly.PlaceSoundEffects(transitions[j].get(), start, stop);
  }

  for (std::size_t k = 0; k < effects.size(); ++k) {
    // A negative segment index marks an effect for the whole composition rather than one clip.
    if (effects[k] && effectSegments.at(k) < 0)
      main.AddEffect(TimelineAssembly::TimedEffect(*effects[k], effectSpans.at(k).first, effectSpans.at(k).second));
  }
  // This track holds the clips when no transition was placed, otherwise only the transitions.
  main.AddTrack(videoTrack);
  timeline.AddVideoComposition(main);
  assembly.Finish(effects, effectSpans, timeline);
}

bool GenericStyle::FitClip(destl::SrcClip& clip) const {
  float mediaIn = clip.GetMediaIn();
  float mediaOut = clip.GetMediaOut();
  float timelineIn = clip.GetTimelineIn();
  float timelineOut = clip.GetTimelineOut();
  const float slot = timelineOut - timelineIn;
  const float length = mediaOut - mediaIn;

  // The handles: a tenth of a second more at each end, at the start only
  // when both in-times leave room for it.
  auto withHandles = [&](bool usable) {
    // Example: media in 0.05 leaves no room, so only the out-times grow by 0.1.
    if (mediaIn > 0.1f && timelineIn > 0.1f) {
      mediaIn -= 0.1f;
      timelineIn -= 0.1f;
    }
    mediaOut += 0.1f;
    timelineOut += 0.1f;
    clip.SetTimes(mediaIn, mediaOut, timelineIn, timelineOut);
    return usable;
  };

  // Within a millisecond the slot already fits; with exact fit the media times stay as they are.
  if (std::fabs(slot - length) < 0.001f || exactFit_) return withHandles(true);
  // The media now spans exactly the slot; when the slot is shorter this trims the clip.
  mediaOut = mediaIn + slot;
  if (slot < length) return withHandles(true);
  // Stretched: slowed down, unless it would crawl (or a length is not a number).
  const float factor = slot / length;
  // The negated test also rejects not-a-number; the trimmed times and handles are still written.
  if (!(factor <= 50.0f)) return withHandles(false);
  clip.SetSlowMotionFactor(factor);
  return withHandles(true);
}

std::int32_t GenericStyle::PassCount() const { return PassesFor(musicLength_, materialLength_); }

std::int32_t GenericStyle::PassesFor(float musicLength, float materialLength) {
  return constr::PassesFor(musicLength, materialLength);
}

DWORD GenericStyle::MakeStatus(IZRAppInfo* appInfo, HostDataRef<IMusicData>& musicData,
                               HostDataRef<IVideoData>& videoData, const ShotList& media) const {
  const std::int32_t passes = PassCount();
  const std::int32_t items = videoData.GetItemCount();
  const std::int32_t pictures = videoData.GetPictureCount();

  // A highlight counts once for every media record whose times enclose it,
  // whichever item the record shows.
  std::int64_t highlights = 0;
  std::int64_t coveredHighlights = 0;
  std::int64_t usedPictures = 0;
  // Every item is counted once per pass, so totals scale with the pass count.
  for (std::int32_t pass = 0; pass < passes; ++pass) {
    for (std::int32_t i = 0; i < items; ++i) {
      // Selects the item before its highlights are read.
      videoData.SelectItem(i);
      if (videoData.IsVideoItem(i)) {
        const std::vector<FloatPair> itemHighlights = videoData.GetHighlights();
        highlights += static_cast<std::int64_t>(itemHighlights.size());
        videoData.GetRanges();
        for (const ShotRecord& record : media)
          for (const auto& [start, end] : itemHighlights)
            if (start >= record.start - 0.0001 && end <= record.end + 0.0001) ++coveredHighlights;
      } else if (std::any_of(media.begin(), media.end(), [&](const ShotRecord& r) { return r.source == i; })) {
        // A picture counts as used when any record shows its item index, once per pass.
        ++usedPictures;
      }
    }
  }

  DWORD status = 0;
  if (coveredHighlights != highlights) status |= ZR_MAKE_NOT_ALL_HL;
  // All pictures were used only when every pass used each of them.
  if (usedPictures != static_cast<std::int64_t>(passes) * pictures) status |= ZR_MAKE_NOT_ALL_IMAGES;
  if (passes > 1) status |= ZR_MAKE_HAD2REPEAT;
  ATL::CComQIPtr<IZRSourceList> sources(appInfo);
  const DWORD musicSources = CountSources(sources, ZR_SOURCE_TYPE_MUSIC);
  // With no music sources listed this flag is never set.
  if (musicSources != 0 && musicData.GetSectionCount() > static_cast<std::int32_t>(musicSources))
    status |= ZR_MAKE_HAD2REPEATMUSIC;
  return status;
}

}  // namespace style
