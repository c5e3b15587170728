// The selection steps of one construction on two media sets: the example
// (six videos, four pictures, a three-minute song) and a generated one with
// three videos and 200 photos (800 x 600 JPEG files) of which the movie shows
// some. Timed apart: the cut points, the virtual source, the partition, and
// the whole media selection (the picture choice with every picture decoded,
// the virtual source, the partition and the reshaping), each as a construction
// runs it, with a fresh selector for every selection.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/HostDataRef.h"
#include "engine/construct/CutPointSelector.h"
#include "engine/construct/MediaSelector.h"
#include "engine/construct/PartitionStrategy4.h"
#include "engine/construct/PassCount.h"
#include "host/MediaDescription.h"
#include "host/TestHost.h"
#include "platform/atl/CComPtr.h"
#include "tests/fixtures/PictureFiles.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPhotoCount = 200;
constexpr double kMaterialFactor = 0.5;
constexpr float kCutPattern[] = {2.0f, 2.0f, 4.0f};  // beats

// A photo of coloured blocks around a tint of its own.
testing_support::Picture Photo(int index) {
  std::mt19937 random(static_cast<unsigned>(index) * 7919u + 1u);
  std::uniform_int_distribution<int> channel(0, 255), shade(-60, 60);
  const int tint[3] = {channel(random), channel(random), channel(random)};
  testing_support::Picture picture(800, 600);
  for (int by = 0; by < 6; ++by) {
    for (int bx = 0; bx < 8; ++bx) {
      testing_support::Rgba colour;
      colour.r = static_cast<std::uint8_t>(std::clamp(tint[0] + shade(random), 0, 255));
      colour.g = static_cast<std::uint8_t>(std::clamp(tint[1] + shade(random), 0, 255));
      colour.b = static_cast<std::uint8_t>(std::clamp(tint[2] + shade(random), 0, 255));
      for (int y = by * 100; y < (by + 1) * 100; ++y)
        for (int x = bx * 100; x < (bx + 1) * 100; ++x) picture.at(x, y) = colour;
    }
  }
  return picture;
}

// Three analysed videos of a minute, the photos written into `folder`, and a
// three-minute song whose intensity rises and falls.
host::MediaDescription PhotoAlbum(const fs::path& folder) {
  std::mt19937 random(17);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  host::MediaDescription media;
  for (int v = 0; v < 3; ++v) {
    host::MediaItem video;
    video.id = v + 1;
    video.file = folder / ("video" + std::to_string(v) + ".avi");
    video.clip = {0, 60};
    video.usable = {{0, 60}};
    float start = 0.0f;
    for (float at = 3.0f + 4.0f * unit(random); at < 59.0f; at += 3.0f + 4.0f * unit(random)) {
      video.shotBoundaries.push_back(at);
      host::SceneSlice slice;
      slice.range = {start, at};
      for (float& element : slice.descriptor) element = unit(random);
      video.slices.push_back(slice);
      start = at;
    }
    video.highlights = {{10.0f, 13.0f}, {40.0f, 44.0f}};
    media.items.push_back(std::move(video));
  }
  for (int p = 0; p < kPhotoCount; ++p) {
    host::MediaItem photo;
    photo.isVideo = false;
    photo.id = 100 + p;
    photo.file = folder / ("photo" + std::to_string(p) + ".jpg");
    testing_support::WriteJpeg(photo.file, Photo(p), {.quality = 85});
    media.items.push_back(std::move(photo));
  }
  host::Music music;
  music.file = folder / "song.wav";
  music.duration = 180.0f;
  music.tempo = 120.0f;
  music.tempoCurve = {{0.0f, 120.0f}};
  music.intensity = {{0.0f, 0.2f}, {60.0f, 0.9f}, {120.0f, 0.4f}, {180.0f, 0.8f}};
  for (float t = 0.0f; t < 180.0f; t += 0.5f) music.onsets.push_back({t, 0.5f + 0.5f * unit(random)});
  media.music = music;
  media.preferences.flags = zr_flags::kHasMusic;
  return media;
}

