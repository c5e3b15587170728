#include "platform/d3d9/Device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/d3d9/FixedFunction.h"
#include "platform/d3d9/testing/DeviceFixture.h"

namespace platform::d3d9 {
namespace {

using testing::ComRef;
using testing::FullFrameQuad;
using testing::kQuadFvf;
using testing::QuadVertex;

class Device9 : public testing::DeviceTest {};

// A picture with a different value in every pixel and channel.
std::vector<std::uint32_t> Pattern(UINT width, UINT height) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint32_t>(i * 2654435761u) | 0x01000000u;
  return pixels;
}

TEST_F(Device9, ClearAndReadBackHonourThePitch) {
  auto target = SetTarget(5, 3);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x80FF4020, 1.0f, 0), D3D_OK);
  D3DRECT corner{4, 2, 9, 9};
  ASSERT_EQ(device_->Clear(1, &corner, D3DCLEAR_TARGET, 0xFF000001, 1.0f, 0), D3D_OK);
  auto pixels = ReadBack(target.get());
  for (std::size_t i = 0; i < pixels.size(); ++i) EXPECT_EQ(pixels[i], i == 14 ? 0xFF000001u : 0x80FF4020u) << i;

  ComRef<IDirect3DSurface9> copy;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(5, 3, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, copy.put(), nullptr),
            D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_GT(locked.Pitch, 5 * 4);
  for (int i = 0; i < locked.Pitch * 3; ++i) EXPECT_EQ(static_cast<std::uint8_t*>(locked.pBits)[i], 0) << i;
  EXPECT_EQ(copy->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
  copy->UnlockRect();
  EXPECT_EQ(copy->UnlockRect(), D3DERR_INVALIDCALL);

  // Read-back needs a system-memory surface of the target's size and format.
  ComRef<IDirect3DSurface9> small;
  device_->CreateOffscreenPlainSurface(4, 3, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, small.put(), nullptr);
  EXPECT_EQ(device_->GetRenderTargetData(target.get(), small.get()), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->GetRenderTargetData(copy.get(), target.get()), D3DERR_INVALIDCALL);
  // Clearing depth needs a depth surface, and z within [0, 1].
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.5f, 0), D3DERR_INVALIDCALL);
  device_->SetDepthStencilSurface(nullptr);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

TEST_F(Device9, ClearLeavesWhatLiesBesideTheViewportOrTheDepthSurface) {
  auto target = SetTarget(5, 3);
  ComRef<IDirect3DSurface9> narrow;  // a depth surface 2 pixels wide
  ASSERT_EQ(device_->CreateDepthStencilSurface(2, 3, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, FALSE, narrow.put(), nullptr),
            D3D_OK);
  ASSERT_EQ(device_->SetDepthStencilSurface(narrow.get()), D3D_OK);
  struct Case {
    D3DRECT rect;
    DWORD flags;
    std::uint32_t column3;  // what column 3 shows afterwards
  };
  const Case cases[] = {
      {{7, 0, 9, 3}, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030},  // right of the viewport
      {{-4, 0, -1, 3}, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030},  // left of it
      {{3, 0, 5, 3}, D3DCLEAR_ZBUFFER, 0xFF102030},  // right of the depth surface
      {{3, 0, 5, 3}, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF405060},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device_->Clear(1, &c.rect, c.flags, 0xFF405060, 0.5f, 0), D3D_OK);
    auto pixels = ReadBack(target.get());
    for (int y = 0; y < 3; ++y) {
      EXPECT_EQ(pixels[y * 5 + 2], 0xFF102030u) << c.rect.x1;
      EXPECT_EQ(pixels[y * 5 + 3], c.column3) << c.rect.x1;
    }
  }
}

