// Whole draws through effects and twins: the system's flat grid and quad, a
// grid that leaves no crack, and the two render paths held together.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <cstring>
#include <random>
#include <thread>

#include "platform/d3d9/Device.h"
#include "platform/d3d9/testing/DeviceFixture.h"
#include "platform/d3dx9/d3dx9.h"
#include "platform/d3dx9/hlsl.h"

namespace platform::d3dx9 {
namespace {

using d3d9::testing::ComRef;

constexpr char kSource[] = R"(
float4x4 gWorldViewProj : WorldViewProjection;
float gFAR;
float4 gColour;
texture videoTexture;
sampler videoSampler = sampler_state {
  Texture = <videoTexture>;
  MinFilter = LINEAR; MagFilter = LINEAR; MipFilter = LINEAR;
  AddressU = BORDER; AddressV = BORDER; BorderColor = 0x00000000;
};
struct Out { float4 Position : POSITION; float2 Tex : TEXCOORD0; float4 Colour : TEXCOORD1; };
Out FlatGridVS(float3 p : POSITION, float2 t : TEXCOORD0) {
  Out o;
  o.Position = mul(gWorldViewProj, float4(p.x * gFAR, p.y, p.z, 1));
  o.Tex = t;
  o.Colour = o.Position;
  return o;
}
Out SceneVS(float3 p : POSITION, float3 c : NORMAL, float2 t : TEXCOORD0, float2 w : TEXCOORD1) {
  Out o;
  o.Position = float4(p * w.x, w.x);
  o.Tex = t;
  o.Colour = float4(c, 1);
  return o;
}
float4 GridCopyPS(Out i) : COLOR { return tex2D(videoSampler, i.Tex); }
float4 CountPS(Out i) : COLOR { return i.Colour; }
float4 ScenePS(Out i) : COLOR { return tex2D(videoSampler, i.Tex) * i.Colour; }
float4 ColourPS() : COLOR { return gColour; }
technique copy { pass { VertexShader = compile vs_2_0 FlatGridVS(); PixelShader = compile ps_2_0 GridCopyPS(); Sampler[0] = (videoSampler); } }
technique count { pass { VertexShader = compile vs_2_0 FlatGridVS(); PixelShader = compile ps_2_0 CountPS(); } }
technique output { pass { VertexShader = compile vs_2_0 FlatGridVS(); PixelShader = compile ps_2_0 ColourPS(); } }
technique scene { pass { VertexShader = compile vs_2_0 SceneVS(); PixelShader = compile ps_2_0 ScenePS(); } }
)";

// Pixels shaded, per pixel, by the counting twin (at most 128 × 128).
std::atomic<int> shadeCounts[128 * 128];
// CountPS maps positions onto a grid of this size, so a test sets both to its target's size before
// drawing with the count twin.
int countWidth = 1, countHeight = 1;

// C++ counterparts of kSource's functions, with the uniforms and the sampler named as the effect's
// parameters; CountPS here also records in shadeCounts each pixel it shades.
struct RenderingTwins : hlsl::Program {
  Uniform<float4x4> gWorldViewProj{this, "gWorldViewProj"};
  Uniform<float> gFAR{this, "gFAR"};
  Uniform<float4> gColour{this, "gColour"};
  Sampler videoSampler{this, "videoSampler"};

