// Writes the media files that a media description names, so that the example
// description refers to real files without binaries in the repository:
//   make_example_media <description.json> <media folder>
// Videos become tiny raw-video AVI files (one small frame a second for the
// clip's length, its colour changing at each shot boundary), pictures PNG files
// of the sizes in the table below, the music a low-rate WAV with a click on
// every beat. Relative file names resolve against the media folder.
extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/pixfmt.h>
}

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/fixtures/PictureFiles.h"
#include "tests/support/ToolArguments.h"

namespace fs = std::filesystem;

namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

// Pictures of the example: pixel size and colours (top, bottom, and a block
// where the picture's region of interest is).
struct PictureRecipe {
  const char* name;
  int width, height;
  Rgb top, bottom, block;
  float blockLeft, blockTop, blockRight, blockBottom;
};
constexpr PictureRecipe kPictures[] = {
    {"sunset.png", 640, 480, {250, 150, 60}, {90, 40, 120}, {255, 220, 120}, 0.40f, 0.55f, 0.60f, 0.70f},
    {"tower.png", 480, 640, {70, 130, 220}, {200, 220, 240}, {120, 120, 130}, 0.42f, 0.15f, 0.58f, 0.95f},
    {"family.png", 800, 600, {110, 170, 90}, {60, 110, 50}, {230, 180, 150}, 0.35f, 0.20f, 0.65f, 0.60f},
    {"cake.png", 640, 480, {250, 230, 235}, {240, 190, 200}, {200, 60, 90}, 0.30f, 0.35f, 0.70f, 0.80f},
};

fs::path Resolve(const fs::path& folder, const std::string& name) {
  fs::path p(name);
  p = p.is_relative() ? folder / p : p;
  fs::create_directories(p.parent_path());
  return p;
}