TEST_F(Device9, ResourcesKeepTheirDeviceAndStayWithIt) {
  long before = LiveObjectCount();
  ComRef<IDirect3DTexture9> texture;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.put(), nullptr), D3D_OK);
  ComRef<IDirect3DSurface9> level;
  ASSERT_EQ(texture->GetSurfaceLevel(0, level.put()), D3D_OK);
  // The level shares the texture's count.
  EXPECT_EQ(level->AddRef(), 3u);
  level->Release();

  // A resource holds its device; binding does not.
  device_->AddRef();
  EXPECT_EQ(device_->Release(), 2u);  // the test's and the texture's (with its level)
  ASSERT_EQ(device_->SetTexture(0, texture.get()), D3D_OK);
  device_->AddRef();
  EXPECT_EQ(device_->Release(), 2u);

  ComRef<IDirect3DDevice9> other = testing::MakeDevice(d3d_.get(), window_.get());
  ComRef<IDirect3DSurface9> target;
  ASSERT_EQ(device_->CreateRenderTarget(4, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, target.put(), nullptr),
            D3D_OK);
  EXPECT_EQ(other->SetTexture(0, texture.get()), D3DERR_INVALIDCALL);
  EXPECT_EQ(other->SetRenderTarget(0, target.get()), D3DERR_INVALIDCALL);
  EXPECT_EQ(other->SetRenderTarget(0, level.get()), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetRenderTarget(0, level.get()), D3DERR_INVALIDCALL);  // not a render target

  // A bound texture outlives its last caller reference, without the device.
  level.reset();
  texture.reset();
  ComRef<IDirect3DBaseTexture9> bound;
  ASSERT_EQ(device_->GetTexture(0, bound.put()), D3D_OK);
  EXPECT_NE(bound.get(), nullptr);
  bound.reset();
  EXPECT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
  target.reset();
  other.reset();
  EXPECT_EQ(LiveObjectCount(), before);
}

TEST_F(Device9, ScenesAreNeededAndDoNotNest) {
  auto target = SetTarget(4, 4);
  auto quad = SetVertices(FullFrameQuad(), kQuadFvf);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->EndScene(), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), D3DERR_INVALIDCALL);  // past the buffer
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_LINELIST, 0, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->EndScene(), D3D_OK);
}

TEST_F(Device9, AFullFrameQuadCopiesItsTextureExactly) {
  for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
    for (auto [w, h] : {std::pair{7u, 5u}, std::pair{64u, 48u}}) {
      auto target = SetTarget(w, h);
      auto pixels = Pattern(w, h);
      auto texture = MakeTexture(w, h, pixels);
      auto quad = SetVertices(FullFrameQuad(), kQuadFvf);
      device_->SetTexture(0, texture.get());
      device_->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
      device_->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
      device_->SetRenderState(D3DRS_LIGHTING, FALSE);
      device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
      device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
      device_->BeginScene();
      ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
      device_->EndScene();
      EXPECT_EQ(ReadBack(target.get()), pixels) << "filter " << filter << " " << w << "x" << h;
      device_->SetTexture(0, nullptr);
    }
  }
}

TEST_F(Device9, TheFixedStageReadsTheCoordinateSetItIsGiven) {
  constexpr UINT w = 6, h = 4;
  auto target = SetTarget(w, h);
  auto pixels = Pattern(w, h);
  auto texture = MakeTexture(w, h, pixels);
  auto quad = SetVertices(FullFrameQuad(), kQuadFvf);
  device_->SetTexture(0, texture.get());
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  for (DWORD index : {0u, 1u, 2u}) {
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, index), D3D_OK);
    device_->BeginScene();
    device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    device_->EndScene();
    auto shown = ReadBack(target.get());
    for (UINT y = 0; y < h; ++y)
      for (UINT x = 0; x < w; ++x) {
        UINT sx = index == 1 ? w - 1 - x : x, sy = index == 2 ? h - 1 - y : y;
        EXPECT_EQ(shown[y * w + x], pixels[sy * w + sx]) << "index " << index << " at " << x << "," << y;
      }
  }
  // With lighting on and no light, the diffuse colour is black; alpha stays the texture's.
  device_->SetRenderState(D3DRS_LIGHTING, TRUE);
  device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  device_->BeginScene();
  device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  device_->EndScene();
  auto lit = ReadBack(target.get());
  EXPECT_EQ(lit[0], pixels[0] & 0xFF000000u);
  EXPECT_EQ(device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 8), D3DERR_INVALIDCALL);
}

