#pragma once
// Work over the rows of a surface: in bands of rows on the layer's thread
// pool on the fast render path, in order on the calling thread on the
// reference path. For the layer's own copies and fills of whole surfaces, and
// for a module copying a frame into or out of a locked surface: a frame is
// megabytes, which one thread copies in a good part of a light draw's time.
#include <functional>

#include "platform/base/types.h"

namespace platform::d3d9 {

// Runs row(y) once for each y in y0 .. y1 - 1, and returns when all have run;
// the first exception a row throws is thrown here once all have finished.
ZORAL_API void ForEachRow(int y0, int y1, const std::function<void(int)>& row);

}  // namespace platform::d3d9
