// Shadework's effect renderer on one 720 × 576 frame per technique (upload,
// the technique's setter, render, read-back), on the device's fast render
// path and on its straightforward one, beside the nearest libavfilter filter
// on the same picture (converted to a pixel format the filter takes once,
// outside the timing; libavfilter's default threading). Then one field-mode
// frame of the effect transform and one load and unload of the module. A
// table of milliseconds per frame and the fast path's ratio to its anchor
// closes the run.
//
//   build/release/bench/shadework_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
}

#include "DXTEffectFilters/EffectRenderer.h"
#include "DXTEffectFilters/GPUDrivenEffects.h"
#include "DXTEffectFilters/ShadeworkModule.h"
#include "platform/d3d9/D3DControl.h"
#include "platform/dxtrans/TransformDriver.h"
#include "platform/registry/registry.h"
#include "platform/win32/module.h"

namespace {

constexpr int kWidth = 720, kHeight = 576;

// Gradients, hard edges (rectangles and a disc) and noise, the same on every run.
const std::vector<std::uint32_t>& Picture() {
  static const std::vector<std::uint32_t> picture = [] {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    std::uint32_t state = 12345;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        state = state * 1664525u + 1013904223u;
        const int noise = static_cast<int>(state >> 28) - 8;
        int r = x * 255 / kWidth, g = y * 255 / kHeight, b = 96;
        if ((x / 48 + y / 48) % 2 == 0) b = 200;
        if ((x - 360) * (x - 360) + (y - 288) * (y - 288) < 120 * 120) r = g = b = 230;
        auto clamp = [&](int v) { return static_cast<std::uint32_t>(std::min(255, std::max(0, v + noise))); };
        pixels[static_cast<std::size_t>(y) * kWidth + x] = 0xFF000000u | clamp(r) << 16 | clamp(g) << 8 | clamp(b);
      }
    return pixels;
  }();
  return picture;
}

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
  HRESULT (*setter)(EffectRenderer&);
  const char* anchor;
  AVPixelFormat anchorFormat;
};

constexpr float kAspect = static_cast<float>(kWidth) / kHeight;
constexpr char kPerspective[] =
    "perspective=x0=24:y0=12:x1=700:y1=0:x2=0:y2=576:x3=720:y3=556:interpolation=linear";
constexpr char kPosterize[] =
    "convolution=0m='0 1 0 1 1 1 0 1 0':1m='0 1 0 1 1 1 0 1 0':2m='0 1 0 1 1 1 0 1 0':0rdiv=0.2:1rdiv=0.2:2rdiv=0.2,"
    "lutrgb=r='min(255\\,(floor(val/32)+1)*32)':g='min(255\\,(floor(val/32)+1)*32)':b='min(255\\,(floor(val/32)+1)*32)'";

const Technique kTechniques[] = {
    {"ripplewave", false, [](EffectRenderer& r) { return r.SetRippleWaveParams(kAspect, 0.4f, 0.5f, -0.3f); },
     kPerspective, AV_PIX_FMT_GBRP},
    {"manyripplewaves", false,
     [](EffectRenderer& r) { return r.SetManyRippleWavesParams(kAspect, 0.3f, 0.2f, 0.1f, 1.6f, 0.5f, 0.4f, 8, 1, 4); },
     kPerspective, AV_PIX_FMT_GBRP},
    {"flagflutter", false, [](EffectRenderer& r) { return r.SetFlagFlutterParams(kAspect, 0.4f); }, kPerspective,
     AV_PIX_FMT_GBRP},
    {"shapewarp", false, [](EffectRenderer& r) { return r.SetShapeWarpParams(kAspect, 0.4f, 0.7f); }, kPerspective,
     AV_PIX_FMT_GBRP},
    {"edgedetect", false, [](EffectRenderer& r) { return r.SetFilterParams(kWidth, kHeight, 0.5f, 1); }, "sobel",
     AV_PIX_FMT_GBRP},
    {"sepiatone", false, [](EffectRenderer& r) { return r.SetFilterParams(kWidth, kHeight, 0.5f, 1); },
     "colorchannelmixer=rr=0.393:rg=0.769:rb=0.189:gr=0.349:gg=0.686:gb=0.168:br=0.272:bg=0.534:bb=0.131",
     AV_PIX_FMT_BGRA},
    {"medianfilter", true, [](EffectRenderer& r) { return r.SetFilterParams(kWidth, kHeight, 0.5f, 1); },
     "median=radius=1,median=radius=1", AV_PIX_FMT_GBRP},
    {"posterize", true, [](EffectRenderer& r) { return r.SetFilterParams(kWidth, kHeight, 0.5f, 1); }, kPosterize,
     AV_PIX_FMT_GBRP},
};

