// The software device's two render paths on the system's heaviest draws: the
// 128 × 128-cell grid and the full-frame quad, each through a copy effect
// into a 720 × 576 target, with read-back; and the grid through a nine-tap
// filter, as the effect module's filters sample.
//
//   build/release/bench/d3d_bench
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/com/ComRef.h"
#include "platform/d3d9/D3DControl.h"
#include "platform/d3dx9/d3dx9.h"
#include "platform/d3dx9/hlsl.h"
#include "platform/win32/window.h"

namespace {

using platform::com::ComRef;

// Both techniques share BenchVS, which scales x by gFAR before the matrix. copy samples once and
// filter averages a 3 x 3 neighbourhood. Border addressing decides what taps outside the texture
// read.
constexpr char kSource[] = R"(
float4x4 gWorldViewProj : WorldViewProjection;
float gFAR;
texture videoTexture;
sampler videoSampler = sampler_state { Texture = <videoTexture>; MinFilter = LINEAR; MagFilter = LINEAR;
                                       AddressU = BORDER; AddressV = BORDER; };
struct Out { float4 Position : POSITION; float2 Tex : TEXCOORD0; };
Out BenchVS(float3 p : POSITION, float2 t : TEXCOORD0) {
  Out o; o.Position = mul(gWorldViewProj, float4(p.x * gFAR, p.y, p.z, 1)); o.Tex = t; return o;
}
float4 BenchPS(float2 t : TEXCOORD0) : COLOR { return tex2D(videoSampler, t); }
float4 FilterPS(float2 t : TEXCOORD0) : COLOR {
  float4 sum = 0;
  for (int i = -1; i <= 1; i++)
    for (int j = -1; j <= 1; j++) sum += tex2D(videoSampler, t + float2(i / 720.0, j / 576.0));
  return sum / 9;
}
technique copy { pass { VertexShader = compile vs_2_0 BenchVS(); PixelShader = compile ps_2_0 BenchPS(); } }
technique filter { pass { VertexShader = compile vs_2_0 BenchVS(); PixelShader = compile ps_2_0 FilterPS(); } }
)";

// Mirrors kSource in C++ with the same uniform names and the same three entry points, joined to
// them by ZORAL_SHADER_TWINS. A change to one side must be made on the other.
struct BenchTwins : platform::hlsl::Program {
  Uniform<float4x4> gWorldViewProj{this, "gWorldViewProj"};
  Uniform<float> gFAR{this, "gFAR"};
  Sampler videoSampler{this, "videoSampler"};
  VertexOutput BenchVS(const VertexInput& in) const {
    VertexOutput o;
    o.Position = mul(gWorldViewProj, float4(in.Position.x * gFAR, in.Position.y, in.Position.z, 1));
    // The texture coordinate is carried as a float4 with z and w zero; only xy is read.
    o.TexCoord[0] = float4(in.TexCoord[0].xy(), 0, 0);
    return o;
  }
  float4 BenchPS(const PixelInput& in) const { return tex2D(videoSampler, in.TexCoord[0].xy()); }
  float4 FilterPS(const PixelInput& in) const {
    float4 sum = float4(0);
    for (int i = -1; i <= 1; i++)
      for (int j = -1; j <= 1; j++)
        sum += tex2D(videoSampler, in.TexCoord[0].xy() + float2(static_cast<float>(i) / 720.0f, static_cast<float>(j) / 576.0f));
    return sum / 9;
  }
};
ZORAL_SHADER_TWINS(BenchTwins, ZORAL_TWIN(BenchTwins, BenchVS), ZORAL_TWIN(BenchTwins, BenchPS),
                   ZORAL_TWIN(BenchTwins, FilterPS))

constexpr UINT kWidth = 720, kHeight = 576;

struct Scene {
  HWND window;
  ComRef<IDirect3D9> d3d;
  ComRef<IDirect3DDevice9> device;
  ComRef<IDirect3DSurface9> target, depth, copy;
  ComRef<IDirect3DTexture9> video;
  ComRef<ID3DXEffect> effect;
  ComRef<ID3DXMesh> grid;
  ComRef<IDirect3DVertexBuffer9> quad;

