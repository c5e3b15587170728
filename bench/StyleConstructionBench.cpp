// One whole movie through COM for each of the six styles, as make_movie drives
// it: the style's module registered in a private registry file, then
// Initialize, UpdateStyleData, GetDurations, ConstructZoral, SetTimelineFormat
// and ProcessZoralTimeLine for the preview and for saving. On the example (six
// videos, four pictures, a three-minute song), on a generated hour of video
// with sixteen pictures and a four-minute song, on ten such hours with a
// 20-minute song, and on archives of 250, 1000 and 4000 copies of a 42 s clip
// without analysis (3 to 47 hours) for a minute of movie. The benchmarks are
// named BM_StyleMovie/KidsN/example, .../hour, .../ten-hours and
// .../lean-250, .../lean-1000, .../lean-4000.
//
// Reported per movie: the process's CPU time (all threads; each movie's host
// and style object are made and dropped outside the timing), the peak resident
// memory of the run (the kernel's mark, reset before it) and its rise over
// what the process held before, and the FNV-1a hash of the saved timeline as
// XTL with the build's folders replaced as in the golden timeline, which a
// speed-up must not change. The example's hash is held to that of the style's
// golden timeline, styles/PlaysetN/tests/example.xtl: a movie that differs
// from it is reported as an error. One core, one benchmark a process:
//   taskset -c 0 build/release/bench/style_construction_bench --benchmark_filter=Kids4/hour
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "host/MediaDescription.h"
#include "host/TestHost.h"
#include "host/tools/make_movie/StyleChoice.h"
#include "host/tools/make_movie/StyleServer.h"
#include "platform/atl/atl.h"
#include "platform/des/Xtl.h"
#include "platform/host/style.h"
#include "platform/registry/registry.h"

namespace {

namespace fs = std::filesystem;

// Playset1 to Playset6 as this build makes them; empty where a module is not built.
constexpr const char* kBuiltModules[] = {
#include "BuiltModules.inc"
};
static_assert(std::size(kBuiltModules) == make_movie::kStyleModules);

make_movie::BuiltModules ThisBuild() {
  make_movie::BuiltModules modules;
  for (std::size_t i = 0; i < modules.size(); ++i) modules[i] = kBuiltModules[i];
  return modules;
}

// The private registry file, in a folder of this run, with the style KidsN's
// module in it.
class RegisteredStyle {
 public:
  explicit RegisteredStyle(int n)
      : folder_(fs::temp_directory_path() /
                ("style_construction_bench." + std::to_string(getpid()) + "." + std::to_string(n))) {
    fs::create_directories(folder_);
    platform::registry::UseFile((folder_ / "registry.reg").string());
    try {
      const make_movie::StyleChoice choice = make_movie::ChooseStyle("Kids" + std::to_string(n), ThisBuild());
      const make_movie::StyleClasses classes = make_movie::RegisterStyle(choice);
      clsid_ = classes.style;
      module_ = classes.module;
    } catch (const std::exception& failure) {
      error_ = failure.what();
    }
  }
  ~RegisteredStyle() {
    platform::registry::UseFile("");
    fs::remove_all(folder_);
  }
  RegisteredStyle(const RegisteredStyle&) = delete;
  RegisteredStyle& operator=(const RegisteredStyle&) = delete;

  const CLSID& Style() const { return clsid_; }
  const fs::path& Module() const { return module_; }
  // Why the style could not be registered; empty when it is.
  const std::string& Error() const { return error_; }

 private:
  fs::path folder_;
  CLSID clsid_{};
  fs::path module_;
  std::string error_;
};

// The kernel's peak resident set of this process: reset to what it holds now,
// and read in bytes.
void ResetResidentPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
std::uint64_t StatusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(field + ":")) return std::strtoull(line.c_str() + field.size() + 1, nullptr, 10) * 1024;
  return 0;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// FNV-1a, 64 bits.