  VertexOutput FlatGridVS(const VertexInput& in) const {
    VertexOutput o;
    // x is scaled by gFAR before the matrix, as in kSource's FlatGridVS; TEXCOORD1 carries the
    // clip position on to CountPS.
    o.Position = mul(gWorldViewProj, float4(in.Position.x * gFAR, in.Position.y, in.Position.z, 1));
    o.TexCoord[0] = float4(in.TexCoord[0].xy(), 0, 0);
    o.TexCoord[1] = o.Position;
    return o;
  }
  VertexOutput SceneVS(const VertexInput& in) const {
    VertexOutput o;
    float w = in.TexCoord[1].x;
    // The position is multiplied by its own w, so after the divide by w the vertex lands back at
    // the random clip position while depth and attributes are interpolated with that w.
    o.Position = float4(in.Position * w, w);
    o.TexCoord[0] = float4(in.TexCoord[0].xy(), 0, 0);
    o.TexCoord[1] = float4(in.Normal, 1);
    return o;
  }
  float4 GridCopyPS(const PixelInput& in) const { return tex2D(videoSampler, in.TexCoord[0].xy()); }
  // Counts the pixel whose centre the interpolated clip position names.
  float4 CountPS(const PixelInput& in) const {
    const float4& p = in.TexCoord[1];
    // For 96 pixels across, a centre at x / w = 0 gives (0 + 1) · 0.5 · 96 = 48; the centre of
    // pixel i lies at i + 0.5 before truncation, so it counts as pixel i.
    int x = static_cast<int>((p.x / p.w + 1) * 0.5f * static_cast<float>(countWidth));
    // y is flipped, so y / w = 1 names row 0 at the top.
    int y = static_cast<int>((1 - p.y / p.w) * 0.5f * static_cast<float>(countHeight));
    // Positions outside the grid are not counted, so nothing is written past shadeCounts.
    if (x >= 0 && x < countWidth && y >= 0 && y < countHeight) ++shadeCounts[y * countWidth + x];
    return float4(1, 1, 1, 1);
  }
  float4 ScenePS(const PixelInput& in) const { return tex2D(videoSampler, in.TexCoord[0].xy()) * in.TexCoord[1]; }
  float4 ColourPS(const PixelInput&) const { return gColour; }
};
ZORAL_SHADER_TWINS(RenderingTwins, ZORAL_TWIN(RenderingTwins, FlatGridVS), ZORAL_TWIN(RenderingTwins, SceneVS),
                   ZORAL_TWIN(RenderingTwins, GridCopyPS), ZORAL_TWIN(RenderingTwins, CountPS),
                   ZORAL_TWIN(RenderingTwins, ScenePS), ZORAL_TWIN(RenderingTwins, ColourPS))

struct GridVertex {
  // Position, normal and two texture coordinate pairs, 40 bytes a vertex, the layout the 0x212
  // meshes and vertex buffers here are made with.
  float x, y, z, nx, ny, nz, u0, v0, u1, v1;
};

class Rendering : public d3d9::testing::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    std::string errors;
    ComRef<ID3DXBuffer> buffer;
    // On a failed compile the message shows the effect compiler's errors from buffer.
    ASSERT_EQ(D3DXCreateEffect(device_.get(), kSource, sizeof kSource, nullptr, nullptr, 0, nullptr, effect_.put(),
                               buffer.put()),
              D3D_OK)
        << (buffer ? static_cast<const char*>(buffer->GetBufferPointer()) : "");
    // No culling, so triangles of either winding are drawn.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  }
  void TearDown() override {
    // Mesh and effect are released before the device fixture tears down; the programs and every
    // texture stage are unbound first as well.
    mesh_.reset();
    effect_.reset();
    d3d9::DeviceOf(device_.get()).BindPrograms({});
    for (int i = 0; i < 16; ++i) device_->SetTexture(i, nullptr);
    DeviceTest::TearDown();
  }

  // The system's grid: 128 × 128 cells over -2 .. 2, texture v from 1 at the
  // bottom to 0 at the top, two triangles a cell.
  void BuildGrid() {
    // 128 × 128 cells give 32768 faces and 129 × 129 = 16641 vertices, few enough for 16-bit
    // indices.
    constexpr int c = 128, r = 128;
    ASSERT_EQ(D3DXCreateMeshFVF(2 * c * r, (c + 1) * (r + 1), D3DXMESH_MANAGED, 0x212, device_.get(), mesh_.put()),
              D3D_OK);
    GridVertex* v = nullptr;
    ASSERT_EQ(mesh_->LockVertexBuffer(0, reinterpret_cast<void**>(&v)), D3D_OK);
    for (int j = 0; j <= r; ++j)
      for (int i = 0; i <= c; ++i) {
        // For i = 0, C is -64, giving x = -2 and u = 0; for i = 128, x = 2 and u = 1; row j = 0 is
        // y = -2 with v = 1, the bottom of the texture.
        float C = static_cast<float>(i - c / 2), R = static_cast<float>(j - r / 2);
        v[j * (c + 1) + i] = {4.0f * C / c, 4.0f * R / r, 0, 0, 0, 1, C / c + 0.5f, 1 - (R / r + 0.5f), 0, 0};
      }
    mesh_->UnlockVertexBuffer();
    WORD* index = nullptr;
    ASSERT_EQ(mesh_->LockIndexBuffer(0, reinterpret_cast<void**>(&index)), D3D_OK);
    for (int j = 0; j < r; ++j)
      for (int i = 0; i < c; ++i) {
        // a is the cell's lower-left vertex and b the one a row above it.
        WORD a = static_cast<WORD>(j * (c + 1) + i), b = static_cast<WORD>((j + 1) * (c + 1) + i);
        // Triangles a, b + 1, b and a, a + 1, b + 1 share the diagonal from a to b + 1; faces are
        // written row by row from the bottom, 256 a row.
        for (WORD k : {a, static_cast<WORD>(b + 1), b, a, static_cast<WORD>(a + 1), static_cast<WORD>(b + 1)})
          *index++ = k;
      }
    mesh_->UnlockIndexBuffer();
  }

