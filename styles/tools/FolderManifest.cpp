/*
 * Reads a style folder's manifest from strict JSON into a FolderManifest, one vector of rows for
 * each kind of file the folder gets: animations, sounds, pictures, movies, text styles and
 * textures. Each kind has its own reader, which checks the file name, the extension that kind is
 * written as, and the ranges and choices its fields allow. Once every row is read, the whole
 * manifest is checked: stickers need a palette, and no two rows may write the same file. A
 * MediaDescriptionError raised while parsing becomes a ManifestError, and ReadFolderManifest puts
 * the manifest's path in front of its message.
 */
#include "styles/tools/FolderManifest.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <set>
#include <sstream>

#include "host/JsonField.h"
#include "host/MediaDescription.h"
#include "host/StrictJson.h"
#include "host/mediawriters/SoundFile.h"
#include "host/mediawriters/SoundName.h"
#include "timeline/StringUtil.h"

namespace style_folder {
namespace {

using host::JsonField;

// The longest side of a picture or movie, in pixels.
constexpr std::int64_t kMaxSide = 4096;
// Animations and movies of style folders are short.
constexpr double kMaxSeconds = 600;

// Links a "draw" name to its Drawing and to the fewest colours it needs; ReadPicture checks the
// row's "colours" count against minColours.
struct Drawn {
  std::string_view name;
  Drawing drawing;
  std::size_t minColours;  // the masks need none
};
constexpr Drawn kDrawings[] = {
    {"gradient", Drawing::Gradient, 2}, {"stripes", Drawing::Stripes, 2}, {"checks", Drawing::Checks, 2},
    {"rings", Drawing::Rings, 2},       {"dots", Drawing::Dots, 2},       {"ramp", Drawing::Ramp, 0},
    {"spot", Drawing::Spot, 0},         {"diagonal", Drawing::Diagonal, 0}, {"vignette", Drawing::Vignette, 1},
};

// The only texts an animation's "video" list accepts, compared exactly, so case and spacing must
// match.
constexpr std::string_view kPlaceholders[] = {"VIDEO - A", "VIDEO - B", "MASKED-VIDEO-A", "MASKED-VIDEO-B"};

// A file name inside the folder: relative, '/' between parts, no empty, "." or
// ".." part, nothing a shell or another system would read differently.
std::string FolderFileName(const JsonField& field) {
  const std::string name = field.Text();
  if (name.empty()) field.Fail("an empty file name");
  // Rejects backslashes, drive colons, wildcards, quotes and angle brackets; a NUL byte is looked
  // for separately because std::string can hold one.
  if (name.find_first_of("\\:*?\"<>|") != std::string::npos || name.find('\0') != std::string::npos)
    field.Fail("the file name \"" + name + "\" holds a character that file names here do not use");
  std::string_view rest = name;
  // Checks each part between slashes: "a/b.png" passes, while "/a", "a/", "a//b" and "../x" each
  // produce an empty or ".." part and fail.
  while (true) {
    const auto slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part.empty() || part == "." || part == "..")
      field.Fail("the file name \"" + name + "\" must stay inside the style folder");
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return name;
}

// "#RRGGBB".
testing_support::Rgba Colour(const JsonField& field) {
  const std::string text = field.Text();
  unsigned value = 0;
  // Needs exactly seven characters, '#' and six hex digits; for example "#FF8000" gives 0xFF8000,
  // which the casts split into red 255, green 128 and blue 0, with alpha always 255.
  const bool hex = text.size() == 7 && text[0] == '#' &&
                   text.find_first_not_of("0123456789ABCDEFabcdef", 1) == std::string::npos;
  if (!hex || std::from_chars(text.data() + 1, text.data() + 7, value, 16).ec != std::errc())
    field.Fail("expected a colour written #RRGGBB, not \"" + text + "\"");
  return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value), 255};
}

