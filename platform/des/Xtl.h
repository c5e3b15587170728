#pragma once
// Writes a timeline in the editing services' XML timeline format ("XTL"):
//
//   <timeline framerate="15">
//     <group type="video" width="320" height="240" bitdepth="24" framerate="25" previewmode="0" buffering="30">
//       <composite userid="7">
//         <track>
//           <effect start="0" stop="5" clsid="{...}"> <param .../> </effect>
//           <transition start="4" stop="5" clsid="{...}" swapinputs="1"/>
//           <clip start="0" stop="5" src="a.avi" mstart="0" mstop="5"/>
//
// Elements: a group's and a composition's effects, then its transitions, then
// its layers bottom first; a track's effects, transitions, then its clips in
// start order; a clip's own effects inside it. Times are seconds, written
// exactly (up to seven decimals, trailing zeros dropped). Optional attributes
// appear only when set: userid (non-zero), clsid (not the null GUID), start and
// stop of compositions and tracks (when not both 0).
//
// Properties are <param name=".." value=".."> with the first value when it
// is a jump at time 0, and the later values as children: <at time=".." value=".."/>
// for a jump, <linear .../> for a ramp from the previous value. Numbers are
// written in the shortest text that reads back to the same value (floats as
// floats); texts in UTF-8, with line breaks and tabs as character references so
// that they read back as they were, and the characters XML cannot hold (other
// controls below U+0020, U+FFFE, U+FFFF, unpaired surrogates) as U+FFFD, so
// that the file always parses. The output is deterministic, so tests compare
// text.
#include <iosfwd>
#include <string>

#include "platform/des/TimelineView.h"

namespace platform::des {

ZORAL_API std::string WriteXtl(const TimelineView& view);
ZORAL_API std::string WriteXtl(IAMTimeline* timeline);
ZORAL_API void WriteXtl(IAMTimeline* timeline, std::ostream& out);

}  // namespace platform::des
