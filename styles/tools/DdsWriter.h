#pragma once
// DDS files of generated style folders: one uncompressed A8R8G8B8 level, a
// 128-byte header ("DDS " and the surface description) and then the rows,
// top first, as B, G, R, A bytes. What the D3DX texture loader reads.
#include <cstdint>
#include <vector>

#include "tests/fixtures/PictureFiles.h"

namespace style_folder {

std::vector<std::uint8_t> EncodeDds(const testing_support::Picture& picture);

}  // namespace style_folder
