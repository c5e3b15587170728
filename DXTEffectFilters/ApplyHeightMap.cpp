// GpuRenderer::ApplyHeightMap: the shape warp's relief. The picture is scaled
// to the grid, turned by 180 degrees, and each grid vertex is displaced by the
// brightness under it; interior vertices get the normal of their six
// neighbours.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "DXTEffectFilters/GPUFault.h"
#include "DXTEffectFilters/GpuRenderer.h"
#include "DXTEffectFilters/HeightMapGrid.h"
#include "platform/gdiplus/gdiplus.h"

using namespace Gdiplus;

namespace {

constexpr float kThird = 0.33333334f;
constexpr ARGB kOpaqueBlack = 0xFF000000;

// The GDI+ objects of one application, deleted on every way out.
struct HeightMapPictures {
  GpBitmap* image = nullptr;
  GpBitmap* target = nullptr;
  GpGraphics* graphics = nullptr;
  ~HeightMapPictures() {
    if (graphics) GdipDeleteGraphics(graphics);
    if (target) GdipDisposeImage(target);
    if (image) GdipDisposeImage(image);
  }
};

void ThrowIfGdiplusFailed(GpStatus status) {
  if (status != Ok) throw GPUFault(E_FAIL);
}

// The sum of a colour's red, green and blue: all the displacement depends on.
constexpr std::uint32_t kBrightest = 3 * 0xFF;
std::uint32_t Brightness(ARGB colour) { return ((colour >> 16) & 0xFF) + ((colour >> 8) & 0xFF) + (colour & 0xFF); }

// The displacement of a brightness between the minimum and maximum points.
// Points that give no finite scale leave the grid flat; a value that is not
// finite is written as 0.
float Displacement(std::uint32_t brightness, float maxZHeight, float minPoint, float maxPoint) {
  const float range = maxPoint - minPoint;
  if (!std::isfinite(range) || range == 0.0f) return 0.0f;
  const float sum = static_cast<float>(brightness);
  const float displacement = -((sum * kThird - minPoint) * maxZHeight / range);
  return std::isfinite(displacement) ? displacement : 0.0f;
}

// Gives the vertices of the (columns + 1) x (rows + 1) grid the displacements
// of the bitmap's rows of `columns` pixels. The last column and the last row
// of vertices lie outside the bitmap: each repeats the last colour read before
// it. Each of the 766 brightnesses is scaled once, as a division per vertex
// costs more; each row is walked without a test per vertex, as the sanitized
// builds check every comparison in this loop over 16,641 vertices. For the
// same reason every address is worked out once per vertex, without a sign,
// and pixels and vertices move whole (a field written through a pointer has
// its alignment checked too).
void SetDisplacements(GridVertex* grid, const ARGB* pixels, std::int32_t columns, std::int32_t rows, float maxZHeight,
                      float minPoint, float maxPoint) {
  std::array<float, kBrightest + 1> displacements;
  for (std::uint32_t b = 0; b <= kBrightest; ++b) displacements[b] = Displacement(b, maxZHeight, minPoint, maxPoint);
  const float* displacement = displacements.data();
  auto displace = [displacement](GridVertex* to, ARGB colour) {
    GridVertex vertex = *to;
    vertex.u1 = displacement[Brightness(colour)];
    *to = vertex;
  };
  const std::size_t width = static_cast<std::size_t>(columns);
  const std::size_t stride = width + 1;
  ARGB colour = kOpaqueBlack;
  for (std::size_t j = 0; j < static_cast<std::size_t>(rows); ++j) {
    const ARGB* row = pixels + j * width;
    GridVertex* vertices = grid + j * stride;
    for (std::size_t i = 0; i < width; ++i) {
      std::memcpy(&colour, row + i, sizeof colour);
      displace(vertices + i, colour);
    }
    displace(vertices + width, colour);
  }
  GridVertex* vertices = grid + static_cast<std::size_t>(rows) * stride;
  for (std::size_t i = 0; i <= width; ++i) displace(vertices + i, colour);
}

}  // namespace

