#pragma once
// The manifest of a style folder (styles/PlaysetN/folder.json): every file the
// folder holds, by kind, with what the generator needs to make it. Read
// strictly: unknown keys, missing values, file names that would leave the
// folder and two rows for one file are rejected with the place of the fault.
//
//   {
//     "module": "S00002_Playset2",
//     "palette": ["#FFBF0F", "#00219B"],
//     "animations": [{"file": "001.moo", "smpte": "8.25"},
//                    {"file": "trans/spin-in-1.moo", "seconds": 1, "video": ["VIDEO - B", "VIDEO - A"]}],
//     "sounds": [{"file": "sfx/bus1-honk-1.29.mp3", "kind": "tone"}],
//     "pictures": [{"file": "S00002_Playset2.bmp", "width": 64, "height": 48,
//                   "draw": "rings", "colours": ["#FFBF0F", "#00219B"]}],
//     "movies": [{"file": "S00002_Playset2.wmv", "seconds": 4, "width": 320, "height": 240, "sound": true}],
//     "textStyles": [{"file": "S00002_Playset2_Title.xml", "source": "text/Title.xml"}],
//     "textures": [{"file": "bumps.dds", "width": 256, "height": 256}]
//   }
//
// File names are relative to the folder, with '/' between folders. Every list
// may be missing or empty.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/mediawriters/SoftSound.h"
#include "tests/fixtures/PictureFiles.h"

namespace style_folder {

// An overlay animation: a root track from 0 to `seconds`, a symbol made of the
// video placeholders named (in element order) and then `stickers` pictures in
// the palette's colours.
struct AnimationRow {
  std::string file;
  double seconds = 0;
  std::vector<std::string> video;  // placeholder texts: "VIDEO - A", "MASKED-VIDEO-B", ...
  int stickers = 2;
};

// A sound as long as the s.ff length in its name ("bus3-leaves-7.23.mp3"), or
// `seconds` for a name without one.
struct SoundRow {
  std::string file;
  double seconds = 0;
  host::media::SoundKind kind = host::media::SoundKind::Tone;
};

// How a picture is drawn from its colours.
enum class Drawing {
  Gradient,  // top to bottom through the colours
  Stripes,   // diagonal bands of the colours in turn
  Checks,    // a board of the colours in turn
  Rings,     // rings of the colours around the centre
  Dots,      // discs of the later colours on the first
  Ramp,      // a grey mask from black on the left to white on the right
  Spot,      // a grey mask from white in the centre to black at the corners
  Diagonal,  // a grey mask from black at the top left to white at the bottom right
  Vignette,  // the first colour at the edges, fading out to a transparent middle
};

// A picture: PNG, JPEG or BMP by its extension (".png", ".jpg", ".bmp").
struct PictureRow {
  std::string file;
  int width = 0;
  int height = 0;
  Drawing drawing = Drawing::Gradient;
  std::vector<testing_support::Rgba> colours;
};

// A sample movie: ASF with WMV v2 pictures, and sound when asked.
struct MovieRow {
  std::string file;
  double seconds = 0;
  int width = 320;
  int height = 240;
  int framesPerSecond = 25;
  bool sound = false;
};

// A text-style file: the readable source, scrambled into the folder.
struct TextStyleRow {
  std::string file;
  std::filesystem::path source;  // absolute
};

// A texture the GPU effects load: a bump map of smooth ripples
// (RippleBumpMap), written as an uncompressed A8R8G8B8 DDS.
struct TextureRow {
  std::string file;
  int width = 0;
  int height = 0;
};

struct FolderManifest {
  std::string module;
  std::vector<testing_support::Rgba> palette;
  std::vector<AnimationRow> animations;
  std::vector<SoundRow> sounds;
  std::vector<PictureRow> pictures;
  std::vector<MovieRow> movies;
  std::vector<TextStyleRow> textStyles;
  std::vector<TextureRow> textures;

  // Every file the folder holds apart from element pictures, in manifest order.
  std::vector<std::string> Files() const;
};

// A manifest that cannot be used: the file, the place (a JSON pointer) and why.
class ManifestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the manifest; text-style sources resolve against its own folder and
// must lie inside it.
FolderManifest ReadFolderManifest(const std::filesystem::path& file);
FolderManifest ParseFolderManifest(std::string_view json, const std::filesystem::path& sourceFolder);

}  // namespace style_folder