// Keeps the array's order; an empty array gives no colours.
std::vector<testing_support::Rgba> Colours(const JsonField& field) {
  std::vector<testing_support::Rgba> colours;
  field.ForEach([&](const JsonField& colour) { colours.push_back(Colour(colour)); });
  return colours;
}

double Seconds(const JsonField& field) {
  const double seconds = field.Number();
  // The range excludes 0 and includes 600 itself.
  if (seconds <= 0 || seconds > kMaxSeconds) field.Fail("expected a length in (0, 600] seconds");
  return seconds;
}

// An animation's length: "seconds", or "smpte", seconds and frames at 30 a
// second written as text ("8.25" is 8 s and 25 frames).
double AnimationSeconds(const JsonField& row) {
  // Exactly one of the two keys must be present: both fail, and so does neither.
  if (row.Has("seconds") == row.Has("smpte")) row.Fail("give the length as \"seconds\" or as \"smpte\"");
  if (row.Has("seconds")) return Seconds(row["seconds"]);
  const JsonField field = row["smpte"];
  const std::string text = field.Text();
  const auto point = text.find('.');
  double value = 0;
  // Needs digits, a point and exactly two frame digits, for example "8.25". Because there are
  // always two digits, the text comparison with "30" orders them as numbers: "29" passes and "30"
  // fails, while "8.5" fails on its length.
  const bool wellFormed = point != std::string::npos && point > 0 && text.size() == point + 3 &&
                          text.find_first_not_of("0123456789.") == std::string::npos &&
                          text.substr(point + 1) < "30" &&
                          std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc();
  if (!wellFormed) field.Fail("expected seconds and frames as \"s.ff\", frames below 30, not \"" + text + "\"");
  // The parsed number, 8.25 in the example, goes to SmpteToSeconds, and the result must lie in the
  // same (0, 600] range as "seconds".
  const double seconds = SmpteToSeconds(value);
  if (seconds <= 0 || seconds > kMaxSeconds) field.Fail("expected a length in (0, 600] seconds");
  return seconds;
}

AnimationRow ReadAnimation(const JsonField& row) {
  row.RequireObject({"file", "seconds", "smpte", "video", "stickers"});
  AnimationRow animation;
  animation.file = FolderFileName(row["file"]);
  // The extension test is case-sensitive, so ".MOO" fails.
  if (!animation.file.ends_with(".moo")) row["file"].Fail("an animation's name ends in \".moo\"");
  animation.seconds = AnimationSeconds(row);
  if (row.Has("video")) {
    row["video"].ForEach([&](const JsonField& text) {
      const std::string placeholder = text.Text();
      if (std::find(std::begin(kPlaceholders), std::end(kPlaceholders), placeholder) == std::end(kPlaceholders))
        text.Fail("\"" + placeholder + "\" is no video placeholder");
      animation.video.push_back(placeholder);
    });
  }
  // Whole limits stickers to 0 through 8. A row with no "video" and no stickers fails on the next
  // line.
  if (row.Has("stickers")) animation.stickers = static_cast<int>(row["stickers"].Whole(0, 8));
  if (animation.video.empty() && animation.stickers == 0) row.Fail("an animation needs at least one element");
  return animation;
}

SoundRow ReadSound(const JsonField& row) {
  row.RequireObject({"file", "kind", "seconds"});
  SoundRow sound;
  sound.file = FolderFileName(row["file"]);
  if (!sound.file.ends_with(".mp3")) row["file"].Fail("a sound's name ends in \".mp3\": it is written as MP3");
  // The length comes from exactly one source: either the name or "seconds", never both and never
  // neither.
  const std::optional<double> named = host::media::SoundNameSeconds(sound.file);
  if (named && row.Has("seconds")) row["seconds"].Fail("the name already gives the length");
  if (!named && !row.Has("seconds")) row["file"].Fail("the name gives no s.ff length, and there is no \"seconds\"");
  sound.seconds = named ? *named : row["seconds"].Number();
  // The length must lie in (0, kMaxSoundSeconds].
  if (!(sound.seconds > 0 && sound.seconds <= host::media::kMaxSoundSeconds))
    row["file"].Fail("a sound lasts more than 0 s and at most an hour");
  const std::string kind = row["kind"].Text();
  if (kind != "tone" && kind != "noise") row["kind"].Fail("expected \"tone\" or \"noise\"");
  // Only "tone" and "noise" get this far, so anything other than "tone" means Noise.
  sound.kind = kind == "tone" ? host::media::SoundKind::Tone : host::media::SoundKind::Noise;
  return sound;
}

