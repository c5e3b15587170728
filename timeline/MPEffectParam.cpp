/*
 * Builds and writes the parameter set of a transform named by its class id onto a timeline node.
 * The setters only fill typed maps, keyframe blocks and the child list; ApplyWithOptions later
 * moves the node to its relative range, reads the output frame size and streams the standard
 * properties, the mapped values and the keyframe blocks through one ParamProperties before
 * committing it. Children are then written recursively through the same ApplyWithOptions under the
 * host or, for a transition, under the composition that holds the host track. PlaceSoundFX walks
 * the same child tree to lay out sound clips.
 */
#include "timeline/MPEffectParam.h"

#include <cmath>
#include <stdexcept>
#include <type_traits>

#include "platform/win32/codepage.h"
#include "timeline/ComHelpers.h"
#include "timeline/EffectClassTable.h"
#include "timeline/OutputFrameSize.h"
#include "timeline/OutsideTransforms.h"
#include "timeline/ParamProperties.h"
#include "timeline/StringUtil.h"
#include "timeline/WriterSupport.h"

namespace {

using destl::outside::PictureRenderer;

// REFERENCE_TIME counts 100-nanosecond units, so one second is ten million of them.
constexpr long double kUnitsPerSecond = 10'000'000;

// Property names are narrow strings in the ANSI code page and are widened with it.
std::u16string Wide(const std::string& name) { return platform::ToWide(name, CP_ACP); }

// One floating value through its mapping: an integer for a size-scaled
// mapping, else the value's own type.
template <class Real>
void SetMapped(destl::ParamProperties& properties, std::u16string_view name, const ParamMapping& mapping, Real value) {
  // An integral mapping truncates its result, so 287.9 is written as the integer 287; otherwise
  // floats stay floats and doubles stay doubles.
  const double mapped = mapping.Apply(value);
  if (mapping.IsIntegral())
    properties.SetInt(name, TruncateToLong(mapped));
  else if constexpr (std::is_same_v<Real, float>)
    properties.SetFloat(name, static_cast<float>(mapped));
  else
    properties.SetDouble(name, mapped);
}

// The keyframe counterpart of SetMapped: the same choice of type, added at `time` with or without
// interpolation.
template <class Real>
void AddMapped(destl::ParamProperties& properties, REFERENCE_TIME time, const ParamMapping& mapping, Real value,
               bool interpolate) {
  const double mapped = mapping.Apply(value);
  if (mapping.IsIntegral())
    properties.AddInt(time, TruncateToLong(mapped), interpolate);
  else if constexpr (std::is_same_v<Real, float>)
    properties.AddFloat(time, static_cast<float>(mapped), interpolate);
  else
    properties.AddDouble(time, mapped, interpolate);
}

}  // namespace

MPEffectParam::MPEffectParam(REFCLSID clsid) {
  const EffectClassRow row = LookupEffectClass(clsid);
  Init(clsid, 0, row.progress, row.duration, row.copyright);
}

MPEffectParam::MPEffectParam(REFCLSID clsid, LONG kind) {
  if (kind == kEffect || kind == kTransition)
    Init(clsid, kind, true, true, destl::outside::kCopyright);
  else if (kind == kPlainEffect || kind == kPlainTransition)
    Init(clsid, kind - kPlainEffect, false, false, -1);
  else
    throw std::invalid_argument("MPEffectParam: kind " + std::to_string(kind) + " is not 0 to 3");
}

MPEffectParam::MPEffectParam(REFCLSID clsid, LONG transition, bool progress, bool duration, LONG copyright) {
  Init(clsid, transition, progress, duration, copyright);
}

MPEffectParam::~MPEffectParam() = default;

// Every constructor ends here; the class id is kept both as a GUID and as its text form, which
// also becomes the name.
void MPEffectParam::Init(REFCLSID clsid, LONG transition, bool progress, bool duration, LONG copyright) {
  classId_ = clsid;
  SetCLSID(platform::GuidToWide(clsid));
  SetName(platform::GuidToString(clsid));
  SetTransition(transition);
  progress_ = progress;
  duration_ = duration;
  copyright_ = copyright == 0 ? destl::outside::kCopyright : copyright;
}

