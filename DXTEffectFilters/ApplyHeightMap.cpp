// GpuRenderer::ApplyHeightMap: the shape warp's relief. The picture is scaled
// to the grid, turned by 180 degrees, and each grid vertex is displaced by the
// brightness under it; interior vertices get the normal of their six
// neighbours.
#include <cmath>
#include <vector>

#include "DXTEffectFilters/GPUFault.h"
#include "DXTEffectFilters/GpuRenderer.h"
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

// The displacement of a brightness between the minimum and maximum points.
// Points that give no finite scale leave the grid flat; a value that is not
// finite is written as 0.
float Displacement(ARGB colour, float maxZHeight, float minPoint, float maxPoint) {
  const float range = maxPoint - minPoint;
  if (!std::isfinite(range) || range == 0.0f) return 0.0f;
  const float sum = static_cast<float>(((colour >> 16) & 0xFF) + ((colour >> 8) & 0xFF) + (colour & 0xFF));
  const float displacement = -((sum * kThird - minPoint) * maxZHeight / range);
  return std::isfinite(displacement) ? displacement : 0.0f;
}

D3DXVECTOR3 Minus(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

}  // namespace

HRESULT GpuRenderer::ApplyHeightMap(const std::string& fileName, float maxZHeight, float minPoint, float maxPoint) {
  if (fileName.empty() || !heightMapPending_) return S_OK;
  // A renderer whose re-creation failed has no device, or no effect to use.
  if (!device_ || (shadersUsable_ && !effect_)) return E_FAIL;
  // Lowered before the load, so that a map put meanwhile is loaded next time;
  // raised again when the load fails, so that the next frame tries again.
  heightMapPending_ = false;
  const HRESULT hr = GuardedOperation([&] {
    HeightMapPictures pictures;
    // A file GDI+ cannot open leaves no image: the target stays blank.
    GdipCreateBitmapFromFile(converter_.ToWide(fileName).c_str(), &pictures.image);
    ThrowIfGdiplusFailed(
        GdipCreateBitmapFromScan0(gridColumns_, gridRows_, 0, PixelFormat32bppARGB, nullptr, &pictures.target));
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

    if (gridMesh_) {
      void* data = nullptr;
      ThrowIfFailed(gridMesh_->LockVertexBuffer(0, &data));
      auto* grid = static_cast<GridVertex*>(data);
      const std::int32_t columns = gridColumns_ + 1;
      ARGB colour = kOpaqueBlack;
      for (std::int32_t j = 0; j <= gridRows_; ++j) {
        for (std::int32_t i = 0; i <= gridColumns_; ++i) {
          ARGB read = 0;
          if (GdipBitmapGetPixel(pictures.target, i, j, &read) == Ok) colour = read;
          grid[j * columns + i].u1 = Displacement(colour, maxZHeight, minPoint, maxPoint);
        }
      }
      auto point = [&](std::int32_t i, std::int32_t j) {
        const GridVertex& v = grid[j * columns + i];
        return D3DXVECTOR3(v.x, v.y, v.u1);
      };
      for (std::int32_t j = 1; j < gridRows_; ++j) {
        for (std::int32_t i = 1; i < gridColumns_; ++i) {
          const D3DXVECTOR3 p = point(i, j);
          const D3DXVECTOR3 neighbours[6] = {point(i + 1, j),     point(i, j - 1), point(i - 1, j - 1),
                                             point(i - 1, j),     point(i, j + 1), point(i + 1, j + 1)};
          D3DXVECTOR3 sum(0, 0, 0);
          for (int k = 0; k < 6; ++k) {
            const D3DXVECTOR3 e = Minus(neighbours[k], p);
            const D3DXVECTOR3 next = Minus(neighbours[(k + 1) % 6], p);
            D3DXVECTOR3 product;
            D3DXVec3Cross(&product, &next, &e);
            sum = {sum.x + product.x, sum.y + product.y, sum.z + product.z};
          }
          D3DXVECTOR3 normal;
          D3DXVec3Normalize(&normal, &sum);
          GridVertex& v = grid[j * columns + i];
          v.nx = normal.x;
          v.ny = normal.y;
          v.nz = normal.z;
        }
      }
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