// A media set served by the test host, with the holders a construction gets.
class Served {
 public:
  explicit Served(host::MediaDescription media) : flags_(media.preferences.flags), host_(std::move(media)) {
    ATL::CComPtr<IZRMediaData> data;
    host_.AppInfo()->GetMediaData(&data);
    IZRDataProcessor* handle = nullptr;
    data->GetInterfaceObjectFactory(&handle);
    factory_ = HostDataRef<IZRInterfaceObjectFactory>::Adopt(handle);
    Activate();
    data->GetVideoDPHandle(&handle);
    video_ = HostDataRef<IVideoData>::Adopt(handle);
    data->GetMusicDPHandle(&handle);
    music_ = HostDataRef<IMusicData>::Adopt(handle);
  }
  ~Served() {
    video_ = {};
    music_ = {};
    SetHostFactory({});
  }

  // Makes this host's factory the one that empty holders are filled from.
  void Activate() { SetHostFactory(factory_); }
  Served(const Served&) = delete;
  Served& operator=(const Served&) = delete;

  IZRAppInfo* AppInfo() { return host_.AppInfo(); }
  HostDataRef<IVideoData>& Video() { return video_; }
  HostDataRef<IMusicData>& Music() { return music_; }
  DWORD Flags() const { return flags_; }
  host::HostMonitor& Monitor() { return host_.Monitor(); }

 private:
  DWORD flags_;
  host::TestHost host_;
  HostDataRef<IZRInterfaceObjectFactory> factory_;
  HostDataRef<IVideoData> video_;
  HostDataRef<IMusicData> music_;
};

// The lengths the driver works out before the selection, as a style with
// kCutPattern would.
struct Sizes {
  float averageCut = 0.0f;
  float material = 0.0f;
  float music = 0.0f;
  std::int32_t passes = 1;
};

std::unique_ptr<constr::CutPointSelector> CutPoints(Served& served) {
  auto cuts = std::make_unique<constr::CutPointSelector>();
  cuts->SetCutPattern(kCutPattern);
  cuts->SetSources(served.Music(), served.Video());
  return cuts;
}

Sizes SizesOf(Served& served) {
  Sizes s;
  s.averageCut = CutPoints(served)->AverageCutLength();
  s.material = static_cast<float>(s.averageCut * served.Video().GetPictureCount() +
                                  served.Video().GetTotalVideoDuration() * kMaterialFactor);
  s.music = served.Music().GetDuration();
  s.passes = constr::PassesFor(s.music, s.material);
  return s;
}

std::unique_ptr<constr::MediaSelector> Selector(Served& served) {
  auto selector = std::make_unique<constr::MediaSelector>();
  selector->SetSources(served.AppInfo(), served.Music(), served.Video());
  return selector;
}

// The cut points and each segment's wanted media length.
void SelectCutPoints(Served& served, const Sizes& s, ShotList& segments, ShotList& media) {
  segments.clear();
  media.clear();
  auto selector = Selector(served);
  const std::int32_t minimum = selector->PictureCount(s.music, 0.5f, s.passes, kMaterialFactor, s.averageCut);
  auto cuts = CutPoints(served);
  cuts->ComputeCutPoints(segments, minimum);
  std::vector<float> factors;
  cuts->ShotFactors(segments, factors);
  for (std::size_t i = 0; i < segments.size(); ++i)
    media.emplace_back(0.0f, (segments[i].end - segments[i].start) * factors.at(i), -1);
}

// One media set for the whole run: the photos are written once and removed
// at the end.
struct MediaSet {
  fs::path folder;
  std::unique_ptr<Served> served;
  Sizes sizes;
  ShotList segments, media;

  ~MediaSet() {
    served.reset();
    if (!folder.empty()) fs::remove_all(folder);
  }
};

MediaSet& TheSet(std::int64_t which) {
  // The module-wide factory slot is made first, so that it outlives the sets,
  // which give their factories back when they go.
  HostFactory();
  static MediaSet example, album;
  MediaSet& set = which == 0 ? example : album;
  if (set.served) {
    set.served->Activate();
    return set;
  }
  if (which == 0) {
    set.served = std::make_unique<Served>(host::LoadMediaDescription(ZORAL_EXAMPLE_DESCRIPTION, ZORAL_EXAMPLE_MEDIA));
  } else {
    set.folder = fs::temp_directory_path() / ("media_selection_bench_" + std::to_string(getpid()));
    fs::create_directories(set.folder);
    set.served = std::make_unique<Served>(PhotoAlbum(set.folder));
  }
  set.sizes = SizesOf(*set.served);
  SelectCutPoints(*set.served, set.sizes, set.segments, set.media);
  return set;
}