// A default copy: the sound effects pointer is shared, while the maps, blocks and children are
// copied.
std::unique_ptr<destl::EffectParam> MPEffectParam::Clone() const { return std::make_unique<MPEffectParam>(*this); }

// A second call with the same name replaces the value; each value type has its own map, so one
// name may appear in several.
void MPEffectParam::SetInt(const std::string& name, LONG value) { ints_.insert_or_assign(name, value); }
void MPEffectParam::SetFloat(const std::string& name, float value) { floats_.insert_or_assign(name, value); }
void MPEffectParam::SetDouble(const std::string& name, double value) { doubles_.insert_or_assign(name, value); }

void MPEffectParam::SetString(const std::string& name, const std::string& text) {
  strings_.insert_or_assign(name, CComBSTR(text.c_str()));  // from the ANSI code page
}

void MPEffectParam::SetWideString(const std::string& name, std::u16string_view text) {
  strings_.insert_or_assign(name, CComBSTR(text));
}

void MPEffectParam::AddKeyframes(const ParamKeyframes& block) { blocks_.push_back(block); }
void MPEffectParam::AddChild(const MPEffectParam& child) { children_.push_back(child); }
void MPEffectParam::SetMappings(ParamMappings mappings) { mappings_ = std::move(mappings); }

void MPEffectParam::SetRelativeRange(double start, double end) {
  relativeStart_ = start;
  relativeEnd_ = end;
}

void MPEffectParam::AttachSoundFX(std::shared_ptr<SoundFX> sounds) { sounds_ = std::move(sounds); }

// Sound times follow the relative range: over (10, 14) with range (0.5, 1) the sounds are placed
// over (12, 14), cut at `limit`.
void MPEffectParam::PlaceSoundFX(std::vector<destl::SrcClip>& clips, float start, float stop, float limit) const {
  if (sounds_) {
    const double span = stop - start;
    sounds_->Place(clips, static_cast<float>(start + span * relativeStart_),
                   static_cast<float>(start + span * relativeEnd_), limit);
  }
  // Children receive the unnarrowed (start, stop), and so does a child of a set without sounds of
  // its own.
  for (const MPEffectParam& child : children_) child.PlaceSoundFX(clips, start, stop, limit);
}

// A name without a mapping gets a default ParamMapping, still prepared for the size.
ParamMapping MPEffectParam::PreparedMapping(const std::string& name, int width, int height) const {
  ParamMapping mapping;
  if (auto found = mappings_.find(name); found != mappings_.end()) mapping = found->second;
  // The third measure is the geometric mean of the sides, about 644 for 720 by 576; with an unread
  // size all three are 0.
  mapping.Prepare(width, height, std::sqrt(static_cast<double>(width) * height));
  return mapping;
}

