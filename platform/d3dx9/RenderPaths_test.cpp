// The fast render path held to the reference path, bit for bit: the
// sampler's inline reads against Sample on generated coordinates, and whole
// generated scenes drawn on both paths with every number of varyings, depth
// state, cull mode, target format, address mode and filter, at sizes that are
// and are not multiples of the fast path's bands and groups.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/d3d9/Device.h"
#include "platform/d3d9/SampleInline.h"
#include "platform/d3d9/Sampler.h"
#include "platform/d3d9/Texture.h"
#include "platform/d3d9/testing/DeviceFixture.h"
#include "platform/d3dx9/d3dx9.h"
#include "platform/d3dx9/LaneIsa.h"
#include "platform/d3dx9/hlsl.h"

namespace platform::d3dx9 {
namespace {

using d3d9::RenderPath;
using d3d9::testing::ComRef;

constexpr char kSource[] = R"(
float gVaryings;
float gScale;
texture videoTexture;
sampler videoSampler = sampler_state { Texture = <videoTexture>; };
struct Out {
  float4 Position : POSITION;
  float4 V0 : TEXCOORD0; float4 V1 : TEXCOORD1; float4 V2 : TEXCOORD2; float4 V3 : TEXCOORD3; float4 V4 : TEXCOORD4;
};
Out SceneVS(float3 p : POSITION, float4 a : TEXCOORD0, float4 b : TEXCOORD1) {
  Out o = (Out)0;
  o.Position = float4(p * a.x, a.x);
  if (gVaryings > 0) o.V0 = float4(a.yzw, b.x);
  if (gVaryings > 1) o.V1 = b * 3.5;
  if (gVaryings > 2) o.V2 = float4(b.wzy, a.y) - 0.25;
  if (gVaryings > 3) o.V3 = float4(p, 1);
  if (gVaryings > 4) o.V4 = float4(a.z, p.y, b.y, 2);
  return o;
}
float4 HashPS(Out i) : COLOR { return i.V0 + i.V1 + i.V2 + i.V3 + i.V4; }
float4 SamplePS(Out i) : COLOR { return tex2D(videoSampler, i.V0.xy * gScale); }
technique hash { pass { VertexShader = compile vs_2_0 SceneVS(); PixelShader = compile ps_2_0 HashPS(); } }
technique sample { pass { VertexShader = compile vs_2_0 SceneVS(); PixelShader = compile ps_2_0 SamplePS(); } }
float4 LanesPS(Out i) : COLOR {
  float4 t = tex2D(videoSampler, i.V0.xy * gScale);
  float s = sin(i.V0.y * 40) * 0.5 + 0.5;
  float e = exp(i.V1.y - 1) + cos(i.V2.x * 3);
  float p = pow(i.V0.z, 32) + pow(i.V2.y, 0.75);
  float m = min(i.V0.w, i.V1.w) - max(i.V2.y, i.V0.x) + sqrt(abs(i.V1.z)) + i.V1.x * 1e-38 * 1e-3 * 1e38 * 1e3 +
            saturate(1 / i.V2.z);
  return float4(lerp(t.x, s, 0.5), lerp(t.y, p, 0.25), saturate(m * 0.25 + 0.5), t.w * e);
}
technique lanes { pass { VertexShader = compile vs_2_0 SceneVS(); PixelShader = compile ps_2_0 LanesPS(); } }
)";

// A colour that shows every bit of `values`: any difference in any of them
// changes it (almost surely), and its channels are whole bytes.
hlsl::float4 HashColour(const float* values, int count) {
  std::uint32_t h = 2166136261u;
  for (int i = 0; i < count; ++i) {
    h = (h ^ std::bit_cast<std::uint32_t>(values[i])) * 16777619u;
    h ^= h >> 15;
  }
  auto channel = [&](int shift) { return static_cast<float>((h >> shift) & 0xFF) / 255.0f; };
  return {channel(16), channel(8), channel(0), channel(24)};
}

struct PathTwins : hlsl::Program {
  Uniform<float> gVaryings{this, "gVaryings"};
  Uniform<float> gScale{this, "gScale"};
  Sampler videoSampler{this, "videoSampler"};

  VertexOutput SceneVS(const VertexInput& in) const {
    VertexOutput o;
    const float4 a = in.TexCoord[0], b = in.TexCoord[1];
    const float3 p = in.Position;
    o.Position = float4(p * a.x, a.x);
    const float n = gVaryings;
    if (n > 0) o.TexCoord[0] = float4(a.y, a.z, a.w, b.x);
    if (n > 1) o.TexCoord[1] = b * 3.5f;
    if (n > 2) o.TexCoord[2] = float4(b.w, b.z, b.y, a.y) - 0.25f;
    if (n > 3) o.TexCoord[3] = float4(p, 1);
    if (n > 4) o.TexCoord[4] = float4(a.z, p.y, b.y, 2);
    return o;
  }
  float4 HashPS(const PixelInput& in) const {
    float values[20];
    std::memcpy(values, in.TexCoord, sizeof values);
    return HashColour(values, 20);
  }
  float4 SamplePS(const PixelInput& in) const {
    const float2 uv = in.TexCoord[0].xy() * gScale;
    float4 s = tex2D(videoSampler, uv);
    const float read[4] = {s.x, s.y, s.z, s.w};
    return HashColour(read, 4);
  }
  // Written over lanes: the vocabulary's functions on the varyings (NaN and
  // infinite values among them, and denormal ones on the way) and a read.
  template <class F>
  [[gnu::always_inline]] vec4<F> LanesPS(const PixelLanes<F>& in) const {
    const vec4<F> a = in.TexCoord[0], b = in.TexCoord[1], c = in.TexCoord[2];
    vec4<F> t = tex2D(videoSampler, a.xy() * gScale);
    F s = sin(a.y * 40.0f) * 0.5f + 0.5f;
    F e = exp(b.y - 1.0f) + cos(c.x * 3.0f);
    F p = pow(a.z, 32.0f) + pow(c.y, 0.75f);
    F m = min(a.w, b.w) - max(c.y, a.x) + sqrt(abs(b.z)) + b.x * 1e-38f * 1e-3f * 1e38f * 1e3f +
          saturate(1.0f / c.z);
    return vec4<F>(lerp(t.x, s, 0.5f), lerp(t.y, p, 0.25f), saturate(m * 0.25f + 0.5f), t.w * e);
  }
};
ZORAL_SHADER_TWINS(PathTwins, ZORAL_TWIN(PathTwins, SceneVS), ZORAL_TWIN(PathTwins, HashPS),
                   ZORAL_TWIN(PathTwins, SamplePS), ZORAL_LANE_TWIN(PathTwins, LanesPS))

// x, y, z; TEXCOORD0 = (w, u, v, s), TEXCOORD1 = four more values.
struct SceneVertex {
  float x, y, z;
  float w, u, v, s;
  float b[4];
};
constexpr DWORD kSceneFvf = D3DFVF_XYZ | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE4(0) | D3DFVF_TEXCOORDSIZE4(1);

// Triangles of every size for a target `width` × `height`: tiny ones as the
// system's grid makes (a few pixels), middling and huge ones, some behind the
// eye, beyond the near or far plane or the guard band, some degenerate, a few
// with a coordinate that is not a number.
std::vector<SceneVertex> Scene(unsigned seed, int triangles, int width, int height) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f), centre(-1.2f, 1.2f), depth(-0.2f, 1.1f),
      coordinate(-0.6f, 1.6f);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::vector<SceneVertex> vertices;
  for (int t = 0; t < triangles; ++t) {
    const int kind = pick(10);
    // Extent in clip units: a few pixels, a good part of the target, or far beyond it.
    const float pixel = 2.0f / static_cast<float>(std::max(width, height));
    const float extent = kind < 6 ? pixel * (0.5f + 8 * unit(random)) : (kind < 9 ? 0.6f * unit(random) : 6.0f);
    const float cx = centre(random), cy = centre(random), cz = depth(random);
    const float w = kind == 9 && pick(2) ? -0.5f + unit(random) : 0.3f + 2.5f * unit(random);
    for (int k = 0; k < 3; ++k) {
      SceneVertex v{};
      v.x = cx + extent * (unit(random) - 0.5f);
      v.y = cy + extent * (unit(random) - 0.5f);
      v.z = cz + (kind == 9 ? 1.5f : 0.2f) * (unit(random) - 0.5f);
      v.w = pick(5) == 0 ? w * (0.5f + unit(random)) : w;
      v.u = coordinate(random), v.v = coordinate(random), v.s = unit(random);
      for (float& b : v.b) b = coordinate(random);
      vertices.push_back(v);
    }
    if (kind == 8 && pick(3) == 0) vertices.back() = vertices[vertices.size() - 2];  // degenerate
    if (pick(97) == 0) vertices.back().y = std::numeric_limits<float>::quiet_NaN();
    if (pick(89) == 0) vertices.back().x = std::numeric_limits<float>::infinity();
  }
  return vertices;
}

