#pragma once
// The shape warp's relief on the grid: the normals of the displaced vertices.
#include <cstdint>

#include "DXTEffectFilters/GpuRenderer.h"

// Gives each interior vertex of the (columns + 1) x (rows + 1) grid, displaced
// by u1, the normalized sum of the cross products of the edges to its six
// neighbours, each with the next anticlockwise. Border vertices keep theirs.
void SetGridNormals(GridVertex* grid, std::int32_t columns, std::int32_t rows);
