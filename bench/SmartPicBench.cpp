// The picture choice over 200 generated photos (800 x 600 JPEG files of
// coloured blocks): a whole Select with a fresh object (every picture decoded
// and analysed, then the choice), three Selects of one construction's passes
// on one object (each picture decoded once), and the choice alone, fast and
// as stated, on the pictures' analyses.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/construct/SmartPic.h"
#include "tests/fixtures/PictureFiles.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Picture;
using testing_support::Rgba;

constexpr int kPictureCount = 200;

// Blocks of 100 x 100 pixels in colours drawn around a tint of the picture's own.
Picture Photo(int index) {
  std::mt19937 random(static_cast<unsigned>(index) * 7919u + 1u);
  std::uniform_int_distribution<int> channel(0, 255), shade(-60, 60);
  const Rgba tint{static_cast<std::uint8_t>(channel(random)), static_cast<std::uint8_t>(channel(random)),
                  static_cast<std::uint8_t>(channel(random))};
  const auto around = [&](std::uint8_t value) {
    return static_cast<std::uint8_t>(std::clamp(value + shade(random), 0, 255));
  };
  Picture picture(800, 600);
  for (int by = 0; by < 6; ++by) {
    for (int bx = 0; bx < 8; ++bx) {
      const Rgba colour{around(tint.r), around(tint.g), around(tint.b)};
      for (int y = by * 100; y < (by + 1) * 100; ++y)
        for (int x = bx * 100; x < (bx + 1) * 100; ++x) picture.at(x, y) = colour;
    }
  }
  return picture;
}

// The pictures, written once per run and removed at its end.
struct Pictures {
  fs::path folder = fs::temp_directory_path() / ("smartpic_bench_" + std::to_string(getpid()));
  std::vector<SmartPic::PictureRecord> records;
  std::vector<SmartPic::Analysis> analyses;

  Pictures() {
    fs::create_directories(folder);
    for (int i = 0; i < kPictureCount; ++i) {
      const fs::path file = folder / ("photo" + std::to_string(i) + ".jpg");
      testing_support::WriteJpeg(file, Photo(i), {.quality = 85});
      records.push_back({file.string(), i});
    }
    SmartPic smartPic;
    for (const auto& record : records) analyses.push_back(smartPic.Analyse(record, nullptr));
    for (std::int32_t count : {20, 100, 180}) {
      if (SmartPic::Choose(analyses, count) != SmartPic::ChooseReference(analyses, count)) {
        std::fprintf(stderr, "the fast choice of %d differs from the reference\n", count);
        std::abort();
      }
    }
  }
  ~Pictures() { fs::remove_all(folder); }
};

const Pictures& ThePictures() {
  static const Pictures pictures;
  return pictures;
}

void BM_SelectWithAFreshObject(benchmark::State& state) {
  const Pictures& pictures = ThePictures();
  std::vector<std::int32_t> chosen;
  for (auto _ : state) {
    SmartPic smartPic;
    smartPic.Select(chosen, static_cast<std::int32_t>(state.range(0)), pictures.records, nullptr);
    benchmark::DoNotOptimize(chosen.data());
  }
}
BENCHMARK(BM_SelectWithAFreshObject)->Arg(20)->Arg(100)->Arg(180)->Unit(benchmark::kMillisecond);

void BM_SelectOnThreePasses(benchmark::State& state) {
  const Pictures& pictures = ThePictures();
  std::vector<std::int32_t> chosen;
  for (auto _ : state) {
    SmartPic smartPic;
    for (int pass = 0; pass < 3; ++pass) {
      smartPic.Select(chosen, 100, pictures.records, nullptr);
      benchmark::DoNotOptimize(chosen.data());
    }
  }
}
BENCHMARK(BM_SelectOnThreePasses)->Unit(benchmark::kMillisecond);

void BM_Choose(benchmark::State& state) {
  const Pictures& pictures = ThePictures();
  for (auto _ : state)
    benchmark::DoNotOptimize(SmartPic::Choose(pictures.analyses, static_cast<std::int32_t>(state.range(0))));
}
BENCHMARK(BM_Choose)->Arg(20)->Arg(100)->Arg(180)->Unit(benchmark::kMicrosecond);

void BM_ChooseReference(benchmark::State& state) {
  const Pictures& pictures = ThePictures();
  for (auto _ : state)
    benchmark::DoNotOptimize(SmartPic::ChooseReference(pictures.analyses, static_cast<std::int32_t>(state.range(0))));
}
BENCHMARK(BM_ChooseReference)->Arg(20)->Arg(100)->Arg(180)->Unit(benchmark::kMicrosecond);

}  // namespace
