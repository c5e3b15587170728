// The duration look-ups of one construction: 23 overlay animations, each with
// three frame-sized element pictures, measured by the duration-only read and
// by the full read it replaces. Each reports the pictures it decoded. Then one
// long animation, a root track of 400,000 keyframes (8.8 MB), read both ways:
// the time and the peak heap of a look-up.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/HeapPeak.h"
#include "engine/moo/MooDuration.h"
#include "platform/gdiplus/DecodeCount.h"
#include "platform/gdiplus/testing/StartedGdiplus.h"
#include "tests/fixtures/ElementPictures.h"
#include "tests/fixtures/MooFiles.h"

namespace {

namespace moo = testing_support::moo;

// Each count in this file follows from it: 23 folder entries, three element pictures each, 69
// picture files in all.
constexpr int kAnimations = 23;

// A style folder of 23 animations "001" to "023".
class StyleFolder {
 public:
  // The folder name carries the process id, so two benchmark processes running at once write to
  // different folders.
  StyleFolder() : path_(std::filesystem::temp_directory_path() / ("moo_bench." + std::to_string(getpid()))) {
    std::filesystem::create_directories(path_);
    // Element 2 of every animation gets the placeholder picture and elements 1 and 3 the plain
    // one. Both are 720 x 576 and encoded once here, then written for each animation.
    const std::uint32_t ids[] = {1, 2, 3};
    const auto plain = moo::EncodeElementPng(moo::PlainPicture(720, 576));
    const auto placeholder = moo::EncodeElementPng(moo::PlaceholderPicture("MASKED-VIDEO-A", 720, 576));
    for (int i = 1; i <= kAnimations; ++i) {
      // Zero-pads the index to three digits: 7 gives "007.moo" and 23 gives "023.moo". The padding
      // is only right up to 99.
      const std::string name = (i < 10 ? "00" : "0") + std::to_string(i) + ".moo";
      // The first argument grows by 1/8 per file: 1.125 for 001 up to 3.875 for 023.
      moo::Write(path_ / name, moo::Animation(1.0 + i / 8.0, ids));
      for (std::uint32_t id : ids) moo::WriteElementPicture(path_, name, id, id == 2 ? placeholder : plain);
      // The UTF-16 name is widened byte by byte, which holds only because every name here is ASCII
      // digits and ".moo".
      names_.push_back(std::u16string(name.begin(), name.end()));
    }
    // The look-ups take folder and name separately, so the folder keeps its trailing slash.
    folder_ = platform::testing::WidePath(path_) + u"/";
  }

  ~StyleFolder() { std::filesystem::remove_all(path_); }

  const std::u16string& folder() const { return folder_; }
  const std::vector<std::u16string>& names() const { return names_; }

 private:
  std::filesystem::path path_;
  std::u16string folder_;
  std::vector<std::u16string> names_;
};

// This function-local static is built on the first call and shared by both folder benchmarks. Its
// destructor removes the files at program exit.
const StyleFolder& Folder() {
  static const StyleFolder folder;
  return folder;
}

// The read function is a template argument, so the duration-only read and the full read run
// through the same loop.
template <float (*Duration)(const std::u16string&, const std::u16string&)>
void LookUpAll(benchmark::State& state) {
  const StyleFolder& folder = Folder();
  // The sequencer's host keeps GDI+ started around a construction.
  platform::testing::StartedGdiplus gdiplus;
  // The counter is read once before the loop. Its rise divided by the iteration count gives the
  // pictures decoded per pass over all 23 animations.
  const std::uint64_t decodedBefore = platform::gdiplus::PicturesDecoded();
  for (auto _ : state) {
    float total = 0;
    // Summing the durations and passing the total to DoNotOptimize keeps the look-ups from being
    // optimised away.
    for (const std::u16string& name : folder.names()) total += Duration(folder.folder(), name);
    benchmark::DoNotOptimize(total);
  }
  state.counters["decoded/iter"] =
      benchmark::Counter(static_cast<double>(platform::gdiplus::PicturesDecoded() - decodedBefore) /
                         static_cast<double>(state.iterations()));
}

void BM_MooDuration23(benchmark::State& state) { LookUpAll<MooDuration>(state); }
void BM_MooDurationFullRead23(benchmark::State& state) { LookUpAll<MooDurationFullRead>(state); }

BENCHMARK(BM_MooDuration23)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MooDurationFullRead23)->Unit(benchmark::kMillisecond);

constexpr std::uint32_t kLongKeyframes = 400000;

// "long.moo": a root track of kLongKeyframes keyframes without sub-records.
class LongAnimation {
 public:
  LongAnimation() : path_(std::filesystem::temp_directory_path() / ("moo_bench_long." + std::to_string(getpid()))) {
    std::filesystem::create_directories(path_);
    moo::Track root;
    // With 25 keyframes a second, the end is 400000 / 25 = 16000 and the last keyframe sits at
    // 15999.96.
    root.end = kLongKeyframes / 25.0;
    root.keyframes.resize(kLongKeyframes);
    for (std::uint32_t i = 0; i < kLongKeyframes; ++i) root.keyframes[i].time = i / 25.0;
    moo::Write(path_ / "long.moo", moo::File{moo::kSignature, std::nullopt, {moo::Record::Of(std::move(root))}});
    folder_ = platform::testing::WidePath(path_) + u"/";
  }
  ~LongAnimation() { std::filesystem::remove_all(path_); }

  const std::u16string& folder() const { return folder_; }

 private:
  std::filesystem::path path_;
  std::u16string folder_;
};

template <float (*Duration)(const std::u16string&, const std::u16string&)>
void LookUpLong(benchmark::State& state) {
  // A static in a template gives one LongAnimation per instantiation, each written on its
  // benchmark's first run.
  static const LongAnimation animation;
  platform::testing::StartedGdiplus gdiplus;
  std::size_t peak = 0;
  for (auto _ : state) {
    // The peak is reset before every look-up and the largest over all iterations is kept, so the
    // counter is the worst single look-up.
    bench::ResetHeapPeak();
    benchmark::DoNotOptimize(Duration(animation.folder(), u"long.moo"));
    peak = std::max(peak, bench::HeapPeakSinceReset());
  }
  // Bytes divided by 1 << 20 give MiB.
  state.counters["heap_MB"] = static_cast<double>(peak) / (1 << 20);
}

void BM_MooDurationLong(benchmark::State& state) { LookUpLong<MooDuration>(state); }
void BM_MooDurationFullReadLong(benchmark::State& state) { LookUpLong<MooDurationFullRead>(state); }

BENCHMARK(BM_MooDurationLong)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MooDurationFullReadLong)->Unit(benchmark::kMillisecond);

}  // namespace