std::uint64_t Hash(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

std::string HashText(std::uint64_t hash) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// One movie in the host's calling order: its saved timeline, null when a call
// fails.
ATL::CComPtr<IAMTimeline> MakeMovie(IZRStyle& style, IZRAppInfo* appInfo) {
  // The generator's start state, as in a fresh host process.
  std::srand(1);
  float minimum = 0, maximum = 0, length = 0;
  LONG preview = 1, saving = 0;
  ATL::CComPtr<IAMTimeline> previewed, saved;
  if (style.Initialize() != S_OK || style.UpdateStyleData(appInfo) != S_OK ||
      style.GetDurations(&minimum, &maximum, &length) != S_OK || style.ConstructZoral(appInfo, nullptr) != S_OK ||
      style.SetTimelineFormat(ZR_VIDEO_FORMAT{0, 25, 24, 720, 576, 0, 1, 0, 0}, ZR_AUDIO_FORMAT{44100, 2, 16}) != S_OK ||
      style.ProcessZoralTimeLine(appInfo, &previewed, &preview) != S_OK)
    return {};
  previewed.Release();
  if (style.ProcessZoralTimeLine(appInfo, &saved, &saving) != S_OK) return {};
  return saved;
}

// The hash of the saved timeline as XTL, with the build's folders replaced as
// in the golden timeline.
std::uint64_t TimelineHash(IAMTimeline* saved, const fs::path& module, const char* mediaFolder) {
  std::string xtl = platform::des::WriteXtl(saved);
  ReplaceAll(xtl, fs::path(module).replace_extension().string(), "@STYLE_FOLDER@");
  ReplaceAll(xtl, fs::absolute(mediaFolder).lexically_normal().string(), "@MEDIA_FOLDER@");
  return Hash(xtl);
}

// The hash of the style's golden timeline of the example; empty when it
// cannot be read.
std::string GoldenHash(int n) {
  std::ifstream file(std::string(ZORAL_STYLES_FOLDER) + "/Playset" + std::to_string(n) + "/tests/example.xtl",
                     std::ios::binary);
  if (!file) return {};
  std::ostringstream text;
  text << file.rdbuf();
  return HashText(Hash(text.str()));
}

// A host serving the description and a new style object. The test host keeps
// every object it hands out until it goes, so each movie has a host of its own
// and the memory of earlier movies does not add up. The module keeps the
// host's objects module-wide until it unloads, so it unloads before the host
// goes.
struct Session {
  Session(const host::MediaDescription& media, const CLSID& clsid) : host(media) {
    style.CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER);
  }
  ~Session() {
    style.Release();
    CoFreeUnusedLibraries();
  }

  host::TestHost host;
  ATL::CComPtr<IZRStyle> style;
};

// The media a movie is made of; the example's movie has a golden timeline.
struct Media {
  const char* name;
  const char* description;
  const char* folder;
  bool golden;
};

void BM_StyleMovie(benchmark::State& state, int n, Media source) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  {
    RegisteredStyle registered(n);
    host::MediaDescription media;
    try {
      media = host::LoadMediaDescription(source.description, source.folder);
    } catch (const std::exception& failure) {
      // The generated media are written by the target `benchmarks`.
      state.SkipWithError((std::string(source.description) + ": " + failure.what()).c_str());
    }
    if (!registered.Error().empty()) state.SkipWithError(registered.Error().c_str());
    ATL::CComPtr<IAMTimeline> saved;
    const std::uint64_t before = StatusBytes("VmRSS");
    ResetResidentPeak();
    for (auto _ : state) {
      state.PauseTiming();
      saved.Release();
      auto session = std::make_unique<Session>(media, registered.Style());
      state.ResumeTiming();
      if (!session->style) {
        state.SkipWithError(("Kids" + std::to_string(n) + " cannot be created").c_str());
        break;
      }
      saved = MakeMovie(*session->style, session->host.AppInfo());
      state.PauseTiming();
      session.reset();
      state.ResumeTiming();
      if (!saved) {
        state.SkipWithError("the movie was not made");
        break;
      }
    }
    const std::uint64_t peak = StatusBytes("VmHWM");
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["peak_rise_MB"] = static_cast<double>(peak - std::min(peak, before)) / 1e6;
    if (saved) {
      const std::string hash = HashText(TimelineHash(saved, registered.Module(), source.folder));
      state.SetLabel("xtl " + hash);
      if (const std::string golden = source.golden ? GoldenHash(n) : hash; hash != golden)
        state.SkipWithError(("the movie is not styles/Playset" + std::to_string(n) + "/tests/example.xtl: xtl " +
                             hash + ", golden " + golden)
                                .c_str());
    }
  }
  CoUninitialize();
}

// Every style on every media.
[[maybe_unused]] const bool kRegistered = [] {
  const Media sources[] = {{"example", ZORAL_EXAMPLE_DESCRIPTION, ZORAL_EXAMPLE_MEDIA, true},
                           {"hour", ZORAL_BENCH_MEDIA "/hour.json", ZORAL_BENCH_MEDIA, false},
                           {"ten-hours", ZORAL_BENCH_MEDIA "/ten-hours.json", ZORAL_BENCH_MEDIA, false},
                           {"lean-250", ZORAL_BENCH_MEDIA "/lean-250.json", ZORAL_BENCH_MEDIA, false},
                           {"lean-1000", ZORAL_BENCH_MEDIA "/lean-1000.json", ZORAL_BENCH_MEDIA, false},
                           {"lean-4000", ZORAL_BENCH_MEDIA "/lean-4000.json", ZORAL_BENCH_MEDIA, false}};
  for (int n = 1; n <= make_movie::kStyleModules; ++n)
    for (const Media& source : sources)
      benchmark::RegisterBenchmark(("BM_StyleMovie/Kids" + std::to_string(n) + "/" + source.name).c_str(),
                                   BM_StyleMovie, n, source)
          ->Unit(benchmark::kMillisecond)
          ->MeasureProcessCPUTime();
  return true;
}();

}  // namespace