class RenderPaths : public d3d9::testing::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ComRef<ID3DXBuffer> errors;
    ASSERT_EQ(D3DXCreateEffect(device_.get(), kSource, sizeof kSource, nullptr, nullptr, 0, nullptr, effect_.put(),
                               errors.put()),
              D3D_OK)
        << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
  }
  void TearDown() override {
    effect_.reset();
    d3d9::DeviceOf(device_.get()).BindPrograms({});
    for (int i = 0; i < 16; ++i) device_->SetTexture(i, nullptr);
    d3d9::SetRenderPath(RenderPath::Fast);
    DeviceTest::TearDown();
  }

  // The target after `draw` on each path: reference first, then fast.
  template <class Draw>
  std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>> BothPaths(IDirect3DSurface9* target, Draw draw) {
    std::vector<std::uint32_t> images[2];
    for (RenderPath path : {RenderPath::Reference, RenderPath::Fast}) {
      d3d9::SetRenderPath(path);
      // Depth cleared half-way, so that every test function passes some pixels.
      device_->Clear(0, nullptr, D3DCLEAR_TARGET | (depth_ ? D3DCLEAR_ZBUFFER : 0), 0xFF203040, clearDepth_, 0);
      draw();
      images[path == RenderPath::Fast] = ReadBack(target);
    }
    return {std::move(images[0]), std::move(images[1])};
  }

  // A lockable target of `format` with a depth surface (or none).
  ComRef<IDirect3DSurface9> Target(UINT width, UINT height, D3DFORMAT format, bool depth) {
    ComRef<IDirect3DSurface9> target, surface;
    EXPECT_EQ(device_->CreateRenderTarget(width, height, format, D3DMULTISAMPLE_NONE, 0, TRUE, target.put(), nullptr),
              D3D_OK);
    device_->SetRenderTarget(0, target.get());
    depth_ = depth;
    if (depth) {
      device_->CreateDepthStencilSurface(width, height, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, FALSE, surface.put(),
                                         nullptr);
      device_->SetDepthStencilSurface(surface.get());
    } else {
      device_->SetDepthStencilSurface(nullptr);
    }
    return target;
  }

  // Draws `triangles` of the stream with technique `name`.
  void DrawScene(const char* name, UINT triangles) {
    device_->BeginScene();
    effect_->SetTechnique(name);
    UINT passes = 0;
    effect_->Begin(&passes, 0);
    effect_->Pass(0);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles), D3D_OK);
    effect_->End();
    device_->EndScene();
  }

  // A mesh of `faces` faces of scene vertices with 32-bit indices.
  ComRef<ID3DXMesh> SceneMesh(DWORD faces) {
    ComRef<ID3DXMesh> mesh;
    EXPECT_EQ(D3DXCreateMeshFVF(faces, faces * 3, D3DXMESH_MANAGED | D3DXMESH_32BIT, kSceneFvf, device_.get(),
                                mesh.put()),
              D3D_OK);
    return mesh;
  }
  static void Upload(ID3DXMesh* mesh, const std::vector<SceneVertex>& vertices,
                     const std::vector<std::uint32_t>& indices) {
    void* data = nullptr;
    ASSERT_EQ(mesh->LockVertexBuffer(0, &data), D3D_OK);
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(SceneVertex));
    mesh->UnlockVertexBuffer();
    ASSERT_EQ(mesh->LockIndexBuffer(0, &data), D3D_OK);
    std::memcpy(data, indices.data(), indices.size() * sizeof(std::uint32_t));
    mesh->UnlockIndexBuffer();
  }

  ComRef<ID3DXEffect> effect_;
  bool depth_ = false;
  float clearDepth_ = 0.6f;
};

// A texture of `format` with noise in every channel.
ComRef<IDirect3DTexture9> NoiseTexture(IDirect3DDevice9* device, UINT width, UINT height, D3DFORMAT format,
                                       unsigned seed) {
  ComRef<IDirect3DTexture9> texture;
  EXPECT_EQ(device->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, texture.put(), nullptr), D3D_OK);
  D3DLOCKED_RECT locked{};
  texture->LockRect(0, &locked, nullptr, 0);
  std::mt19937 random(seed);
  for (UINT y = 0; y < height; ++y)
    for (UINT x = 0; x < width * 4; ++x)
      static_cast<std::uint8_t*>(locked.pBits)[y * locked.Pitch + x] = static_cast<std::uint8_t>(random());
  texture->UnlockRect(0);
  return texture;
}

constexpr DWORD kAddressModes[] = {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP, D3DTADDRESS_BORDER};
constexpr DWORD kFilters[] = {D3DTEXF_POINT, D3DTEXF_LINEAR};

// Coordinates that reach every case of a read of a `size`-texel axis: texel
// edges and centres, either side of them by an ulp, far outside, huge, not a
// number, and noise.
std::vector<float> Coordinates(int size, std::mt19937& random) {
  std::vector<float> c;
  for (int k = -2 * size; k <= 3 * size; ++k)
    for (float offset : {0.0f, 0.5f}) {
      const float at = (static_cast<float>(k) + offset) / static_cast<float>(size);
      c.insert(c.end(), {at, std::nextafter(at, -10.0f), std::nextafter(at, 10.0f)});
    }
  const float inf = std::numeric_limits<float>::infinity();
  c.insert(c.end(), {-0.0f, 1e-30f, -1e-30f, 1e7f, -1e7f, 3e9f, -3e9f, 1e30f, -1e30f, inf, -inf,
                     std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min()});
  std::uniform_real_distribution<float> noise(-3.0f, 4.0f);
  for (int i = 0; i < 200; ++i) c.push_back(noise(random));
  return c;
}