  // The system's standard camera: 45 (radians) field of view, the grid 3.585 away.
  void SetStandardCamera(float aspect) {
    D3DXMATRIX world, projection, wvp;
    D3DXMatrixTranslation(&world, 0, 0, 3.585f);
    D3DXMatrixPerspectiveFovLH(&projection, 45.0f, aspect, 0.1f, 100.0f);
    wvp = world * projection;
    // Transposed so that the shaders' mul(gWorldViewProj, v), matrix on the left, gives the
    // row-vector product of world and projection.
    D3DXMatrixTranspose(&wvp, &wvp);
    effect_->SetMatrix("gWorldViewProj", &wvp);
    // x is stretched by the aspect ratio so the grid keeps the target's proportions.
    effect_->SetFloat("gFAR", aspect);
  }

  void Render(const char* technique, bool grid, DWORD subset = 0) {
    // The clear colour 0xFFD6D6DD is what later tests count as not drawn.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFD6D6DD, 1.0f, 0);
    device_->BeginScene();
    effect_->SetTechnique(technique);
    UINT passes = 0;
    effect_->Begin(&passes, 0);
    // Only pass 0 is applied; each technique of kSource has one pass.
    effect_->Pass(0);
    if (grid) {
      device_->SetFVF(0x212);
      ASSERT_EQ(mesh_->DrawSubset(subset), D3D_OK);
    } else {
      // Draws sceneTriangles_ triangles from whatever vertex buffer the test has bound.
      ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, sceneTriangles_), D3D_OK);
    }
    effect_->End();
    device_->EndScene();
  }

  ComRef<ID3DXEffect> effect_;
  ComRef<ID3DXMesh> mesh_;
  UINT sceneTriangles_ = 0;
};

std::vector<std::uint32_t> Noise(UINT width, UINT height, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  // Alpha is forced opaque, so only the colour channels are random.
  for (auto& p : pixels) p = static_cast<std::uint32_t>(random()) | 0xFF000000u;
  return pixels;
}

// The largest difference between matching bytes of two pixels, alpha included.
int ChannelDifference(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 32; shift += 8)
    worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return worst;
}

TEST_F(Rendering, TheFlatGridReproducesTheInput) {
  // Smooth enough that the grid's slight overfill (0.02 texel at the edges)
  // stays within a few levels; the outermost row and column are left out.
  constexpr UINT w = 160, h = 120;
  auto target = SetTarget(w, h);
  std::vector<std::uint32_t> picture(w * h);
  for (UINT y = 0; y < h; ++y)
    for (UINT x = 0; x < w; ++x)
      picture[y * w + x] = 0xFF000000u | ((x * 255 / w) << 16) | ((y * 255 / h) << 8) | (((x * 7 + y * 3) % 64) * 4);
  auto texture = MakeTexture(w, h, picture);
  effect_->SetTexture("videoTexture", texture.get());
  BuildGrid();
  SetStandardCamera(static_cast<float>(w) / h);
  Render("copy", true);
  auto shown = ReadBack(target.get());
  int worst = 0;
  // The border row and column are left out of the comparison.
  for (UINT y = 1; y + 1 < h; ++y)
    for (UINT x = 1; x + 1 < w; ++x) worst = std::max(worst, ChannelDifference(shown[y * w + x], picture[y * w + x]));
  EXPECT_LE(worst, 8);
}