TEST_F(Device9, DepthIsD16WithLessEqual) {
  auto target = SetTarget(4, 4);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  // A full-frame quad at depth z in one colour.
  auto drawQuad = [&](float z, std::uint32_t colour) {
    auto texture = MakeTexture(1, 1, {colour});
    auto buffer = SetVertices(FullFrameQuad(z), kQuadFvf);
    device_->SetTexture(0, texture.get());
    device_->BeginScene();
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    device_->EndScene();
    device_->SetTexture(0, nullptr);
  };
  struct Step {
    float z;
    std::uint32_t colour;
    std::uint32_t shown;
  };
  const Step steps[] = {
      {0.5f, 0xFF0000FF, 0xFF0000FF},
      {0.5f, 0xFF00FF00, 0xFF00FF00},  // equal depth passes
      {0.7f, 0xFFFF0000, 0xFF00FF00},  // farther fails
      {0.25f, 0xFF123456, 0xFF123456},
      {0.25f + 1e-6f, 0xFF654321, 0xFF654321},  // the same 16-bit depth
  };
  for (const Step& s : steps) {
    drawQuad(s.z, s.colour);
    EXPECT_EQ(ReadBack(target.get())[5], s.shown) << s.z;
  }
  // With LESS, a depth that quantises to the stored one fails.
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
  drawQuad(0.25f - 1e-6f, 0xFFABCDEF);
  EXPECT_EQ(ReadBack(target.get())[5], 0xFF654321u);
  // Without z the last quad wins.
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  drawQuad(0.9f, 0xFF0F0F0F);
  EXPECT_EQ(ReadBack(target.get())[5], 0xFF0F0F0Fu);
}

// A clear of the whole target is left for the next draw on the fast path: it
// must show wherever that draw does not reach, hold the depth it tests, and be
// there for whatever reads the surface without a draw (a lock, the read-back,
// a later draw reading it as a texture). Both paths give the same pixels.
TEST_F(Device9, AClearShowsWhereverTheNextDrawDoesNotReachOnBothPaths) {
  constexpr UINT w = 23, h = 37;  // bands of rows, the last one partial
  constexpr std::uint32_t kClear = 0x80402010, kNear = 0xFF0000FF, kFar = 0xFF00FF00;
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // A quad over the middle of the view (x and y within ±0.5) at depth z.
  auto drawQuad = [&](float z, std::uint32_t colour) {
    auto texture = MakeTexture(1, 1, {colour});
    auto quad = FullFrameQuad(z);
    for (QuadVertex& v : quad) v.x *= 0.5f, v.y *= 0.5f;
    auto buffer = SetVertices(quad, kQuadFvf);
    device_->SetTexture(0, texture.get());
    device_->BeginScene();
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    device_->EndScene();
    device_->SetTexture(0, nullptr);
  };
  auto inside = [&](UINT x, UINT y) { return x >= w / 4 + 1 && x < w - w / 4 - 1 && y >= h / 4 + 1 && y < h - h / 4 - 1; };
  auto border = [&](UINT x, UINT y) { return x == 0 || y == 0 || x == w - 1 || y == h - 1; };
  std::vector<std::uint32_t> shown[2];
  for (RenderPath path : {RenderPath::Reference, RenderPath::Fast}) {
    SetRenderPath(path);
    auto target = SetTarget(w, h);
    // Drawn over another picture first, so that a clear not done shows.
    drawQuad(0.0f, 0xFF777777);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 0.5f, 0), D3D_OK);
    drawQuad(0.75f, kFar);  // behind the cleared depth: not drawn
    drawQuad(0.25f, kNear);
    drawQuad(0.3f, kFar);  // behind the near quad
    auto pixels = ReadBack(target.get());
    for (UINT y = 0; y < h; ++y)
      for (UINT x = 0; x < w; ++x) {
        const std::uint32_t p = pixels[y * w + x];
        if (inside(x, y)) {
          EXPECT_EQ(p, kNear) << static_cast<int>(path) << " " << x << "," << y;
        }
        if (border(x, y)) {
          EXPECT_EQ(p, kClear) << static_cast<int>(path) << " " << x << "," << y;
        }
      }
    shown[path == RenderPath::Fast] = pixels;

    // Read without a draw: by a lock, after a clear that a partial one follows.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0), D3D_OK);
    D3DRECT corner{0, 0, 1, 1};
    ASSERT_EQ(device_->Clear(1, &corner, D3DCLEAR_TARGET, 0xFF405060, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233, 1.0f, 0), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* row = static_cast<const std::uint32_t*>(locked.pBits);
    EXPECT_EQ(row[0], 0xFF112233u) << static_cast<int>(path);
    EXPECT_EQ(row[w - 1], 0xFF112233u) << static_cast<int>(path);
    target->UnlockRect();
  }
  SetRenderPath(RenderPath::Fast);
  EXPECT_EQ(shown[0], shown[1]);
}