struct TextureSize {
  UINT width, height;
  D3DFORMAT format;
};

// The unit reading `texture`, with a border colour.
template <class T, class D>
void Bind(d3d9::SamplerUnit& unit, T* texture, D* device) {
  unit.texture = d3d9::Bound<d3d9::Texture>(d3d9::TextureOf(texture, d3d9::DeviceOf(device)));
  unit.states.border = 0x80FF2040;
}
// The unit's states, read inline as a fast draw reads it.
void SetStates(d3d9::SamplerUnit& unit, DWORD filter, DWORD modeU, DWORD modeV) {
  unit.states.magFilter = unit.states.minFilter = filter;
  unit.states.addressU = modeU;
  unit.states.addressV = modeV;
  unit.Refresh();
  unit.inlineReads = true;
}

TEST_F(RenderPaths, InlineReadsGiveSampleBitsForEveryStateAndCoordinate) {
  std::mt19937 random(7);
  const TextureSize textures[] = {{1, 1, D3DFMT_A8R8G8B8}, {2, 3, D3DFMT_X8R8G8B8}, {7, 5, D3DFMT_A8R8G8B8},
                                  {37, 23, D3DFMT_X8R8G8B8}};
  int reads = 0;
  for (const TextureSize& t : textures) {
    auto texture = NoiseTexture(device_.get(), t.width, t.height, t.format, t.width * 31 + t.height);
    d3d9::SamplerUnit unit;
    Bind(unit, texture.get(), device_.get());
    const auto us = Coordinates(static_cast<int>(t.width), random), vs = Coordinates(static_cast<int>(t.height), random);
    for (DWORD filter : kFilters)
      for (DWORD modeU : kAddressModes)
        for (DWORD modeV : kAddressModes) {
          SetStates(unit, filter, modeU, modeV);
          for (std::size_t i = 0; i < us.size(); ++i)
            for (std::size_t j = i % 7; j < vs.size(); j += 7) {
              const hlsl::float4 inlined = d3d9::SampleInline(unit, &unit, us[i], vs[j]);
              const hlsl::float4 sampled = d3d9::Sample(&unit, us[i], vs[j]);
              ASSERT_EQ(std::memcmp(&inlined, &sampled, sizeof inlined), 0)
                  << t.width << "x" << t.height << " filter " << filter << " modes " << modeU << "," << modeV
                  << " at (" << us[i] << ", " << vs[j] << ")";
              ++reads;
            }
        }
  }
  EXPECT_GT(reads, 100000);
}

// The reads of W lanes at once (SampleLanes) on each instruction set, lane by
// lane against Sample: out[i] is the read at (u[i], v[i]).
template <int W>
ZORAL_LANE void ReadLanes(const d3d9::SamplerUnit& unit, const float* u, const float* v, hlsl::float4* out, int n) {
  for (int i = 0; i + W <= n; i += W) {
    hlsl::vec2<hlsl::FloatLanes<W>> uv;
    std::memcpy(&uv.x.v, u + i, sizeof uv.x.v);
    std::memcpy(&uv.y.v, v + i, sizeof uv.y.v);
    hlsl::Scatter(hlsl::SampleLanes<W>(&unit, &unit, uv), out + i, W);
  }
}
using ReadLanesFn = void (*)(const d3d9::SamplerUnit&, const float*, const float*, hlsl::float4*, int);
__attribute__((flatten)) void ReadPortable(const d3d9::SamplerUnit& unit, const float* u, const float* v,
                                           hlsl::float4* out, int n) {
  ReadLanes<4>(unit, u, v, out, n);
}
__attribute__((flatten, target("sse4.2"))) void ReadSse4(const d3d9::SamplerUnit& unit, const float* u,
                                                         const float* v, hlsl::float4* out, int n) {
  ReadLanes<4>(unit, u, v, out, n);
}
__attribute__((flatten, target("avx2"))) void ReadAvx2(const d3d9::SamplerUnit& unit, const float* u, const float* v,
                                                       hlsl::float4* out, int n) {
  ReadLanes<8>(unit, u, v, out, n);
}
__attribute__((flatten, target("avx512f,avx512dq,avx512bw,avx512vl"))) void ReadAvx512(
    const d3d9::SamplerUnit& unit, const float* u, const float* v, hlsl::float4* out, int n) {
  ReadLanes<16>(unit, u, v, out, n);
}
constexpr ReadLanesFn kReadLanes[hlsl::kLaneIsas] = {ReadPortable, ReadSse4, ReadAvx2, ReadAvx512};

// A texture 256 texels wide whose columns hold every byte value in every
// channel (each channel of column x a different rotation of x).
ComRef<IDirect3DTexture9> EveryByteTexture(IDirect3DDevice9* device, UINT height, D3DFORMAT format) {
  ComRef<IDirect3DTexture9> texture;
  EXPECT_EQ(device->CreateTexture(256, height, 1, 0, format, D3DPOOL_MANAGED, texture.put(), nullptr), D3D_OK);
  D3DLOCKED_RECT locked{};
  texture->LockRect(0, &locked, nullptr, 0);
  for (UINT y = 0; y < height; ++y)
    for (UINT x = 0; x < 256; ++x)
      for (UINT c = 0; c < 4; ++c)
        static_cast<std::uint8_t*>(locked.pBits)[y * locked.Pitch + x * 4 + c] =
            static_cast<std::uint8_t>(x * (2 * c + 1) + 64 * c + 7 * y);
  texture->UnlockRect(0);
  return texture;
}

