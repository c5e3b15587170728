// Drawing a picture through a world transform: the row-wise drawing of
// transforms without turn or shear gives the bytes of the straightforward
// per-pixel loop, DrawEachPixel, kept as the reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdiplus/BitmapObject.h"
#include "platform/gdiplus/DrawPicture.h"
#include "platform/gdiplus/GraphicsObject.h"
#include "platform/gdiplus/Resample.h"
#include "platform/gdiplus/Surface.h"

namespace {

using platform::gdiplus::Affine;
using platform::gdiplus::BitmapObject;
using platform::gdiplus::DrawEachPixel;
using platform::gdiplus::GraphicsObject;
using platform::gdiplus::SampleBilinear;
using platform::gdiplus::Surface;

// Bytes of a fixed pseudo-random sequence; alphas are often 0 or 255, so
// transparent, opaque and translucent neighbours all meet.
std::vector<std::uint8_t> Noise(int width, int height, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    bytes[i] = static_cast<std::uint8_t>(seed >> 24);
    if (i % 4 == 3 && (seed >> 8) % 3 != 0) bytes[i] = (seed >> 8) % 3 == 1 ? 0 : 255;
  }
  return bytes;
}

// Pixels of three colours at random, so that neighbours often repeat: one
// opaque, one translucent, one transparent that still has a colour.
std::vector<std::uint8_t> Blocks(int width, int height, std::uint32_t seed) {
  constexpr std::uint8_t kColours[3][4] = {{10, 200, 30, 255}, {250, 5, 128, 77}, {40, 90, 160, 0}};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    seed = seed * 1664525u + 1013904223u;
    const auto& colour = kColours[(seed >> 16) % 3];
    std::copy(colour, colour + 4, bytes.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return bytes;
}

struct Step {
  Affine affine;
  Gdiplus::MatrixOrder order;
};

struct Drawing {
  const char* name;
  std::vector<Step> steps;
  int x = 0, y = 0;
};

// The transforms for a picture of w x h on a target of columns x rows.
std::vector<Drawing> Drawings(int w, int h, int columns, int rows) {
  const double sx = static_cast<float>(columns) / static_cast<float>(w);
  const double sy = static_cast<float>(rows) / static_cast<float>(h);
  const auto pre = Gdiplus::MatrixOrderPrepend, app = Gdiplus::MatrixOrderAppend;
  return {
      {"height-map turn",
       {{Affine::Scale(sx, sy), pre},
        {Affine::Translate(-(columns / 2), -(rows / 2)), app},
        {Affine::Rotate(180), app},
        {Affine::Translate(columns / 2, rows / 2), app}}},
      {"scaled to the target", {{Affine::Scale(sx, sy), pre}}},
      {"unscaled, moved", {}, -1, 2},
      {"mirrored, fraction moved", {{Affine::Scale(-1.37, 0.61), app}, {Affine::Translate(columns * 0.8, 0.3), app}}, 1, -1},
      {"shrunk", {{Affine::Scale(0.013, 0.29), app}, {Affine::Translate(0.25, 0.75), app}}},
      {"grown past the edges", {{Affine::Scale(3.3, 2.01), app}, {Affine::Translate(-2.6, -1.2), app}}},
      {"sheared down", {{Affine{1, 0.35, 0, 1, 0, 0}, app}}},
      {"quarter turn", {{Affine::Rotate(90), app}, {Affine::Translate(columns, 0), app}}},
      {"turned 30 degrees", {{Affine::Scale(sx, sy), pre}, {Affine::Rotate(30), app}, {Affine::Translate(2, -3), app}}},
  };
}

using Pixels = std::vector<std::uint8_t> (*)(int width, int height, std::uint32_t seed);

// Draws `source` onto a copy of `background` through the graphics and through
// DrawEachPixel; the number of pixels that differ.
int DifferingPixels(const std::shared_ptr<Surface>& source, int columns, int rows,
                    const std::vector<std::uint8_t>& background, const Drawing& drawing) {
  const auto drawn = Surface::Adopt(columns, rows, background);
  const auto expected = Surface::Adopt(columns, rows, background);
  GraphicsObject graphics(drawn);
  Affine world;
  for (const Step& step : drawing.steps) {
    EXPECT_EQ(graphics.Transform(step.affine, step.order), Gdiplus::Ok);
    world = step.order == Gdiplus::MatrixOrderPrepend ? step.affine.Then(world) : world.Then(step.affine);
  }
  const auto image = BitmapObject::On(source);
  EXPECT_EQ(graphics.DrawImage(*image, drawing.x, drawing.y), Gdiplus::Ok);
  DrawEachPixel(*expected, *source, world, drawing.x, drawing.y);
  int differing = 0;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x) differing += drawn->Get(x, y) != expected->Get(x, y);
  return differing;
}

TEST(DrawImage, EveryTransformDrawsTheBytesOfThePerPixelLoop) {
  struct Size {
    int width, height;
  };
  const Size pictures[] = {{1, 1}, {1, 5}, {6, 1}, {2, 2}, {3, 7}, {17, 13}, {129, 129}, {200, 150}};
  const Size targets[] = {{129, 129}, {7, 5}, {1, 1}};
  std::uint32_t seed = 1;
  for (const Pixels pixels : {Noise, Blocks}) {
    for (const Size picture : pictures) {
      for (const Size grid : targets) {
        for (const Drawing& drawing : Drawings(picture.width, picture.height, grid.width, grid.height)) {
          const auto source = Surface::Adopt(picture.width, picture.height, pixels(picture.width, picture.height, ++seed));
          // Translucent target pixels too, so that blending is compared as well.
          EXPECT_EQ(DifferingPixels(source, grid.width, grid.height, Noise(grid.width, grid.height, ++seed), drawing), 0)
              << (pixels == Noise ? "noise " : "blocks ") << picture.width << "x" << picture.height << " on "
              << grid.width << "x" << grid.height << ", " << drawing.name;
        }
      }
    }
  }
}

// Each coordinate, at whole pixels, halves, the edges and past them, read
// along the axis as SampleBilinear reads it.
TEST(DrawImage, SampledRowsAreTheSingleSamples) {
  const double coordinates[] = {-7.5, -1.0, -0.75, -0.5, 0, 0.25, 0.5, 1, 1.999, 2, 2.5, 3, 3.5, 4, 9.25};
  for (const Pixels pixels : {Noise, Blocks}) {
    for (const auto& [width, height] : {std::pair{1, 1}, {4, 3}, {2, 5}}) {
      const auto source = Surface::Adopt(width, height, pixels(width, height, 7u * width + height));
      std::vector<platform::gdiplus::BilinearAxis> columns;
      for (double x : coordinates) columns.push_back(platform::gdiplus::BilinearAxisAt(x, width));
      std::vector<Gdiplus::ARGB> row(columns.size());
      for (double y : coordinates) {
        platform::gdiplus::SampleBilinearRow(*source, columns, platform::gdiplus::BilinearAxisAt(y, height), row);
        for (std::size_t i = 0; i < columns.size(); ++i)
          EXPECT_EQ(row[i], SampleBilinear(*source, coordinates[i], y))
              << width << "x" << height << " at " << coordinates[i] << "," << y;
      }
    }
  }
}

}  // namespace
