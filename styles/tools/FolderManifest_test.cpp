/*
 * Checks the manifest reader against JSON text: one manifest holding every kind of row is read and
 * its derived values compared, a table of bad manifests must each be rejected with a message that
 * starts with the expected JSON pointer and reason, and a manifest read from disk must put its own
 * path in front of every message. Parsing is done through ParseFolderManifest with a fixed source
 * folder, so the rows need no files on disk, except in the last test, which writes one into a
 * temporary folder.
 */
#include "styles/tools/FolderManifest.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempDir.h"

namespace style_folder {
namespace {

// The folder that text-style sources are resolved against; the first test expects "text/Title.xml"
// to come back joined onto it.
const std::filesystem::path kSources = "/styles/PlaysetN";

// Parses with the fixed source folder, so the messages carry only the place and reason and no file
// name in front.
FolderManifest Parse(const std::string& json) { return ParseFolderManifest(json, kSources); }

// The message of the rejection, "" when the manifest is accepted.
std::string Rejection(const std::string& json) {
  // Gives the message of a ManifestError, or "" when the text is accepted; any other exception is
  // not caught and fails the test that calls it.
  try {
    Parse(json);
    return "";
  } catch (const ManifestError& error) {
    return error.what();
  }
}

// One row of each kind, using defaults and both ways of giving a length, so the values the reader
// derives can be checked along with the ones it copies.
TEST(FolderManifest, ReadsEveryKindOfRow) {
  const FolderManifest manifest = Parse(R"({
    "module": "S00002_Playset2",
    "palette": ["#FFBF0F", "#00219b"],
    "animations": [{"file": "001.moo", "smpte": "8.25"},
                   {"file": "trans/spin-in-1.moo", "seconds": 1, "video": ["VIDEO - A", "VIDEO - B"], "stickers": 0}],
    "sounds": [{"file": "sfx/bus3-leaves-7.23.mp3", "kind": "noise"},
               {"file": "sfx/tune.mp3", "kind": "tone", "seconds": 2.5}],
    "pictures": [{"file": "S00002_Playset2.bmp", "width": 64, "height": 48, "draw": "rings",
                  "colours": ["#FFBF0F", "#00219B"]},
                 {"file": "masks/ramp.png", "width": 32, "height": 32, "draw": "ramp"}],
    "movies": [{"file": "S00002_Playset2.wmv", "seconds": 4, "framesPerSecond": 30, "sound": true}],
    "textStyles": [{"file": "S00002_Playset2_Title.xml", "source": "text/Title.xml"}],
    "textures": [{"file": "bumps/ripples.dds", "width": 64, "height": 32}]
  })");
  EXPECT_EQ(manifest.module, "S00002_Playset2");
  ASSERT_EQ(manifest.palette.size(), 2u);
  EXPECT_EQ(manifest.palette[1], (testing_support::Rgba{0x00, 0x21, 0x9B, 255}));

  ASSERT_EQ(manifest.animations.size(), 2u);
  // "8.25" is read as 8 seconds and 25 frames at 30 frames a second: 8 + 25/30 = 8.8333 seconds.
  EXPECT_NEAR(manifest.animations[0].seconds, 8 + 25 / 30.0, 1e-9) << "seconds and frames";
  // The first animation gives no "stickers", so it gets the default of 2; that is allowed only
  // because the manifest has a palette.
  EXPECT_EQ(manifest.animations[0].stickers, 2);
  EXPECT_EQ(manifest.animations[1].video, (std::vector<std::string>{"VIDEO - A", "VIDEO - B"}));
  EXPECT_EQ(manifest.animations[1].stickers, 0);

  ASSERT_EQ(manifest.sounds.size(), 2u);
  // The length comes from the name "bus3-leaves-7.23.mp3": 7 + 23/30 = 7.7667 seconds, read the
  // same way as an smpte value.
  EXPECT_NEAR(manifest.sounds[0].seconds, 7.7667, 1e-4) << "the length in the name";
  EXPECT_EQ(manifest.sounds[0].kind, host::media::SoundKind::Noise);
  // "tune.mp3" has no s.ff length in its name, so the row's "seconds" is used instead.
  EXPECT_EQ(manifest.sounds[1].seconds, 2.5);

  ASSERT_EQ(manifest.pictures.size(), 2u);
  EXPECT_EQ(manifest.pictures[0].drawing, Drawing::Rings);
  EXPECT_EQ(manifest.pictures[1].drawing, Drawing::Ramp);
  // "ramp" is a grey mask, so the row may leave out "colours" and the list stays empty.
  EXPECT_TRUE(manifest.pictures[1].colours.empty());

  ASSERT_EQ(manifest.movies.size(), 1u);
  // The movie gives no width, so it keeps 320, while its framesPerSecond of 30 replaces the
  // default of 25.
  EXPECT_EQ(manifest.movies[0].width, 320) << "the default size";
  EXPECT_EQ(manifest.movies[0].framesPerSecond, 30);
  EXPECT_TRUE(manifest.movies[0].sound);