// Lanes all inside at texel centres (both fractions 0, the texels
// themselves), inside off the centres, one lane of a block outside (beyond an
// edge, NaN, huge) among inside ones at and off the centres, and the mixed
// coordinates of Coordinates; on textures of every format the sampler reads,
// one of them with every byte value in every channel.
TEST_F(RenderPaths, LaneReadsGiveSampleBitsForEveryStateAndBlockOfCoordinates) {
  std::mt19937 random(9);
  std::vector<TextureSize> textures;
  for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8})
    for (auto [width, height] : {std::pair<UINT, UINT>{1, 1}, {2, 3}, {16, 8}, {37, 23}, {256, 3}})
      textures.push_back({width, height, format});
  const hlsl::LaneIsaKept kept;
  int reads = 0;
  for (const TextureSize& t : textures) {
    auto texture = t.width == 256 ? EveryByteTexture(device_.get(), t.height, t.format)
                                  : NoiseTexture(device_.get(), t.width, t.height, t.format, t.width * 17 + t.height);
    d3d9::SamplerUnit unit;
    Bind(unit, texture.get(), device_.get());
    std::vector<float> u, v;
    auto centre = [](int k, UINT size) { return (static_cast<float>(k) + 0.5f) / static_cast<float>(size); };
    const float outside[] = {-0.75f, 1.5f, std::numeric_limits<float>::quiet_NaN(), 3e9f, -1e30f};
    for (int block = 0; block < 64; ++block)
      for (int lane = 0; lane < 16; ++lane) {
        // Clear of the last column and row, so that linear squares are inside.
        const int k = (block * 16 + lane) % std::max(1, static_cast<int>(t.width) - 1);
        const int l = (block + lane / 5) % std::max(1, static_cast<int>(t.height) - 1);
        const bool off = block % 4 >= 2, out = block % 2 == 1 && lane == block % 16;
        u.push_back(out && block % 3 != 1 ? outside[block % 5] : centre(k, t.width) + (off ? 0.3f / t.width : 0.0f));
        v.push_back(out && block % 3 != 0 ? outside[(block + 2) % 5] : centre(l, t.height) + (off ? 0.2f / t.height : 0.0f));
      }
    const auto us = Coordinates(static_cast<int>(t.width), random), vs = Coordinates(static_cast<int>(t.height), random);
    for (std::size_t i = 0; i < us.size(); ++i) {
      u.push_back(us[i]);
      v.push_back(vs[(i * 7) % vs.size()]);
    }
    const int n = static_cast<int>(u.size()) / 16 * 16;
    for (DWORD filter : kFilters)
      for (DWORD modeU : kAddressModes)
        for (DWORD modeV : kAddressModes) {
          SetStates(unit, filter, modeU, modeV);
          for (hlsl::LaneIsa isa : hlsl::AvailableLaneIsas()) {
            std::vector<hlsl::float4> lanes(static_cast<std::size_t>(n));
            kReadLanes[static_cast<int>(isa)](unit, u.data(), v.data(), lanes.data(), n);
            for (int i = 0; i < n; ++i) {
              const hlsl::float4 sampled = d3d9::Sample(&unit, u[i], v[i]);
              ASSERT_EQ(std::memcmp(&lanes[i], &sampled, sizeof sampled), 0)
                  << hlsl::LaneIsaName(isa) << " " << t.width << "x" << t.height << " filter " << filter << " modes "
                  << modeU << "," << modeV << " lane " << i % 16 << " at (" << u[i] << ", " << v[i] << ")";
              ++reads;
            }
          }
        }
  }
  EXPECT_GT(reads, 100000);
}

// The lanes' addressing (whole = floor(c · size − offset), fraction) on
// each instruction set against its straightforward form, lane by lane.
template <int W, bool Portable>
ZORAL_LANE void AddressLanes(const float* c, int n, double size, bool linear, std::int32_t* whole, float* fraction) {
  using namespace hlsl::lanes_detail;
  for (int i = 0; i + W <= n; i += W) {
    typename Raw<W>::F lanes, f;
    typename Raw<W>::I w;
    std::memcpy(&lanes, c + i, sizeof lanes);
    Addresses<W, Portable>(lanes, size, linear, w, f);
    std::memcpy(whole + i, &w, sizeof w);
    std::memcpy(fraction + i, &f, sizeof f);
  }
}
using AddressLanesFn = void (*)(const float*, int, double, bool, std::int32_t*, float*);
__attribute__((flatten)) void AddressPortable(const float* c, int n, double size, bool linear, std::int32_t* whole,
                                              float* fraction) {
  AddressLanes<4, true>(c, n, size, linear, whole, fraction);
}
__attribute__((flatten, target("avx2"))) void AddressAvx2(const float* c, int n, double size, bool linear,
                                                          std::int32_t* whole, float* fraction) {
  AddressLanes<8, false>(c, n, size, linear, whole, fraction);
}
__attribute__((flatten, target("avx512f,avx512dq,avx512bw,avx512vl"))) void AddressAvx512(
    const float* c, int n, double size, bool linear, std::int32_t* whole, float* fraction) {
  AddressLanes<16, false>(c, n, size, linear, whole, fraction);
}
constexpr AddressLanesFn kAddressLanes[hlsl::kLaneIsas] = {AddressPortable, AddressPortable, AddressAvx2,
                                                           AddressAvx512};

// Every 65537th float bit pattern and its neighbours (every exponent, both
// signs, denormals, infinities, NaNs) and the edges of the cases: ±0,
// integers and halves either side of an ulp, around ±2³¹ after scaling.
TEST_F(RenderPaths, LaneAddressingGivesTheStraightforwardBitsForEveryKindOfFloat) {
  std::vector<float> c;
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 65537)
    for (std::uint32_t d : {0u, 1u, 0x7FFFFFu})
      c.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(bits + d)));
  for (float x : {0.0f, -0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 1.5f, 2147483648.0f, -2147483648.0f, 4294967296.0f}) {
    c.push_back(x);
    c.push_back(std::nextafter(x, -INFINITY));
    c.push_back(std::nextafter(x, INFINITY));
  }
  const double sizes[] = {1, 2, 3, 37, 720, 1920, 65535, 1 << 20, (1 << 29) - 1};
  for (double size : sizes)
    for (float k : {0.0f, 0.5f, 1.0f, 2147483647.0f, -2147483647.0f, 2147483646.5f}) {
      const float at = static_cast<float>(k / size);
      c.insert(c.end(), {at, std::nextafter(at, -INFINITY), std::nextafter(at, INFINITY)});
    }
  c.resize((c.size() + 15) / 16 * 16, 0.25f);
  const int n = static_cast<int>(c.size());
  std::vector<std::int32_t> expectedWhole(c.size()), whole(c.size());
  std::vector<float> expectedFraction(c.size()), fraction(c.size());
  int checked = 0;
  for (double size : sizes)
    for (bool linear : {false, true}) {
      AddressPortable(c.data(), n, size, linear, expectedWhole.data(), expectedFraction.data());
      for (hlsl::LaneIsa isa : hlsl::AvailableLaneIsas()) {
        kAddressLanes[static_cast<int>(isa)](c.data(), n, size, linear, whole.data(), fraction.data());
        for (int i = 0; i < n; ++i) {
          ASSERT_EQ(whole[i], expectedWhole[i]) << hlsl::LaneIsaName(isa) << " size " << size << " linear " << linear
                                                << " at " << c[i];
          ASSERT_EQ(std::bit_cast<std::uint32_t>(fraction[i]), std::bit_cast<std::uint32_t>(expectedFraction[i]))
              << hlsl::LaneIsaName(isa) << " size " << size << " linear " << linear << " at " << c[i];
          ++checked;
        }
      }
    }
  EXPECT_GT(checked, 1000000);
}

// A texture of noise read inline whose rows are narrower than its pitch, the
// bytes between them poison.
struct NarrowRows {
  NarrowRows(int width, int height, bool linear, bool hasAlpha, std::mt19937& random) {
    const int pitch = width * 4 + 12;
    bytes.assign(static_cast<std::size_t>(pitch) * height, 0xA5);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width * 4; ++x) bytes[static_cast<std::size_t>(y * pitch + x)] = static_cast<std::uint8_t>(random());
    unit.bits = bytes.data();
    unit.width = width;
    unit.height = height;
    unit.pitch = pitch;
    unit.widthD = width;
    unit.heightD = height;
    unit.hasAlpha = hasAlpha;
    unit.linear = linear;
    unit.inlineReads = true;
  }
  std::vector<std::uint8_t> bytes;
  d3d9::SamplerUnit unit;
};