void RenderTechnique(benchmark::State& state, const Technique& technique, platform::d3d9::RenderPath path) {
  EffectRenderer& renderer = Scene().renderer;
  platform::d3d9::SetRenderPath(path);
  const auto& picture = Picture();
  std::vector<std::uint32_t> out(picture.size());
  for (auto _ : state) {
    HRESULT hr = renderer.UploadFrame(picture.data(), kWidth, kHeight, std::addressof(renderer.VideoTexture()),
                                      "videoTexture");
    if (SUCCEEDED(hr)) hr = technique.setter(renderer);
    if (SUCCEEDED(hr))
      hr = technique.multiPass ? renderer.RenderMultiPass(technique.name)
                               : renderer.RenderSinglePass(technique.name, 214, 214, 222);
    if (SUCCEEDED(hr)) hr = renderer.ReadBackFrame(out.data(), kWidth, kHeight);
    if (FAILED(hr)) state.SkipWithError("the frame failed");
    benchmark::DoNotOptimize(out.data());
  }
  platform::d3d9::SetRenderPath(platform::d3d9::RenderPath::Fast);
}

// A libavfilter graph from a buffer source in `format` to a sink.
class FilterGraph {
 public:
  FilterGraph(AVPixelFormat format, const std::string& filters) : graph_(avfilter_graph_alloc()) {
    char arguments[160];
    std::snprintf(arguments, sizeof arguments, "video_size=%dx%d:pix_fmt=%d:time_base=1/25:pixel_aspect=1/1", kWidth,
                  kHeight, static_cast<int>(format));
    if (avfilter_graph_create_filter(&source_, avfilter_get_by_name("buffer"), "in", arguments, nullptr, graph_) < 0 ||
        avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph_) < 0)
      throw std::runtime_error("no buffer source or sink");
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    outputs->name = av_strdup("in");
    outputs->filter_ctx = source_;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = sink_;
    const int parsed = avfilter_graph_parse_ptr(graph_, filters.c_str(), &inputs, &outputs, nullptr);
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (parsed < 0 || avfilter_graph_config(graph_, nullptr) < 0) throw std::runtime_error("graph refused: " + filters);
    out_ = av_frame_alloc();
  }
  ~FilterGraph() {
    av_frame_free(&out_);
    avfilter_graph_free(&graph_);
  }
  FilterGraph(const FilterGraph&) = delete;
  FilterGraph& operator=(const FilterGraph&) = delete;

  // Whether the graph converts formats itself (it should not: the input is
  // already in a format the filters take).
  bool Converts() const {
    for (unsigned i = 0; i < graph_->nb_filters; ++i)
      if (std::string(graph_->filters[i]->filter->name) == "scale") return true;
    return false;
  }

  // The filtered frame, valid until the next run.
  const AVFrame* Run(AVFrame* input) {
    input->pts = pts_++;
    av_frame_unref(out_);
    if (av_buffersrc_add_frame_flags(source_, input, AV_BUFFERSRC_FLAG_KEEP_REF) < 0 ||
        av_buffersink_get_frame(sink_, out_) < 0)
      throw std::runtime_error("the graph gave no frame");
    return out_;
  }

 private:
  AVFilterGraph* graph_;
  AVFilterContext* source_ = nullptr;
  AVFilterContext* sink_ = nullptr;
  AVFrame* out_ = nullptr;
  std::int64_t pts_ = 0;
};

