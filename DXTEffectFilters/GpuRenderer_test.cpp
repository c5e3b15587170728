// GpuRenderer: the device on the adapters it tells apart, the geometry, the
// renders and read-backs, held against the copy technique of a test source and
// against the call log.
#include "DXTEffectFilters/GpuRenderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "DXTEffectFilters/testing/ShadeworkFixture.h"

namespace {

using namespace shadework_testing;
using platform::d3d9::AdapterSettings;
using platform::fault::FailNext;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// Only the calls made while `action` runs are recorded and returned; the log is taken out, so it
// does not carry into the next recording.
std::vector<std::string> LogOf(auto&& action) {
  platform::d3d9::StartCallLog();
  action();
  platform::d3d9::StopCallLog();
  return platform::d3d9::TakeCallLog();
}

// The calls of `log` that start with one of `prefixes`, in order.
std::vector<std::string> Only(const std::vector<std::string>& log, std::initializer_list<std::string_view> prefixes) {
  // A line is kept at most once, even when it matches several prefixes, thanks to the break.
  std::vector<std::string> kept;
  for (const auto& line : log)
    for (auto prefix : prefixes)
      if (line.rfind(prefix, 0) == 0) {
        kept.push_back(line);
        break;
      }
  return kept;
}

// Each case sets the adapter's capabilities and ids and checks the result of Initialize, the
// device creation flags, and whether shaders are usable.
TEST_F(RendererTest, TheAdapterDecidesVertexProcessingAndTheShaders) {
  struct Case {
    const char* adapter;
    DWORD devCaps, vendor, device, pixelShader;
    HRESULT result;
    bool shadersUsable;
    const char* createFlags;
  };
  const DWORD hwTnL = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  for (const Case& c : {
           // Adapters with hardware transform and lighting share one set of creation flags, and
           // their shaders are usable only from pixel shader 2.0. The listed Intel ids use the
           // other flags, with shaders even at 1.4. Any other id without hardware transform and
           // lighting fails with no device.
           Case{"transform and lighting, shaders 2.0", hwTnL, 0x5A4F, 1, D3DPS_VERSION(2, 0), S_OK, true, "0x46"},
           Case{"transform and lighting, pixel shaders 1.4", hwTnL, 0x5A4F, 1, D3DPS_VERSION(1, 4), S_OK, false,
                "0x46"},
           Case{"a listed Intel part, pixel shaders 1.4", 0, 0x8086, 0x2582, D3DPS_VERSION(1, 4), S_OK, true, "0x26"},
           Case{"another listed Intel part", 0, 0x8086, 0x3577, D3DPS_VERSION(2, 0), S_OK, true, "0x26"},
           Case{"an Intel part not listed", 0, 0x8086, 0x2563, D3DPS_VERSION(2, 0), E_FAIL, false, nullptr},
           Case{"a listed id of another vendor", 0, 0x1002, 0x2582, D3DPS_VERSION(2, 0), E_FAIL, false, nullptr},
       }) {
    AdapterSettings adapter;
    adapter.devCaps = c.devCaps;
    adapter.vendorId = c.vendor;
    adapter.deviceId = c.device;
    adapter.pixelShaderVersion = c.pixelShader;
    platform::d3d9::SetAdapter(adapter);
    // Everything is released with keepDirect3D false, so each case starts from a fresh Direct3D
    // that reads the new adapter settings.
    renderer_.ReleaseResources();
    renderer_.ReleaseDeviceAndEffect(false);
    HRESULT hr = E_UNEXPECTED;
    const auto log = LogOf([&] { hr = renderer_.Initialize(kCopySource, false); });
    EXPECT_EQ(hr, c.result) << c.adapter;
    // A null createFlags marks a case where no device may exist at all.
    if (c.createFlags) {
      EXPECT_THAT(log, Contains(std::string("IDirect3D9::CreateDevice(0, 1, ptr, ") + c.createFlags + ", ptr, ptr)"))
          << c.adapter;
      EXPECT_EQ(renderer_.ShadersUsable(), c.shadersUsable) << c.adapter;
      EXPECT_EQ(renderer_.Effect() != nullptr, c.shadersUsable) << c.adapter;
    } else {
      EXPECT_EQ(renderer_.Device(), nullptr) << c.adapter;
    }
  }
}

// Each case fails one call of the set-up once. Some steps hand on their own result; others
// (Direct3D creation, the vertex-processing choice, device creation and the index-buffer lock)
// answer E_FAIL.
TEST_F(RendererTest, EachFailingStepOfTheSetUpGivesItsResult) {
  struct Case {
    const char* call;
    HRESULT injected;
    HRESULT result;
  };
  for (const Case& c : {
           Case{"Direct3DCreate9", E_OUTOFMEMORY, E_FAIL},
           Case{"IDirect3D9::GetAdapterDisplayMode", D3DERR_NOTAVAILABLE, D3DERR_NOTAVAILABLE},
           Case{"IDirect3D9::GetDeviceCaps", D3DERR_NOTAVAILABLE, E_FAIL},  // the vertex-processing choice
           Case{"IDirect3D9::CreateDevice", D3DERR_OUTOFVIDEOMEMORY, E_FAIL},
           Case{"IDirect3DDevice9::CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY, D3DERR_OUTOFVIDEOMEMORY},
           Case{"IDirect3DVertexBuffer9::Lock", D3DERR_INVALIDCALL, D3DERR_INVALIDCALL},
           Case{"D3DXCreateMeshFVF", E_OUTOFMEMORY, E_OUTOFMEMORY},
           Case{"ID3DXMesh::LockIndexBuffer", D3DERR_INVALIDCALL, E_FAIL},
           Case{"IDirect3DDevice9::SetRenderState", D3DERR_INVALIDCALL, D3DERR_INVALIDCALL},
       }) {
    FailNext(c.call, c.injected);
    EXPECT_EQ(renderer_.Initialize(kCopySource, false), c.result) << c.call;
    // Clears any injection the call did not consume, so it cannot hit the next case.
    platform::fault::Reset();
    renderer_.ReleaseResources();
    renderer_.ReleaseDeviceAndEffect(false);
  }
}

TEST_F(RendererTest, AnEffectThatCannotBeMadeSelectsTheFixedPipeline) {
  // Resource steps fail with a Win32 error and effect creation with a D3DX error. Every one still
  // lets Initialize succeed, only without an effect.
  for (const char* call : {"FindResourceA", "LoadResource", "SizeofResource", "LockResource", "D3DXCreateEffect"}) {
    FailNext(call, std::string_view(call).find("Resource") != std::string_view::npos ? ERROR_OUTOFMEMORY
                                                                                       : D3DXERR_INVALIDDATA);
    EXPECT_EQ(renderer_.Initialize(kCopySource, false), S_OK) << call;
    EXPECT_FALSE(renderer_.ShadersUsable()) << call;
    EXPECT_EQ(renderer_.Effect(), nullptr) << call;
    renderer_.ReleaseResources();
    renderer_.ReleaseDeviceAndEffect(false);
    // Puts the adapter back so the next case starts from the default.
    platform::d3d9::ResetAdapter();
  }
  // A source the module does not carry.
  EXPECT_EQ(renderer_.Initialize(999, false), S_OK);
  EXPECT_FALSE(renderer_.ShadersUsable());
  // Without shaders the setters fail and the quad is drawn by the fixed pipeline.
  EXPECT_EQ(renderer_.SetFilterParams(8, 6, 0.5f, 1), E_FAIL);
  EXPECT_EQ(renderer_.SetStandardCamera(1, 0), S_OK);
  Frame in = GradientFrame(8, 6);
  EXPECT_EQ(renderer_.UploadFrame(in.data(), 8, 6, std::addressof(renderer_.VideoTexture()), "videoTexture"), S_OK);
  const auto log = LogOf([&] { EXPECT_EQ(renderer_.RenderSinglePass("copy", 0, 0, 0), S_OK); });
  // The only draw is the quad's two-triangle strip: no effect call and no mesh draw takes place.
  EXPECT_THAT(Only(log, {"IDirect3DDevice9::Draw", "ID3DXMesh::Draw", "ID3DXEffect"}),
              ElementsAre("IDirect3DDevice9::DrawPrimitive(5, 0, 2)"));
}

TEST_F(RendererTest, TheHiddenWindowAndItsFailures) {
  EXPECT_NE(renderer_.Window(), nullptr);
  renderer_.DestroyHiddenWindow();
  EXPECT_EQ(renderer_.Window(), nullptr);
  // Without the window Initialize cannot make a device and answers E_FAIL.
  EXPECT_EQ(renderer_.Initialize(kCopySource, false), E_FAIL) << "no window";
  renderer_.ReleaseDeviceAndEffect(false);
  FailNext("RegisterClassExA", ERROR_NOT_ENOUGH_MEMORY);
  // A failure in either the class registration or the window creation answers E_FAIL and leaves no
  // window.
  EXPECT_EQ(renderer_.CreateHiddenWindow("zoral_D3DWINDOW_TEST"), E_FAIL);
  FailNext("CreateWindowExA", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(renderer_.CreateHiddenWindow("zoral_D3DWINDOW_TEST"), E_FAIL);
  EXPECT_EQ(renderer_.Window(), nullptr);
  renderer_.DestroyHiddenWindow();  // the class registered before the window failed
  EXPECT_EQ(renderer_.CreateHiddenWindow("zoral_D3DWINDOW_TEST"), S_OK);
  EXPECT_NE(renderer_.Window(), nullptr);
}

TEST_F(RendererTest, TheDefaultGridSpansTheViewWithTextureVUpwards) {
  Initialize(kCopySource);
  ID3DXMesh* grid = renderer_.GridMesh();
  ASSERT_NE(grid, nullptr);
  // A 128 × 128-cell grid has 129 × 129 = 16641 vertices and 128 · 128 · 2 = 32768 triangles.
  EXPECT_EQ(grid->GetNumVertices(), 16641u);
  EXPECT_EQ(grid->GetNumFaces(), 32768u);
  void* data = nullptr;
  ASSERT_EQ(grid->LockVertexBuffer(0, &data), S_OK);
  const auto* v = static_cast<const GridVertex*>(data);
  auto expect = [&](int index, float x, float y, float u, float vv) {
    EXPECT_EQ(v[index].x, x) << index;
    EXPECT_EQ(v[index].y, y) << index;
    EXPECT_EQ(v[index].z, 0.0f) << index;
    EXPECT_EQ(v[index].nz, 1.0f) << index;
    EXPECT_EQ(v[index].u0, u) << index;
    EXPECT_EQ(v[index].v0, vv) << index;
    EXPECT_EQ(v[index].u1, 0.0f) << index;
  };
  // Vertex 0 is the bottom-left corner, 128 ends the first row at x = 2, 129 · 64 + 64 = 8320 is
  // the centre, and 16640 is the top-right corner. As y rises v falls from 1 to 0, so the
  // texture's top row lands at the top of the grid.
  expect(0, -2, -2, 0, 1);
  expect(128, 2, -2, 1, 1);
  expect(129 * 64 + 64, 0, 0, 0.5f, 0.5f);
  expect(16640, 2, 2, 1, 0);
  grid->UnlockVertexBuffer();
  ASSERT_EQ(grid->LockIndexBuffer(0, &data), S_OK);
  const auto* index = static_cast<const WORD*>(data);
  // The first cell's two triangles: 129 is the vertex above 0, and 130 is the one diagonally above
  // and to the right.
  EXPECT_THAT(std::vector<WORD>(index, index + 6), ElementsAre(0, 130, 129, 0, 1, 130));
  grid->UnlockIndexBuffer();
}

TEST_F(RendererTest, TheFlatGridAndTheQuadReproduceTheInput) {
  Initialize(kCopySource);
  // An even size and an odd size, so rounding at the edges is exercised both ways.
  for (auto size : {std::pair{64, 48}, std::pair{37, 29}}) {
    const int width = size.first, height = size.second;
    const Frame in = GradientFrame(width, height);
    const Frame grid = Render(
        in, width, height,
        [&] { return renderer_.SetFilterParams(static_cast<float>(width), static_cast<float>(height), 0, 1); },
        "copy");
    // The grid is drawn through a projection, so a small difference away from the border is
    // allowed.
    EXPECT_LE(InteriorDifference(in, grid, width, height), 2) << width << "x" << height;
  }
  EffectRenderer quadRenderer;  // no setter has chosen the grid
  ASSERT_EQ(quadRenderer.CreateHiddenWindow("zoral_D3DWINDOW_QUAD"), S_OK);
  ASSERT_EQ(quadRenderer.Initialize(kCopySource, false), S_OK);
  const Frame in = FrameOf(testing_support::PatternPicture(31, 17));
  ASSERT_EQ(quadRenderer.UploadFrame(in.data(), 31, 17, std::addressof(quadRenderer.VideoTexture()), "videoTexture"),
            S_OK);
  ASSERT_EQ(quadRenderer.RenderSinglePass("passthrough", 0, 0, 0), S_OK);
  Frame out(in.size());
  ASSERT_EQ(quadRenderer.ReadBackFrame(out.data(), 31, 17), S_OK);
  // The passthrough quad must reproduce an odd-sized picture exactly, sample for sample.
  EXPECT_EQ(out, in);
  quadRenderer.ReleaseResources();
  quadRenderer.ReleaseDeviceAndEffect(false);
  quadRenderer.DestroyHiddenWindow();
}

TEST_F(RendererTest, ASinglePassFrameMakesTheCallsInOrder) {
  Initialize(kCopySource);
  const Frame in = GradientFrame(8, 6);
  const auto log = LogOf([&] { Render(in, 8, 6, [&] { return renderer_.SetFilterParams(8, 6, 0, 1); }, "copy"); });
  // Clear flags 0x3 combine target and depth. The grid's SetFVF comes inside the pass because
  // SetFilterParams chose the grid.
  EXPECT_THAT(Only(log, {"IDirect3DDevice9::Clear", "IDirect3DDevice9::BeginScene", "IDirect3DDevice9::EndScene",
                         "IDirect3DDevice9::Present", "IDirect3DDevice9::SetFVF", "ID3DXMesh::DrawSubset",
                         "ID3DXEffect::SetTechnique", "ID3DXEffect::Begin", "ID3DXEffect::Pass",
                         "ID3DXEffect::End"}),
              ElementsAre("IDirect3DDevice9::Clear(0, NULL, 0x3, 0xFFD6D6DE, 1, 0)", "IDirect3DDevice9::BeginScene()",
                          "ID3DXEffect::SetTechnique(\"copy\")", "ID3DXEffect::Begin(ptr, 0x0)",
                          "ID3DXEffect::Pass(0)", "IDirect3DDevice9::SetFVF(0x212)", "ID3DXMesh::DrawSubset(0)",
                          "ID3DXEffect::End()", "IDirect3DDevice9::EndScene()",
                          "IDirect3DDevice9::Present(NULL, NULL, NULL, NULL)"));
}

TEST_F(RendererTest, AMultiPassFramePingPongsAndReleasesItsTargets) {
  Initialize(kCopySource);
  const Frame in = GradientFrame(16, 12);
  auto setter = [&] { return renderer_.SetFilterParams(16, 12, 0, 1); };
  // With two passes both ping-pong targets are made, at the render target's 16 × 12, though only
  // the first is drawn into; then comes one intermediate pass and the final pass into the render
  // target.
  std::vector<std::string> log = LogOf([&] { Render(in, 16, 12, setter, "copytwice", true); });
  EXPECT_THAT(Only(log, {"IDirect3DDevice9::Clear", "IDirect3DDevice9::BeginScene", "IDirect3DDevice9::EndScene",
                         "ID3DXEffect::Begin", "ID3DXEffect::Pass", "ID3DXEffect::SetTexture(\"inter",
                         "ID3DXRenderToSurface", "D3DXCreateRenderToSurface"}),
              ElementsAre("IDirect3DDevice9::Clear(0, NULL, 0x3, 0xFFD6D6DD, 1, 0)", "ID3DXEffect::Begin(ptr, 0x1)",
                          "D3DXCreateRenderToSurface(ptr, 16, 12, 21, 1, 80, ptr)",
                          "D3DXCreateRenderToSurface(ptr, 16, 12, 21, 1, 80, ptr)",
                          "ID3DXRenderToSurface::BeginScene(ptr, NULL)",
                          "IDirect3DDevice9::Clear(0, NULL, 0x3, 0xFF000000, 1, 0)", "ID3DXEffect::Pass(0)",
                          "ID3DXEffect::SetTexture(\"intermediateTexture\", ptr)",
                          "ID3DXRenderToSurface::EndScene(0x0)",
                          "IDirect3DDevice9::Clear(0, NULL, 0x3, 0xFFD6D6DD, 1, 0)", "IDirect3DDevice9::BeginScene()",
                          "ID3DXEffect::Pass(1)", "IDirect3DDevice9::EndScene()"));
  // PingPongRelease has taken the targets down once the render has returned.
  EXPECT_FALSE(renderer_.HasPingPongTargets());

  // One pass: drawn straight into the render target, no ping-pong target.
  Frame once;
  log = LogOf([&] { once = Render(in, 16, 12, setter, "copy", true); });
  EXPECT_THAT(log, Not(Contains(::testing::StartsWith("D3DXCreateRenderToSurface"))));
  EXPECT_LE(InteriorDifference(in, once, 16, 12), 2);

  // A pass that fails leaves no ping-pong target behind.
  FailNext("ID3DXEffect::Pass", D3DERR_INVALIDCALL);
  ASSERT_EQ(renderer_.UploadFrame(in.data(), 16, 12, std::addressof(renderer_.VideoTexture()), "videoTexture"), S_OK);
  EXPECT_EQ(renderer_.RenderMultiPass("copytwice"), D3DERR_INVALIDCALL);
  EXPECT_FALSE(renderer_.HasPingPongTargets());
}

TEST_F(RendererTest, PresentReportsALostDeviceAsFailure) {
  Initialize(kCopySource);
  const Frame in = GradientFrame(8, 6);
  ASSERT_EQ(renderer_.UploadFrame(in.data(), 8, 6, std::addressof(renderer_.VideoTexture()), "videoTexture"), S_OK);
  ASSERT_EQ(renderer_.SetFilterParams(8, 6, 0, 1), S_OK);
  struct Case {
    HRESULT present, result;
  };
  // A lost device becomes E_FAIL in both renders, while any other Present failure keeps its own
  // result.
  for (const Case& c : {Case{D3DERR_DEVICELOST, E_FAIL}, Case{D3DERR_INVALIDCALL, D3DERR_INVALIDCALL}}) {
    FailNext("IDirect3DDevice9::Present", c.present);
    EXPECT_EQ(renderer_.RenderSinglePass("copy", 0, 0, 0), c.result);
    FailNext("IDirect3DDevice9::Present", c.present);
    EXPECT_EQ(renderer_.RenderMultiPass("copy"), c.result);
  }
}

TEST_F(RendererTest, AStepThatFailsLeavesTheSceneOpen) {
  Initialize(kCopySource);
  const Frame in = GradientFrame(8, 6);
  ASSERT_EQ(renderer_.UploadFrame(in.data(), 8, 6, std::addressof(renderer_.VideoTexture()), "videoTexture"), S_OK);
  FailNext("ID3DXEffect::SetTechnique", D3DERR_INVALIDCALL, "copy");
  EXPECT_EQ(renderer_.RenderSinglePass("copy", 0, 0, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(renderer_.RenderSinglePass("copy", 0, 0, 0), D3DERR_INVALIDCALL) << "a second BeginScene fails";
  // Even an unknown technique gets the same result, because the call stops before SetTechnique is
  // reached.
  EXPECT_EQ(renderer_.RenderSinglePass("no such technique", 0, 0, 0), D3DERR_INVALIDCALL);
}

TEST_F(RendererTest, TargetsFollowTheFrameSize) {
  Initialize(kCopySource);
  // Same width, other height: both the render target and the read-back surface must be remade at
  // 480 rows.
  for (auto [width, height] : {std::pair{720, 576}, std::pair{720, 480}}) {
    const Frame in = UniformFrame(width, height, 0xFF102030);
    ASSERT_EQ(renderer_.UploadFrame(in.data(), width, height, std::addressof(renderer_.VideoTexture()), "videoTexture"),
              S_OK);
    Frame out(in.size());
    ASSERT_EQ(renderer_.ReadBackFrame(out.data(), width, height), S_OK);
    for (IDirect3DSurface9* surface : {renderer_.RenderTarget(), renderer_.ReadBackSurface()}) {
      D3DSURFACE_DESC desc{};
      ASSERT_EQ(surface->GetDesc(&desc), S_OK);
      EXPECT_EQ(desc.Width, 720u);
      EXPECT_EQ(desc.Height, static_cast<UINT>(height));
    }
  }
}

TEST_F(RendererTest, AFieldReadBackWritesTheRowsOfItsFieldOnly) {
  Initialize(kCopySource);
  constexpr int kWidth = 4, kHeight = 480;
  const Frame in = UniformFrame(kWidth, kHeight, 0xFF0000FF);
  ASSERT_EQ(renderer_.UploadFrame(in.data(), kWidth, kHeight, std::addressof(renderer_.VideoTexture()), "videoTexture"),
            S_OK);
  ASSERT_EQ(renderer_.RenderSinglePass("copy", 0, 0, 0), S_OK);  // the quad is not drawn: the clear colour
  for (bool odd : {false, true}) {
    // The sentinel shows which rows the read-back left untouched.
    Frame out(in.size(), 0x12345678);
    ASSERT_EQ(renderer_.ReadBackField(out.data(), kWidth, kHeight, odd), S_OK);
    int written = 0;
    for (int y = 0; y < kHeight; ++y) {
      const bool mine = (y % 2 == 1) == odd;
      // The field's rows hold the clear colour of RenderSinglePass with (0, 0, 0), opaque black;
      // the other rows keep the sentinel.
      EXPECT_EQ(out[static_cast<std::size_t>(y) * kWidth], mine ? 0xFF000000u : 0x12345678u) << y << " odd " << odd;
      written += mine;
    }
    // Each field of 480 rows has 480 / 2 = 240 rows.
    EXPECT_EQ(written, 240);
  }
}

// The rows of `surface` below `height`, `width` samples each.
Frame SurfaceRows(IDirect3DSurface9* surface, int width, int height) {
  // Rows are read at the surface's pitch, which may exceed width · 4 bytes, and packed into a
  // frame of `width` samples a row.
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
  Frame rows;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(locked.pBits) +
                                                             static_cast<std::ptrdiff_t>(y) * locked.Pitch);
    rows.insert(rows.end(), row, row + width);
  }
  surface->UnlockRect();
  return rows;
}

// Uploads and read-backs copy bands of rows on the thread pool on the fast
// path: every sample still lands in its place, on both paths, for frames of
// less than a band and of many, odd widths and odd numbers of rows. The
// expected frames are made row by row here.
TEST_F(RendererTest, UploadsAndReadBacksPutEverySampleInItsPlaceOnBothPaths) {
  using platform::d3d9::RenderPath;
  Initialize(kCopySource);
  for (RenderPath path : {RenderPath::Reference, RenderPath::Fast}) {
    platform::d3d9::SetRenderPath(path);
    // 5 × 3 is smaller than a band, 720 × 577 spans many bands, and odd widths and odd row counts
    // are both covered.
    for (auto [width, height] : {std::pair{5, 3}, std::pair{37, 101}, std::pair{720, 577}}) {
      SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) +
                   (path == RenderPath::Fast ? " fast" : " reference"));
      const std::size_t samples = static_cast<std::size_t>(width) * height;
      Frame in(samples);
      // The multiplier is odd, so every product differs modulo 2^32 and a sample copied to the
      // wrong place shows.
      for (std::size_t i = 0; i < samples; ++i) in[i] = 0x9E3779B9u * static_cast<std::uint32_t>(i + 1);
      auto row = [&](auto& frame, int y) { return frame.begin() + static_cast<std::ptrdiff_t>(y) * width; };
      const Frame blank(samples, 0x12345678);
      CComPtr<IDirect3DSurface9> level;

      ASSERT_EQ(renderer_.UploadFrame(in.data(), width, height, std::addressof(renderer_.VideoTexture()),
                                      "videoTexture"), S_OK);
      // The level is taken once and read again after each later upload.
      ASSERT_EQ(renderer_.VideoTexture()->GetSurfaceLevel(0, &level), S_OK);
      EXPECT_EQ(SurfaceRows(level, width, height), in) << "the frame";
      // Each field over a texture of other samples: a field's row goes to
      // itself and the row below; rows of the other field stay.
      for (bool odd : {false, true}) {
        ASSERT_EQ(renderer_.UploadFrame(blank.data(), width, height, std::addressof(renderer_.VideoTexture()),
                                        "videoTexture"), S_OK);
        ASSERT_EQ(renderer_.UploadField(in.data(), width, height, std::addressof(renderer_.VideoTexture()),
                                        "videoTexture", odd), S_OK);
        Frame expected = blank;
        const int half = height / 2;
        // For a height of 3, the even field copies row 0 into rows 0 and 1. The odd field copies
        // row 1 into row 1 only, because row 2 is the unpaired last row.
        for (int y = odd ? 1 : 0; y < 2 * half; y += 2) {
          std::copy(row(in, y), row(in, y + 1), row(expected, y));
          if (y + 1 < height && (!odd || y + 1 < 2 * half)) std::copy(row(in, y), row(in, y + 1), row(expected, y + 1));
        }
        EXPECT_EQ(SurfaceRows(level, width, height), expected) << (odd ? "the odd field" : "the even field");
      }

      // The render target's samples set directly, then read back whole and
      // by field (an odd height's last row belongs to neither field).
      D3DLOCKED_RECT locked{};
      // PrepareRenderTarget made the target lockable, so its samples can be set directly without a
      // render.
      ASSERT_EQ(renderer_.RenderTarget()->LockRect(&locked, nullptr, 0), S_OK);
      for (int y = 0; y < height; ++y)
        std::copy(row(in, y), row(in, y + 1),
                  reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) +
                                                   static_cast<std::ptrdiff_t>(y) * locked.Pitch));
      ASSERT_EQ(renderer_.RenderTarget()->UnlockRect(), S_OK);
      Frame out(samples, 0);
      ASSERT_EQ(renderer_.ReadBackFrame(out.data(), width, height), S_OK);
      EXPECT_EQ(out, in) << "the frame read back";
      for (bool odd : {false, true}) {
        Frame field = blank, expected = blank;
        // A field read-back writes only its own rows, without the duplication of a field upload.
        for (int y = odd ? 1 : 0; y < 2 * (height / 2); y += 2) std::copy(row(in, y), row(in, y + 1), row(expected, y));
        ASSERT_EQ(renderer_.ReadBackField(field.data(), width, height, odd), S_OK);
        EXPECT_EQ(field, expected) << (odd ? "the odd field read back" : "the even field read back");
      }
    }
  }
  // Leaves the fast path set for the tests that follow.
  platform::d3d9::SetRenderPath(platform::d3d9::RenderPath::Fast);
}