  Scene() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "zoral_D3DBENCH";
    RegisterClassExA(&wc);
    // The window only serves CreateDevice. Drawing goes to the separate 720 x 576 target set
    // below, so the window's 700 x 500 size does not matter.
    window = CreateWindowExA(0, "zoral_D3DBENCH", "bench", 0, 0, 0, 700, 500, nullptr, nullptr, nullptr, nullptr);
    d3d = ComRef<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &pp,
                      device.put());
    device->CreateRenderTarget(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, target.put(), nullptr);
    device->CreateDepthStencilSurface(kWidth, kHeight, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, FALSE, depth.put(), nullptr);
    // A system-memory surface the target is copied into each frame, so the timing includes
    // read-back.
    device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, copy.put(), nullptr);
    device->SetRenderTarget(0, target.get());
    device->SetDepthStencilSurface(depth.get());
    // Culling is off, so the winding of the grid's triangles does not matter.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

    D3DXCreateTexture(device.get(), kWidth, kHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, video.put());
    D3DLOCKED_RECT locked{};
    video->LockRect(0, &locked, nullptr, 0);
    for (UINT y = 0; y < kHeight; ++y) {
      // Steps by Pitch, not width * 4, since a row may be padded. Each byte gets (x * 7 + y * 13)
      // ^ (x >> 3) truncated: x = 8, y = 1 gives 69 ^ 1 = 68.
      auto* row = static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch;
      for (UINT x = 0; x < kWidth * 4; ++x) row[x] = static_cast<std::uint8_t>((x * 7 + y * 13) ^ (x >> 3));
    }
    video->UnlockRect(0);

    D3DXCreateEffect(device.get(), kSource, sizeof kSource, nullptr, nullptr, 0, nullptr, effect.put(), nullptr);
    effect->SetTexture("videoTexture", video.get());
    float aspect = static_cast<float>(kWidth) / kHeight;
    D3DXMATRIX world, projection;
    D3DXMatrixTranslation(&world, 0, 0, 3.585f);
    D3DXMatrixPerspectiveFovLH(&projection, 45.0f, aspect, 0.1f, 100.0f);
    D3DXMATRIX wvp = world * projection;
    // The shader multiplies with the matrix on the left, mul(gWorldViewProj, v). The row-vector
    // product world * projection is therefore transposed.
    D3DXMatrixTranspose(&wvp, &wvp);
    effect->SetMatrix("gWorldViewProj", &wvp);
    // gFAR is 720 / 576 = 1.25, so the grid's x span of -2 to 2 becomes -2.5 to 2.5.
    effect->SetFloat("gFAR", aspect);
    BuildGrid();
    BuildQuad();
  }
  // Releases the mesh, buffer, effect and surfaces before the device, and the device before
  // IDirect3D9. The window is destroyed only after the device that used it, and its class is
  // unregistered after that.
  ~Scene() {
    grid.reset();
    quad.reset();
    effect.reset();
    video.reset();
    copy.reset();
    depth.reset();
    target.reset();
    device.reset();
    d3d.reset();
    DestroyWindow(window);
    UnregisterClassA("zoral_D3DBENCH", nullptr);
  }

  void BuildGrid() {
    constexpr int c = 128, r = 128;
    // 128 x 128 cells make 32768 triangles on 129 x 129 = 16641 vertices. The largest index,
    // 16640, fits the 16-bit WORD indices.
    D3DXCreateMeshFVF(2 * c * r, (c + 1) * (r + 1), D3DXMESH_MANAGED, 0x212, device.get(), grid.put());
    float* v = nullptr;
    grid->LockVertexBuffer(0, reinterpret_cast<void**>(&v));
    for (int j = 0; j <= r; ++j)
      for (int i = 0; i <= c; ++i) {
        float C = static_cast<float>(i - c / 2) / c, R = static_cast<float>(j - r / 2) / r;
        // Ten floats per vertex. Positions span -2 to 2, and the seventh and eighth floats run 0
        // to 1 across the grid, with the second one reversed.
        const float vertex[10] = {4 * C, 4 * R, 0, 0, 0, 1, C + 0.5f, 1 - (R + 0.5f), 0, 0};
        std::memcpy(v + (j * (c + 1) + i) * 10, vertex, sizeof vertex);
      }
    grid->UnlockVertexBuffer();
    WORD* index = nullptr;
    grid->LockIndexBuffer(0, reinterpret_cast<void**>(&index));
    for (int j = 0; j < r; ++j)
      for (int i = 0; i < c; ++i) {
        WORD a = static_cast<WORD>(j * (c + 1) + i), b = static_cast<WORD>((j + 1) * (c + 1) + i);
        // Each cell is split into two triangles: (a, b+1, b) and (a, a+1, b+1), where a is the
        // cell's corner in row j and b the one below it in row j+1.
        for (WORD k : {a, static_cast<WORD>(b + 1), b, a, static_cast<WORD>(a + 1), static_cast<WORD>(b + 1)})
          *index++ = k;
      }
    grid->UnlockIndexBuffer();
  }

  void BuildQuad() {
    // The quad in clip space with the grid's camera undone: drawn with an
    // identity matrix it fills the frame.
    const float vertices[4][12] = {{-1, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1},
                                   {1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1},
                                   {-1, -1, 0, 0, 0, 1, 0, 1, 1, 1, 0, 0},
                                   {1, -1, 0, 0, 0, 1, 1, 1, 0, 1, 1, 0}};
    // Each quad vertex is twelve floats, so the buffer is 4 x 48 bytes. 48 is the stride used in
    // Frame.
    device->CreateVertexBuffer(sizeof vertices, D3DUSAGE_WRITEONLY, 0x312, D3DPOOL_DEFAULT, quad.put(), nullptr);
    void* data = nullptr;
    quad->Lock(0, 0, &data, 0);
    std::memcpy(data, vertices, sizeof vertices);
    quad->Unlock();
  }

  void Frame(bool useGrid, const char* technique) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFD6D6DD, 1.0f, 0);
    device->BeginScene();
    effect->SetTechnique(technique);
    UINT passes = 0;
    // Both techniques have a single pass, so only pass 0 is drawn.
    effect->Begin(&passes, 0);
    effect->Pass(0);
    if (useGrid) {
      device->SetFVF(0x212);
      grid->DrawSubset(0);
    } else {
      device->SetStreamSource(0, quad.get(), 0, 48);
      device->SetFVF(0x312);
      device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    }
    effect->End();
    device->EndScene();
    // GetRenderTargetData copies the target into the system-memory surface. Locking it read-only
    // makes the frame wait for the copy.
    device->GetRenderTargetData(target.get(), copy.get());
    D3DLOCKED_RECT locked{};
    copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    benchmark::DoNotOptimize(locked.pBits);
    copy->UnlockRect();
  }
};