// A cleared texture target read by a draw into another target shows the
// clear, on both paths; so does a target whose depth surface is larger.
TEST_F(Device9, ATextureClearedAsATargetIsReadWithItsClear) {
  for (RenderPath path : {RenderPath::Reference, RenderPath::Fast}) {
    SetRenderPath(path);
    ComRef<IDirect3DTexture9> texture;
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, texture.put(),
                                     nullptr),
              D3D_OK);
    ComRef<IDirect3DSurface9> level;
    ASSERT_EQ(texture->GetSurfaceLevel(0, level.put()), D3D_OK);
    auto target = SetTarget(8, 8);
    ASSERT_EQ(device_->SetRenderTarget(0, level.get()), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF336699, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, target.get()), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // A full-frame quad at depth z showing `shown`.
    auto draw = [&](float z, IDirect3DTexture9* shown) {
      auto quad = SetVertices(FullFrameQuad(z), kQuadFvf);
      device_->SetTexture(0, shown);
      device_->BeginScene();
      EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
      device_->EndScene();
      device_->SetTexture(0, nullptr);
    };
    draw(0.0f, texture.get());
    EXPECT_EQ(ReadBack(target.get()), std::vector<std::uint32_t>(64, 0xFF336699u)) << static_cast<int>(path);

    // A 4 × 4 target over the 8 × 8 depth surface: the clear of the depth
    // covers only the viewport, and a draw behind it is hidden there.
    ComRef<IDirect3DSurface9> small;
    ASSERT_EQ(device_->CreateRenderTarget(4, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, small.put(), nullptr),
              D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, small.get()), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF010203, 0.5f, 0), D3D_OK);
    draw(0.75f, MakeTexture(1, 1, {0xFFFFFFFF}).get());
    EXPECT_EQ(ReadBack(small.get()), std::vector<std::uint32_t>(16, 0xFF010203u)) << static_cast<int>(path);
  }
  SetRenderPath(RenderPath::Fast);
}

