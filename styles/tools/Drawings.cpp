#include "styles/tools/Drawings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace style_folder {
namespace {

using testing_support::Picture;
using testing_support::Rgba;

std::uint8_t MixByte(std::uint8_t a, std::uint8_t b, double t) {
  return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
}

Rgba Mix(Rgba a, Rgba b, double t) {
  return {MixByte(a.r, b.r, t), MixByte(a.g, b.g, t), MixByte(a.b, b.b, t), 255};
}

Rgba Grey(double level) {
  const auto v = static_cast<std::uint8_t>(std::lround(std::clamp(level, 0.0, 1.0) * 255));
  return {v, v, v, 255};
}

// Every pixel from its coordinates.
template <class PixelAt>
Picture Paint(int width, int height, PixelAt pixelAt) {
  Picture picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.at(x, y) = pixelAt(x, y);
  return picture;
}

// Distance of a pixel's centre from the picture's centre.
double FromCentre(int x, int y, int width, int height) {
  return std::hypot(x + 0.5 - width / 2.0, y + 0.5 - height / 2.0);
}

// The five-pointed star's corners, pointing up: directions at -90 + 36 k
// degrees, every other one on the inner radius.
constexpr double kStarDirections[10][2] = {
    {0.0, -1.0},           {0.587785, -0.809017}, {0.951057, -0.309017}, {0.951057, 0.309017},
    {0.587785, 0.809017},  {0.0, 1.0},            {-0.587785, 0.809017}, {-0.951057, 0.309017},
    {-0.951057, -0.309017}, {-0.587785, -0.809017},
};
constexpr double kStarInner = 0.45;

bool InStar(double x, double y) {
  bool inside = false;
  for (int i = 0, j = 9; i < 10; j = i++) {
    const double si = i % 2 ? kStarInner : 1.0, sj = j % 2 ? kStarInner : 1.0;
    const double xi = kStarDirections[i][0] * si, yi = kStarDirections[i][1] * si;
    const double xj = kStarDirections[j][0] * sj, yj = kStarDirections[j][1] * sj;
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

// Whether a point (-1 to 1 on both axes) lies in the shape scaled by `scale`.
bool InShape(StickerShape shape, double x, double y, double scale) {
  x /= scale;
  y /= scale;
  switch (shape) {
    case StickerShape::Disc:
      return x * x + y * y <= 1;
    case StickerShape::Star:
      return InStar(x, y);
    case StickerShape::Diamond:
      return std::fabs(x) + std::fabs(y) <= 1;
    case StickerShape::Ring: {
      const double r = x * x + y * y;
      return r <= 1 && r >= 0.36;
    }
  }
  return false;
}

// The slope of one period of a smooth wave over t in [0, 1): two parabolic
// arches, 16 t (0.5 - t) up and then as far down, meeting with the same slope.
// Polynomials only, so that every build draws the same bytes.
double WaveSlope(double t) { return t < 0.5 ? 16 * (0.5 - 2 * t) : -16 * (1.5 - 2 * t); }

// Plane waves of whole periods across the map, so that it tiles: periods
// across and down, and the height of each.
struct Ripple {
  int across, down;
  double height;
};
constexpr Ripple kRipples[] = {{3, 1, 0.012}, {-1, 4, 0.010}, {2, -3, 0.008}, {5, 5, 0.004}};

}  // namespace

Picture RippleBumpMap(int width, int height) {
  const auto channel = [](double v) { return static_cast<std::uint8_t>(std::lround((v + 1) / 2 * 255)); };
  return Paint(width, height, [&](int x, int y) {
    const double u = (x + 0.5) / width, v = (y + 0.5) / height;
    double slopeX = 0, slopeY = 0;
    for (const Ripple& r : kRipples) {
      double phase = r.across * u + r.down * v;
      phase -= std::floor(phase);
      const double slope = r.height * WaveSlope(phase);
      slopeX += slope * r.across;
      slopeY += slope * r.down;
    }
    // The normal of the height field, slopes in heights per map width.
    const double length = std::sqrt(slopeX * slopeX + slopeY * slopeY + 1);
    return Rgba{channel(-slopeX / length), channel(-slopeY / length), channel(1 / length), 255};
  });
}

Picture Draw(Drawing drawing, int width, int height, std::span<const Rgba> colours) {
  const int n = static_cast<int>(colours.size());
  const int shorter = std::min(width, height);
  switch (drawing) {
    case Drawing::Gradient:
      return Paint(width, height, [&](int, int y) {
        const double t = height > 1 ? static_cast<double>(y) / (height - 1) * (n - 1) : 0;
        const int i = std::min(static_cast<int>(t), n - 2);
        return Mix(colours[i], colours[i + 1], t - i);
      });
    case Drawing::Stripes: {
      const int band = std::max(1, (width + height) / 16);
      return Paint(width, height, [&](int x, int y) { return colours[(x + y) / band % n]; });
    }
    case Drawing::Checks: {
      const int cell = std::max(1, shorter / 8);
      return Paint(width, height, [&](int x, int y) { return colours[(x / cell + y / cell) % n]; });
    }
    case Drawing::Rings: {
      const double ring = std::max(1, shorter / 12);
      return Paint(width, height, [&](int x, int y) {
        return colours[static_cast<int>(FromCentre(x, y, width, height) / ring) % n];
      });
    }
    case Drawing::Dots: {
      const int cell = std::max(4, shorter / 6);
      const double radius = cell * 0.35;
      return Paint(width, height, [&](int x, int y) {
        const int cx = x / cell, cy = y / cell;
        const double dx = x % cell + 0.5 - cell / 2.0, dy = y % cell + 0.5 - cell / 2.0;
        if (dx * dx + dy * dy > radius * radius) return colours[0];
        return colours[1 + (cx + 3 * cy) % (n - 1)];
      });
    }
    case Drawing::Ramp:
      return Paint(width, height, [&](int x, int) { return Grey(width > 1 ? static_cast<double>(x) / (width - 1) : 1); });
    case Drawing::Diagonal: {
      const double across = std::max(1, width + height - 2);
      return Paint(width, height, [&](int x, int y) { return Grey((x + y) / across); });
    }
    case Drawing::Spot: {
      const double corner = std::hypot(width / 2.0, height / 2.0);
      return Paint(width, height, [&](int x, int y) { return Grey(1 - FromCentre(x, y, width, height) / corner); });
    }
    case Drawing::Vignette: {
      // By the distance from the centre on axes scaled to the picture (1 at
      // the middle of each side): clear up to kClear, then fading in smoothly,
      // fully there at the corners.
      constexpr double kClear = 0.6;
      constexpr double kCorner = 1.41421356;
      return Paint(width, height, [&](int x, int y) {
        const double r = std::hypot((x + 0.5) * 2 / width - 1, (y + 0.5) * 2 / height - 1);
        const double t = std::clamp((r - kClear) / (kCorner - kClear), 0.0, 1.0);
        Rgba pixel = colours[0];
        pixel.a = static_cast<std::uint8_t>(std::lround(t * t * (3 - 2 * t) * 255));
        return pixel;
      });
    }
  }
  return Picture(width, height);
}

Picture Sticker(int size, Rgba colour, StickerShape shape) {
  const Rgba rim{MixByte(colour.r, 0, 0.4), MixByte(colour.g, 0, 0.4), MixByte(colour.b, 0, 0.4), 255};
  // Four samples a pixel smooth the edges.
  constexpr double kOffsets[] = {0.25, 0.75};
  return Paint(size, size, [&](int x, int y) {
    int covered = 0, inner = 0;
    for (double oy : kOffsets) {
      for (double ox : kOffsets) {
        const double u = (x + ox) * 2 / size - 1, v = (y + oy) * 2 / size - 1;
        covered += InShape(shape, u, v, 0.95);
        inner += InShape(shape, u, v, 0.8);
      }
    }
    Rgba pixel = inner >= 2 ? colour : rim;
    pixel.a = static_cast<std::uint8_t>(covered * 255 / 4);
    return pixel;
  });
}

}  // namespace style_folder
