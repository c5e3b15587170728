// shadework_bench: the pictures, libavfilter graphs and the closing table.
#include "bench/shadework_bench_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

namespace shadework_bench {
namespace {

// Noise from a linear congruential generator, -8 .. 7.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed) {}
  int Next() {
    state_ = state_ * 1664525u + 1013904223u;
    // The top four bits, 0 .. 15, less 8: top bits 1111 give 15 − 8 = 7.
    return static_cast<int>(state_ >> 28) - 8;
  }

 private:
  std::uint32_t state_;
};

template <class Colour>
std::vector<std::uint32_t> Generate(std::uint32_t seed, Colour colour) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(frameWidth) * frameHeight);
  Noise noise(seed);
  for (int y = 0; y < frameHeight; ++y)
    for (int x = 0; x < frameWidth; ++x) {
      int r, g, b;
      colour(x, y, r, g, b);
      const int n = noise.Next();
      // The pixel's one noise value shifts all three channels alike before the clamp: red 250 with
      // noise 7 gives 257, stored as 255.
      auto clamp = [&](int v) { return static_cast<std::uint32_t>(std::min(255, std::max(0, v + n))); };
      pixels[static_cast<std::size_t>(y) * frameWidth + x] = 0xFF000000u | clamp(r) << 16 | clamp(g) << 8 | clamp(b);
    }
  return pixels;
}

}  // namespace

const std::vector<std::uint32_t>& PictureA() {
  static const std::vector<std::uint32_t> picture = Generate(12345, [](int x, int y, int& r, int& g, int& b) {
    // Red rises left to right (254 at x = 719 of 720), green top to bottom; blue is 200 on
    // alternate 48-pixel squares.
    r = x * 255 / frameWidth, g = y * 255 / frameHeight, b = 96;
    if ((x / 48 + y / 48) % 2 == 0) b = 200;
    // The disc's centre and radius are in pixels, not scaled with --frame.
    if ((x - 360) * (x - 360) + (y - 288) * (y - 288) < 120 * 120) r = g = b = 230;
  });
  return picture;
}

const std::vector<std::uint32_t>& PictureB() {
  static const std::vector<std::uint32_t> picture = Generate(54321, [](int x, int y, int& r, int& g, int& b) {
    // Squared distance from (200, 400) in bands of 2000; each band's parity switches red between
    // 40 and 200.
    const int ring = ((x - 200) * (x - 200) + (y - 400) * (y - 400)) / 2000;
    r = 40 + (ring % 2) * 160, g = (x + y) % 64 < 32 ? 200 : 60, b = 255 - y * 255 / frameHeight;
  });
  return picture;
}

FilterGraph::FilterGraph(AVPixelFormat format, const std::string& filters, int inputs)
    : graph_(avfilter_graph_alloc()) {
  char arguments[160];
  // A millisecond a frame: xfade's longest transition (60 s) then lasts 60000 frames.
  std::snprintf(arguments, sizeof arguments,
                "video_size=%dx%d:pix_fmt=%d:time_base=1/1000:frame_rate=1000/1:pixel_aspect=1/1", frameWidth, frameHeight,
                static_cast<int>(format));
  if (avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph_) < 0)
    throw std::runtime_error("no buffer sink");
  AVFilterInOut* outputs = nullptr;
  // Sources are made from the last down and each is put at the front, so sources_ and the outputs
  // list both run in0, in1 …; Run feeds inputs[i] to sources_[i].
  for (int i = inputs - 1; i >= 0; --i) {
    const std::string name = "in" + std::to_string(i);
    AVFilterContext* source = nullptr;
    if (avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), name.c_str(), arguments, nullptr,
                                     graph_) < 0)
      throw std::runtime_error("no buffer source");
    sources_.insert(sources_.begin(), source);
    AVFilterInOut* output = avfilter_inout_alloc();
    output->name = av_strdup(name.c_str());
    output->filter_ctx = source;
    output->next = outputs;
    outputs = output;
  }
  AVFilterInOut* sinkInput = avfilter_inout_alloc();
  sinkInput->name = av_strdup("out");
  sinkInput->filter_ctx = sink_;
  // A single source gets its label here; strings for several inputs carry their own.
  const std::string labelled = (inputs == 1 ? "[in0]" : "") + filters;
  const int parsed = avfilter_graph_parse_ptr(graph_, labelled.c_str(), &sinkInput, &outputs, nullptr);
  // Parsing leaves in both lists only the entries it did not link; freeing them releases those.
  avfilter_inout_free(&sinkInput);
  avfilter_inout_free(&outputs);
  if (parsed < 0 || avfilter_graph_config(graph_, nullptr) < 0) throw std::runtime_error("graph refused: " + filters);
  out_ = av_frame_alloc();
}