TEST_F(Rendering, OutputIsNaNFreeClampedAndRoundedToEightBits) {
  auto target = SetTarget(8, 8);
  BuildGrid();
  SetStandardCamera(1.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    D3DXVECTOR4 colour;  // r, g, b, a
    std::uint32_t shown;  // 0xAARRGGBB
  };
  // NaN shows as 0, -1 as 0 and 2 as 255; 0.5 · 255 = 127.5 rounds to 0x80; 1 / 255 gives 1 and
  // 0.499 / 255 gives 0; -inf shows as 0, inf as 255 and a NaN alpha as 0.
  const Case cases[] = {
      {{nan, -1.0f, 2.0f, 0.9f}, 0xE60000FF},  // 0.9 · 255 = 229.5 rounds up in float
      {{0.5f, 1.0f / 255, 0.499f / 255, 1.0f}, 0xFF800100},
      {{-inf, inf, 0.0f, nan}, 0x0000FF00},
  };
  for (const Case& c : cases) {
    effect_->SetVector("gColour", &c.colour);
    Render("output", true);
    // Pixel 27 is row 3, column 3 of the 8 × 8 target, well inside the grid.
    EXPECT_EQ(ReadBack(target.get())[27], c.shown) << std::hex << c.shown;
  }
}

TEST_F(Rendering, TheGridLeavesNoCrackAndDrawsSharedEdgesOnce) {
  for (d3d9::RenderPath path : {d3d9::RenderPath::Reference, d3d9::RenderPath::Fast}) {
    d3d9::SetRenderPath(path);
    // The counting grid matches the target so CountPS's mapping hits each pixel.
    countWidth = 96;
    countHeight = 64;
    auto target = SetTarget(countWidth, countHeight);
    // Counts are reset for each render path.
    for (auto& c : shadeCounts) c = 0;
    BuildGrid();
    // The grid squeezed onto the viewport: 4 units wide to 2.
    D3DXMATRIX half;
    // Halving maps the grid's -2 .. 2 onto the clip square -1 .. 1; a cell is then 1 / 64 of clip
    // space, 0.75 pixel across 96 pixels, so many edges pass near pixel centres.
    D3DXMatrixScaling(&half, 0.5f, 0.5f, 1.0f);
    effect_->SetMatrix("gWorldViewProj", &half);
    effect_->SetFloat("gFAR", 1.0f);
    EXPECT_EQ(mesh_->GetNumFaces(), 32768u);
    Render("count", true);
    int wrong = 0;
    // A pixel shaded twice lies on a shared edge drawn twice, one shaded never on a crack; either
    // counts as wrong.
    for (int i = 0; i < countWidth * countHeight; ++i) wrong += shadeCounts[i] != 1;
    EXPECT_EQ(wrong, 0) << (path == d3d9::RenderPath::Fast ? "fast" : "reference");
    // The count twin returns white, so the target must also be white everywhere.
    for (auto p : ReadBack(target.get())) ASSERT_EQ(p, 0xFFFFFFFFu);
  }
}

// Random triangles in clip space (some behind the eye or far outside the
// view, most overlapping), tinted and textured, with depth.
struct SceneVertex {
  float x, y, z, r, g, b, u, v, w, unused;
};
std::vector<SceneVertex> Scene(unsigned seed, int triangles) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> position(-1.6f, 1.6f), depth(-0.3f, 1.1f), unit(0.0f, 1.0f),
      coordinate(-0.5f, 1.5f), w(0.4f, 3.0f);
  std::vector<SceneVertex> vertices;
  for (int i = 0; i < triangles * 3; ++i)
    vertices.push_back({position(random), position(random), depth(random), unit(random), unit(random), unit(random),
                        coordinate(random), coordinate(random), w(random), 0});
  return vertices;
}

TEST_F(Rendering, TheFastPathGivesTheReferenceBytes) {
  auto picture = Noise(37, 23, 7);
  auto texture = MakeTexture(37, 23, picture);
  effect_->SetTexture("videoTexture", texture.get());
  BuildGrid();
  // From a single pixel to odd and larger sizes, each with its own random scene.
  const std::pair<UINT, UINT> sizes[] = {{1, 1}, {15, 17}, {64, 48}, {100, 37}, {333, 250}};
  unsigned seed = 1;
  for (auto [w, h] : sizes) {
    auto target = SetTarget(w, h);
    auto vertices = Scene(seed++, 150);
    sceneTriangles_ = static_cast<UINT>(vertices.size() / 3);
    // The returned buffer stays bound for the whole iteration.
    auto buffer = SetVertices(vertices, 0x212);
    std::vector<std::uint32_t> images[2];
    for (int grid = 0; grid < 2; ++grid) {
      for (auto path : {d3d9::RenderPath::Reference, d3d9::RenderPath::Fast}) {
        d3d9::SetRenderPath(path);
        if (grid) {
          SetStandardCamera(static_cast<float>(w) / h);
          Render("copy", true);
        } else {
          Render("scene", false);
        }
        // The reference image goes to index 0, the fast one to index 1.
        images[path == d3d9::RenderPath::Fast] = ReadBack(target.get());
      }
      EXPECT_EQ(images[0], images[1]) << w << "x" << h << (grid ? " grid" : " scene");
      auto drawn = std::count_if(images[0].begin(), images[0].end(), [](std::uint32_t p) { return p != 0xFFD6D6DDu; });
      // Over a quarter of the pixels must differ from the clear colour, so two empty images cannot
      // pass as equal.
      EXPECT_GT(drawn, static_cast<long>(w * h) / 4) << w << "x" << h << (grid ? " grid" : " scene");
    }
  }
}