Rgb Mix(Rgb a, Rgb b, float t) {
  auto m = [t](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>(std::lround(x + (y - x) * t)); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

testing_support::Picture Paint(const PictureRecipe& recipe) {
  testing_support::Picture picture(recipe.width, recipe.height);
  for (int y = 0; y < recipe.height; ++y) {
    float fy = static_cast<float>(y) / recipe.height;
    for (int x = 0; x < recipe.width; ++x) {
      float fx = static_cast<float>(x) / recipe.width;
      bool inBlock = fx >= recipe.blockLeft && fx < recipe.blockRight && fy >= recipe.blockTop && fy < recipe.blockBottom;
      Rgb c = inBlock ? recipe.block : Mix(recipe.top, recipe.bottom, fy);
      picture.at(x, y) = {c.r, c.g, c.b, 255};
    }
  }
  return picture;
}

// One 32 x 24 frame a second; the colour moves on at every shot boundary.
void WriteVideo(const fs::path& path, float clipEnd, const std::vector<float>& shots) {
  constexpr int kWidth = 32, kHeight = 24;
  AVFormatContext* raw = nullptr;
  if (avformat_alloc_output_context2(&raw, nullptr, "avi", path.c_str()) < 0)
    throw std::runtime_error("libavformat cannot write " + path.string());
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> ctx(raw, [](AVFormatContext* c) {
    if (c->pb) avio_closep(&c->pb);
    avformat_free_context(c);
  });
  AVStream* stream = avformat_new_stream(ctx.get(), nullptr);
  if (!stream) throw std::runtime_error("libavformat: no stream");
  stream->time_base = {1, 1};
  stream->avg_frame_rate = {1, 1};
  AVCodecParameters* par = stream->codecpar;
  par->codec_type = AVMEDIA_TYPE_VIDEO;
  par->codec_id = AV_CODEC_ID_RAWVIDEO;
  par->format = AV_PIX_FMT_BGR24;
  par->bits_per_coded_sample = 24;  // the AVI writer lays raw rows out by it
  par->width = kWidth;
  par->height = kHeight;
  if (avio_open(&ctx->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(ctx.get(), nullptr) < 0)
    throw std::runtime_error("libavformat cannot start " + path.string());
  const int frames = static_cast<int>(std::ceil(clipEnd));
  std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
  for (int i = 0; i < frames; ++i) {
    int shot = 0;
    for (float b : shots) shot += (i >= b) ? 1 : 0;
    Rgb c{static_cast<std::uint8_t>(60 + 40 * (shot % 5)), static_cast<std::uint8_t>(200 - 30 * (shot % 4)),
          static_cast<std::uint8_t>(90 + 25 * (shot % 6))};
    if (av_new_packet(packet.get(), kWidth * kHeight * 3) < 0) throw std::runtime_error("out of memory");
    for (int p = 0; p < kWidth * kHeight; ++p) {
      packet->data[p * 3] = c.b;
      packet->data[p * 3 + 1] = c.g;
      packet->data[p * 3 + 2] = c.r;
    }
    packet->pts = packet->dts = i;
    packet->duration = 1;
    packet->stream_index = stream->index;
    packet->flags |= AV_PKT_FLAG_KEY;
    av_packet_rescale_ts(packet.get(), AVRational{1, 1}, stream->time_base);
    if (av_interleaved_write_frame(ctx.get(), packet.get()) < 0) throw std::runtime_error("libavformat write failed");
  }
  if (av_write_trailer(ctx.get()) < 0) throw std::runtime_error("libavformat cannot finish " + path.string());
}

template <class T>
void Put(std::ofstream& out, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) out.put(static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF));
}

// 8-bit mono at 4000 samples a second: a soft tone with a click on every beat.
void WriteWav(const fs::path& path, float seconds, float bpm) {
  constexpr std::uint32_t kRate = 4000;
  const auto samples = static_cast<std::uint32_t>(std::ceil(seconds * kRate));
  std::ofstream out(path, std::ios::binary);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  out.write("RIFF", 4);
  Put<std::uint32_t>(out, 36 + samples);
  out.write("WAVEfmt ", 8);
  Put<std::uint32_t>(out, 16);
  Put<std::uint16_t>(out, 1);  // PCM
  Put<std::uint16_t>(out, 1);  // mono
  Put<std::uint32_t>(out, kRate);
  Put<std::uint32_t>(out, kRate);  // bytes a second
  Put<std::uint16_t>(out, 1);      // block align
  Put<std::uint16_t>(out, 8);      // bits
  out.write("data", 4);
  Put<std::uint32_t>(out, samples);
  const double beat = 60.0 / bpm;
  for (std::uint32_t i = 0; i < samples; ++i) {
    double t = static_cast<double>(i) / kRate;
    double sinceBeat = std::fmod(t, beat);
    double v = 0.15 * std::sin(2 * M_PI * 220 * t) + 0.6 * std::exp(-sinceBeat * 60) * std::sin(2 * M_PI * 880 * t);
    out.put(static_cast<char>(static_cast<std::uint8_t>(std::lround(128 + 127 * std::clamp(v, -1.0, 1.0)))));
  }
}

const PictureRecipe& Recipe(const fs::path& file) {
  for (const auto& r : kPictures)
    if (file.filename() == r.name) return r;
  throw std::runtime_error("no picture recipe for " + file.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status =
          testing_support::CheckToolArguments(argc, argv, 2, "make_example_media <description.json> <media folder>"))
    return *status;
  try {
    std::ifstream in(argv[1]);
    nlohmann::json doc = nlohmann::json::parse(in);
    fs::path folder = argv[2];
    for (const auto& v : doc.value("videos", nlohmann::json::array())) {
      WriteVideo(Resolve(folder, v.at("file")), v.at("clip").at(1).get<float>(),
                 v.value("shots", std::vector<float>{}));
    }
    for (const auto& p : doc.value("pictures", nlohmann::json::array())) {
      fs::path path = Resolve(folder, p.at("file"));
      testing_support::WritePng(path, Paint(Recipe(path)), {testing_support::PngColour::Rgb});
    }
    if (doc.contains("music")) {
      const auto& m = doc.at("music");
      WriteWav(Resolve(folder, m.at("file")), m.at("duration").get<float>(), m.at("tempo").get<float>());
    }
  } catch (const std::exception& e) {
    std::cerr << "make_example_media: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