HRESULT MPEffectParam::ApplyWithOptions(IAMTimeline* timeline, IAMTimelineObj* host, IAMTimelineObj* node,
                                        const WriteOptions* options) {
  if (!node) return E_POINTER;
  // Null options mean the defaults.
  const WriteOptions written = options ? *options : WriteOptions{};
  node->SetSubObjectGUIDB(GetCLSID());
  destl::ParamProperties properties(node);

  if (classId_ == PictureRenderer::kClsid) {
    // A PictureFile string set by the caller wins; it is written later with the other strings, so
    // PictureFile then comes after Quality and AspectRatio.
    if (!strings_.contains("PictureFile") && GetFileName().Length() > 0)
      properties.SetBstr(PictureRenderer::kPictureFile, GetFileName().View());
    properties.SetInt(PictureRenderer::kQuality, written.IsPreview() ? 0 : 1);
    // Only aspect code 1 gives 16:9; every other code, including -1, gives 4:3.
    properties.SetFloat(PictureRenderer::kAspectRatio, written.aspectCode == 1 ? 16.0f / 9.0f : 4.0f / 3.0f);
  }

  // The effect runs over its relative range of the node's span. A node whose
  // times cannot be read keeps them and counts as lasting no time.
  REFTIME start = 0, stop = 0;
  const bool haveSpan = SUCCEEDED(node->GetStartStop2(&start, &stop));
  double duration = 0;
  if (haveSpan) {
    // Example: a node over (4, 8) with range (0.25, 0.75) moves to (5, 7) and lasts 2 seconds.
    // `start` and `stop` keep the old span for the children.
    const double newStart = start + (stop - start) * relativeStart_;
    const double newStop = start + (stop - start) * relativeEnd_;
    duration = newStop - newStart;
    node->SetStartStop2(newStart, newStop);
  }
  // 2 seconds become 20,000,000 units, the time of the last Progress key and the scale of
  // fractional keyframe blocks.
  const REFERENCE_TIME durationUnits = TruncateToRefTime(duration * kUnitsPerSecond);

  int width = 0, height = 0;
  // Without an output size every size-scaled mapping maps onto 0.
  if (FAILED(GetOutputFrameSize(timeline, &width, &height))) width = height = 0;

  if (copyright_ != 0 && copyright_ != -1) properties.SetInt(destl::outside::kCopyrightProperty, copyright_);
  if (duration_) properties.SetDouble(destl::outside::kDurationProperty, duration);
  if (progress_) {
    properties.SetDouble(destl::outside::kProgressProperty, 0.0);
    // Progress ramps from 0 at time 0 to 1 at the effect's end, interpolated; for a span that
    // could not be read both keys sit at time 0.
    properties.AddDouble(durationUnits, 1.0, true);
  }
  WriteValues(properties, width, height, durationUnits);
  properties.Commit();

  // Children need a host and the node's original span; without either they are not added.
  if (host && haveSpan) AddChildren(timeline, host, start, stop, options);
  return S_OK;
}

// Each map is iterated in ascending byte order of its names; integers and strings bypass the
// mappings.
void MPEffectParam::WriteValues(destl::ParamProperties& properties, int width, int height,
                                REFERENCE_TIME durationUnits) const {
  for (const auto& [name, value] : ints_) properties.SetInt(Wide(name), value);
  for (const auto& [name, value] : floats_)
    SetMapped(properties, Wide(name), PreparedMapping(name, width, height), value);
  for (const auto& [name, value] : doubles_)
    SetMapped(properties, Wide(name), PreparedMapping(name, width, height), value);
  for (const auto& [name, value] : strings_) properties.SetBstr(Wide(name), value.View());
  // Block times are seconds or fractions of the span: with a 2 s span a fraction 0.5 lands at
  // 10,000,000 units, while 0.5 in seconds lands at 5,000,000.
  for (const ParamKeyframes& block : blocks_)
    WriteBlock(properties, block, block.TimesInSeconds() ? static_cast<REFERENCE_TIME>(kUnitsPerSecond) : durationUnits,
               width, height);
}

// Each property of the block becomes one property with a value per keyframe;
// the first keyframe is written at time 0 whatever its own time.
void MPEffectParam::WriteBlock(destl::ParamProperties& properties, const ParamKeyframes& block, REFERENCE_TIME scale,
                               int width, int height) const {
  const auto& frames = block.Keyframes();
  if (frames.empty()) return;
  auto timeOf = [&](std::size_t k) { return TruncateToRefTime(static_cast<long double>(scale) * frames[k].time); };
  // A float or double property through its mapping; `values` picks the list.
  auto writeMapped = [&](const std::string& narrowName, const std::u16string& name, auto values, std::size_t i) {
    const ParamMapping mapping = PreparedMapping(narrowName, width, height);
    // `values` points to the keyframe member that holds that type's list, so one lambda serves
    // both floats and doubles; keyframe 0 sets the value, the rest are added at their times.
    SetMapped(properties, name, mapping, (frames[0].*values)[i]);
    for (std::size_t k = 1; k < frames.size(); ++k)
      AddMapped(properties, timeOf(k), mapping, (frames[k].*values)[i], frames[k].interpolate != 0);
  };
  // Each keyframe stores its values in one list per type, in property order: the third float
  // property reads index 2 of `floats`, whatever properties lie between.
  std::size_t ints = 0, floats = 0, doubles = 0, strings = 0;
  for (std::size_t p = 0; p < block.Codes().size(); ++p) {
    const std::string& narrowName = block.Names()[p];
    const std::u16string name = Wide(narrowName);
    switch (block.Codes()[p]) {
      case ParamKeyframes::kString:
      // Narrow and wide string properties share one list, and string keys never interpolate.
      case ParamKeyframes::kWideString: {
        const std::size_t i = strings++;
        properties.SetBstr(name, frames[0].strings[i].View());
        for (std::size_t k = 1; k < frames.size(); ++k)
          properties.AddBstr(timeOf(k), frames[k].strings[i].View(), false);
        break;
      }
      case ParamKeyframes::kInt: {
        const std::size_t i = ints++;
        properties.SetInt(name, frames[0].ints[i]);
        for (std::size_t k = 1; k < frames.size(); ++k)
          properties.AddInt(timeOf(k), frames[k].ints[i], frames[k].interpolate != 0);
        break;
      }
      case ParamKeyframes::kFloat:
        writeMapped(narrowName, name, &ParamKeyframes::Keyframe::floats, floats++);
        break;
      case ParamKeyframes::kDouble:
        writeMapped(narrowName, name, &ParamKeyframes::Keyframe::doubles, doubles++);
        break;
      // An unknown code writes nothing and consumes no slot in any list.
      default:
        break;
    }
  }
}

