// One whole Kids2 movie through COM, as make_movie drives it: the module
// Playset2 registered in a private registry file, then Initialize,
// UpdateStyleData, GetDurations, ConstructZoral, SetTimelineFormat and
// ProcessZoralTimeLine for the preview and for saving. On the example (six
// videos, four pictures, a three-minute song) and on a generated hour of video
// with sixteen pictures and a four-minute song.
//
// Reported per movie: the process's CPU time (all threads; each movie's host
// and style object are made and dropped outside the timing), the peak resident
// memory of the run (the kernel's mark, reset before it) and its rise over
// what the process held before, and the FNV-1a hash of the saved timeline as
// XTL with the build's folders replaced as in the golden timeline, which a
// speed-up must not change (the example's is the hash of
// styles/Playset2/tests/example.xtl). One core, one benchmark a process:
//   taskset -c 0 build/release/bench/kids2_construction_bench --benchmark_filter=hour
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "host/MediaDescription.h"
#include "host/TestHost.h"
#include "host/tools/make_movie/StyleServer.h"
#include "platform/atl/atl.h"
#include "platform/des/Xtl.h"
#include "platform/host/style.h"
#include "platform/registry/registry.h"

namespace {

namespace fs = std::filesystem;

// The private registry file, in a folder of this run, with Playset2 in it.
class RegisteredPlayset2 {
 public:
  RegisteredPlayset2() : folder_(fs::temp_directory_path() / ("kids2_construction_bench." + std::to_string(getpid()))) {
    fs::create_directories(folder_);
    platform::registry::UseFile((folder_ / "registry.reg").string());
    try {
      clsid_ = make_movie::RegisterStyle({"Kids2", "Playset2.Kids2", ZORAL_PLAYSET2}).style;
    } catch (const std::exception& failure) {
      error_ = failure.what();
    }
  }
  ~RegisteredPlayset2() {
    platform::registry::UseFile("");
    fs::remove_all(folder_);
  }
  RegisteredPlayset2(const RegisteredPlayset2&) = delete;
  RegisteredPlayset2& operator=(const RegisteredPlayset2&) = delete;

  const CLSID& Style() const { return clsid_; }
  // Why Playset2 could not be registered; empty when it is.
  const std::string& Error() const { return error_; }

 private:
  fs::path folder_;
  CLSID clsid_{};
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
std::string TimelineHash(IAMTimeline* saved, const char* mediaFolder) {
  std::string xtl = platform::des::WriteXtl(saved);
  ReplaceAll(xtl, fs::path(ZORAL_PLAYSET2).replace_extension().string(), "@STYLE_FOLDER@");
  ReplaceAll(xtl, fs::absolute(mediaFolder).lexically_normal().string(), "@MEDIA_FOLDER@");
  char text[40];
  std::snprintf(text, sizeof text, "xtl %016llx", static_cast<unsigned long long>(Hash(xtl)));
  return text;
}

// A host serving the description and a new Kids2 object. The test host keeps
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

void BM_Kids2Movie(benchmark::State& state, const char* description, const char* mediaFolder) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  {
    RegisteredPlayset2 registered;
    host::MediaDescription media;
    try {
      media = host::LoadMediaDescription(description, mediaFolder);
    } catch (const std::exception& failure) {
      // The hour's media are written by the target `benchmarks`.
      state.SkipWithError((std::string(description) + ": " + failure.what()).c_str());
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
        state.SkipWithError("Playset2.Kids2 cannot be created");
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
    if (saved) state.SetLabel(TimelineHash(saved, mediaFolder));
  }
  CoUninitialize();
}

BENCHMARK_CAPTURE(BM_Kids2Movie, example, ZORAL_EXAMPLE_DESCRIPTION, ZORAL_EXAMPLE_MEDIA)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_Kids2Movie, hour, ZORAL_HOUR_DESCRIPTION, ZORAL_HOUR_MEDIA)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace
