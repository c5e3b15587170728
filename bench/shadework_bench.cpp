// Shadework's effect renderer on one frame per technique (720 × 576, or the
// size --frame gives; upload,
// the technique's setter, render, read-back), on the device's fast render
// path and on its straightforward one, beside the nearest libavfilter filter
// on the same picture (converted to a pixel format the filter takes once,
// outside the timing; libavfilter's default threading). The transition
// renderer likewise per transition, beside xfade
// (shadework_bench_transitions.cpp). Then one field-mode frame of the effect
// transform and one load and unload of the module. Tables of milliseconds per
// frame and the fast path's ratio to its anchor close the run. The pixel
// programs run on the machine's widest instruction set; ZORAL_LANE_ISA=avx2
// (portable, sse4, avx512) chooses another.
//
//   build/release/bench/shadework_bench [--frame=1920x1080]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "DXTEffectFilters/EffectRenderer.h"
#include "DXTEffectFilters/GPUDrivenEffects.h"
#include "DXTEffectFilters/ShadeworkModule.h"
#include "bench/shadework_bench_support.h"
#include "bench/shadework_bench_transitions.h"
#include "platform/d3d9/D3DControl.h"
#include "platform/dxtrans/TransformDriver.h"
#include "platform/registry/registry.h"
#include "platform/win32/module.h"