HRESULT GpuRenderer::ApplyHeightMap(const std::string& fileName, float maxZHeight, float minPoint, float maxPoint) {
  if (fileName.empty() || !heightMapPending_) return S_OK;
  // A renderer whose re-creation failed has no device, or no effect to use.
  if (!device_ || (shadersUsable_ && !effect_)) return E_FAIL;
  // Lowered before the load, so that a map put meanwhile is loaded next time;
  // raised again when the load fails, so that the next frame tries again.
  heightMapPending_ = false;
  const HRESULT hr = GuardedOperation([&] {
    // The target draws into these rows, transparent black at first, which are
    // then read as they are: no call per pixel. They outlive the bitmap.
    // Zeroed by one fill, not element by element.
    heightMapPixels_.assign(static_cast<std::size_t>(gridColumns_) * static_cast<std::size_t>(gridRows_), 0);
    ARGB* const targetPixels = heightMapPixels_.data();
    HeightMapPictures pictures;
    // A file GDI+ cannot open leaves no image: the target stays blank.
    GdipCreateBitmapFromFile(converter_.ToWide(fileName).c_str(), &pictures.image);
    ThrowIfGdiplusFailed(GdipCreateBitmapFromScan0(gridColumns_, gridRows_, gridColumns_ * 4, PixelFormat32bppARGB,
                                                   reinterpret_cast<BYTE*>(targetPixels), &pictures.target));
    ThrowIfGdiplusFailed(GdipGetImageGraphicsContext(pictures.target, &pictures.graphics));

    UINT width = 0, height = 0;
    if (pictures.image) {
      GdipGetImageWidth(pictures.image, &width);
      GdipGetImageHeight(pictures.image, &height);
    }
    if (width > 0 && height > 0) {
      // Scaled to the grid and turned about its centre: bitmap row 0 carries
      // the picture's bottom row, column 0 its right-most column.
      ThrowIfGdiplusFailed(GdipScaleWorldTransform(pictures.graphics,
                                                   static_cast<REAL>(gridColumns_) / static_cast<REAL>(width),
                                                   static_cast<REAL>(gridRows_) / static_cast<REAL>(height),
                                                   MatrixOrderPrepend));
      ThrowIfGdiplusFailed(GdipTranslateWorldTransform(pictures.graphics, static_cast<REAL>(-(gridColumns_ / 2)),
                                                       static_cast<REAL>(-(gridRows_ / 2)), MatrixOrderAppend));
      ThrowIfGdiplusFailed(GdipRotateWorldTransform(pictures.graphics, 180.0f, MatrixOrderAppend));
      ThrowIfGdiplusFailed(GdipTranslateWorldTransform(pictures.graphics, static_cast<REAL>(gridColumns_ / 2),
                                                       static_cast<REAL>(gridRows_ / 2), MatrixOrderAppend));
      ThrowIfGdiplusFailed(GdipDrawImageI(pictures.graphics, pictures.image, 0, 0));
    }
    // Drawing is done: the rows hold all of it once the graphics is gone.
    GdipDeleteGraphics(pictures.graphics);
    pictures.graphics = nullptr;

    if (gridMesh_) {
      void* data = nullptr;
      ThrowIfFailed(gridMesh_->LockVertexBuffer(0, &data));
      auto* grid = static_cast<GridVertex*>(data);
      SetDisplacements(grid, targetPixels, gridColumns_, gridRows_, maxZHeight, minPoint, maxPoint);
      SetGridNormals(grid, gridColumns_, gridRows_);
      ThrowIfFailed(gridMesh_->UnlockVertexBuffer());
    }
    if (shadersUsable_) ThrowIfFailed(effect_->SetFloat("gMaxWarpHeight", maxZHeight));
    return S_OK;
  });
  if (FAILED(hr)) {
    heightMapPending_ = true;
    return E_FAIL;
  }
  return S_OK;
}
