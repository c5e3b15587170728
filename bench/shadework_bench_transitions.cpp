// shadework_bench's transition rows: the transition renderer on one frame
// per transition (both uploads, the transition's setter, the render and the
// read-back, from picture A into picture B) on both render paths of the
// device, beside libavfilter's xfade with the nearest transition on the same
// two pictures, given in planar RGB (converted once, outside the timing) and
// timed per output frame over a transition of many frames.
#include "bench/shadework_bench_transitions.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "DXTEffectFilters/TransitionRenderer.h"
#include "bench/shadework_bench_support.h"
#include "platform/d3d9/D3DControl.h"
#include "platform/d3dx9/DdsFile.h"

namespace shadework_bench {
namespace {


// The transition renderer on a hidden window of its own, with the transition
// source this program carries, and a bump map of its own for the watery
// dissolve.
class TransitionScene {
 public:
  TransitionScene() : bumpMap(TemporaryFile("shadework_bench_bump.dds")) {
    if (FAILED(renderer.CreateHiddenWindow("zoral_D3DWINDOW_BENCH_TX")) || FAILED(renderer.Initialize(202, false)) ||
        !renderer.ShadersUsable())
      throw std::runtime_error("the transition renderer cannot be set up");
    platform::d3dx9::TextureImage bump{64, 64, true, {}};
    for (std::uint32_t i = 0; i < 64 * 64; ++i)
      for (std::uint8_t byte : {std::uint8_t{255}, static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i * 13),
                                std::uint8_t{255}})
        bump.pixels.push_back(byte);
    const auto bytes = platform::d3dx9::WriteDds(bump);
    std::FILE* file = std::fopen(bumpMap.c_str(), "wb");
    if (!file) throw std::runtime_error("the bump map cannot be written");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    renderer.RaiseBumpPending();  // loaded by the first watery dissolve, kept afterwards
  }
  ~TransitionScene() {
    renderer.ReleaseResources();
    renderer.ReleaseDeviceAndEffect(false);
    renderer.DestroyHiddenWindow();
    std::remove(bumpMap.c_str());
  }
  TransitionRenderer renderer;
  std::string bumpMap;
};

TransitionScene& Scene() {
  static TransitionScene scene;
  return scene;
}

struct Transition {
  const char* name;
  const char* technique;
  HRESULT (*setter)(TransitionScene&, float step);  // its progress moved on by `step` (FrameStep)
  const char* anchor;  // the xfade transition
};

const Transition kTransitions[] = {
    {"horizontal_flip", "flipTx", [](TransitionScene& s, float step) { return s.renderer.SetHorizontalFlipParams(0.3f + step, Aspect()); },
     "squeezeh"},
    {"vertical_flip", "flipTx", [](TransitionScene& s, float step) { return s.renderer.SetVerticalFlipParams(0.3f + step, Aspect()); },
     "squeezev"},
    {"ripple_dissolve", "ripple",
     [](TransitionScene& s, float step) {
       return s.renderer.SetRippleDissolveParams(0.4f + step, Aspect(), frameWidth, frameHeight, 0.3f, -0.2f, 0.5f);
     },
     "fade"},
    {"watery_dissolve", "waterydissolve",
     [](TransitionScene& s, float step) {
       return s.renderer.SetWateryDissolveParams(Aspect(), frameWidth, frameHeight, 1, 0.3f, 0.5f, 0.6f + step, s.bumpMap);
     },
     "fade"},
    {"ripple_wipe", "ripplewipe",
     [](TransitionScene& s, float step) {
       return s.renderer.SetRippleWipeParams(Aspect(), 0.35f + step, 0.2f, 0.1f, 1.6f, 0.5f, 0.4f, 8, 1, 4);
     },
     "circleopen"},
};

void RenderTransition(benchmark::State& state, const Transition& transition, bool fast) {
  TransitionScene& scene = Scene();
  TransitionRenderer& renderer = scene.renderer;
  platform::d3d9::SetRenderPath(fast ? platform::d3d9::RenderPath::Fast : platform::d3d9::RenderPath::Reference);
  const auto& a = PictureA();
  const auto& b = PictureB();
  std::vector<std::uint32_t> out(a.size());
  int frame = 0;
  for (auto _ : state) {
    HRESULT hr = renderer.UploadFrames(a.data(), frameWidth, frameHeight, std::addressof(renderer.TextureA()), "videoTextureA");
    if (SUCCEEDED(hr))
      hr = renderer.UploadFrames(b.data(), frameWidth, frameHeight, std::addressof(renderer.TextureB()), "videoTextureB");
    if (SUCCEEDED(hr)) hr = transition.setter(scene, FrameStep(frame++));
    if (SUCCEEDED(hr)) hr = renderer.RenderSinglePass(transition.technique, 214, 214, 222);
    if (SUCCEEDED(hr)) hr = renderer.ReadBackFrame(out.data(), frameWidth, frameHeight);
    if (FAILED(hr)) state.SkipWithError("the frame failed");
    benchmark::DoNotOptimize(out.data());
  }
  platform::d3d9::SetRenderPath(platform::d3d9::RenderPath::Fast);
}

// xfade over its longest transition, 60000 frames, so that every timed frame
// is a frame of the transition.
void RunXfade(benchmark::State& state, const Transition& transition) {
  AVFrame* inputs[] = {PictureIn(PictureA(), AV_PIX_FMT_GBRP), PictureIn(PictureB(), AV_PIX_FMT_GBRP)};
  FilterGraph graph(AV_PIX_FMT_GBRP,
                    std::string("[in0][in1]xfade=transition=") + transition.anchor + ":duration=60:offset=0", 2);
  if (graph.Converts()) state.SkipWithError("the anchor's graph converts formats");
  for (auto _ : state) benchmark::DoNotOptimize(graph.Run(inputs));
  for (AVFrame*& input : inputs) av_frame_free(&input);
}

}  // namespace

void RegisterTransitionBenchmarks() {
  for (const Transition& t : kTransitions)
    RegisterRow(
        t.name, [&t](benchmark::State& s, bool fast) { RenderTransition(s, t, fast); },
        [&t](benchmark::State& s) { RunXfade(s, t); });
}

void PrintTransitionTable(const TableReporter& reporter) {
  TableReporter::PrintHeading("transition");
  for (const Transition& t : kTransitions) reporter.PrintRow(t.name);
}

}  // namespace shadework_bench