namespace {

using namespace shadework_bench;

// The effect renderer on a hidden window of its own, with the effect source
// this program carries.
class RendererScene {
 public:
  RendererScene() {
    if (FAILED(renderer.CreateHiddenWindow("zoral_D3DWINDOW_BENCH")) || FAILED(renderer.Initialize(201, false)) ||
        !renderer.ShadersUsable())
      throw std::runtime_error("the effect renderer cannot be set up");
  }
  ~RendererScene() {
    renderer.ReleaseResources();
    renderer.ReleaseDeviceAndEffect(false);
    renderer.DestroyHiddenWindow();
  }
  EffectRenderer renderer;
};

RendererScene& Scene() {
  static RendererScene scene;
  return scene;
}

struct Technique {
  const char* name;
  bool multiPass;
  // Sets the parameters of a frame, its progress moved on by `step` (see
  // FrameStep).
  HRESULT (*setter)(EffectRenderer&, float step);
  const char* anchor;  // null: Perspective()
  AVPixelFormat anchorFormat;
};

// The perspective anchor's corners, those of 720 × 576 scaled to the frame.
std::string Perspective() {
  char text[160];
  const auto x = [](int v) { return v * frameWidth / 720; };
  const auto y = [](int v) { return v * frameHeight / 576; };
  std::snprintf(text, sizeof text, "perspective=x0=%d:y0=%d:x1=%d:y1=0:x2=0:y2=%d:x3=%d:y3=%d:interpolation=linear",
                x(24), y(12), x(700), frameHeight, frameWidth, y(556));
  return text;
}
constexpr char kPosterize[] =
    "convolution=0m='0 1 0 1 1 1 0 1 0':1m='0 1 0 1 1 1 0 1 0':2m='0 1 0 1 1 1 0 1 0':0rdiv=0.2:1rdiv=0.2:2rdiv=0.2,"
    "lutrgb=r='min(255\\,(floor(val/32)+1)*32)':g='min(255\\,(floor(val/32)+1)*32)':b='min(255\\,(floor(val/32)+1)*32)'";

const Technique kTechniques[] = {
    {"ripplewave", false, [](EffectRenderer& r, float step) { return r.SetRippleWaveParams(Aspect(), 0.4f + step, 0.5f, -0.3f); },
     nullptr, AV_PIX_FMT_GBRP},
    {"manyripplewaves", false,
     [](EffectRenderer& r, float step) {
       return r.SetManyRippleWavesParams(Aspect(), 0.3f + step, 0.2f, 0.1f, 1.6f, 0.5f, 0.4f, 8, 1, 4);
     },
     nullptr, AV_PIX_FMT_GBRP},
    {"flagflutter", false, [](EffectRenderer& r, float step) { return r.SetFlagFlutterParams(Aspect(), 0.4f + step); }, nullptr,
     AV_PIX_FMT_GBRP},
    {"shapewarp", false, [](EffectRenderer& r, float step) { return r.SetShapeWarpParams(Aspect(), 0.4f + step, 0.7f + step); }, nullptr,
     AV_PIX_FMT_GBRP},
    {"edgedetect", false, [](EffectRenderer& r, float step) { return r.SetFilterParams(frameWidth, frameHeight, 0.5f + step, 1); }, "sobel",
     AV_PIX_FMT_GBRP},
    {"sepiatone", false, [](EffectRenderer& r, float step) { return r.SetFilterParams(frameWidth, frameHeight, 0.5f + step, 1); },
     "colorchannelmixer=rr=0.393:rg=0.769:rb=0.189:gr=0.349:gg=0.686:gb=0.168:br=0.272:bg=0.534:bb=0.131",
     AV_PIX_FMT_BGRA},
    {"medianfilter", true, [](EffectRenderer& r, float step) { return r.SetFilterParams(frameWidth, frameHeight, 0.5f + step, 1); },
     "median=radius=1,median=radius=1", AV_PIX_FMT_GBRP},
    {"posterize", true, [](EffectRenderer& r, float step) { return r.SetFilterParams(frameWidth, frameHeight, 0.5f + step, 1); }, kPosterize,
     AV_PIX_FMT_GBRP},
};

void RenderTechnique(benchmark::State& state, const Technique& technique, bool fast) {
  EffectRenderer& renderer = Scene().renderer;
  platform::d3d9::SetRenderPath(fast ? platform::d3d9::RenderPath::Fast : platform::d3d9::RenderPath::Reference);
  const auto& picture = PictureA();
  std::vector<std::uint32_t> out(picture.size());
  int frame = 0;
  for (auto _ : state) {
    HRESULT hr = renderer.UploadFrame(picture.data(), frameWidth, frameHeight, std::addressof(renderer.VideoTexture()),
                                      "videoTexture");
    if (SUCCEEDED(hr)) hr = technique.setter(renderer, FrameStep(frame++));
    if (SUCCEEDED(hr))
      hr = technique.multiPass ? renderer.RenderMultiPass(technique.name)
                               : renderer.RenderSinglePass(technique.name, 214, 214, 222);
    if (SUCCEEDED(hr)) hr = renderer.ReadBackFrame(out.data(), frameWidth, frameHeight);
    if (FAILED(hr)) state.SkipWithError("the frame failed");
    benchmark::DoNotOptimize(out.data());
  }
  platform::d3d9::SetRenderPath(platform::d3d9::RenderPath::Fast);
}

void RunAnchor(benchmark::State& state, const Technique& technique) {
  AVFrame* inputs[] = {PictureIn(PictureA(), technique.anchorFormat)};
  const std::string anchor = technique.anchor ? technique.anchor : Perspective();
  FilterGraph graph(technique.anchorFormat, anchor.c_str());
  if (graph.Converts()) state.SkipWithError("the anchor's graph converts formats");
  for (auto _ : state) benchmark::DoNotOptimize(graph.Run(inputs));
  av_frame_free(&inputs[0]);
}

// The effect transform with the module-wide state of the module's load step,
// the screen-saver guard on a registry file of its own.
void FieldModeFrame(benchmark::State& state) {
  const std::string registry = TemporaryFile("shadework_bench_registry.reg");
  platform::registry::UseFile(registry);
  LoadShadework();
  {
    CComPtr<IGPUDrivenEffects> transform;
    GPUDrivenEffects::CreateInstance(&transform);
    platform::dxtrans::TransformDriver driver(transform);
    platform::dxtrans::Picture input{frameWidth, frameHeight, {}};
    for (std::uint32_t argb : PictureA())
      input.samples.push_back({static_cast<BYTE>(argb), static_cast<BYTE>(argb >> 8), static_cast<BYTE>(argb >> 16), 255});
    driver.Setup(std::span(&input, 1), DXPF_ARGB32);
    driver.PutProperty(u"FxType", CComVariant(u"many_ripple_waves"));
    float progress = 0;
    for (auto _ : state) {
      driver.PutProgress(progress);
      if (FAILED(driver.Execute())) state.SkipWithError("the frame failed");
      progress = progress < 0.9f ? progress + 0.04f : 0.0f;
    }
  }
  UnloadShadework();
  platform::registry::UseFile("");
  std::remove(registry.c_str());
}

void LoadAndUnload(benchmark::State& state) {
  const std::string registry = TemporaryFile("shadework_bench_load.reg");
  platform::registry::UseFile(registry);
  for (auto _ : state) {
    HMODULE module = LoadLibraryA(ZORAL_SHADEWORK_MODULE);
    if (!module) state.SkipWithError("the module cannot be loaded");
    FreeLibrary(module);
  }
  platform::registry::UseFile("");
  std::remove(registry.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // --frame=WxH before Google Benchmark's own options.
  for (int i = 1; i < argc; ++i) {
    if (std::sscanf(argv[i], "--frame=%dx%d", &frameWidth, &frameHeight) != 2) continue;
    if (frameWidth < 16 || frameHeight < 16) {
      std::fprintf(stderr, "--frame needs a size of at least 16x16\n");
      return 2;
    }
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    --i;
  }
  for (const Technique& t : kTechniques)
    RegisterRow(
        t.name, [&t](benchmark::State& s, bool fast) { RenderTechnique(s, t, fast); },
        [&t](benchmark::State& s) { RunAnchor(s, t); });
  RegisterTransitionBenchmarks();
  benchmark::RegisterBenchmark("transform/field_frame", FieldModeFrame)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("module/load_unload", LoadAndUnload)->Unit(benchmark::kMillisecond);

  benchmark::Initialize(&argc, argv);
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  TableReporter::PrintHeading("technique");
  for (const Technique& t : kTechniques) reporter.PrintRow(t.name);
  PrintTransitionTable(reporter);
  std::printf("\n%-16s %12.2f\n", "field frame", reporter.Milliseconds("transform/field_frame"));
  std::printf("%-16s %12.2f\n", "load+unload", reporter.Milliseconds("module/load_unload"));
  benchmark::Shutdown();
  return 0;
}
