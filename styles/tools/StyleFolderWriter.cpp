/*
 * Turns each row list of a FolderManifest into files under one folder, in a fixed order:
 * animations with their element pictures, then sounds, pictures, movies, text styles and textures.
 * Each writer either builds its bytes in memory and hands them to WriteWhole, or passes a prepared
 * target path to a media writer or ScrambleFile. Every target first goes through Prepared, so its
 * parent folder exists before anything opens it. Colours, shapes and media seeds come from
 * NameSeed of the file's name, which is what makes a second run give the same bytes.
 */
#include "styles/tools/StyleFolderWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/mediawriters/SampleMovie.h"
#include "host/mediawriters/SoundFile.h"
#include "host/mediawriters/StagedFile.h"
#include "host/tools/ScrambleFile.h"
#include "styles/tools/DdsWriter.h"
#include "styles/tools/Drawings.h"
#include "tests/fixtures/ElementPictures.h"
#include "tests/fixtures/MooFiles.h"

namespace style_folder {
namespace {

namespace fs = std::filesystem;
namespace moo = testing_support::moo;
using Bytes = std::vector<std::uint8_t>;

// Element pictures: video placeholders a quarter of a PAL frame, stickers a
// small square.
constexpr int kPlaceholderWidth = 360;
constexpr int kPlaceholderHeight = 288;
constexpr int kStickerSize = 160;

// create_directories reports no error when the folder already exists, so this can run once per
// file; only a real failure throws, with the file system's message.
void MakeFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) throw std::runtime_error("cannot make the folder " + folder.string() + ": " + error.message());
}

// `target`, its folder made when missing.
fs::path Prepared(const fs::path& target) {
  MakeFolder(target.parent_path());
  return target;
}

fs::path Target(const fs::path& folder, const std::string& file) { return Prepared(folder / file); }

// The bytes go to the staged file's temporary path, and Commit is reached only after both the
// write and the close succeed; any failure throws before it.
void WriteWhole(const fs::path& target, const Bytes& bytes) {
  host::media::StagedFile staged(target);
  FILE* out = std::fopen(staged.TemporaryPath().c_str(), "wb");
  if (!out) throw std::runtime_error("cannot write " + target.string() + ": " + std::strerror(errno));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // errno is captured straight after fwrite, before fclose can change it.
  const int error = errno;
  if (std::fclose(out) != 0 || !written)
    throw std::runtime_error("cannot write " + target.string() + ": " + std::strerror(error));
  staged.Commit();
}

// Element pictures are numbered from 1 in the order built: one placeholder per row.video text,
// then row.stickers stickers, and the .moo lists exactly those ids. For example, two video texts
// and one sticker give 1 and 2 as placeholders and 3 as the sticker.
void WriteAnimation(const FolderManifest& manifest, const AnimationRow& row, const fs::path& folder) {
  std::vector<Bytes> pictures;
  for (const std::string& text : row.video)
    pictures.push_back(moo::EncodeElementPng(moo::PlaceholderPicture(text, kPlaceholderWidth, kPlaceholderHeight)));
  const std::uint32_t seed = NameSeed(row.file);
  for (int s = 0; s < row.stickers; ++s) {
    // Stickers step through the palette by 7 from a start set by the seed: with five colours and a
    // seed of 2, the first three stickers take colours 2, 4 and 1. An empty palette would make
    // this a modulo by zero.
    const testing_support::Rgba colour = manifest.palette[(seed + 7u * s) % manifest.palette.size()];
    // The shape uses the seed's higher bits (seed / 8), so it does not move in step with the
    // colour; consecutive stickers take consecutive shapes.
    const auto shape = static_cast<StickerShape>((seed / 8 + s) % kStickerShapes);
    pictures.push_back(testing_support::EncodePng(Sticker(kStickerSize, colour, shape)));
  }
  std::vector<std::uint32_t> ids;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    ids.push_back(static_cast<std::uint32_t>(i + 1));
    WriteWhole(Prepared(moo::ElementPicturePath(folder, row.file, ids.back())), pictures[i]);
  }
  // The animation file is written after all its pictures, so a .moo only appears once every
  // picture it lists is there.
  WriteWhole(Target(folder, row.file), moo::Encode(moo::Animation(row.seconds, ids)));
}