// Lanes of squares in every column and row up to the last, off their
// centres, on a texture whose rows are narrower than its pitch (the bytes
// between them poison), with and without alpha: each lane the bits of the
// one-pixel inline read (SampleInline, itself held to Sample above).
TEST_F(RenderPaths, LaneReadsOfTheLastColumnAndRowKeepToRowsNarrowerThanThePitch) {
  struct Case {
    int width, height;
    bool linear, hasAlpha;
  };
  const Case cases[] = {{2, 2, true, true}, {5, 4, true, false}, {37, 3, true, true},
                        {17, 2, false, false}, {3, 5, false, true}, {1, 1, false, true}};
  const hlsl::LaneIsaKept kept;
  std::mt19937 random(5);
  for (const Case& k : cases) {
    const NarrowRows texture(k.width, k.height, k.linear, k.hasAlpha, random);
    const d3d9::SamplerUnit& unit = texture.unit;
    // Every square (texel when not linear) at fractions from 0 to just
    // below 1, u and v cycling at different rates so that blocks mix them.
    const int columns = k.width - (k.linear ? 1 : 0), rows = k.height - (k.linear ? 1 : 0);
    const float fractions[] = {0.0f, 0.25f, 0.5f, 0.75f, 0.9999f};
    std::vector<float> u, v;
    for (int i = 0; i < 16 * 40; ++i) {
      const float offset = k.linear ? 0.5f : 0.0f;
      u.push_back((static_cast<float>(i % columns) + offset + fractions[i % 5]) / static_cast<float>(k.width));
      v.push_back((static_cast<float>(i / 3 % rows) + offset + fractions[i / 7 % 5]) / static_cast<float>(k.height));
    }
    const int n = static_cast<int>(u.size());
    for (hlsl::LaneIsa isa : hlsl::AvailableLaneIsas()) {
      std::vector<hlsl::float4> lanes(u.size());
      kReadLanes[static_cast<int>(isa)](unit, u.data(), v.data(), lanes.data(), n);
      for (int i = 0; i < n; ++i) {
        const hlsl::float4 inlined = d3d9::SampleInline(unit, &unit, u[i], v[i]);
        ASSERT_EQ(std::memcmp(&lanes[i], &inlined, sizeof inlined), 0)
            << hlsl::LaneIsaName(isa) << " " << k.width << "x" << k.height << " linear " << k.linear << " alpha "
            << k.hasAlpha << " lane " << i % 16 << " at (" << u[i] << ", " << v[i] << ")";
      }
    }
  }
}

// The nine reads of a neighbourhood at once (SampleAroundLanes) on each
// instruction set: out[s · n + i] is step s's read around (u[i], v[i]).
using Nine = hlsl::Steps<hlsl::Step{0, 0}, hlsl::Step{-1, 0}, hlsl::Step{1, 0}, hlsl::Step{0, 1}, hlsl::Step{0, -1},
                         hlsl::Step{-1, 1}, hlsl::Step{1, 1}, hlsl::Step{-1, -1}, hlsl::Step{1, -1}>;