PictureRow ReadPicture(const JsonField& row) {
  row.RequireObject({"file", "width", "height", "draw", "colours"});
  PictureRow picture;
  picture.file = FolderFileName(row["file"]);
  if (!picture.file.ends_with(".png") && !picture.file.ends_with(".jpg") && !picture.file.ends_with(".bmp"))
    row["file"].Fail("a picture's name ends in \".png\", \".jpg\" or \".bmp\"");
  picture.width = static_cast<int>(row["width"].Whole(1, kMaxSide));
  picture.height = static_cast<int>(row["height"].Whole(1, kMaxSide));
  const std::string draw = row["draw"].Text();
  const Drawn* drawn = nullptr;
  // A linear search by name; an unknown name leaves drawn null and goes to Fail.
  for (const Drawn& d : kDrawings) drawn = d.name == draw ? &d : drawn;
  if (!drawn) row["draw"].Fail("no drawing is called \"" + draw + "\"");
  picture.drawing = drawn->drawing;
  if (row.Has("colours")) picture.colours = Colours(row["colours"]);
  // For example, "gradient" with one colour fails with "needs 2 colours", while "ramp" with none
  // passes.
  if (picture.colours.size() < drawn->minColours)
    row.Fail("the drawing \"" + draw + "\" needs " + std::to_string(drawn->minColours) +
             (drawn->minColours == 1 ? " colour" : " colours"));
  // Only ".png" is allowed here because the vignette's alpha varies.
  if (picture.drawing == Drawing::Vignette && !picture.file.ends_with(".png"))
    row["file"].Fail("the drawing \"vignette\" is partly transparent, which only a \".png\" keeps");
  return picture;
}

MovieRow ReadMovie(const JsonField& row) {
  row.RequireObject({"file", "seconds", "width", "height", "framesPerSecond", "sound"});
  MovieRow movie;
  movie.file = FolderFileName(row["file"]);
  if (!movie.file.ends_with(".wmv")) row["file"].Fail("a movie's name ends in \".wmv\": it is written as ASF");
  movie.seconds = Seconds(row["seconds"]);
  // A missing key keeps the fallback, which is the MovieRow's own default; a given side must lie
  // in [low, high] and be even, so 720 passes and 721 fails.
  auto evenSide = [&](std::string_view key, int low, int high, int fallback) {
    if (!row.Has(key)) return fallback;
    const auto side = static_cast<int>(row[key].Whole(low, high));
    if (side % 2) row[key].Fail("expected an even number of pixels");
    return side;
  };
  movie.width = evenSide("width", 16, 1920, movie.width);
  movie.height = evenSide("height", 16, 1088, movie.height);
  if (row.Has("framesPerSecond")) movie.framesPerSecond = static_cast<int>(row["framesPerSecond"].Whole(1, 60));
  if (row.Has("sound")) movie.sound = row["sound"].Truth();
  return movie;
}

TextStyleRow ReadTextStyle(const JsonField& row, const std::filesystem::path& sourceFolder) {
  row.RequireObject({"file", "source"});
  TextStyleRow style;
  style.file = FolderFileName(row["file"]);
  if (!style.file.ends_with(".xml")) row["file"].Fail("a text style's name ends in \".xml\"");
  // The source name goes through the same checks, so it stays inside sourceFolder; it is only
  // joined to that folder here and not opened.
  style.source = sourceFolder / FolderFileName(row["source"]);
  return style;
}