// A mesh keeps the triangles it drew from draw to draw: indices and
// attributes written through their locks since still show in the next draw,
// as they do on a mesh that had them from the start.
TEST_F(Rendering, AMeshDrawsItsFacesAsTheyWereLastWritten) {
  constexpr UINT w = 64, h = 48;
  auto target = SetTarget(w, h);
  auto texture = MakeTexture(37, 23, Noise(37, 23, 3));
  effect_->SetTexture("videoTexture", texture.get());
  SetStandardCamera(static_cast<float>(w) / h);
  auto imageOf = [&](ComRef<ID3DXMesh>& mesh, DWORD subset) {
    // Swapped in so Render draws the given mesh, then swapped back to leave mesh_ as it was.
    std::swap(mesh, mesh_);
    Render("copy", true, subset);
    std::swap(mesh, mesh_);
    return ReadBack(target.get());
  };
  // The faces of the lower quarter of the grid to attribute 1; a band of
  // faces above them made degenerate.
  auto moveLowerQuarter = [](ID3DXMesh* mesh) {
    DWORD* attribute = nullptr;
    ASSERT_EQ(mesh->LockAttributeBuffer(0, &attribute), D3D_OK);
    // 8192 faces are the first 32 rows of 256, the lowest quarter of the grid.
    std::fill_n(attribute, 8192, 1u);
    mesh->UnlockAttributeBuffer();
  };
  auto collapseBand = [](ID3DXMesh* mesh) {
    WORD* index = nullptr;
    ASSERT_EQ(mesh->LockIndexBuffer(0, reinterpret_cast<void**>(&index)), D3D_OK);
    // Faces 12000 to 15999 get their second index equal to the first, so they draw nothing.
    for (int face = 12000; face < 16000; ++face) index[3 * face + 1] = index[3 * face];
    mesh->UnlockIndexBuffer();
  };
  struct Step {
    const char* what;
    void (*edit)(ID3DXMesh*);
    DWORD subset;
  };
  const Step steps[] = {{"attribute 0 before any change", nullptr, 0},
                        {"attribute 0 after the lower quarter moved", moveLowerQuarter, 0},
                        {"attribute 1", nullptr, 1},
                        {"attribute 0 after a band collapsed", collapseBand, 0},
                        {"attribute 1 again", nullptr, 1}};
  BuildGrid();
  // kept is edited in place step after step; each step also builds a fresh grid, applies every
  // edit so far and draws it as the reference.
  ComRef<ID3DXMesh> kept = std::move(mesh_);
  std::vector<void (*)(ID3DXMesh*)> edits;
  std::vector<std::uint32_t> before;
  for (const Step& step : steps) {
    if (step.edit) {
      step.edit(kept.get());
      edits.push_back(step.edit);
    }
    const auto shown = imageOf(kept, step.subset);
    BuildGrid();
    for (auto edit : edits) edit(mesh_.get());
    Render("copy", true, step.subset);
    EXPECT_EQ(shown, ReadBack(target.get())) << step.what;
    // Each step must also change the picture from the step before, or the comparison would prove
    // nothing.
    EXPECT_NE(shown, before) << step.what << ": the change shows";
    before = shown;
  }
  // An index beyond the vertices, written after those draws, fails the next.
  WORD* index = nullptr;
  ASSERT_EQ(kept->LockIndexBuffer(0, reinterpret_cast<void**>(&index)), D3D_OK);
  // Face 20000 is past the first 8192, so still attribute 0, and outside the collapsed band; 60000
  // is past the 16641 vertices.
  index[3 * 20000 + 2] = 60000;  // a face of attribute 0
  kept->UnlockIndexBuffer();
  device_->BeginScene();
  EXPECT_EQ(kept->DrawSubset(0), D3DERR_INVALIDCALL);
  device_->EndScene();
}