constexpr hlsl::Step kNine[] = {{0, 0}, {-1, 0}, {1, 0}, {0, 1}, {0, -1}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
template <int W>
ZORAL_LANE void ReadAroundLanes(const d3d9::SamplerUnit& unit, const float* u, const float* v, float h, float k,
                                hlsl::float4* out, int n) {
  for (int i = 0; i + W <= n; i += W) {
    hlsl::vec2<hlsl::FloatLanes<W>> uv;
    std::memcpy(&uv.x.v, u + i, sizeof uv.x.v);
    std::memcpy(&uv.y.v, v + i, sizeof uv.y.v);
    const auto reads = hlsl::SampleAroundLanes<std::array<hlsl::vec4<hlsl::FloatLanes<W>>, 9>>(&unit, &unit, uv, h, k, Nine{});
    for (std::size_t s = 0; s < reads.size(); ++s) hlsl::Scatter(reads[s], out + s * n + i, W);
  }
}
using ReadAroundFn = void (*)(const d3d9::SamplerUnit&, const float*, const float*, float, float, hlsl::float4*, int);
__attribute__((flatten)) void AroundPortable(const d3d9::SamplerUnit& unit, const float* u, const float* v, float h,
                                             float k, hlsl::float4* out, int n) {
  ReadAroundLanes<4>(unit, u, v, h, k, out, n);
}
__attribute__((flatten, target("sse4.2"))) void AroundSse4(const d3d9::SamplerUnit& unit, const float* u,
                                                           const float* v, float h, float k, hlsl::float4* out, int n) {
  ReadAroundLanes<4>(unit, u, v, h, k, out, n);
}
__attribute__((flatten, target("avx2"))) void AroundAvx2(const d3d9::SamplerUnit& unit, const float* u, const float* v,
                                                         float h, float k, hlsl::float4* out, int n) {
  ReadAroundLanes<8>(unit, u, v, h, k, out, n);
}
__attribute__((flatten, target("avx512f,avx512dq,avx512bw,avx512vl"))) void AroundAvx512(
    const d3d9::SamplerUnit& unit, const float* u, const float* v, float h, float k, hlsl::float4* out, int n) {
  ReadAroundLanes<16>(unit, u, v, h, k, out, n);
}
constexpr ReadAroundFn kReadAround[hlsl::kLaneIsas] = {AroundPortable, AroundSse4, AroundAvx2, AroundAvx512};

// Blocks whose steps lie one texel apart (read from the square of texels
// they share), at and off texel centres, by the edges, with one lane apart,
// outside, NaN or ±0 among them, steps of half and two texels, negative and
// NaN, and the mixed coordinates of Coordinates; on textures with and without
// alpha, the smallest a square fits in, and rows narrower than the pitch
// (the bytes between poison): each step the bits of its one-pixel read.
TEST_F(RenderPaths, NeighbourhoodReadsGiveEachStepsOwnBits) {
  struct Case {
    int width, height;
    bool linear, hasAlpha;
  };
  const Case cases[] = {{4, 4, true, true},  {5, 7, true, false}, {37, 23, true, true},
                        {3, 9, true, false}, {16, 8, false, true}, {720, 5, true, false}};
  const hlsl::LaneIsaKept kept;
  std::mt19937 random(11);
  int reads = 0;
  for (const Case& c : cases) {
    const NarrowRows texture(c.width, c.height, c.linear, c.hasAlpha, random);
    const d3d9::SamplerUnit& unit = texture.unit;
    const float w = static_cast<float>(c.width), hh = static_cast<float>(c.height);
    const float odd[] = {-0.0f, 0.0f, -0.75f, 1.5f, std::numeric_limits<float>::quiet_NaN(), 3e9f,
                         std::numeric_limits<float>::infinity()};
    std::vector<float> u, v;
    for (int block = 0; block < 96; ++block)
      for (int lane = 0; lane < 16; ++lane) {
        // Centres of the texels from 1 to the last but two, so that their
        // squares are inside; by the edges in a sixth of the blocks.
        const int kind = block % 6;
        const int x = kind == 3 ? (lane % 2 ? 0 : c.width - 2) : 1 + (block * 5 + lane) % std::max(1, c.width - 3);
        const int y = kind == 3 ? (lane % 3 ? 0 : c.height - 2) : 1 + (block + lane / 4) % std::max(1, c.height - 3);
        const float fx = kind == 0 ? 0.5f : kind == 1 ? 0.8f : 0.5f + 0.3f * static_cast<float>(lane % 4) / 4.0f;
        const float fy = kind == 0 ? 0.5f : kind == 1 ? 0.7f : 0.5f + 0.2f * static_cast<float>(lane % 5) / 5.0f;
        u.push_back((static_cast<float>(x) + fx) / w);
        v.push_back((static_cast<float>(y) + fy) / hh);
        if (kind == 2 && lane == block % 16) (block % 4 ? u : v).back() = odd[block % 7];
        if (kind == 4 && lane == block % 16) u.back() += 1.0f / w;
      }
    const auto us = Coordinates(c.width, random), vs = Coordinates(c.height, random);
    for (std::size_t i = 0; i < us.size(); ++i) {
      u.push_back(us[i]);
      v.push_back(vs[(i * 7) % vs.size()]);
    }
    const int n = static_cast<int>(u.size()) / 16 * 16;
    const float steps[][2] = {{1 / w, 1 / hh}, {-1 / w, -1 / hh}, {0.5f / w, 2 / hh}, {1 / w, 0.0f},
                              {std::numeric_limits<float>::quiet_NaN(), 1 / hh}};
    for (auto [h, k] : steps)
      for (hlsl::LaneIsa isa : hlsl::AvailableLaneIsas()) {
        std::vector<hlsl::float4> lanes(static_cast<std::size_t>(n) * std::size(kNine));
        kReadAround[static_cast<int>(isa)](unit, u.data(), v.data(), h, k, lanes.data(), n);
        for (std::size_t s = 0; s < std::size(kNine); ++s)
          for (int i = 0; i < n; ++i) {
            const hlsl::Step step = kNine[s];
            const bool centre = step.i == 0 && step.j == 0;
            const float su = centre ? u[i] : u[i] + (step.i < 0 ? -h : step.i > 0 ? h : 0.0f);
            const float sv = centre ? v[i] : v[i] + (step.j < 0 ? -k : step.j > 0 ? k : 0.0f);
            const hlsl::float4 one = d3d9::SampleFor(&unit, &unit, su, sv);
            ASSERT_EQ(std::memcmp(&lanes[s * n + i], &one, sizeof one), 0)
                << hlsl::LaneIsaName(isa) << " " << c.width << "x" << c.height << " linear " << c.linear
                << " alpha " << c.hasAlpha << " steps " << h << "," << k << " step (" << step.i << ", " << step.j
                << ") lane " << i % 16 << " at (" << u[i] << ", " << v[i] << ")";
            ++reads;
          }
      }
  }
  EXPECT_GT(reads, 100000);
}

// On every instruction set: the fast path's rows take sixteen pixels at a
// time with AVX-512, four otherwise.
TEST_F(RenderPaths, ScenesGiveTheSameBytesOnBothPaths) {
  const hlsl::LaneIsaKept kept;
  struct Size {
    UINT width, height;
  };
  const Size sizes[] = {{1, 1}, {15, 17}, {64, 48}, {37, 29}, {130, 67}, {333, 250}};
  struct States {
    bool depth;
    DWORD zFunc, zWrite, cull;
    D3DFORMAT format;
  };
  const States states[] = {
      {true, D3DCMP_LESSEQUAL, TRUE, D3DCULL_NONE, D3DFMT_A8R8G8B8},
      {true, D3DCMP_GREATER, TRUE, D3DCULL_CW, D3DFMT_X8R8G8B8},
      {true, D3DCMP_LESS, FALSE, D3DCULL_CCW, D3DFMT_A8R8G8B8},
      {true, D3DCMP_NOTEQUAL, TRUE, D3DCULL_NONE, D3DFMT_A8R8G8B8},
      {false, D3DCMP_ALWAYS, TRUE, D3DCULL_NONE, D3DFMT_X8R8G8B8},
  };
  unsigned seed = 1;
  for (const Size& size : sizes)
    for (int varyings = 0; varyings <= 5; ++varyings) {
      const States& s = states[(seed + static_cast<unsigned>(varyings)) % std::size(states)];
      auto target = Target(size.width, size.height, s.format, s.depth);
      device_->SetRenderState(D3DRS_ZENABLE, s.depth ? D3DZB_TRUE : D3DZB_FALSE);
      device_->SetRenderState(D3DRS_ZFUNC, s.zFunc);
      device_->SetRenderState(D3DRS_ZWRITEENABLE, s.zWrite);
      device_->SetRenderState(D3DRS_CULLMODE, s.cull);
      // Two scenes, the second drawn over the first (and its depth) with
      // other varyings, its first 100 triangles those of the first scene, at
      // the same depth.
      auto first = Scene(seed++, 300, static_cast<int>(size.width), static_cast<int>(size.height));
      auto second = Scene(seed++, 300, static_cast<int>(size.width), static_cast<int>(size.height));
      std::copy_n(first.begin(), 300, second.begin());
      first.insert(first.end(), second.begin(), second.end());
      auto buffer = SetVertices(first, kSceneFvf);
      std::vector<std::uint32_t> reference;
      for (hlsl::LaneIsa isa : hlsl::AvailableLaneIsas()) {
        ASSERT_TRUE(hlsl::SetLaneIsa(isa));
        auto [onReference, fast] = BothPaths(target.get(), [&] {
          effect_->SetFloat("gVaryings", static_cast<float>(varyings));
          DrawScene("hash", 300);
          device_->SetStreamSource(0, buffer.get(), 300 * 3 * sizeof(SceneVertex), sizeof(SceneVertex));
          effect_->SetFloat("gVaryings", static_cast<float>(5 - varyings));
          DrawScene("hash", 300);
          device_->SetStreamSource(0, buffer.get(), 0, sizeof(SceneVertex));
        });
        EXPECT_EQ(onReference, fast) << size.width << "x" << size.height << " with " << varyings << " varyings on "
                                     << hlsl::LaneIsaName(isa);
        reference = std::move(onReference);
      }
      auto drawn = std::count_if(reference.begin(), reference.end(), [&](std::uint32_t p) {
        return (p & 0xFFFFFF) != 0x203040;
      });
      if (size.width > 1) {
        EXPECT_GT(drawn, static_cast<long>(size.width * size.height) / 20) << size.width << "x" << size.height;
      }
    }
}

TEST_F(RenderPaths, SampledScenesGiveTheSameBytesForEveryAddressModeAndFilter) {
  auto target = Target(67, 45, D3DFMT_A8R8G8B8, true);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  effect_->SetFloat("gVaryings", 1);
  auto vertices = Scene(99, 200, 67, 45);
  auto buffer = SetVertices(vertices, kSceneFvf);
  unsigned seed = 5;
  for (auto [width, height] : {std::pair<UINT, UINT>{1, 1}, {3, 2}, {29, 17}})
    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) {
      auto texture = NoiseTexture(device_.get(), width, height, format, seed++);
      effect_->SetTexture("videoTexture", texture.get());
      device_->SetSamplerState(0, D3DSAMP_BORDERCOLOR, 0x40C08020);
      for (DWORD filter : kFilters)
        for (DWORD modeU : kAddressModes)
          for (DWORD modeV : kAddressModes) {
            device_->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
            device_->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
            device_->SetSamplerState(0, D3DSAMP_ADDRESSU, modeU);
            device_->SetSamplerState(0, D3DSAMP_ADDRESSV, modeV);
            // Coordinates within the texture and well beyond it.
            effect_->SetFloat("gScale", (modeU + modeV) % 2 ? 1.0f : 2.5f);
            auto [reference, fast] = BothPaths(target.get(), [&] { DrawScene("sample", 200); });
            EXPECT_EQ(reference, fast) << width << "x" << height << " filter " << filter << " modes " << modeU
                                       << "," << modeV;
          }
    }
}