TextureRow ReadTexture(const JsonField& row) {
  row.RequireObject({"file", "width", "height"});
  TextureRow texture;
  texture.file = FolderFileName(row["file"]);
  if (!texture.file.ends_with(".dds")) row["file"].Fail("a texture's name ends in \".dds\": it is written as DDS");
  texture.width = static_cast<int>(row["width"].Whole(1, kMaxSide));
  texture.height = static_cast<int>(row["height"].Whole(1, kMaxSide));
  return texture;
}

// A missing key gives an empty vector; rows keep the array's order.
template <class Row, class Read>
std::vector<Row> ReadRows(const JsonField& manifest, std::string_view key, Read read) {
  std::vector<Row> rows;
  if (manifest.Has(key)) manifest[key].ForEach([&](const JsonField& row) { rows.push_back(read(row)); });
  return rows;
}

}  // namespace

// Names are grouped by kind in a fixed order, and duplicates are kept; the duplicate check in
// ParseFolderManifest relies on that.
std::vector<std::string> FolderManifest::Files() const {
  std::vector<std::string> files;
  for (const auto& row : animations) files.push_back(row.file);
  for (const auto& row : sounds) files.push_back(row.file);
  for (const auto& row : pictures) files.push_back(row.file);
  for (const auto& row : movies) files.push_back(row.file);
  for (const auto& row : textStyles) files.push_back(row.file);
  for (const auto& row : textures) files.push_back(row.file);
  return files;
}

FolderManifest ParseFolderManifest(std::string_view json, const std::filesystem::path& sourceFolder) {
  try {
    const nlohmann::json document = host::ParseStrictJson(json);
    const JsonField root(document, "");
    root.RequireObject({"module", "palette", "animations", "sounds", "pictures", "movies", "textStyles", "textures"});
    FolderManifest manifest;
    manifest.module = root["module"].Text();
    // A bare file name is required, with no slash or backslash.
    if (manifest.module.empty() || manifest.module.find_first_of("/\\") != std::string::npos)
      root["module"].Fail("expected the module's file name without folders");
    if (root.Has("palette")) manifest.palette = Colours(root["palette"]);
    manifest.animations = ReadRows<AnimationRow>(root, "animations", ReadAnimation);
    manifest.sounds = ReadRows<SoundRow>(root, "sounds", ReadSound);
    manifest.pictures = ReadRows<PictureRow>(root, "pictures", ReadPicture);
    manifest.movies = ReadRows<MovieRow>(root, "movies", ReadMovie);
    manifest.textStyles = ReadRows<TextStyleRow>(
        root, "textStyles", [&](const JsonField& row) { return ReadTextStyle(row, sourceFolder); });
    manifest.textures = ReadRows<TextureRow>(root, "textures", ReadTexture);

    // A palette is required only when at least one animation draws stickers.
    bool stickers = false;
    for (const auto& animation : manifest.animations) stickers = stickers || animation.stickers > 0;
    if (stickers && manifest.palette.empty()) root.Fail("animations with stickers need a \"palette\"");
    // Catches a name repeated across kinds as well as within one. The comparison is exact, so
    // names differing only in case count as distinct.
    std::set<std::string> seen;
    for (const std::string& file : manifest.Files()) {
      if (!seen.insert(file).second) root.Fail("two rows write the file \"" + file + "\"");
    }
    return manifest;
  } catch (const host::MediaDescriptionError& error) {
    throw ManifestError(error.what());
  }
}

FolderManifest ReadFolderManifest(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // Reads in binary so the bytes reach the parser unchanged.
  if (!in) throw ManifestError(file.string() + ": cannot be read");
  std::stringstream text;
  text << in.rdbuf();
  try {
    // Passes the manifest's own folder, so text style sources resolve beside the manifest.
    return ParseFolderManifest(text.str(), file.parent_path());
  } catch (const ManifestError& error) {
    // Adds the path to the front, giving messages like "<path>: two rows write the file ...".
    throw ManifestError(file.string() + ": " + error.what());
  }
}

}  // namespace style_folder
