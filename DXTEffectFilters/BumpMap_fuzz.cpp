// Bump maps from outside, as the transition renderer loads them for the watery
// dissolve: the bytes are written to a file and loaded on the renderer's own
// device (DDS files and the pictures the texture reader takes). Beyond not
// crashing:
// - a load succeeds exactly when it leaves a bump texture;
// - a file the DDS reader reads loads, to a texture of its size whose texels
//   are its pixels.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <variant>

#include "DXTEffectFilters/TransitionRenderer.h"
#include "platform/d3dx9/DdsFile.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// A renderer on a hidden window of its own, without the module's effect: the
// load needs only the device.
TransitionRenderer* renderer = nullptr;

bool SameTexels(IDirect3DTexture9* texture, const platform::d3dx9::TextureImage& image) {
  D3DSURFACE_DESC desc{};
  if (FAILED(texture->GetLevelDesc(0, &desc)) || desc.Width != image.width || desc.Height != image.height)
    return false;
  D3DLOCKED_RECT locked{};
  if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return false;
  bool same = true;
  const std::size_t row = std::size_t{image.width} * 4;
  for (std::uint32_t y = 0; y < image.height && same; ++y)
    same = std::memcmp(static_cast<const std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(locked.Pitch) * y,
                       image.pixels.data() + row * y, row) == 0;
  texture->UnlockRect(0);
  return same;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  testing_support::FuzzFolder::Get();
  static TransitionRenderer made;
  Check(made.CreateHiddenWindow("zoral_BUMPMAP_FUZZ") == S_OK);
  Check(made.Initialize(0, false) == S_OK && made.Device() != nullptr);
  renderer = &made;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = testing_support::FuzzFolder::Get().Write("bump.dds", data, size);
  const HRESULT hr = renderer->LoadBumpTexture(path.string());
  IDirect3DTexture9* texture = renderer->BumpTexture();
  Check(SUCCEEDED(hr) == (texture != nullptr));

  const platform::d3dx9::ReadResult read = platform::d3dx9::ReadDds({data, size});
  if (const auto* image = std::get_if<platform::d3dx9::TextureImage>(&read)) {
    Check(hr == S_OK && SameTexels(texture, *image));
  }
  return 0;
}
