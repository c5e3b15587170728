#pragma once
// What shadework_bench's effect and transition rows share: the generated
// pictures, libavfilter graphs with one or more buffer sources, the pictures
// converted for them, and the table of milliseconds collected from the run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavutil/frame.h>
}

namespace shadework_bench {

// The frame size of every row: 720 × 576 unless main sets another
// (--frame=WxH) before any picture is made.
inline int frameWidth = 720, frameHeight = 576;
inline float Aspect() { return static_cast<float>(frameWidth) / static_cast<float>(frameHeight); }

// How far frame `n` of a row moves its progress on: every other frame by a
// thousandth, as the frames of a movie move it on, so that whatever the
// renderer keeps from a frame for the next is kept only where the frame does
// not depend on the progress; the work per frame stays that of one progress.
inline float FrameStep(int n) { return n % 2 ? 1e-3f : 0.0f; }

// 32-bit pixels (0xAARRGGBB) of a generated picture, the same on every run.
// Picture A: gradients, hard edges (squares and a disc) and noise; picture B:
// stripes and rings of other colours with noise.
const std::vector<std::uint32_t>& PictureA();
const std::vector<std::uint32_t>& PictureB();

// A libavfilter graph from `inputs` buffer sources ([in0], [in1] ...) of
// frameWidth × frameHeight frames in `format` to a sink.
class FilterGraph {
 public:
  FilterGraph(AVPixelFormat format, const std::string& filters, int inputs = 1);
  ~FilterGraph();
  FilterGraph(const FilterGraph&) = delete;
  FilterGraph& operator=(const FilterGraph&) = delete;

  // Whether the graph converts formats itself (it should not: the inputs are
  // already in a format the filters take).
  bool Converts() const;
  // One frame on each source (kept: the caller's frames stay theirs), then
  // the next filtered frame, valid until the next run.
  const AVFrame* Run(std::span<AVFrame* const> inputs);

 private:
  AVFilterGraph* graph_;
  std::vector<AVFilterContext*> sources_;
  AVFilterContext* sink_ = nullptr;
  AVFrame* out_ = nullptr;
  std::int64_t pts_ = 0;
};

// The picture in `format` (BGRA, or GBRP: planar RGB), converted by
// libavfilter; the caller frees it with av_frame_free.
AVFrame* PictureIn(const std::vector<std::uint32_t>& picture, AVPixelFormat format);

// The three benchmarks of one row: fast/NAME and reference/NAME render on
// that path of the device, anchor/NAME runs the libavfilter anchor.
using RenderOnPath = std::function<void(benchmark::State&, bool fast)>;
void RegisterRow(const std::string& name, RenderOnPath render, std::function<void(benchmark::State&)> anchor);

// A file of the benchmark's own in the temporary folder.
std::string TemporaryFile(const char* name);

// Collects milliseconds per iteration by benchmark name for the closing tables.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  // -1 for a benchmark that did not run.
  double Milliseconds(const std::string& name) const;
  // One row: fast, reference and anchor milliseconds of `name`, and the ratio.
  void PrintRow(const std::string& name) const;
  static void PrintHeading(const char* what);

 private:
  std::map<std::string, double> milliseconds_;
};

}  // namespace shadework_bench