  ASSERT_EQ(manifest.textStyles.size(), 1u);
  EXPECT_EQ(manifest.textStyles[0].source, kSources / "text/Title.xml");

  ASSERT_EQ(manifest.textures.size(), 1u);
  EXPECT_EQ(manifest.textures[0].width, 64);
  EXPECT_EQ(manifest.textures[0].height, 32);

  // Files() lists the kinds in a fixed order (animations, sounds, pictures, movies, text styles,
  // textures) and keeps row order within each kind.
  EXPECT_EQ(manifest.Files(),
            (std::vector<std::string>{"001.moo", "trans/spin-in-1.moo", "sfx/bus3-leaves-7.23.mp3", "sfx/tune.mp3",
                                      "S00002_Playset2.bmp", "masks/ramp.png", "S00002_Playset2.wmv",
                                      "S00002_Playset2_Title.xml", "bumps/ripples.dds"}));
}

// Each case is a manifest with one fault and the start of the message it must give: a JSON pointer
// to the place, then the reason.
TEST(FolderManifest, RejectsWhatItCannotWriteAndNamesThePlace) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Two cases check only the place ("/textures/0/height: " and "/: "). The "1.5" case shows that
  // frames must be two digits, and "1.30" shows that 30 frames is already too many. In the case
  // before the duplicate one, the bad text-style extension is reported even though the file name
  // repeats a sound's, so per-row checks come before the duplicate check.
  const Case cases[] = {
      {R"({"animations": []})", "/: missing \"module\""},
      {R"({"module": "m", "extra": 1})", "/extra: unknown key \"extra\""},
      {R"({"module": "m", "module": "n"})", "/module: key \"module\" appears twice"},
      {R"({"module": "a/b"})", "/module: expected the module's file name without folders"},
      {R"({"module": "m", "palette": ["red"]})", "/palette/0: expected a colour written #RRGGBB, not \"red\""},
      {R"({"module": "m", "animations": [{"file": "a.moo", "seconds": 2}]})",
       "/: animations with stickers need a \"palette\""},
      {R"({"module": "m", "animations": [{"file": "a.moo"}]})",
       "/animations/0: give the length as \"seconds\" or as \"smpte\""},
      {R"({"module": "m", "animations": [{"file": "a.moo", "seconds": 1, "smpte": "1.00"}]})",
       "/animations/0: give the length as \"seconds\" or as \"smpte\""},
      {R"({"module": "m", "animations": [{"file": "a.moo", "smpte": "1.30", "stickers": 0, "video": ["VIDEO - A"]}]})",
       "/animations/0/smpte: expected seconds and frames as \"s.ff\", frames below 30, not \"1.30\""},
      {R"({"module": "m", "animations": [{"file": "a.moo", "smpte": "1.5", "stickers": 0, "video": ["VIDEO - A"]}]})",
       "/animations/0/smpte: expected seconds and frames as \"s.ff\", frames below 30, not \"1.5\""},
      {R"({"module": "m", "animations": [{"file": "a.moo", "seconds": 0, "stickers": 0, "video": ["VIDEO - A"]}]})",
       "/animations/0/seconds: expected a length in (0, 600] seconds"},
      {R"({"module": "m", "animations": [{"file": "a.moo", "seconds": 1, "video": ["VIDEO - C"]}]})",
       "/animations/0/video/0: \"VIDEO - C\" is no video placeholder"},
      {R"({"module": "m", "animations": [{"file": "a.moo", "seconds": 1, "stickers": 0}]})",
       "/animations/0: an animation needs at least one element"},
      {R"({"module": "m", "animations": [{"file": "a.png", "seconds": 1, "stickers": 0, "video": ["VIDEO - A"]}]})",
       "/animations/0/file: an animation's name ends in \".moo\""},
      {R"({"module": "m", "sounds": [{"file": "../up-1.00.mp3", "kind": "tone"}]})",
       "/sounds/0/file: the file name \"../up-1.00.mp3\" must stay inside the style folder"},
      {R"({"module": "m", "sounds": [{"file": "/tmp/up-1.00.mp3", "kind": "tone"}]})",
       "/sounds/0/file: the file name \"/tmp/up-1.00.mp3\" must stay inside the style folder"},
      {R"({"module": "m", "sounds": [{"file": "sfx//up-1.00.mp3", "kind": "tone"}]})",
       "/sounds/0/file: the file name \"sfx//up-1.00.mp3\" must stay inside the style folder"},
      {R"({"module": "m", "sounds": [{"file": "sfx\\up-1.00.mp3", "kind": "tone"}]})",
       "/sounds/0/file: the file name \"sfx\\up-1.00.mp3\" holds a character that file names here do not use"},
      {R"({"module": "m", "sounds": [{"file": "up-1.00.wav", "kind": "tone"}]})",
       "/sounds/0/file: a sound's name ends in \".mp3\": it is written as MP3"},
      {R"({"module": "m", "sounds": [{"file": "up.mp3", "kind": "tone"}]})",
       "/sounds/0/file: the name gives no s.ff length, and there is no \"seconds\""},
      {R"({"module": "m", "sounds": [{"file": "up-1.00.mp3", "kind": "tone", "seconds": 2}]})",
       "/sounds/0/seconds: the name already gives the length"},
      {R"({"module": "m", "sounds": [{"file": "up-1.00.mp3", "kind": "hum"}]})",
       "/sounds/0/kind: expected \"tone\" or \"noise\""},
      {R"({"module": "m", "pictures": [{"file": "p.gif", "width": 8, "height": 8, "draw": "ramp"}]})",
       "/pictures/0/file: a picture's name ends in \".png\", \".jpg\" or \".bmp\""},
      {R"({"module": "m", "pictures": [{"file": "p.png", "width": 0, "height": 8, "draw": "ramp"}]})",
       "/pictures/0/width: number out of range"},
      {R"({"module": "m", "pictures": [{"file": "p.png", "width": 8, "height": 8, "draw": "swirl"}]})",
       "/pictures/0/draw: no drawing is called \"swirl\""},
      {R"({"module": "m", "pictures": [{"file": "p.png", "width": 8, "height": 8, "draw": "checks", "colours": ["#000000"]}]})",
       "/pictures/0: the drawing \"checks\" needs 2 colours"},
      {R"({"module": "m", "pictures": [{"file": "p.png", "width": 8, "height": 8, "draw": "vignette"}]})",
       "/pictures/0: the drawing \"vignette\" needs 1 colour"},
      {R"({"module": "m", "pictures": [{"file": "p.jpg", "width": 8, "height": 8, "draw": "vignette", "colours": ["#FFFFFF"]}]})",
       "/pictures/0/file: the drawing \"vignette\" is partly transparent, which only a \".png\" keeps"},
      {R"({"module": "m", "movies": [{"file": "m.wmv", "seconds": 2, "width": 321}]})",
       "/movies/0/width: expected an even number of pixels"},
      {R"({"module": "m", "movies": [{"file": "m.avi", "seconds": 2}]})",
       "/movies/0/file: a movie's name ends in \".wmv\": it is written as ASF"},
      {R"({"module": "m", "textures": [{"file": "t.png", "width": 8, "height": 8}]})",
       "/textures/0/file: a texture's name ends in \".dds\": it is written as DDS"},
      {R"({"module": "m", "textures": [{"file": "t.dds", "width": 8, "height": 0}]})", "/textures/0/height: "},
      {R"({"module": "m", "textures": [{"file": "t.dds", "width": 8, "height": 8, "draw": "ripples"}]})",
       "/textures/0/draw: unknown key \"draw\""},
      {R"({"module": "m", "textStyles": [{"file": "t.xml", "source": "../../etc/passwd"}]})",
       "/textStyles/0/source: the file name \"../../etc/passwd\" must stay inside the style folder"},
      {R"({"module": "m", "sounds": [{"file": "a-1.00.mp3", "kind": "tone"}],
           "movies": [{"file": "a-1.00.mp3.wmv", "seconds": 1}],
           "textStyles": [{"file": "a-1.00.mp3", "source": "t.xml"}]})",
       "/textStyles/0/file: a text style's name ends in \".xml\""},
      {R"({"module": "m", "sounds": [{"file": "a-1.00.mp3", "kind": "tone"}, {"file": "a-1.00.mp3", "kind": "noise"}]})",
       "/: two rows write the file \"a-1.00.mp3\""},
      {"{\"module\": \"m\"} x", "/: "},
  };
  // Matching on a prefix lets the end of a message change freely, and an accepted manifest's ""
  // can never start with any of these non-empty prefixes, so an acceptance fails the case.
  for (const Case& c : cases) {
    const std::string message = Rejection(c.json);
    EXPECT_TRUE(message.starts_with(c.message)) << c.json << "\n  gave: " << message;
  }
}

// ReadFolderManifest puts "<path>: " in front of the parse message, and it reports a file it
// cannot open as "<path>: cannot be read".
TEST(FolderManifest, AFileNamesItselfInEveryMessage) {
  testing_support::TempDir dir;
  const auto path = dir.Write("folder.json", R"({"module": "m", "sounds": [{"file": "up.mp3", "kind": "tone"}]})");
  // FAIL() returns from the test straight away, so an accepted manifest ends the test there and
  // never reaches the second check.
  try {
    ReadFolderManifest(path);
    FAIL() << "accepted";
  } catch (const ManifestError& error) {
    EXPECT_EQ(std::string(error.what()),
              path.string() + ": /sounds/0/file: the name gives no s.ff length, and there is no \"seconds\"");
  }
  try {
    // The path is never written, so the failure is the read itself and not a parse error.
    ReadFolderManifest(dir.path() / "missing.json");
    FAIL() << "accepted";
  } catch (const ManifestError& error) {
    EXPECT_EQ(std::string(error.what()), (dir.path() / "missing.json").string() + ": cannot be read");
  }
}

}  // namespace
}  // namespace style_folder
