// Height maps from outside, as the effect renderer applies them for the shape
// warp: the bytes are written to a picture file and displace the renderer's
// grid (a picture whose header promises more than 65,536 pixels on a sample
// of the inputs, tests/fuzz/FuzzPictureSize.h). Beyond not crashing:
// - the application succeeds, or fails with E_FAIL (a picture that opens but
//   does not draw) and leaves the map pending for the next frame; a file that
//   is no picture leaves the grid flat;
// - every displacement lies between 0 and minus the greatest height, and every
//   normal is finite.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "DXTEffectFilters/EffectRenderer.h"
#include "DXTEffectFilters/GdiplusSession.h"
#include "tests/fuzz/FuzzFolder.h"
#include "tests/fuzz/FuzzPictureSize.h"
#include "tests/fuzz/FuzzSample.h"

namespace {

constexpr std::uint64_t kLargeEvery = 256;  // inputs per large picture drawn: one costs up to 0.1 s

constexpr float kMaxHeight = 0.5f;

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "HeightMap_fuzz: %s does not hold\n", what);
  std::abort();
}

// A renderer on a hidden window of its own, GDI+ started, without the
// module's effect: the grid needs only the device.
struct Renderer {
  GdiplusSession gdiplus;
  EffectRenderer renderer;
};
Renderer* made = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  testing_support::FuzzFolder::Get();
  static Renderer renderer;
  Require(renderer.gdiplus.Started(), "GDI+ starts");
  Require(renderer.renderer.CreateHiddenWindow("zoral_HEIGHTMAP_FUZZ") == S_OK, "the window is made");
  Require(renderer.renderer.Initialize(0, false) == S_OK && renderer.renderer.GridMesh() != nullptr,
          "the renderer has its grid");
  made = &renderer;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (testing_support::IsLargePicture({data, size}) && !testing_support::FuzzSample(data, size, kLargeEvery)) return 0;
  EffectRenderer& renderer = made->renderer;
  const auto path = testing_support::FuzzFolder::Get().Write("relief.png", data, size);
  renderer.RaiseHeightMapPending();
  const HRESULT hr = renderer.ApplyHeightMap(path.string(), kMaxHeight, 0, 255);
  Require(hr == S_OK || hr == E_FAIL, "the map applies or fails with E_FAIL");
  Require(renderer.HeightMapPending() == (hr == E_FAIL), "the map stays pending exactly when it failed");

  void* vertices = nullptr;
  Require(renderer.GridMesh()->LockVertexBuffer(0, &vertices) == S_OK, "the grid locks");
  const auto* grid = static_cast<const GridVertex*>(vertices);
  const DWORD count = renderer.GridMesh()->GetNumVertices();
  // Each vertex read once and judged without a branch: the sanitized build
  // traces every comparison of integers, and checks every access through the
  // buffer's pointer.
  bool within = true, finite = true;
  for (DWORD i = 0; i < count; ++i) {
    const GridVertex v = grid[i];
    within &= v.u1 <= 0;
    within &= v.u1 >= -kMaxHeight;
    finite &= std::isfinite(v.nx);
    finite &= std::isfinite(v.ny);
    finite &= std::isfinite(v.nz);
  }
  Require(within, "each displacement is within the height");
  Require(finite, "each normal is finite");
  renderer.GridMesh()->UnlockVertexBuffer();
  return 0;
}