// The fast path keeps a draw's set-up for a next draw that shades the same
// vertices through the same viewport and culling, with the same triangles,
// onto a target of the same size. Draws of one mesh in which one of those
// changes at a time, or none, each give the bytes the reference path gives.
TEST_F(RenderPaths, EachOfDrawsThatShareTheirGeometryGivesItsOwnBytes) {
  constexpr int kFaces = 1500;  // several chunks of vertices and of triangles
  auto first = Target(130, 67, D3DFMT_A8R8G8B8, true);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  effect_->SetFloat("gVaryings", 2);
  auto texture = NoiseTexture(device_.get(), 29, 17, D3DFMT_A8R8G8B8, 4);
  effect_->SetTexture("videoTexture", texture.get());
  effect_->SetFloat("gScale", 1);
  std::vector<SceneVertex> vertices = Scene(77, kFaces, 130, 67);
  std::vector<std::uint32_t> indices(vertices.size());
  for (std::uint32_t i = 0; i < indices.size(); ++i) indices[i] = i;
  ComRef<ID3DXMesh> mesh = SceneMesh(kFaces);
  auto upload = [&] { Upload(mesh.get(), vertices, indices); };
  upload();
  // Other vertices, drawn between two draws of the mesh in one step.
  auto between = SetVertices(Scene(78, 100, 130, 67), kSceneFvf);
  ComRef<IDirect3DSurface9> second;
  const D3DVIEWPORT9 viewport{9, 4, 100, 50, 0.0f, 1.0f};  // inside both targets
  struct Step {
    const char* change;
    std::function<void()> make;
    const char* technique;
    bool otherDrawFirst = false;
  };
  const Step steps[] = {
      {"none: the first draw", [] {}, "hash"},
      {"the pixel program", [] {}, "lanes"},
      {"nothing", [] {}, "lanes"},
      {"vertices of the last chunk",
       [&] {
         for (std::size_t i = vertices.size() - 300; i < vertices.size(); ++i) vertices[i].x += 0.05f;
         upload();
       },
       "hash"},
      {"triangles of a middle chunk", [&] { std::copy_n(&indices[0], 900, &indices[3 * 600]), upload(); }, "hash"},
      {"the varyings", [&] { effect_->SetFloat("gVaryings", 4); }, "hash"},
      {"the viewport", [&] { device_->SetViewport(&viewport); }, "sample"},
      {"the culling", [&] { device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW); }, "sample"},
      {"the target's size (not the viewport)",
       [&] {
         second = Target(120, 100, D3DFMT_A8R8G8B8, true);
         device_->SetViewport(&viewport);
       },
       "hash"},
      {"other vertices drawn in between", [] {}, "hash", true},
  };
  for (const Step& step : steps) {
    step.make();
    IDirect3DSurface9* target = second ? second.get() : first.get();
    auto [reference, fast] = BothPaths(target, [&] {
      device_->BeginScene();
      if (step.otherDrawFirst) {
        device_->SetStreamSource(0, between.get(), 0, sizeof(SceneVertex));
        effect_->SetTechnique("hash");
        UINT passes = 0;
        effect_->Begin(&passes, 0);
        effect_->Pass(0);
        EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 100), D3D_OK);
        effect_->End();
      }
      effect_->SetTechnique(step.technique);
      UINT passes = 0;
      effect_->Begin(&passes, 0);
      effect_->Pass(0);
      EXPECT_EQ(mesh->DrawSubset(0), D3D_OK);
      effect_->End();
      device_->EndScene();
    });
    EXPECT_EQ(reference, fast) << "changed: " << step.change;
  }
}

// A grid of cells about five pixels wide over the whole target, as the
// effects draw, at depths 0.3 .. 0.7, with a second grid over rows
// `layerTop` .. `layerBottom` (clip units) above it; `w` of each vertex 1.
std::vector<SceneVertex> Grid(int columns, int rows, float layerTop, float layerBottom) {
  std::vector<SceneVertex> vertices;
  auto cells = [&](float top, float bottom, float z) {
    auto corner = [&](int i, int j) {
      SceneVertex v{};
      v.x = -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(columns);
      v.y = top + (bottom - top) * static_cast<float>(j) / static_cast<float>(rows);
      v.z = z + 0.1f * static_cast<float>((i * 7 + j * 3) % 5) / 4.0f;
      v.w = 1.0f;
      v.u = static_cast<float>(i) / static_cast<float>(columns), v.v = static_cast<float>(j) / static_cast<float>(rows);
      v.s = v.u * v.v;
      for (int k = 0; k < 4; ++k) v.b[k] = v.u * static_cast<float>(k + 1) - v.v;
      return v;
    };
    for (int j = 0; j < rows; ++j)
      for (int i = 0; i < columns; ++i)
        for (auto [di, dj] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}})
          vertices.push_back(corner(i + di, j + dj));
  };
  cells(1.0f, -1.0f, 0.5f);
  cells(layerTop, layerBottom, 0.3f);
  return vertices;
}