TEST_F(Rendering, DevicesDrawOnOtherThreadsAndAtTheSameTime) {
  // This test's device and a second one, each drawing the grid on a thread of
  // its own; the device was made on this thread.
  auto picture = Noise(64, 48, 3);
  auto texture = MakeTexture(64, 48, picture);
  effect_->SetTexture("videoTexture", texture.get());
  BuildGrid();
  SetStandardCamera(64.0f / 48);
  auto target = SetTarget(64, 48);
  Render("copy", true);
  // Drawn once on this thread, this is the image both threads must reproduce.
  auto expected = ReadBack(target.get());

  std::vector<std::uint32_t> results[2];
  std::thread first([&] {
    for (int i = 0; i < 3; ++i) Render("copy", true);
    results[0] = ReadBack(target.get());
  });
  // A second device, effect and mesh drawn at the same time from another thread.
  auto other = d3d9::testing::MakeDevice(d3d_.get(), window_.get());
  std::thread second([&] {
    ComRef<ID3DXEffect> effect;
    ASSERT_EQ(D3DXCreateEffect(other.get(), kSource, sizeof kSource, nullptr, nullptr, 0, nullptr, effect.put(),
                               nullptr),
              D3D_OK);
    ComRef<IDirect3DSurface9> surface, copy;
    other->CreateRenderTarget(64, 48, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, surface.put(), nullptr);
    other->SetRenderTarget(0, surface.get());
    other->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ComRef<IDirect3DTexture9> video;
    D3DXCreateTexture(other.get(), 64, 48, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, video.put());
    D3DLOCKED_RECT locked{};
    video->LockRect(0, &locked, nullptr, 0);
    for (int y = 0; y < 48; ++y)
      std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, &picture[y * 64], 64 * 4);
    video->UnlockRect(0);
    effect->SetTexture("videoTexture", video.get());
    D3DXMATRIX wvp;
    // Read from this test's effect so both devices draw through the same camera.
    effect_->GetMatrix("gWorldViewProj", &wvp);
    effect->SetMatrix("gWorldViewProj", &wvp);
    effect->SetFloat("gFAR", 64.0f / 48);
    ComRef<ID3DXMesh> grid;
    ASSERT_EQ(D3DXCreateMeshFVF(mesh_->GetNumFaces(), mesh_->GetNumVertices(), D3DXMESH_MANAGED, 0x212, other.get(),
                                grid.put()),
              D3D_OK);
    void *from = nullptr, *to = nullptr;
    mesh_->LockVertexBuffer(0, &from);
    grid->LockVertexBuffer(0, &to);
    // 40 bytes for each vertex, the size of GridVertex.
    std::memcpy(to, from, mesh_->GetNumVertices() * 40);
    grid->UnlockVertexBuffer();
    mesh_->UnlockVertexBuffer();
    mesh_->LockIndexBuffer(0, &from);
    grid->LockIndexBuffer(0, &to);
    // Six bytes for each face, three 16-bit indices.
    std::memcpy(to, from, mesh_->GetNumFaces() * 6);
    grid->UnlockIndexBuffer();
    mesh_->UnlockIndexBuffer();
    for (int i = 0; i < 3; ++i) {
      other->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFD6D6DD, 1.0f, 0);
      other->BeginScene();
      UINT passes = 0;
      effect->Begin(&passes, 0);
      effect->Pass(0);
      other->SetFVF(0x212);
      grid->DrawSubset(0);
      effect->End();
      other->EndScene();
    }
    other->CreateOffscreenPlainSurface(64, 48, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, copy.put(), nullptr);
    // The render target is read through a system-memory copy.
    other->GetRenderTargetData(surface.get(), copy.get());
    copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    results[1].resize(64 * 48);
    for (int y = 0; y < 48; ++y)
      std::memcpy(&results[1][y * 64], static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, 64 * 4);
    copy->UnlockRect();
  });
  first.join();
  second.join();
  EXPECT_EQ(results[0], expected);
  EXPECT_EQ(results[1], expected);
}

}  // namespace
}  // namespace platform::d3dx9