FilterGraph::~FilterGraph() {
  av_frame_free(&out_);
  avfilter_graph_free(&graph_);
}

// A conversion that libavfilter inserts shows up as a filter named scale; a scale in the filter
// string counts too.
bool FilterGraph::Converts() const {
  for (unsigned i = 0; i < graph_->nb_filters; ++i)
    if (std::string(graph_->filters[i]->filter->name) == "scale") return true;
  return false;
}

const AVFrame* FilterGraph::Run(std::span<AVFrame* const> inputs) {
  // Drops the previous frame, so what Run returned is valid only until the next call.
  av_frame_unref(out_);
  // A filter of several inputs may want more than one frame of each first.
  for (int attempt = 0; attempt < 8; ++attempt) {
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      // Every source gets the same pts in an attempt, and pts_ keeps rising across runs, so
      // successive runs are successive milliseconds of xfade's transition.
      inputs[i]->pts = pts_;
      // KEEP_REF makes the source take its own reference, so the caller's frame can be fed again.
      if (av_buffersrc_add_frame_flags(sources_[i], inputs[i], AV_BUFFERSRC_FLAG_KEEP_REF) < 0)
        throw std::runtime_error("a source refused a frame");
    }
    ++pts_;
    const int got = av_buffersink_get_frame(sink_, out_);
    if (got >= 0) return out_;
    // Only EAGAIN earns another attempt; any other error, or eight attempts without output,
    // throws.
    if (got != AVERROR(EAGAIN)) break;
  }
  throw std::runtime_error("the graph gave no frame");
}

AVFrame* PictureIn(const std::vector<std::uint32_t>& picture, AVPixelFormat format) {
  AVFrame* bgra = av_frame_alloc();
  bgra->format = AV_PIX_FMT_BGRA;
  bgra->width = frameWidth;
  bgra->height = frameHeight;
  av_frame_get_buffer(bgra, 0);
  // With alignment 0, rows may be padded, so linesize can exceed width × 4; hence the copy row by
  // row.
  for (int y = 0; y < frameHeight; ++y)
    std::memcpy(bgra->data[0] + static_cast<std::ptrdiff_t>(y) * bgra->linesize[0],
                &picture[static_cast<std::size_t>(y) * frameWidth], frameWidth * 4);
  FilterGraph convert(AV_PIX_FMT_BGRA, std::string("format=pix_fmts=") + (format == AV_PIX_FMT_BGRA ? "bgra" : "gbrp"));
  AVFrame* inputs[] = {bgra};
  // Cloned because the converted frame belongs to convert's graph, which is freed when the
  // function returns.
  AVFrame* converted = av_frame_clone(convert.Run(inputs));
  av_frame_free(&bgra);
  return converted;
}

void RegisterRow(const std::string& name, RenderOnPath render, std::function<void(benchmark::State&)> anchor) {
  // These prefixes are the names PrintRow looks up.
  benchmark::RegisterBenchmark(("fast/" + name).c_str(), [render](benchmark::State& s) { render(s, true); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("reference/" + name).c_str(), [render](benchmark::State& s) { render(s, false); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("anchor/" + name).c_str(), anchor)->Unit(benchmark::kMillisecond);
}

std::string TemporaryFile(const char* name) {
  return std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/" + name;
}

void TableReporter::ReportRuns(const std::vector<Run>& runs) {
  // Errored and zero-iteration runs are skipped, so Milliseconds gives -1 for them; 0.5 s over 100
  // iterations stores 5 ms.
  for (const Run& run : runs)
    if (!run.error_occurred && run.iterations > 0)
      milliseconds_[run.benchmark_name()] = run.real_accumulated_time * 1e3 / static_cast<double>(run.iterations);
  ConsoleReporter::ReportRuns(runs);
}

double TableReporter::Milliseconds(const std::string& name) const {
  auto found = milliseconds_.find(name);
  return found == milliseconds_.end() ? -1.0 : found->second;
}

void TableReporter::PrintHeading(const char* what) {
  std::printf("\n%-16s %12s %14s %12s %10s\n", what, "fast ms", "reference ms", "anchor ms", "fast/anchor");
}

void TableReporter::PrintRow(const std::string& name) const {
  const double fast = Milliseconds("fast/" + name), anchor = Milliseconds("anchor/" + name);
  // The ratio is 0 where the anchor has no time; fast 2 ms beside an anchor's 8 ms gives 0.25.
  std::printf("%-16s %12.2f %14.2f %12.2f %10.2f\n", name.c_str(), fast, Milliseconds("reference/" + name), anchor,
              anchor > 0 ? fast / anchor : 0.0);
}

}  // namespace shadework_bench