// A new surface holds zeros whatever first looks at it, on both paths: a
// read-back, a draw that covers part of it, a draw that samples it, and the
// depth test of a draw into a new depth surface (zero depth hides every
// triangle behind z = 0).
TEST_F(Device9, ANewSurfaceIsZeroWhateverFirstLooksAtIt) {
  constexpr UINT w = 9, h = 40;  // bands of rows, the last one partial
  constexpr std::uint32_t kShown = 0xFF336699;
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  auto shown = MakeTexture(1, 1, {kShown});
  // A quad at depth z over the top half of the view (or all of it) showing `texture`.
  auto draw = [&](float z, bool half, IDirect3DTexture9* texture) {
    auto quad = FullFrameQuad(z);
    if (half)
      for (QuadVertex& v : quad) v.y = v.y < 0 ? 0.0f : v.y;
    auto buffer = SetVertices(quad, kQuadFvf);
    device_->SetTexture(0, texture);
    device_->BeginScene();
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    device_->EndScene();
    device_->SetTexture(0, nullptr);
  };
  auto halves = [&](std::uint32_t top, std::uint32_t bottom) {
    std::vector<std::uint32_t> pixels(w * h, bottom);
    std::fill_n(pixels.begin(), w * h / 2, top);
    return pixels;
  };
  const std::vector<std::uint32_t> zeros(w * h, 0);
  for (RenderPath path : {RenderPath::Reference, RenderPath::Fast}) {
    SetRenderPath(path);
    const int p = static_cast<int>(path);
    auto target = SetTarget(w, h);
    EXPECT_EQ(ReadBack(target.get()), zeros) << p << " read back";

    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    target = SetTarget(w, h);
    draw(0.5f, true, shown.get());
    EXPECT_EQ(ReadBack(target.get()), halves(kShown, 0)) << p << " drawn over half";

    ComRef<IDirect3DTexture9> texture;
    ASSERT_EQ(device_->CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, texture.put(),
                                     nullptr),
              D3D_OK);
    target = SetTarget(w, h);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kShown, 1.0f, 0), D3D_OK);
    draw(0.5f, false, texture.get());
    EXPECT_EQ(ReadBack(target.get()), zeros) << p << " sampled";

    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    target = SetTarget(w, h);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000001, 1.0f, 0), D3D_OK);
    draw(0.5f, false, shown.get());
    draw(0.0f, true, shown.get());
    EXPECT_EQ(ReadBack(target.get()), halves(kShown, 0xFF000001)) << p << " depth";
  }
  SetRenderPath(RenderPath::Fast);
}

TEST_F(Device9, AddressModesWrapClampAndBorder) {
  // A 2 × 2 texture drawn over coordinates -1 .. 2 on a 6 × 6 target with POINT
  // filtering: each texel covers one pixel.
  auto target = SetTarget(6, 6);
  std::vector<std::uint32_t> texels = {0xFF000011, 0xFF000022, 0xFF000033, 0xFF000044};
  auto texture = MakeTexture(2, 2, texels);
  auto quad = FullFrameQuad();
  for (auto& v : quad) {
    v.u0 = v.u0 * 3 - 1;
    v.v0 = v.v0 * 3 - 1;
  }
  auto buffer = SetVertices(quad, kQuadFvf);
  device_->SetTexture(0, texture.get());
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetSamplerState(0, D3DSAMP_BORDERCOLOR, 0x80FF0000);
  struct Case {
    DWORD mode;
    const char* row;  // the texel (1..4) or the border (B) of each pixel of the first row
  };
  const Case cases[] = {
      {D3DTADDRESS_WRAP, "121212"},
      {D3DTADDRESS_CLAMP, "111222"},
      {D3DTADDRESS_BORDER, "BBBBBB"},
      {D3DTADDRESS_MIRROR, "433443"},  // the first row mirrors to texel row 1
  };
  for (const Case& c : cases) {
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, c.mode);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSV, c.mode);
    device_->BeginScene();
    device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    device_->EndScene();
    auto shown = ReadBack(target.get());
    for (int x = 0; x < 6; ++x) {
      std::uint32_t want = c.row[x] == 'B' ? 0x80FF0000u : texels[c.row[x] - '1'];
      EXPECT_EQ(shown[x], want) << "mode " << c.mode << " x " << x;
    }
  }
  // The middle pixels of rows 2 and 3 read the texture itself in every mode.
  auto shown = ReadBack(target.get());
  EXPECT_EQ(shown[2 * 6 + 2], texels[0]);
  EXPECT_EQ(shown[3 * 6 + 3], texels[3]);
  EXPECT_EQ(device_->SetSamplerState(0, D3DSAMP_ADDRESSU, 7), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetSamplerState(0, D3DSAMP_MAGFILTER, 3), D3DERR_INVALIDCALL);
}

TEST_F(Device9, ASamplerWithoutTextureReadsOpaqueBlack) {
  auto target = SetTarget(3, 3);
  auto buffer = SetVertices(FullFrameQuad(), kQuadFvf);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x12345678, 1.0f, 0);
  device_->BeginScene();
  device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  device_->EndScene();
  for (auto p : ReadBack(target.get())) EXPECT_EQ(p, 0xFF000000u);
}

