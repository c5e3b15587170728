/*
 * Counts what a saved timeline holds and formats the run's summary. CountTimeline visits each
 * group: in video groups every node at any depth is counted by its type, and effects are further
 * split by the class of their sub-object. In audio groups only the group's direct compositions
 * with user id 5 or 6 are counted, by the sources below them. LengthText, MakeStatusText and
 * FormatSummary turn the numbers into the printed lines.
 */
#include "host/tools/make_movie/MovieSummary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "platform/des/mediatype.h"
#include "platform/host/records.h"
#include "timeline/OutsideTransforms.h"

namespace make_movie {
namespace {

using platform::des::NodeView;

// Timeline times are in 100-nanosecond units, 10,000,000 to a second.
constexpr double kUnitsPerSecond = 1e7;
constexpr LONG kMusicUserId = 5;
constexpr LONG kSoundEffectsUserId = 6;

// Pre-order: the node itself first, then its layers, sources, effects and transitions, each
// recursively, so effects on clips and compositions are reached too.
void Walk(const NodeView& node, const std::function<void(const NodeView&)>& visit) {
  visit(node);
  for (const auto* children : {&node.layers, &node.sources, &node.effects, &node.transitions})
    for (const NodeView& child : *children) Walk(child, visit);
}

bool IsGroupOf(const NodeView& group, const GUID& majorType) { return group.mediaType.get().majortype == majorType; }

int SourcesBelow(const NodeView& node) {
  int sources = 0;
  // The node itself is counted when it is a source; the bool adds as 0 or 1.
  Walk(node, [&](const NodeView& n) { sources += n.type == TIMELINE_MAJOR_TYPE_SOURCE; });
  return sources;
}

struct Bit {
  std::uint32_t bit;
  const char* name;
};
// The table's order is the order of the names in the text.
constexpr Bit kStatusBits[] = {
    {ZR_MAKE_ALL_OK, "ALL_OK"},
    {ZR_MAKE_NOT_ALL_IMAGES, "NOT_ALL_IMAGES"},
    {ZR_MAKE_NOT_ALL_HL, "NOT_ALL_HL"},
    {ZR_MAKE_HAD2REPEAT, "HAD2REPEAT"},
    {ZR_MAKE_HAD2REPEATMUSIC, "HAD2REPEATMUSIC"},
};

std::string Number(double value) {
  char text[32];
  // %g drops trailing zeros, so 9 prints as "9" and 0.5 as "0.5".
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

TimelineCounts CountTimeline(const platform::des::TimelineView& view) {
  TimelineCounts counts;
  for (const NodeView& group : view.groups) {
    if (IsGroupOf(group, MEDIATYPE_Video)) {
      Walk(group, [&](const NodeView& node) {
        switch (node.type) {
          case TIMELINE_MAJOR_TYPE_SOURCE:
            ++counts.segments;
            // The length is the latest clip end, not a sum: clips ending at 4, 10.5 and 6.25
            // seconds give 10.5.
            counts.seconds = std::max(counts.seconds, node.stop / kUnitsPerSecond);
            break;
          case TIMELINE_MAJOR_TYPE_TRANSITION:
            ++counts.transitions;
            break;
          case TIMELINE_MAJOR_TYPE_EFFECT:
            // PictureRenderer effects count as pictures, MooPlayer effects as overlays, any other
            // class as effects. Transitions are counted whatever their class, so a MooPlayer
            // transition is a transition.
            if (node.subObject == destl::outside::PictureRenderer::kClsid)
              ++counts.pictures;
            else if (node.subObject == destl::outside::MooPlayer::kClsid)
              ++counts.overlays;
            else
              ++counts.effects;
            break;
          default:
            break;
        }
      });
    } else if (IsGroupOf(group, MEDIATYPE_Audio)) {
      // Only the group's direct layers are checked; compositions with other user ids, such as 4,
      // are not counted.
      for (const NodeView& composition : group.layers) {
        if (composition.userId == kMusicUserId) counts.musicSections += SourcesBelow(composition);
        if (composition.userId == kSoundEffectsUserId) counts.soundClips += SourcesBelow(composition);
      }
    }
  }
  return counts;
}

std::string LengthText(double seconds) {
  // The minutes and seconds come from the floored value while the decimal part is rounded: 62.484
  // gives "62.48 s (1:02)", and 599.999 gives "600.00 s (9:59)".
  const auto whole = static_cast<long>(std::floor(seconds));
  char text[64];
  std::snprintf(text, sizeof text, "%.2f s (%ld:%02ld)", seconds, whole / 60, whole % 60);
  return text;
}

std::string MakeStatusText(std::uint32_t status) {
  std::string text;
  for (const Bit& bit : kStatusBits) {
    if (!(status & bit.bit)) continue;
    text += (text.empty() ? "" : " | ") + std::string(bit.name);
    // Each named bit is cleared, so whatever bits remain are printed once as a number: NOT_ALL_HL
    // plus 64 gives "NOT_ALL_HL | 64".
    status &= ~bit.bit;
  }
  if (status) text += (text.empty() ? "" : " | ") + Number(status);
  return text.empty() ? "none" : text;
}

std::string FormatSummary(const MovieSummary& summary) {
  std::string text;
  auto line = [&](std::string_view what, const std::string& value) {
    // Values in one column after the longest label, "overlay animations:".
    text += std::string(what) + ":" + std::string(19 - std::min<std::size_t>(what.size(), 18), ' ') + value + "\n";
  };
  const TimelineCounts& counts = summary.counts;
  // The quoted style name and the ProgID are left out when empty.
  line("style", summary.style + (summary.styleName.empty() ? "" : " \"" + summary.styleName + "\"") +
                    (summary.progId.empty() ? "" : " (" + summary.progId + ")"));
  line("module", summary.module.string());
  line("seed", std::to_string(summary.seed));
  line("length", LengthText(counts.seconds));
  line("segments", std::to_string(counts.segments));
  line("pictures", std::to_string(counts.pictures));
  line("transitions", std::to_string(counts.transitions));
  line("effects", std::to_string(counts.effects));
  line("overlay animations", std::to_string(counts.overlays));
  line("sound clips", std::to_string(counts.soundClips));
  line("music sections", std::to_string(counts.musicSections));
  line("make stat", Number(summary.statEffects) + " effects, " + Number(summary.statTransitions) + " transitions");
  line("make status", MakeStatusText(summary.makeStatus));
  // One "written" line per committed file.
  for (const auto& file : summary.written) line("written", file.string());
  return text;
}

}  // namespace make_movie