void Draw(benchmark::State& state, bool grid, const char* technique, platform::d3d9::RenderPath path) {
  Scene scene;
  // The constructor sets the grid's camera, which is overridden for the quad with the identity and
  // gFAR 1. The quad's clip-space corners then pass through unchanged.
  if (!grid) {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    scene.effect->SetMatrix("gWorldViewProj", &identity);
    scene.effect->SetFloat("gFAR", 1.0f);
  }
  // The render path is a global setting. It is set after the Scene is built and reset to Fast
  // afterwards, so the next benchmark starts from Fast.
  platform::d3d9::SetRenderPath(path);
  for (auto _ : state) scene.Frame(grid, technique);
  platform::d3d9::SetRenderPath(platform::d3d9::RenderPath::Fast);
}

using platform::d3d9::RenderPath;
BENCHMARK_CAPTURE(Draw, grid_reference, true, "copy", RenderPath::Reference)->Unit(benchmark::kMillisecond);
// The fast variants are timed by wall-clock time; the reference variants use the library's default
// CPU time of the benchmark thread.
BENCHMARK_CAPTURE(Draw, grid_fast, true, "copy", RenderPath::Fast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Draw, quad_reference, false, "copy", RenderPath::Reference)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Draw, quad_fast, false, "copy", RenderPath::Fast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Draw, grid_filter_reference, true, "filter", RenderPath::Reference)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Draw, grid_filter_fast, true, "filter", RenderPath::Fast)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
