// One whole construction of the example media by a test style whose compositor
// hook lays 23 generated overlay animations (three frame-sized element pictures
// each) with a MooSequencer. Reports the pictures decoded per construction and
// the time the sequencer's 23 duration look-ups took together.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/ProgressState.h"
#include "engine/effects/testing/OverlayStyle.h"
#include "host/TestHost.h"
#include "platform/gdiplus/DecodeCount.h"
#include "platform/registry/registry.h"

namespace {

// A private folder with the overlay animations and the registry file.
class BenchFolder {
 public:
  BenchFolder()
      : path_(std::filesystem::temp_directory_path() / ("construction_bench." + std::to_string(getpid()))) {
    testing_support::WriteOverlayFolder(path_ / "style");
    platform::registry::UseFile((path_ / "registry.reg").string());
  }
  ~BenchFolder() {
    platform::registry::UseFile("");
    std::filesystem::remove_all(path_);
  }
  std::u16string Overlays() const { return testing_support::OverlayFolderText(path_ / "style"); }

 private:
  std::filesystem::path path_;
};

void BM_ConstructExampleWithOverlays(benchmark::State& state) {
  CoInitialize(nullptr);
  {
    BenchFolder folder;
    host::TestHost host(ZORAL_EXAMPLE_DESCRIPTION, ZORAL_EXAMPLE_MEDIA);
    ATL::CComObject<testing_support::OverlayStyle>* impl = nullptr;
    ATL::CComObject<testing_support::OverlayStyle>::CreateInstance(&impl);
    ATL::CComPtr<IZRStyle> style(impl);
    impl->overlayFolder = folder.Overlays();
    style->Initialize();
    style->UpdateStyleData(host.AppInfo());

    double lookUpSeconds = 0;
    std::uint64_t lookUpDecodes = 0, placed = 0;
    const std::uint64_t decodedBefore = platform::gdiplus::PicturesDecoded();
    for (auto _ : state) {
      ProgressState::Module().ResetForTesting();
      if (style->ConstructZoral(host.AppInfo(), nullptr) != S_OK) state.SkipWithError("construction failed");
      lookUpSeconds += impl->overlays.lookUpSeconds;
      lookUpDecodes += impl->overlays.lookUpDecodes;
      placed += impl->overlays.placed;
    }
    const auto perIteration = [&](double total) {
      return benchmark::Counter(total / static_cast<double>(state.iterations()));
    };
    state.counters["decoded/iter"] =
        perIteration(static_cast<double>(platform::gdiplus::PicturesDecoded() - decodedBefore));
    state.counters["lookups_ms/iter"] = perIteration(lookUpSeconds * 1e3);
    state.counters["lookup_decodes/iter"] = perIteration(static_cast<double>(lookUpDecodes));
    state.counters["overlays/iter"] = perIteration(static_cast<double>(placed));
    style.Release();
    SetHostFactory({});
  }
  CoUninitialize();
}

BENCHMARK(BM_ConstructExampleWithOverlays)->Unit(benchmark::kMillisecond);

}  // namespace