const char* NameOf(std::int64_t which) { return which == 0 ? "example" : "200 photos"; }

// The virtual source's parameters as the selection works them out, with the
// pictures chosen.
constr::VideoVirtualSrc::Parameters SourceParameters(MediaSet& set, constr::MediaSelector& selector) {
  const Sizes& s = set.sizes;
  const std::int32_t pictures = selector.PictureCount(s.music, 0.5f, s.passes, kMaterialFactor, s.averageCut);
  return selector.SourceParameters(
      set.segments.size(), s.passes, kMaterialFactor, s.averageCut, set.served->Flags(),
      selector.PickPictures(pictures, s.passes, static_cast<float>(s.averageCut / kMaterialFactor)));
}

void BM_CutPoints(benchmark::State& state) {
  MediaSet& set = TheSet(state.range(0));
  state.SetLabel(NameOf(state.range(0)));
  ShotList segments, media;
  for (auto _ : state) {
    SelectCutPoints(*set.served, set.sizes, segments, media);
    benchmark::DoNotOptimize(segments.data());
  }
  state.counters["segments"] = static_cast<double>(segments.size());
}

void BM_VirtualSource(benchmark::State& state) {
  MediaSet& set = TheSet(state.range(0));
  state.SetLabel(NameOf(state.range(0)));
  auto selector = Selector(*set.served);
  const auto p = SourceParameters(set, *selector);
  for (auto _ : state) {
    std::srand(1);
    selector->VirtualSource()->Build(set.served->Video(), p);
  }
  state.counters["pictures"] = static_cast<double>(p.pictures.size());
  state.counters["shots"] = static_cast<double>(selector->VirtualSource()->Shots().size());
  state.counters["axis_s"] = selector->VirtualSource()->TotalLength();
}

void BM_Partition(benchmark::State& state) {
  MediaSet& set = TheSet(state.range(0));
  state.SetLabel(NameOf(state.range(0)));
  auto selector = Selector(*set.served);
  std::srand(1);
  selector->VirtualSource()->Build(set.served->Video(), SourceParameters(set, *selector));
  std::vector<bool> continues;
  for (auto _ : state) {
    ShotList segments = set.segments, media = set.media;
    constr::PartitionStrategy4().Partition(*selector, set.served->Video(), set.served->Music(),
                                           selector->VirtualSource(), set.sizes.music, segments, media, continues);
    benchmark::DoNotOptimize(media.data());
  }
}

// The whole media selection of one construction: a fresh selector, so every
// photo the choice needs is decoded, once.
void BM_Select(benchmark::State& state) {
  MediaSet& set = TheSet(state.range(0));
  state.SetLabel(NameOf(state.range(0)));
  const Sizes& s = set.sizes;
  ShotList segments, media;
  for (auto _ : state) {
    segments = set.segments;
    media = set.media;
    std::srand(1);
    Selector(*set.served)->Select(segments, media, kMaterialFactor, s.material, s.averageCut, set.served->Flags());
  }
  state.counters["pieces"] = static_cast<double>(media.size());

  // Each picture the choice analyses is asked about once (with its one
  // decoding): count the host's answers over one more selection.
  host::HostMonitor& monitor = set.served->Monitor();
  monitor.ClearCalls();
  monitor.StartRecording();
  segments = set.segments;
  media = set.media;
  Selector(*set.served)->Select(segments, media, kMaterialFactor, s.material, s.averageCut, set.served->Flags());
  monitor.StopRecording();
  const auto names = monitor.CallNames();
  state.counters["pictures_analysed"] =
      static_cast<double>(std::count(names.begin(), names.end(), "IZRSourceList::GetSource"));
  state.counters["picture_items"] = static_cast<double>(set.served->Video().GetPictureCount());
  monitor.ClearCalls();
}

BENCHMARK(BM_CutPoints)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VirtualSource)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Partition)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Select)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
