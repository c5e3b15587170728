/*
 * Gives each segment whose media item is a picture a picture-renderer effect that moves over it
 * for the segment's length. Compose first surveys every visual source into survey_, reading
 * rotation and pixel size under one GDI+ run, then for each segment reseeds rand from the
 * preferences seed and builds the effect. PictureEffect picks the motion by the picture's region
 * kind: a planned path of rectangles, a single interest region, or else a random fixed pan and
 * zoom from DefaultEffect. A motion that cannot be built falls back to that default, and every
 * path reads rotation and size from survey_, so the survey must come first.
 */
#include "engine/effects/ImageComp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "engine/AppInfoReads.h"
#include "platform/atl/CComBSTR.h"
#include "platform/atl/CComPtr.h"
#include "platform/gdiplus/gdiplus.h"
#include "timeline/MPEffectParam.h"
#include "timeline/OutsideTransforms.h"
#include "timeline/StringUtil.h"

namespace effects {

namespace {

// Videos and pictures together, indexed like the items of the video data.
constexpr DWORD kVisualSources = ZR_SOURCE_TYPE_VIDEO | ZR_SOURCE_TYPE_IMAGE;

// A recipe's start and end codes. A code packs a zoom (bits 0-1), a
// horizontal position (bits 2-3) and a vertical position (bits 4-5).
struct Recipe {
  // Read at keyframe time 0; end is read at time 1.
  std::uint32_t start;
  std::uint32_t end;
};
// Pans at zoom 1.375 from 0.319375 to 0.680625; from 1.375 at 0.680625 to 1.1
// at 0.4555; from 1.1 at 0.4555 to 1.375 centred; a centred zoom from 1.1 to
// 1.375; from 1.1 at 0.5445 to 1.375 at 0.319375.
constexpr Recipe kLandscapeRecipes[] = {{9, 5}, {5, 8}, {8, 1}, {0, 1}, {4, 9}};
// At zoom 1.1 from the high to the low position, and back.
constexpr Recipe kPortraitRecipes[] = {{32, 16}, {16, 32}};

// kZooms indexes these by the two zoom bits; values 2 and 3 both mean no zoom.
constexpr double kZoomIn = 1.0 + 0.1;
constexpr double kZoomFurther = kZoomIn * 1.25;
constexpr double kZooms[] = {kZoomIn, kZoomFurther, 1.0, 1.0};
// A position field with this value places nothing.
constexpr std::uint32_t kNoPosition = 3;

double Zoom(std::uint32_t code) { return kZooms[code & 3]; }

double HorizontalPosition(std::uint32_t code) {
  // Code 9 packs zoom 1 (1.375) and horizontal 2: shift is (0.99 * 1.375 - 1) / 2 = 0.180625,
  // giving 0.319375, while horizontal 1 gives 0.680625.
  const double shift = (0.99 * Zoom(code) - 1.0) / 2.0;
  switch ((code >> 2) & 3) {
    case 1:
      return 0.5 + shift;
    case 2:
      return 0.5 - shift;
    // 0 centres; 3 is kNoPosition and is skipped by PositionKeyframes before this is called.
    default:
      return 0.5;
  }
}

// Where a portrait picture's anchor lies at the top and at the bottom of its
// pan over a segment of `length` seconds.
struct VerticalPositions {
  double high;
  double low;
};

VerticalPositions PortraitPositions(float aspect, float length) {
  double highest = 0.97, lowest = 0.03, middle = 0.8;
  if (aspect > 0.75f && aspect <= 1.0f) {
    highest = 0.75;
    lowest = 0.25;
    middle = 0.66;
  }
  const double reach = (highest - middle) * length / 2.0;
  return {std::min(middle + reach, highest), std::max(middle - reach, lowest)};
}

double VerticalPosition(std::uint32_t code, const VerticalPositions& positions) {
  // Low for 1, high for 2, centred for 0; 3 is skipped before this is called.
  switch ((code >> 4) & 3) {
    case 1:
      return positions.low;
    case 2:
      return positions.high;
    default:
      return 0.5;
  }
}

// Start-up and shut-down of GDI+ around one survey; a start that fails leaves
// nothing to shut down.
class GdiplusRun {
 public:
  // A failed start leaves started_ false, so the destructor skips the shutdown and every picture
  // size reads as 0 x 0.
  GdiplusRun() {
    Gdiplus::GdiplusStartupInput input;
    started_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
  }
  ~GdiplusRun() {
    if (started_) Gdiplus::GdiplusShutdown(token_);
  }
  // Not copyable, so the token is shut down only once.
  GdiplusRun(const GdiplusRun&) = delete;
  GdiplusRun& operator=(const GdiplusRun&) = delete;

