#include "engine/effects/RegionMotion.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace effects {

namespace {

constexpr float kFrameRatio = 4.0f / 3.0f;  // pixel width over pixel height of the output frame
// Interpolated keyframes between two rectangles of a path.
constexpr int kStepsPerPair = 20;

// Cuts a span to the picture's extent and moves it back inside.
void KeepInside(float& low, float& high) {
  if (high - low >= 1.0f) {
    low = 0.0f;
    high = 1.0f;
  } else if (low < 0.0f) {
    high -= low;
    low = 0.0f;
  } else if (high > 1.0f) {
    low -= high - 1.0f;
    high = 1.0f;
  }
}

float TruncateToThousandths(float value) { return std::trunc(value * 1000.0f) / 1000.0f; }

PictureRect Moved(const PictureRect& rect, float dx, float dy) {
  return ClampToPicture({rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy});
}

// The rectangle `fraction` of the way from `from` to `to`, coordinate by
// coordinate.
PictureRect Along(const PictureRect& from, const PictureRect& to, float fraction) {
  return {from.left + fraction * (to.left - from.left), from.top + fraction * (to.top - from.top),
          from.right + fraction * (to.right - from.right), from.bottom + fraction * (to.bottom - from.bottom)};
}

bool Coincide(const PictureRect& a, const PictureRect& b) {
  return std::abs(a.left - b.left) < 0.001f && std::abs(a.top - b.top) < 0.001f &&
         std::abs(a.right - b.right) < 0.001f && std::abs(a.bottom - b.bottom) < 0.001f;
}

// Moves each side inwards by 15 % of the extent left after the side before it
// moved.
void InsetByFifteenPercent(PictureRect& rect) {
  rect.left += 0.15f * (rect.right - rect.left);
  rect.right -= 0.15f * (rect.right - rect.left);
  rect.top += 0.15f * (rect.bottom - rect.top);
  rect.bottom -= 0.15f * (rect.bottom - rect.top);
}

// From `other` to the region when the draw is odd, else back.
RectPair EitherWay(const PictureRect& other, const PictureRect& region, int draw) {
  return draw % 2 == 1 ? RectPair{other, region} : RectPair{region, other};
}

// Margins that the motion may use around the region: the smaller margin on
// each axis, the one that limits more widened to the frame's ratio.
struct Margins {
  float x = 0, y = 0;
  // Area of the region with its margins, over the region's own.
  float growth = 0;
};

Margins MarginsAround(const PictureRect& region, PixelSize picture) {
  const float l = region.left, t = region.top, r = region.right, b = region.bottom;
  const float aspect = picture.Aspect();
  Margins m{std::min(l, 1.0f - r), std::min(t, 1.0f - b)};
  if (static_cast<float>(picture.width) * m.x > static_cast<float>(picture.height) * m.y)
    m.x = m.y > 0.0f ? (b - t + 2.0f * m.y) / (0.75f * aspect) / 2.0f - (r - l) / 2.0f : 0.0f;
  else
    m.y = m.x > 0.0f ? (0.75f * aspect * (r - l + 2.0f * m.x) - (b - t)) / 2.0f : 0.0f;
  m.growth = ((b - t + 2.0f * m.y) * (r - l + 2.0f * m.x)) / ((b - t) * (r - l));
  return m;
}

RectPair LandscapeMotion(const PictureRect& region, PixelSize picture, const Margins& m, float length, int draw) {
  const float l = region.left, t = region.top, r = region.right, b = region.bottom;
  const float aspect = picture.Aspect();
  // How many times the region fits into the picture.
  const float fits = 1.0f / ((b - t) * (r - l));
  if (fits < 2.0f) {
    // A full-height band of the frame's ratio around the region's centre.
    const float centre = (l + r) / 2.0f;
    const PictureRect band =
        ClampToPicture({centre - (2.0f / 3.0f) / aspect, 0.0f, centre + (2.0f / 3.0f) / aspect, 1.0f});
    return EitherWay(band, region, draw);
  }
  if (fits <= 4.0f) {
    if (std::abs((l + r - 1.0f) / 2.0f) < 0.2f && std::abs((t + b - 1.0f) / 2.0f) < 0.2f) {
      // Near the centre: a pan across the region.
      const float dx = 2.0f * m.x / m.growth;
      const float dy = 2.0f * m.y / m.growth;
      switch (draw % 4) {
        case 1:
          return {Moved(region, dx, 0.0f), Moved(region, -dx, 0.0f)};
        case 2:
          return {Moved(region, 0.0f, -dy), Moved(region, 0.0f, dy)};
        case 3:
          return {Moved(region, 0.0f, dy), Moved(region, 0.0f, -dy)};
        default:
          return {Moved(region, -dx, 0.0f), Moved(region, dx, 0.0f)};
      }
    }
    const float side = (1.0f - 0.8f / aspect) / 2.0f;
    const PictureRect crop = ClampToPicture({side, 0.2f, 1.0f - side, 0.8f});
    return EitherWay(crop, region, draw);
  }
  // A small region: a zoom between it and the whole picture, going part of
  // the way, less of it for longer segments.
  const float reach = std::min(length / std::min(length, 1.5f), 5.0f) * 0.2f;
  const float share = (m.growth - 4.0f) / 5.0f > 0.75f ? 0.6f : 0.85f;
  const float zy = share * reach;
  const PictureRect approach = ClampToPicture({zy * l, zy * t, 1.0f - zy * (1.0f - r), 1.0f - zy * (1.0f - b)});
  return EitherWay(approach, PictureRect{}, draw);
}

RectPair PortraitMotion(const PictureRect& region, PixelSize picture, const Margins& m, float length, int draw) {
  const float l = region.left, t = region.top, r = region.right, b = region.bottom;
  if ((t < 0.2f && b > 0.8f) || m.y < 0.05f || (l < 0.2f && r > 0.8f) || m.x < 0.05f) {
    // A full-width band of the frame's ratio near the top or the bottom, and
    // the same band inset.
    const float reach = std::min(length / std::min(length, 1.5f), 4.0f) * 0.25f;
    const float bandHeight = 0.75f * picture.Aspect();
    const PictureRect band = ClampToPicture((t + b) / 2.0f < 0.5f ? PictureRect{0.0f, 0.03f, 1.0f, 0.03f + bandHeight}
                                                                  : PictureRect{0.0f, 0.97f - bandHeight, 1.0f, 0.97f});
    const float insetX = reach * 0.2f * band.Width();
    const float insetY = reach * 0.2f * band.Height();
    const PictureRect inset =
        ClampToPicture({band.left + insetX, band.top + insetY, band.right - insetX, band.bottom - insetY});
    return draw % 2 == 1 ? RectPair{inset, band} : RectPair{band, inset};
  }
  // The region widened by its margin, panned down or up.
  const float share = length / std::max(length, 2.0f);
  const float dx = share * m.x;
  const float dy = 2.0f * share * m.y;
  const PictureRect lower = ClampToPicture({l - dx, t, r + dx, b + dy});
  const PictureRect upper = ClampToPicture({l - dx, t - dy, r + dx, b});
  return draw % 2 == 1 ? RectPair{lower, upper} : RectPair{upper, lower};
}

// `step` bounded so that no coordinate of the motion, taken `step` of the way,
// leaves the picture where both ends lie inside it. Each coordinate in turn
// sees the bound of those before it.
float BoundedStep(const RectPair& motion, float step) {
  for (float PictureRect::*side : {&PictureRect::left, &PictureRect::right, &PictureRect::top, &PictureRect::bottom}) {
    const float from = motion.first.*side;
    const float to = motion.second.*side;
    const float change = to - from;
    if (!(std::abs(change) > 0.001f)) continue;
    const float value = from + step * change;
    if (value < 0.0f && from > -0.001f && to > -0.001f)
      step = -from / change;
    else if (value > 1.0f && from < 1.001f && to < 1.001f)
      step = (1.0f - from) / change;
  }
  return step;
}

std::vector<ParamKeyframes::Value> FrameValues(const PictureRect& rect) {
  return {(rect.left + rect.right) / 2.0f, (rect.top + rect.bottom) / 2.0f, 1.0f / rect.Width(),
          1.0f / rect.Height()};
}

}  // namespace