void WriteSound(const SoundRow& row, const fs::path& folder) {
  // The sound's content is seeded from its file name, like every other generated file.
  host::media::WriteMp3Sound(Target(folder, row.file), {row.seconds, row.kind, NameSeed(row.file)});
}

// An empty picture counts as opaque, since all_of over no pixels is true.
bool Opaque(const testing_support::Picture& picture) {
  return std::all_of(picture.pixels.begin(), picture.pixels.end(), [](const auto& pixel) { return pixel.a == 255; });
}

void WritePicture(const PictureRow& row, const fs::path& folder) {
  const testing_support::Picture picture = Draw(row.drawing, row.width, row.height, row.colours);
  // Pictures with no transparent pixel are stored as RGB PNG; any alpha below 255 keeps the RGBA
  // form.
  const auto pngColour = Opaque(picture) ? testing_support::PngColour::Rgb : testing_support::PngColour::Rgba;
  // The format follows the extension: .png and .jpg get their encoders, and every other name, such
  // as "x.bmp" or "x.gif", gets BMP bytes.
  Bytes bytes = row.file.ends_with(".png")   ? testing_support::EncodePng(picture, {pngColour})
                : row.file.ends_with(".jpg") ? testing_support::EncodeJpeg(picture)
                                             : testing_support::EncodeBmp(picture);
  WriteWhole(Target(folder, row.file), bytes);
}

void WriteMovie(const MovieRow& row, const fs::path& folder) {
  host::media::MovieSpec wanted;
  wanted.width = row.width;
  wanted.height = row.height;
  wanted.framesPerSecond = row.framesPerSecond;
  wanted.seconds = row.seconds;
  wanted.seed = NameSeed(row.file);
  wanted.withSound = row.sound;
  host::media::WriteSampleMovie(Target(folder, row.file), wanted);
}

void WriteTextStyle(const TextStyleRow& row, const fs::path& folder) {
  std::string error;
  // ScrambleFile reports failure through `error`, which becomes the exception's text; the tests
  // expect it to begin with the source's path.
  if (!ScrambleFile(row.source, Target(folder, row.file), error)) throw std::runtime_error(error);
}

void WriteTexture(const TextureRow& row, const fs::path& folder) {
  // The ripple bump map is drawn at the row's size and stored as DDS.
  WriteWhole(Target(folder, row.file), EncodeDds(RippleBumpMap(row.width, row.height)));
}

}  // namespace

// 32-bit FNV-1a with unsigned wraparound: each byte is xored in, then multiplied by the FNV prime.
// Bytes are read as unsigned, so a name with non-ASCII characters hashes the same whether char is
// signed or not; an empty name gives the offset basis unchanged.
std::uint32_t NameSeed(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (char c : name) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16777619u;
  }
  return hash;
}

void WriteStyleFolder(const FolderManifest& manifest, const fs::path& folder) {
  // The folder is made before any row, so an empty manifest still leaves it; a throw in a later
  // list leaves the files of earlier lists in place.
  MakeFolder(folder);
  for (const auto& row : manifest.animations) WriteAnimation(manifest, row, folder);
  for (const auto& row : manifest.sounds) WriteSound(row, folder);
  for (const auto& row : manifest.pictures) WritePicture(row, folder);
  for (const auto& row : manifest.movies) WriteMovie(row, folder);
  for (const auto& row : manifest.textStyles) WriteTextStyle(row, folder);
  for (const auto& row : manifest.textures) WriteTexture(row, folder);
}

}  // namespace style_folder
