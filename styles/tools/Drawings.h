#pragma once
// The pictures of generated style folders: backgrounds and masks drawn from a
// few colours, and the stickers that overlay animations move about. Drawn with
// integer and plain floating-point arithmetic only, so that every build draws
// the same pixels.
#include <span>

#include "styles/tools/FolderManifest.h"
#include "tests/fixtures/PictureFiles.h"

namespace style_folder {

// A picture, opaque but for the vignette. `colours` holds at least what the
// drawing needs (two for the coloured ones, one for the vignette, none for the
// masks).
testing_support::Picture Draw(Drawing drawing, int width, int height, std::span<const testing_support::Rgba> colours);

enum class StickerShape { Disc, Star, Diamond, Ring };
inline constexpr int kStickerShapes = 4;

// A `size` x `size` sticker: the shape in `colour` with a darker rim, on a
// transparent ground, its edges smoothed.
testing_support::Picture Sticker(int size, testing_support::Rgba colour, StickerShape shape);

// A bump map of smooth ripples that tiles in both directions: each pixel's
// surface normal in its colour, (n + 1) / 2 of x, y and z in red, green and
// blue, opaque.
testing_support::Picture RippleBumpMap(int width, int height);

}  // namespace style_folder