PictureRect ClampToPicture(PictureRect rect) {
  const float ratio = rect.Width() / rect.Height();
  KeepInside(rect.left, rect.right);
  KeepInside(rect.top, rect.bottom);
  const float width = rect.Width();
  const float height = rect.Height();
  if (width / height > ratio) {
    if (rect.left < 1.0f - rect.right)
      rect.right = rect.left + height * ratio;
    else
      rect.left = rect.right - height * ratio;
  } else if (width / height < ratio) {
    if (rect.top < 1.0f - rect.bottom)
      rect.bottom = rect.top + width / ratio;
    else
      rect.top = rect.bottom - width / ratio;
  }
  return rect;
}

PictureRect FitRegion(PictureRect region, PixelSize picture) {
  const auto w = static_cast<float>(picture.width);
  const auto h = static_cast<float>(picture.height);
  region.top = std::max(0.0f, region.top - 0.2f * region.Height());

  if (region.Width() * w < w / 3.0f && region.Height() * h < h / 3.0f) {
    const float growX = (static_cast<float>(picture.width / 3) - region.Width() * w) / 2.0f / w;
    const float growY = (static_cast<float>(picture.height / 3) - region.Height() * h) / 2.0f / h;
    region = ClampToPicture({region.left - growX, region.top - growY, region.right + growX, region.bottom + growY});
  }

  // Widen or heighten to the frame's ratio; what a side cannot take at the
  // picture's edge goes to the other side.
  float widen = 0.0f, heighten = 0.0f;
  const float ratio = (region.Width() * w) / (region.Height() * h);
  if (ratio < kFrameRatio)
    widen = (kFrameRatio * region.Height() * h - region.Width() * w) / 2.0f / w;
  else if (ratio > kFrameRatio)
    heighten = (0.75f * region.Width() * w - region.Height() * h) / 2.0f / h;
  region.left -= widen;
  if (region.left < 0.0f) {
    region.left = 0.0f;
    widen *= 2.0f;
  }
  region.right = std::min(1.0f, region.right + widen);
  region.top -= heighten;
  if (region.top < 0.0f) {
    region.top = 0.0f;
    heighten *= 2.0f;
  }
  region.bottom = std::min(1.0f, region.bottom + heighten);

  // Trim back to the frame's ratio where the picture's edge got in the way.
  const float pixelWidth = region.Width() * w;
  const float pixelHeight = region.Height() * h;
  if (pixelWidth / pixelHeight >= kFrameRatio) {
    const float trim = (pixelWidth - kFrameRatio * pixelHeight) / 2.0f / w;
    region.left += trim;
    region.right -= trim;
  } else {
    region.bottom -= (pixelHeight - 0.75f * pixelWidth) / h;
  }
  return {TruncateToThousandths(region.left), TruncateToThousandths(region.top), TruncateToThousandths(region.right),
          TruncateToThousandths(region.bottom)};
}