// The picture in `format`, converted by libavfilter.
AVFrame* PictureIn(AVPixelFormat format) {
  AVFrame* bgra = av_frame_alloc();
  bgra->format = AV_PIX_FMT_BGRA;
  bgra->width = kWidth;
  bgra->height = kHeight;
  av_frame_get_buffer(bgra, 0);
  const auto& picture = Picture();
  for (int y = 0; y < kHeight; ++y)
    std::memcpy(bgra->data[0] + static_cast<std::ptrdiff_t>(y) * bgra->linesize[0],
                &picture[static_cast<std::size_t>(y) * kWidth], kWidth * 4);
  FilterGraph convert(AV_PIX_FMT_BGRA, std::string("format=pix_fmts=") + (format == AV_PIX_FMT_BGRA ? "bgra" : "gbrp"));
  AVFrame* converted = av_frame_clone(convert.Run(bgra));
  av_frame_free(&bgra);
  return converted;
}

void RunAnchor(benchmark::State& state, const Technique& technique) {
  AVFrame* input = PictureIn(technique.anchorFormat);
  FilterGraph graph(technique.anchorFormat, technique.anchor);
  if (graph.Converts()) state.SkipWithError("the anchor's graph converts formats");
  for (auto _ : state) benchmark::DoNotOptimize(graph.Run(input));
  av_frame_free(&input);
}

// The effect transform with the module-wide state of the module's load step,
// the screen-saver guard on a registry file of its own.
void FieldModeFrame(benchmark::State& state) {
  const std::string registry = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                               "/shadework_bench_registry.reg";
  platform::registry::UseFile(registry);
  LoadShadework();
  {
    CComPtr<IGPUDrivenEffects> transform;
    GPUDrivenEffects::CreateInstance(&transform);
    platform::dxtrans::TransformDriver driver(transform);
    platform::dxtrans::Picture input{kWidth, kHeight, {}};
    for (std::uint32_t argb : Picture())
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
  const std::string registry = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                               "/shadework_bench_load.reg";
  platform::registry::UseFile(registry);
  for (auto _ : state) {
    HMODULE module = LoadLibraryA(ZORAL_SHADEWORK_MODULE);
    if (!module) state.SkipWithError("the module cannot be loaded");
    FreeLibrary(module);
  }
  platform::registry::UseFile("");
  std::remove(registry.c_str());
}

// Collects milliseconds per iteration by benchmark name for the closing table.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (!run.error_occurred && run.iterations > 0)
        milliseconds_[run.benchmark_name()] = run.real_accumulated_time * 1e3 / static_cast<double>(run.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintTable() const {
    auto at = [&](const std::string& name) {
      auto found = milliseconds_.find(name);
      return found == milliseconds_.end() ? -1.0 : found->second;
    };
    std::printf("\n%-16s %12s %14s %12s %10s\n", "technique", "fast ms", "reference ms", "anchor ms", "fast/anchor");
    for (const Technique& t : kTechniques) {
      const double fast = at(std::string("fast/") + t.name), anchor = at(std::string("anchor/") + t.name);
      std::printf("%-16s %12.2f %14.2f %12.2f %10.2f\n", t.name, fast, at(std::string("reference/") + t.name), anchor,
                  anchor > 0 ? fast / anchor : 0.0);
    }
    std::printf("%-16s %12.2f\n", "field frame", at("transform/field_frame"));
    std::printf("%-16s %12.2f\n", "load+unload", at("module/load_unload"));
  }

 private:
  std::map<std::string, double> milliseconds_;
};

}  // namespace

int main(int argc, char** argv) {
  for (const Technique& t : kTechniques) {
    benchmark::RegisterBenchmark((std::string("fast/") + t.name).c_str(), [&t](benchmark::State& s) {
      RenderTechnique(s, t, platform::d3d9::RenderPath::Fast);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("reference/") + t.name).c_str(), [&t](benchmark::State& s) {
      RenderTechnique(s, t, platform::d3d9::RenderPath::Reference);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("anchor/") + t.name).c_str(),
                                 [&t](benchmark::State& s) { RunAnchor(s, t); })
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("transform/field_frame", FieldModeFrame)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("module/load_unload", LoadAndUnload)->Unit(benchmark::kMillisecond);

  benchmark::Initialize(&argc, argv);
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintTable();
  benchmark::Shutdown();
  return 0;
}