void MPEffectParam::AddChildren(IAMTimeline* timeline, IAMTimelineObj* host, double start, double stop,
                                const WriteOptions* options) {
  if (children_.empty()) return;
  // A transition's children go into the composition that holds its track.
  CComPtr<IAMTimelineObj> anchor = host;
  CComPtr<IAMTimelineObj> group;
  CComPtr<IAMTimelineComp> groupComposition;
  // The search starts at the timeline's first group; if getting it or the search fails, the
  // children stay under the host.
  if (IsTransition() && timeline && SUCCEEDED(timeline->GetGroup(&group, 0)) &&
      SUCCEEDED(destl::Query(group, groupComposition))) {
    CComPtr<IAMTimelineObj> enclosing;
    if (auto found = FindEnclosingComposition(groupComposition, host);
        found && SUCCEEDED(destl::Query(found, enclosing)))
      anchor = enclosing;
  }
  for (MPEffectParam& child : children_) {
    CComPtr<IAMTimelineObj> childNode;
    // A child whose node cannot be added is left out, with its own children.
    if (FAILED(AddTimelineEffect(timeline, anchor, start, stop, child.classId_, &childNode))) continue;
    // The child writes itself and then its own children with `anchor` as host, so a grandchild
    // lands beside its parent.
    child.ApplyWithOptions(timeline, anchor, childNode, options);
  }
}

CComPtr<IAMTimelineComp> MPEffectParam::FindEnclosingComposition(IAMTimelineComp* composition, IAMTimelineObj* target) {
  if (!composition || !target) return nullptr;
  // A failing enumeration ends the walk of that level as "not found".
  CComPtr<IAMTimelineObj> layer;
  for (;;) {
    CComPtr<IAMTimelineObj> next;
    // GetNextVTrack from a null layer yields the first direct track; anything but S_OK with a
    // non-null result ends this level.
    if (composition->GetNextVTrack(layer, &next) != S_OK || !next) break;
    if (next == target) return composition;
    layer = next;
  }
  LONG count = 0, withCompositions = 0;
  // Only the count of compositions is used; a failed count gives up on this whole subtree.
  if (FAILED(composition->GetCountOfType(&count, &withCompositions, TIMELINE_MAJOR_TYPE_COMPOSITE))) return nullptr;
  CComPtr<IAMTimelineObj> self;
  // Kept to skip the composition itself should the recursive enumeration list it, which would
  // otherwise recurse without end.
  destl::Query(composition, self);
  for (LONG i = 0; i < withCompositions; ++i) {
    CComPtr<IAMTimelineObj> nested;
    CComPtr<IAMTimelineComp> nestedComposition;
    if (FAILED(composition->GetRecursiveLayerOfType(&nested, i, TIMELINE_MAJOR_TYPE_COMPOSITE)) || !nested ||
        nested.p == self.p || FAILED(destl::Query(nested, nestedComposition)))
      continue;
    // Depth first: the first nested composition found to hold the target wins.
    if (auto found = FindEnclosingComposition(nestedComposition, target)) return found;
  }
  return nullptr;
}