TEST_F(RendererTest, TheCameraLooksAtTheGridFromTheStandardDistance) {
  Initialize(kCopySource);
  ASSERT_EQ(renderer_.SetStandardCamera(4.0f / 3.0f, 0.25f), S_OK);
  D3DXMATRIX world, viewProj;
  ASSERT_EQ(renderer_.Effect()->GetMatrix("gWorldTransform", &world), S_OK);
  // gWorldTransform is uploaded untransposed, so the translation's z sits in row 3.
  EXPECT_EQ(world(3, 2), 3.585f);
  ASSERT_EQ(renderer_.Effect()->GetMatrix("gWorldViewProj", &viewProj), S_OK);
  // Transposed: the translation's projection sits in the last column.
  EXPECT_NEAR(viewProj(3, 3), 3.585f, 1e-6);
  EXPECT_NEAR(viewProj(1, 1), 1 / std::tan(22.5f), 1e-5) << "45 taken as radians";
  D3DXVECTOR4 light;
  ASSERT_EQ(renderer_.Effect()->GetVector("gLightVector", &light), S_OK);
  // A quarter turn puts the light on the y axis: cos is about 0 and sin 1, times 15.
  EXPECT_NEAR(light.x, 0, 1e-5);
  EXPECT_NEAR(light.y, 15, 1e-5);
  EXPECT_EQ(light.z, 10);
  EXPECT_EQ(light.w, 1);
  // The failing set of gWorldToView becomes E_FAIL, not the injected result.
  FailNext("ID3DXEffect::SetMatrix", D3DERR_INVALIDCALL, "gWorldToView");
  EXPECT_EQ(renderer_.SetStandardCamera(1, 0), E_FAIL);
}

TEST(SemiDiagonal, IsTheFarthestCornerOfTheAspectScaledGrid) {
  EffectRenderer renderer;
  EXPECT_FLOAT_EQ(PlaneDistance(0, 0, 3, 4), 5);
  // With aspect 1 and centre (0, 0) every corner is equally far, at sqrt(8); with aspect 2 and
  // centre (1, 1) the farthest corner is (-4, -2).
  EXPECT_FLOAT_EQ(renderer.SemiDiagonal(1, 0, 0), std::sqrt(8.0f));
  EXPECT_FLOAT_EQ(renderer.SemiDiagonal(2, 1, 1), PlaneDistance(1, 1, -4, -2));
}

}  // namespace