  bool Started() const { return started_; }

 private:
  ULONG_PTR token_ = 0;
  bool started_ = false;
};

double ReadRotation(IZRMediaSource* source) {
  ATL::CComQIPtr<IZRMediaSource2> rotated(source);
  double degrees = 0.0;
  // A source without IZRMediaSource2, a failed call or a non-finite angle all read as no rotation.
  if (!rotated || FAILED(rotated->GetRotation(&degrees)) || !std::isfinite(degrees)) return 0.0;
  return degrees;
}

// The picture's size from its file's header; 0 x 0 when it cannot be read.
PixelSize ReadPictureSize(IZRMediaSource* source) {
  ATL::CComBSTR path;
  if (FAILED(source->GetName(&path, nullptr)) || !path) return {};
  // The FALSE keeps GDI+ from applying the file's embedded colour management.
  Gdiplus::Bitmap bitmap(path, FALSE);
  return {static_cast<int>(bitmap.GetWidth()), static_cast<int>(bitmap.GetHeight())};
}

// How much of segment i the transitions from and to its neighbours cover. The
// movie opens and closes as if with a transition of a second.
struct TransitionShares {
  float in;
  float out;
};

// Shares are fractions of the segment's length, taken from its overlap with the neighbours. For
// segments [0, 4] and [3, 8], the first gets in = 1 / 4 from the opening second and out = (4 - 3)
// / 4, and the second gets in = (4 - 3) / 5 and out = (8 - 7) / 5 from the closing second.
TransitionShares SharesOf(const ShotList& segments, std::size_t i) {
  const float start = segments[i].start;
  const float end = segments[i].end;
  const float length = end - start;
  float previousEnd = 0.0f;
  if (i == 0) {
    previousEnd = std::min(start + 1.0f, end);
    // The opening second ends no later than the segment itself or the next segment's start.
    if (segments.size() > 1) previousEnd = std::min(previousEnd, segments[1].start);
  } else {
    previousEnd = segments[i - 1].end;
  }
  float nextStart = 0.0f;
  if (i + 1 == segments.size()) {
    nextStart = std::max(end - 1.0f, start);
    // The closing second starts no earlier than the segment itself or the previous segment's end.
    if (i != 0) nextStart = std::max(nextStart, segments[i - 1].end);
  } else {
    nextStart = segments[i + 1].start;
  }
  return {(previousEnd - start) / length, (end - nextStart) / length};
}

// The regions of `kind` in index order. A call the host fails reads as no
// regions, or as the whole picture.
std::vector<PictureRect> ReadRegions(IZRPictureInfo* info, LONG kind) {
  DWORD count = 0;
  // The result is not checked: a failed call leaves count at 0.
  info->GetRegionCount(&count, kind);
  std::vector<PictureRect> regions;
  for (DWORD j = 0; j < count; ++j) {
    PictureRect region;
    ULONGLONG tag = 0;
    // The tag is read and dropped; a failed call leaves the region as constructed.
    info->GetRegion(j, &region.left, &region.top, &region.right, &region.bottom, &tag, kind);
    regions.push_back(region);
  }
  return regions;
}

bool IsWholePicture(const PictureRect& region) {
  // Within 0.001 of 0, 0, 1, 1 on every edge. Written as the negation of any edge being off, so a
  // NaN edge, which fails each comparison, counts as matching.
  return !(std::abs(region.left) >= 0.001f || std::abs(region.top) >= 0.001f ||
           std::abs(region.right - 1.0f) >= 0.001f || std::abs(region.bottom - 1.0f) >= 0.001f);
}

// A NaN width or height also fails.
bool HasArea(const PictureRect& rect) { return rect.Width() > 0.0f && rect.Height() > 0.0f; }

bool AllFinite(const ParamKeyframes& block) {
  for (const ParamKeyframes::Keyframe& keyframe : block.Keyframes())
    for (float value : keyframe.floats)
      if (!std::isfinite(value)) return false;
  return true;
}

std::string ItemPath(HostDataRef<IVideoData>& videoData, std::int32_t source) {
  if (videoData.IsEmpty()) return {};
  // Moves the video data's current item to source before reading its name, so the ref's selection
  // changes with each call.
  videoData.SelectItem(source);
  return videoData.GetName();
}

// Keyframes of one position property from the start code's value at time 0
// to the end code's at time 1; an absent position places no keyframe.
template <class Position>
ParamKeyframes PositionKeyframes(const char* name, const Recipe& recipe, std::uint32_t field, Position position) {
  // The start and end codes are read in turn: the first present one becomes a jump keyframe and
  // the second an interpolated one. An absent start leaves a lone jump at time 1, and two absent
  // codes leave an empty block.
  ParamKeyframes block(ParamKeyframes::kFloat, {name});
  for (const auto& [code, time] : {std::pair{recipe.start, 0.0f}, std::pair{recipe.end, 1.0f}}) {
    if (((code >> field) & 3) == kNoPosition) continue;
    const auto value = static_cast<float>(position(code));
    if (block.Keyframes().empty())
      block.AddJumpKeyframe(time, {value});
    else
      block.AddInterpolatedKeyframe(time, {value});
  }
  return block;
}

// One of the fixed pans and zooms, drawn at random.
void ApplyRecipe(MPEffectParam& effect, bool portrait, float aspect, float length) {
  // One rand draw, taken from the stream Compose seeded for this segment.
  const Recipe recipe = portrait ? kPortraitRecipes[std::rand() % std::size(kPortraitRecipes)]
                                 : kLandscapeRecipes[std::rand() % std::size(kLandscapeRecipes)];
  // Computed for every picture but read only by the portrait branch.
  const VerticalPositions vertical = PortraitPositions(aspect, length);
  const ParamKeyframes position =
      portrait ? PositionKeyframes("PosY", recipe, 4, [&](std::uint32_t code) { return VerticalPosition(code, vertical); })
               : PositionKeyframes("PosX", recipe, 2, HorizontalPosition);

  ParamKeyframes scale(ParamKeyframes::kFloat, {"ScaleX", "ScaleY"});
  const auto zoomFrom = static_cast<float>(Zoom(recipe.start));
  const auto zoomTo = static_cast<float>(Zoom(recipe.end));
  // Both axes scale alike, jumping to the start zoom at 0 and easing to the end zoom at 1: recipe
  // {0, 1} zooms from 1.1 to 1.375 at a centred position.
  scale.AddJumpKeyframe(0.0f, {zoomFrom, zoomFrom});
  scale.AddInterpolatedKeyframe(1.0f, {zoomTo, zoomTo});

  effect.SetInt("Quality", 1);
  effect.SetString("FlushCoordinates", "none");
  effect.SetString("ResizeMode", "zoomfill");
  effect.SetFloat("AnchorX", 0.5f);
  effect.SetFloat("AnchorY", 0.5f);
  effect.AddKeyframes(position);
  effect.AddKeyframes(scale);
}

}  // namespace

void ImageComp::Compose(IZRAppInfo* appInfo, const ShotList& segments, const ShotList& media, EffectList& effects,
                        SpanList& spans, SegmentIndexList& segmentIndices) {
  ATL::CComQIPtr<IZRSourceList> sources(appInfo);
  SurveyPictures(sources);
  const DWORD seed = GetPreferencesSeed(appInfo);
  HostDataRef<IVideoData> videoData = GetVideoData(appInfo);

  for (std::size_t i = 0; i < segments.size(); ++i) {
    // Reseeding from seed plus index, before the skip below, makes each segment's draws depend
    // only on the seed and its index, not on which earlier segments held pictures.
    std::srand(seed + static_cast<unsigned>(i));
    std::rand();
    // Segments beyond the media list, or whose item is not a picture, get no entry.
    if (i >= media.size() || !media[i].picture) continue;
    const std::int32_t source = media[i].source;
    effects.push_back(PictureEffect(sources, segments, i, source, ItemPath(videoData, source)));
    spans.emplace_back(segments[i].start, segments[i].end);
    segmentIndices.push_back(static_cast<std::int32_t>(i));
  }
}

void ImageComp::SurveyPictures(IZRSourceList* sources) {
  // Rebuilt on each Compose and indexed like the visual sources.
  survey_.clear();
  const GdiplusRun gdiplus;
  DWORD count = 0;
  // No list or a failed count leaves the survey empty, so every lookup returns the default entry.
  if (!sources || FAILED(sources->GetSourceCount(kVisualSources, &count))) count = 0;
  survey_.resize(count);
  for (DWORD i = 0; i < count; ++i) {
    ATL::CComPtr<IZRMediaSource> source;
    DWORD type = 0;
    // Entries for videos and for failed reads stay default-constructed.
    if (FAILED(sources->GetSource(kVisualSources, i, &source)) || !source || FAILED(source->GetType(&type)) ||
        type != ZR_SOURCE_TYPE_IMAGE)
      continue;
    SurveyedSource& picture = survey_[i];
    picture.rotation = ReadRotation(source);
    const PixelSize size = gdiplus.Started() ? ReadPictureSize(source) : PixelSize{};
    // With an unreadable size, 0 < 0 fails and the picture reads as landscape.
    picture.portrait = size.width < size.height;
    picture.width = size.width;
    picture.height = size.height;
    // Quarter turns, truncated toward zero: an odd count turns the picture on
    // its side.
    const double quarters = std::trunc((picture.rotation + 45.0) / 90.0);
    // 90 degrees gives trunc(1.5) = 1, which is odd, so width and height swap; 180 gives
    // trunc(2.5) = 2 and no swap.
    if (std::fmod(quarters, 2.0) != 0.0) {
      picture.portrait = !picture.portrait;
      std::swap(picture.width, picture.height);
    }
  }
}

const ImageComp::SurveyedSource& ImageComp::Surveyed(std::int32_t source) const {
  static const SurveyedSource kUnknown;
  // A negative or out-of-range index gets one shared default entry.
  if (source < 0 || static_cast<std::size_t>(source) >= survey_.size()) return kUnknown;
  return survey_[static_cast<std::size_t>(source)];
}

std::shared_ptr<MPEffectParam> ImageComp::PictureEffect(IZRSourceList* sources, const ShotList& segments,
                                                        std::size_t index, std::int32_t source,
                                                        const std::string& path) const {
  const float length = segments[index].end - segments[index].start;
  ATL::CComPtr<IZRMediaSource> mediaSource;
  ATL::CComQIPtr<IZRPictureInfo> info;
  // A missing list, a negative index, a failed lookup or a source without IZRPictureInfo each lead
  // to the default recipe.
  if (sources && source >= 0 && SUCCEEDED(sources->GetSource(kVisualSources, static_cast<DWORD>(source), &mediaSource)))
    info = mediaSource.p;
  if (!info) return DefaultEffect(source, path, length);

  LONG kind = zr_region::kNone;
  // The result is not checked; on failure kind stays kNone, which matches neither branch.
  info->GetRegionKind(&kind);
  const TransitionShares shares = SharesOf(segments, index);
  std::vector<PictureRect> regions = ReadRegions(info, kind);
  std::shared_ptr<MPEffectParam> motion;
  // A planned path takes every region, while an interest region is used only when the first region
  // is not the whole picture.
  if (kind == zr_region::kPlannedPath)
    motion = PlannedMotion(std::move(regions), source, path, shares.in, shares.out);
  else if (kind == zr_region::kInterest && !regions.empty() && !IsWholePicture(regions.front()))
    motion = RegionMotion(regions.front(), source, path, length, shares.in, shares.out);
  // A motion builder that returns nullptr also falls back to the default.
  return motion ? motion : DefaultEffect(source, path, length);
}

std::shared_ptr<MPEffectParam> ImageComp::DefaultEffect(std::int32_t source, const std::string& path,
                                                        float length) const {
  const SurveyedSource& picture = Surveyed(source);
  auto effect = std::make_shared<MPEffectParam>(destl::outside::PictureRenderer::kClsid);
  effect->SetFileName(StringUtil().ToWide(path));
  // Rotation is set only when nonzero here, whereas MotionEffect always writes it.
  if (picture.rotation != 0.0) effect->SetDouble("RotationDegrees", picture.rotation);
  const PixelSize size{picture.width, picture.height};
  // The size is the surveyed one, already turned for rotation.
  ApplyRecipe(*effect, picture.portrait, size.Aspect(), length);
  return effect;
}

std::shared_ptr<MPEffectParam> ImageComp::RegionMotion(const PictureRect& region, std::int32_t source,
                                                       const std::string& path, float length, float inShare,
                                                       float outShare) const {
  const SurveyedSource& picture = Surveyed(source);
  const PixelSize size{picture.width, picture.height};
  // Needs a surveyed size and a region with area; these early returns draw nothing from rand.
  if (size.width <= 0 || size.height <= 0 || !HasArea(region)) return nullptr;
  const PictureRect fitted = FitRegion(region, size);
  if (!HasArea(fitted)) return nullptr;
  // Draws one rand from the segment's stream; if MotionEffect then rejects the keyframes,
  // DefaultEffect's recipe draws the next one.
  RectPair motion = PlanMotion(fitted, size, picture.portrait, length, std::rand());
  AdjustForTransitions(motion, inShare, outShare);
  const PictureRect ends[] = {motion.first, motion.second};
  return MotionEffect(MotionKeyframes(ends), source, path);
}

std::shared_ptr<MPEffectParam> ImageComp::PlannedMotion(std::vector<PictureRect> path, std::int32_t source,
                                                        const std::string& file, float inShare,
                                                        float outShare) const {
  // Any rectangle without area rejects the whole path; an empty path passes this check.
  if (!std::all_of(path.begin(), path.end(), HasArea)) return nullptr;
  // Only the first two rectangles meet the transitions.
  if (path.size() >= 2) {
    RectPair first{path[0], path[1]};
    AdjustForTransitions(first, inShare, outShare);
    path[0] = first.first;
    path[1] = first.second;
  }
  return MotionEffect(MotionKeyframes(path), source, file);
}

std::shared_ptr<MPEffectParam> ImageComp::MotionEffect(const ParamKeyframes& keyframes, std::int32_t source,
                                                       const std::string& path) const {
  // Any non-finite keyframe value rejects the effect and sends PictureEffect to the default.
  if (!AllFinite(keyframes)) return nullptr;
  auto effect = std::make_shared<MPEffectParam>(destl::outside::PictureRenderer::kClsid);
  // Sets stretchfit where the recipe sets zoomfill, and names the file through the PictureFile
  // string rather than SetFileName.
  effect->SetString("ResizeMode", "stretchfit");
  effect->SetString("FlushCoordinates", "none");
  effect->SetFloat("PosX", 0.5f);
  effect->SetFloat("PosY", 0.5f);
  effect->AddKeyframes(keyframes);
  // Written even when the rotation is zero.
  effect->SetDouble("RotationDegrees", Surveyed(source).rotation);
  effect->SetString("PictureFile", path);
  return effect;
}

}  // namespace effects