// A draw that repeats the last one's set-up onto the same start queues the
// pixels that draw queued and leaves its depth (from the third draw of a
// set-up in a row, which keeps them). Each draw of a grid whose
// set-up is kept from draw to draw, as one thing changes at a time or
// nothing does, gives the bytes the reference path gives: bands within the
// kept pixels' room and bands beyond it (the second layer's), pixels kept by
// their inputs (one varying) and by their weights (more), depth cleared to
// one value or another, by a clear left pending or not, each depth test and
// write, and none; triangles drawn after onto the depth left, where they lie
// in front of it and where behind, show it.
TEST_F(RenderPaths, DrawsThatRepeatASetUpGiveTheirOwnBytes) {
  auto first = Target(130, 67, D3DFMT_A8R8G8B8, true);
  auto other = Target(130, 67, D3DFMT_X8R8G8B8, true);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  auto texture = NoiseTexture(device_.get(), 29, 17, D3DFMT_A8R8G8B8, 5);
  effect_->SetTexture("videoTexture", texture.get());
  effect_->SetFloat("gScale", 1);
  effect_->SetFloat("gVaryings", 1);
  const std::vector<SceneVertex> grid = Grid(26, 13, 0.2f, -0.4f);  // 1,352 triangles, 3 chunks
  std::vector<std::uint32_t> indices(grid.size());
  for (std::uint32_t i = 0; i < indices.size(); ++i) indices[i] = i;
  ComRef<ID3DXMesh> mesh = SceneMesh(static_cast<DWORD>(grid.size() / 3));
  auto upload = [&] { Upload(mesh.get(), grid, indices); };
  upload();
  // Triangles at every depth, drawn after the grid onto the depth it leaves.
  auto across = SetVertices(Scene(41, 200, 130, 67), kSceneFvf);
  IDirect3DSurface9* target = first.get();
  bool clearByRectangle = false;
  struct Step {
    const char* change;
    std::function<void()> make;
    const char* technique = "hash";
    bool acrossAfter = false;
    bool acrossBehind = false;  // the triangles after drawn where they lie behind the depth
  };
  const Step steps[] = {
      {"none: the first draw", [] {}},
      {"nothing", [] {}},
      {"nothing (the pixels kept)", [] {}},
      {"the pixel program (the kept pixels queued)", [] {}, "lanes"},
      {"triangles of a middle chunk", [&] { std::copy_n(&indices[0], 300, &indices[3 * 600]), upload(); }},
      {"nothing", [] {}},
      {"nothing", [] {}},
      {"the depth cleared to", [&] { clearDepth_ = 0.55f; }},
      {"nothing", [] {}, "lanes"},
      {"the depth test", [&] { device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER); }},
      {"the depth writes", [&] { device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE); }, "hash", true},
      {"nothing", [] {}},
      {"nothing", [] {}},
      {"no depth", [&] { device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE); }},
      {"nothing", [] {}, "sample"},
      {"the target (same size)", [&] { target = other.get(); }, "sample"},
      {"depth as at first",
       [&] {
         device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
         device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
         device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
       }},
      {"nothing, then triangles drawn behind the depth left", [] {}, "hash", true, true},
      {"nothing", [] {}},
      {"nothing", [] {}},
      {"nothing", [] {}},
      {"nothing, then triangles drawn onto the depth left", [] {}, "hash", true},
      {"the depth cleared by a rectangle (no clear left pending)", [&] { clearByRectangle = true; }},
      {"nothing", [] {}},
      {"nothing", [] {}},
      {"nothing", [] {}},
      {"the depth cleared by a rectangle to another value", [&] { clearDepth_ = 0.45f; }},
      {"five varyings", [&] {
         clearByRectangle = false, clearDepth_ = 0.6f;
         effect_->SetFloat("gVaryings", 5);
       }},
      {"nothing", [] {}},
      {"nothing (kept by their weights, beyond the room of some bands)", [] {}},
      {"nothing", [] {}},
      {"two varyings", [&] { effect_->SetFloat("gVaryings", 2); }},
      {"nothing", [] {}},
      {"nothing", [] {}},
      {"the pixel program", [] {}, "lanes"},
  };
  const D3DRECT whole{0, 0, 130, 67};
  for (const Step& step : steps) {
    step.make();
    device_->SetRenderTarget(0, target);
    auto [reference, fast] = BothPaths(target, [&] {
      if (clearByRectangle) device_->Clear(1, &whole, D3DCLEAR_ZBUFFER, 0, clearDepth_, 0);
      device_->BeginScene();
      effect_->SetTechnique(step.technique);
      UINT passes = 0;
      effect_->Begin(&passes, 0);
      effect_->Pass(0);
      EXPECT_EQ(mesh->DrawSubset(0), D3D_OK);
      if (step.acrossAfter) {
        device_->SetStreamSource(0, across.get(), 0, sizeof(SceneVertex));
        device_->SetFVF(kSceneFvf);
        if (step.acrossBehind) device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
        EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 200), D3D_OK);
        if (step.acrossBehind) device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
      }
      effect_->End();
      device_->EndScene();
    });
    EXPECT_EQ(reference, fast) << "changed: " << step.change;
  }
}

TEST_F(RenderPaths, TheFixedFunctionPipelineGivesTheSameBytes) {
  // Without programs the device draws texture × diffuse: position, colour and
  // texture coordinates from the stream.
  struct FixedVertex {
    float x, y, z;
    D3DCOLOR diffuse;
    float u, v;
  };
  auto target = Target(97, 61, D3DFMT_X8R8G8B8, true);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  auto texture = NoiseTexture(device_.get(), 13, 11, D3DFMT_A8R8G8B8, 3);
  device_->SetTexture(0, texture.get());
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  std::vector<FixedVertex> vertices;
  for (const SceneVertex& v : Scene(11, 250, 97, 61))
    vertices.push_back({v.x, v.y, v.z, static_cast<D3DCOLOR>(std::bit_cast<std::uint32_t>(v.u) * 2654435761u), v.v,
                        v.s * 3 - 1});
  auto buffer = SetVertices(vertices, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  auto [reference, fast] = BothPaths(target.get(), [&] {
    device_->BeginScene();
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 250), D3D_OK);
    device_->EndScene();
  });
  EXPECT_EQ(reference, fast);
}

// A program written over lanes gives the reference's bytes on every
// instruction set, with blocks partly filled (tiny triangles, odd sizes), all
// address modes and both filters, with all five varyings or two (the program
// reads the third, which is then +0 and tells +0 from −0); and a thread whose
// control state flushes denormals to zero (as a library loaded into the host
// may leave it) draws what any other draws.
TEST_F(RenderPaths, LaneProgramsGiveTheSameBytesOnEveryInstructionSet) {
  const hlsl::LaneIsaKept kept;
  auto texture = NoiseTexture(device_.get(), 29, 17, D3DFMT_A8R8G8B8, 11);
  effect_->SetTexture("videoTexture", texture.get());
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetSamplerState(0, D3DSAMP_BORDERCOLOR, 0x40C08020);
  unsigned seed = 40;
  for (auto [width, height] : {std::pair<UINT, UINT>{1, 1}, {37, 29}, {130, 67}}) {
    auto target = Target(width, height, D3DFMT_A8R8G8B8, true);
    auto vertices = Scene(seed++, 300, static_cast<int>(width), static_cast<int>(height));
    auto buffer = SetVertices(vertices, kSceneFvf);
    for (DWORD filter : kFilters)
      for (DWORD mode : kAddressModes) {
        device_->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
        device_->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
        device_->SetSamplerState(0, D3DSAMP_ADDRESSU, mode);
        device_->SetSamplerState(0, D3DSAMP_ADDRESSV, mode);
        effect_->SetFloat("gScale", mode % 2 ? 1.0f : 2.5f);
        effect_->SetFloat("gVaryings", mode % 2 ? 5.0f : 2.0f);
        std::vector<std::uint32_t> expected;
        for (hlsl::LaneIsa isa : hlsl::AvailableLaneIsas()) {
          ASSERT_TRUE(hlsl::SetLaneIsa(isa));
          auto [reference, fast] = BothPaths(target.get(), [&] { DrawScene("lanes", 300); });
          EXPECT_EQ(reference, fast) << width << "x" << height << " filter " << filter << " mode " << mode << " on "
                                     << hlsl::LaneIsaName(isa);
          if (expected.empty()) expected = reference;
        }
        const unsigned control = _mm_getcsr();
        _mm_setcsr(control | 0x8040);  // flush-to-zero, denormals-are-zero
        auto [reference, fast] = BothPaths(target.get(), [&] { DrawScene("lanes", 300); });
        _mm_setcsr(control);
        EXPECT_EQ(reference, expected) << "flushing denormals, " << width << "x" << height;
        EXPECT_EQ(fast, expected) << "flushing denormals, " << width << "x" << height;
      }
  }
}

}  // namespace
}  // namespace platform::d3dx9