RectPair PlanMotion(const PictureRect& region, PixelSize picture, bool portrait, float length, int draw) {
  const Margins margins = MarginsAround(region, picture);
  RectPair motion = portrait ? PortraitMotion(region, picture, margins, length, draw)
                             : LandscapeMotion(region, picture, margins, length, draw);
  if (Coincide(motion.first, motion.second)) InsetByFifteenPercent(motion.first);
  return motion;
}

void AdjustForTransitions(RectPair& motion, float inShare, float outShare) {
  const float between = 1.0f - inShare / 2.0f - outShare / 2.0f;
  if (between == 0.0f) return;
  const float before = BoundedStep(motion, -(inShare / 2.0f) / between);
  const float after = BoundedStep(motion, 1.0f + (outShare / 2.0f) / between);
  const RectPair given = motion;
  motion = {Along(given.first, given.second, before), Along(given.first, given.second, after)};
}

ParamKeyframes MotionKeyframes(std::span<const PictureRect> path) {
  ParamKeyframes block(ParamKeyframes::kFloat, {"AnchorX", "AnchorY", "ScaleX", "ScaleY"});
  if (path.empty()) return block;
  block.AddJumpKeyframe(0.0f, FrameValues(path.front()));
  const std::size_t pairs = path.size() - 1;
  for (std::size_t k = 1; k <= pairs; ++k) {
    for (int j = 1; j <= kStepsPerPair; ++j) {
      const float step = static_cast<float>(j) / kStepsPerPair;
      const float time = step * static_cast<float>(k) / static_cast<float>(pairs);
      block.AddInterpolatedKeyframe(time, FrameValues(Along(path[k - 1], path[k], step)));
    }
  }
  return block;
}

}  // namespace effects
