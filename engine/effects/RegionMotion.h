#pragma once
// The geometry of the picture compositor's pan and zoom: rectangles of the
// picture that the frame shows at the start and at the end of a segment, how
// they are fitted to a region the host marked, moved so that the motion
// passes through them in the middle of the neighbouring transitions, and
// turned into keyframes of the picture transform.
//
// Rectangles are in picture coordinates: (0, 0) is the picture's top left
// corner, (1, 1) its bottom right. The output frame is 4:3, so a rectangle
// shows undistorted when its pixel width is 4/3 of its pixel height.
#include <span>
#include <utility>

#include "timeline/ParamKeyframes.h"

namespace effects {

struct PictureRect {
  float left = 0, top = 0, right = 1, bottom = 1;

  float Width() const { return right - left; }
  float Height() const { return bottom - top; }
  bool operator==(const PictureRect&) const = default;
};

// The picture's size in pixels, after rotation.
struct PixelSize {
  int width = 0;
  int height = 0;
  // Width over height.
  float Aspect() const { return static_cast<float>(width) / static_cast<float>(height); }
};

// The start and end rectangle of a motion.
using RectPair = std::pair<PictureRect, PictureRect>;

// Keeps `rect` inside the picture with its own width-to-height ratio: width
// and height are cut to 1 at most, a side that sticks out is moved back
// inside, and then the side that has grown out of the ratio is cut back
// (right or bottom when the rectangle lies nearer the left or top, else left
// or top).
PictureRect ClampToPicture(PictureRect rect);

// A region of interest made ready for a pan or zoom: its top raised by a fifth
// of its height, a region smaller than a third of the picture in both
// directions grown to a third, then widened or heightened to 4:3 and trimmed
// back to 4:3, each coordinate truncated to a multiple of 0.001.
PictureRect FitRegion(PictureRect region, PixelSize picture);

// The start and end rectangles of a pan or zoom that starts or ends on the
// fitted `region` of a segment of `length` seconds. `draw` is the one draw of
// the C generator that picks the direction. Rectangles that start and end
// alike get a start inset by 15 % on every side.
RectPair PlanMotion(const PictureRect& region, PixelSize picture, bool portrait, float length, int draw);

// Moves `motion` along its own line so that it passes through the given start
// and end in the middle of the transitions that cover `inShare` and `outShare`
// of the segment, without leaving the picture on a side where both
// rectangles lie inside it. Nothing moves when the two shares cover the whole
// segment.
void AdjustForTransitions(RectPair& motion, float inShare, float outShare);

// Keyframes of "AnchorX", "AnchorY", "ScaleX" and "ScaleY" that make the frame
// show the rectangles of `path` in turn: a jump to the first at time 0, then
// 20 interpolated steps along the straight line to each next one (paths of
// more than two rectangles restart their steps near time 0 with each pair).
ParamKeyframes MotionKeyframes(std::span<const PictureRect> path);

}  // namespace effects