TEST_F(Device9, TrianglesWithNaNOrInfiniteVerticesAreDropped) {
  auto target = SetTarget(8, 8);
  auto texture = MakeTexture(1, 1, {0xFFFFFFFF});
  device_->SetTexture(0, texture.get());
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f};
  for (float b : bad) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    auto quad = FullFrameQuad();
    quad[1].x = b;  // the strip's two triangles both use vertex 1
    auto buffer = SetVertices(quad, kQuadFvf);
    device_->BeginScene();
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    device_->EndScene();
    auto shown = ReadBack(target.get());
    if (std::isfinite(b)) {
      // A huge but finite vertex is clipped, not dropped: the lower-left half stays.
      EXPECT_EQ(shown[7 * 8 + 0], 0xFFFFFFFFu);
    } else {
      for (auto p : shown) EXPECT_EQ(p, 0xFF000000u) << b;
    }
  }
}

TEST_F(Device9, PerspectiveQuadShowsTheCentreTexelAtTheScreenCentre) {
  // A quad turned about the vertical axis, its right edge far away; the texture
  // is one column per texel, so the column at the centre of the screen tells
  // where u = 0.5 landed. Interpolating u linearly on screen would put the
  // texture's centre left of the screen's centre.
  constexpr UINT w = 64, h = 32, columns = 16;
  auto target = SetTarget(w, h);
  std::vector<std::uint32_t> texels(columns);
  for (UINT i = 0; i < columns; ++i) texels[i] = 0xFF000000u | (i * 16);
  auto texture = MakeTexture(columns, 1, texels);
  std::vector<QuadVertex> quad = {{-1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0},
                                  {1, 1, 3, 0, 0, 1, 1, 0, 0, 0, 0, 0},
                                  {-1, -1, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0},
                                  {1, -1, 3, 0, 0, 1, 1, 1, 0, 0, 0, 0}};
  auto buffer = SetVertices(quad, kQuadFvf);
  // Projection w = z (a plain perspective divide), depth z/4.
  D3DMATRIX projection{};
  projection._11 = 2.0f;
  projection._22 = 2.0f;
  projection._33 = 0.25f;
  projection._34 = 1.0f;
  device_->SetTransform(D3DTS_PROJECTION, &projection);
  device_->SetTexture(0, texture.get());
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  device_->BeginScene();
  device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  device_->EndScene();
  auto shown = ReadBack(target.get());
  // The quad's centre (0, 0, 2) projects to x = 0: the screen's centre
  // column (between pixels 31 and 32) shows texels 7 and 8.
  EXPECT_EQ(shown[(h / 2) * w + w / 2 - 1], texels[7]);
  EXPECT_EQ(shown[(h / 2) * w + w / 2], texels[8]);
}

TEST_F(Device9, StateTheRendererDoesNotDrawIsRefused) {
  EXPECT_EQ(device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(27), TRUE), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetRenderState(D3DRS_CULLMODE, 4), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetFVF(0x004), D3DERR_INVALIDCALL);  // pre-transformed vertices
  EXPECT_EQ(device_->SetFVF(0x112 | D3DFVF_TEXCOORDSIZE3(1)), D3DERR_INVALIDCALL);  // size of a missing set
  EXPECT_EQ(device_->SetStreamSource(1, nullptr, 0, 0), D3DERR_INVALIDCALL);
  D3DMATRIX identity = IdentityMatrix();
  EXPECT_EQ(device_->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(17), &identity), D3DERR_INVALIDCALL);
  ComRef<IDirect3DSurface9> surface;
  EXPECT_EQ(device_->CreateDepthStencilSurface(4, 4, static_cast<D3DFORMAT>(75), D3DMULTISAMPLE_NONE, 0, FALSE,
                                               surface.put(), nullptr),
            D3DERR_NOTAVAILABLE);
  D3DVIEWPORT9 outside{60, 0, 10, 10, 0, 1};
  EXPECT_EQ(device_->SetViewport(&outside), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace platform::d3d9
