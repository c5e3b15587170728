/*
 * Tests the media description parser on four things: the shipped example, usable ranges built from
 * clips and exclusions, how relative file names are resolved, and a table of broken descriptions.
 * Each broken description must fail with a JSON pointer to the broken place and a fragment of the
 * message. Every broken case is made by one textual replacement in a valid description, so it can
 * fail only for what it changes. The code-page tests set the process's ANSI code page, because a
 * file name is refused when that code page cannot hold it.
 */
#include "host/MediaDescription.h"

#include <gtest/gtest.h>

#include "tests/support/ScopedCodePages.h"
#include "tests/support/TempDir.h"

namespace {

using host::MediaDescriptionError;
using host::ParseMediaDescription;

TEST(MediaDescription, ExampleLoads) {
  auto d = host::LoadMediaDescription(ZORAL_EXAMPLE_DESCRIPTION, ZORAL_EXAMPLE_MEDIA);
  // Ten items, four of them pictures, so six are videos.
  ASSERT_EQ(d.items.size(), 10u);
  EXPECT_EQ(d.PictureCount(), 4);
  std::vector<std::int32_t> ids;
  for (const auto& item : d.items) {
    ids.push_back(item.id);
    EXPECT_TRUE(item.file.is_absolute()) << item.file;
  }
  // Items come out interleaved in the example's own order rather than grouped by kind; the
  // pictures are the ids from 101 up.
  EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2, 101, 3, 102, 4, 103, 5, 6, 104}));
  ASSERT_TRUE(d.music);
  EXPECT_EQ(d.music->duration, 180.0f);
  EXPECT_EQ(d.music->tempo, 120.0f);
  EXPECT_EQ(d.music->sections.size(), 4u);
  EXPECT_FALSE(d.music->onsets.empty());
  EXPECT_FALSE(d.music->intensity.empty());
  EXPECT_FALSE(d.music->events.empty());
}

TEST(MediaDescription, UsableRangesAreTheClipLessItsExclusions) {
  testing_support::TempDir dir;
  dir.Write("a.avi", "");
  auto d = ParseMediaDescription(
      R"({"videos": [{"id": 1, "file": "a.avi", "clip": [0, 10], "excluded": [[0, 2], [5, 6]]}]})", dir.path());
  const auto& v = d.items.at(0);
  ASSERT_EQ(v.usable.size(), 2u);
  EXPECT_EQ(v.usable[0].start, 2.0f);
  EXPECT_EQ(v.usable[0].end, 5.0f);
  EXPECT_EQ(v.usable[1].start, 6.0f);
  EXPECT_EQ(v.usable[1].end, 10.0f);
  EXPECT_EQ(v.ExclusionCount(), 2u);
  // 3 seconds plus 4 seconds gives 7 usable seconds.
  EXPECT_EQ(d.UsableVideoSeconds(), 7.0f);
}

TEST(MediaDescription, RelativeFilesResolveAgainstTheMediaFolderOrTheDescriptionsFolder) {
  testing_support::TempDir descriptionDir, mediaDir;
  mediaDir.Write("a.avi", "");
  auto file = descriptionDir.Write("d.json", R"({"videos": [{"id": 1, "file": "a.avi", "clip": [0, 1]}]})");
  // When a media folder is given, the relative name is resolved in that folder.
  EXPECT_EQ(host::LoadMediaDescription(file, mediaDir.path()).items.at(0).file, mediaDir.path() / "a.avi");
  try {
    // Without a media folder, the name is resolved against the description's own folder, where
    // a.avi does not exist.
    host::LoadMediaDescription(file);
    ADD_FAILURE() << "loaded without its media file";
  } catch (const MediaDescriptionError& e) {
    // The error points at the file entry itself, not at the whole video.
    EXPECT_EQ(e.place(), "/videos/0/file");
  }
}

// A valid description with one of everything; each case below breaks one place.
constexpr const char* kValid = R"({
  "preferences": {"flags": 1, "seed": 7, "duration": 30, "shuffle": 0.5},
  "videos": [{"id": 1, "file": "a.avi", "clip": [0, 20], "excluded": [[2, 3], [8, 9]],
              "highlights": [[4, 6]], "shots": [5, 10],
              "slices": [{"start": 0, "end": 5, "descriptor": [0.1, 0.2, 0.3, 0.4, 0.5], "signature": [1, 2]}]}],
  "pictures": [{"id": 2, "file": "p.png", "regionKind": 0, "regions": [{"kind": 0, "rect": [0.1, 0.1, 0.5, 0.5]}]}],
  "order": [2, 1],
  "music": {"file": "s.wav", "duration": 60, "tempo": 120, "onsets": [[1, 0.5], [2, 0.7]],
            "intensity": [[0, 0.2], [60, 0.8]],
            "sections": [{"start": [0, 0], "fadeInStart": [0, 0], "fadeInEnd": [1, 1], "fadeOutStart": [29, 29],
                          "fadeOutEnd": [30, 30], "end": [30, 30], "peaks": [-100, 100]}]}
})";

// Replaces only the first occurrence. A pattern that is not found throws logic_error rather than
// returning the valid text unchanged; that error escapes the case's catch and fails the test,
// instead of the case failing for the wrong reason.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  auto at = text.find(from);
  if (at == std::string::npos) throw std::logic_error("case does not apply: " + from);
  return text.replace(at, from.size(), to);
}

TEST(MediaDescription, MalformedDescriptionsAreRejectedNamingThePlace) {
  testing_support::TempDir dir;
  // Every file that kValid names exists, plus two non-ASCII names, so the code-page cases below
  // can fail on the name alone.
  for (const char* name : {"a.avi", "p.png", "s.wav", "p\u202e\U0001F600.png", "\u0161\u2603.wav"})
    dir.Write(name, "");
  // ANSI code page 1252 applies for as long as codePages lives, which covers the whole test.
  const testing_support::ScopedCodePages codePages(1252, 0);
  // The base text must pass, or every case would be rejected for some reason other than its own.
  ASSERT_NO_THROW(ParseMediaDescription(kValid, dir.path()));

  struct Case {
    const char* from;
    const char* to;
    const char* place;
    const char* message;
  };
  // Each case gives the text to find in kValid, its replacement, the expected JSON pointer and a
  // fragment of the message. Some worked values: 1e39 is above the largest float, so it is out of
  // range, while 1e400 is beyond even a double and the JSON itself is refused. [[2, 9], [8, 10]]
  // overlaps because 8 comes before 9. fadeInEnd 40 puts fadeOutStart at 29 before it. 4.0000001
  // rounds to 4 in single precision, and 1e-46 rounds to 0.
  const Case cases[] = {
      {R"("order")", R"("ordering")", "/ordering", "unknown key"},
      {R"("id": 1,)", R"("id": 1, "colour": 3,)", "/videos/0/colour", "unknown key"},
      {R"("clip": [0, 20])", R"("clip": [-1, 20])", "/videos/0/clip/0", "negative time"},
      {R"("highlights": [[4, 6]])", R"("highlights": [[6, 4]])", "/videos/0/highlights/0", "reversed range"},
      {R"("clip": [0, 20])", R"("clip": ["NaN", 20])", "/videos/0/clip/0", "expected a number"},
      {R"("clip": [0, 20])", R"("clip": [0, 1e39])", "/videos/0/clip/1", "out of range"},
      {R"("clip": [0, 20])", R"("clip": [0, 1e400])", "/", "not valid JSON"},
      {R"("clip": [0, 20])", R"("clip": [NaN, 20])", "/", "not valid JSON"},
      {R"("file": "a.avi",)", "", "/videos/0", "missing \"file\""},
      {R"("file": "a.avi")", R"("file": "b.avi")", "/videos/0/file", "file not found"},
      {R"("highlights": [[4, 6]])", R"("highlights": [[4, 26]])", "/videos/0/highlights/0", "outside the clip"},
      {R"("shots": [5, 10])", R"("shots": [10, 5])", "/videos/0/shots/1", "does not follow"},
      {R"("excluded": [[2, 3], [8, 9]])", R"("excluded": [[2, 9], [8, 10]])", "/videos/0/excluded/1", "overlaps"},
      {R"([0.1, 0.2, 0.3, 0.4, 0.5])", R"([0.1, 0.2, 0.3])", "/videos/0/slices/0/descriptor", "5 descriptor"},
      {R"("signature": [1, 2])", R"("signature": [1, 70000])", "/videos/0/slices/0/signature/1", "out of range"},
      {R"("id": 2)", R"("id": 1)", "/pictures/0/id", "already used by /videos/0"},
      {R"("order": [2, 1])", R"("order": [2, 3])", "/order/1", "no video or picture has id 3"},
      {R"("order": [2, 1])", R"("order": [2])", "/order", "item 1 (/videos/0) is missing"},
      {R"("order": [2, 1])", R"("order": [2, 1, 2])", "/order/2", "listed twice"},
      {R"([0.1, 0.1, 0.5, 0.5])", R"([0.5, 0.1, 0.1, 0.5])", "/pictures/0/regions/0/rect", "reversed"},
      {R"("flags": 1)", R"("flags": -1)", "/preferences/flags", "out of range"},
      {R"("seed": 7)", R"("seed": 7.5)", "/preferences/seed", "whole number"},
      {R"([[1, 0.5], [2, 0.7]])", R"([[2, 0.5], [1, 0.7]])", "/music/onsets/1/0", "comes before"},
      {R"([[0, 0.2], [60, 0.8]])", R"([[0, 0.2], [60, 1.8]])", "/music/intensity/1/1", "outside 0 to 1"},
      {R"([[0, 0.2], [60, 0.8]])", R"([[0, 0.2], [61, 0.8]])", "/music/intensity/1/0", "beyond the music"},
      {R"("fadeInEnd": [1, 1])", R"("fadeInEnd": [1, 40])", "/music/sections/0/fadeOutStart", "comes before"},
      {R"("peaks": [-100, 100])", R"("peaks": [100, -100])", "/music/sections/0/peaks", "lowest"},
      {R"("tempo": 120)", R"("tempo": 0)", "/music/tempo", "above 0"},
      // Files are regular files, named without a NUL.
      {R"("file": "a.avi")", R"("file": ".")", "/videos/0/file", "not a regular file"},
      {R"("file": "a.avi")", R"("file": "/")", "/videos/0/file", "not a regular file"},
      {R"("file": "a.avi")", R"("file": "/dev/null")", "/videos/0/file", "not a regular file"},
      {R"("file": "a.avi")", R"("file": "a.avi\u0000.png")", "/videos/0/file", "NUL character"},
      // ... and with a path that the ANSI code page (1252 here) holds: the
      // styles get it in that code page, where a right-to-left override and an
      // emoji would become "?" (the file exists, so only that refuses it).
      {R"("file": "p.png")", R"("file": "p\u202e\ud83d\ude00.png")", "/pictures/0/file",
       "the path holds characters that the ANSI code page 1252 cannot hold: "},
      {R"("file": "s.wav", "duration")", R"("file": "\u0161\u2603.wav", "duration")", "/music/file",
       "ANSI code page 1252 cannot hold"},
      // A key named twice, wherever it is.
      {R"("id": 1,)", R"("id": 1, "id": 1,)", "/videos/0/id", "\"id\" appears twice"},
      {R"("order")", R"("vid/eos": 0, "vid/eos": 1, "order")", "/vid~1eos", "appears twice"},
      // Places are JSON pointers: "/" written "~1", "~" written "~0".
      {R"("order")", R"("vid/eos")", "/vid~1eos", "unknown key"},
      {R"("order")", R"("~")", "/~0", "unknown key"},
      // Ends that differ only beyond single precision.
      {R"("highlights": [[4, 6]])", R"("highlights": [[4, 4.0000001]])", "/videos/0/highlights/0",
       "start and end are the same in single precision"},
      {R"("start": 0, "end": 5)", R"("start": 0, "end": 1e-46)", "/videos/0/slices/0",
       "start and end are the same in single precision"},
  };
  for (const auto& c : cases) {
    // Each case starts again from kValid, so exactly one place is broken at a time.
    std::string json = Replace(kValid, c.from, c.to);
    try {
      ParseMediaDescription(json, dir.path());
      ADD_FAILURE() << "accepted: " << c.to;
    } catch (const MediaDescriptionError& e) {
      // The place is compared whole; the message is matched only as a fragment.
      EXPECT_EQ(e.place(), c.place) << c.to;
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.to << " gave: " << e.what();
    }
  }

  // Nothing may follow the description, not even after a NUL byte.
  for (const std::string& after : {std::string(" []"), std::string(" x"), std::string("\0 x", 3)}) {
    // The third suffix holds a real NUL byte, built with an explicit length of 3, so a parser that
    // stopped at the NUL would see only valid text.
    try {
      ParseMediaDescription(kValid + after, dir.path());
      ADD_FAILURE() << "accepted text after the value";
    } catch (const MediaDescriptionError& e) {
      // Text after the value is an error of the whole document, so it is placed at the root.
      EXPECT_EQ(e.place(), "/");
      EXPECT_NE(std::string(e.what()).find("not valid JSON"), std::string::npos) << e.what();
    }
  }
}

// A path is refused by what the process's ANSI code page holds, not by a fixed
// set of characters: one name in the code pages that hold it and that do not.
TEST(MediaDescription, FileNamesMustSurviveTheAnsiCodePage) {
  testing_support::TempDir dir;
  // Neither 1252 nor 932 holds both characters: 1252 has only the accented letter and 932 only the
  // Hiragana one.
  const std::string name = "caf\u00e9\u3042.png";  // Latin-1 and Hiragana
  dir.Write(name, "");
  const std::string json = R"({"pictures": [{"id": 1, "file": ")" + name + R"("}]})";
  struct Case {
    UINT ansi;
    bool holds;
  };
  // 65001 is UTF-8, which holds both characters; each of the other two code pages lacks one of
  // them.
  for (const Case c : {Case{65001, true}, Case{932, false}, Case{1252, false}}) {
    const testing_support::ScopedCodePages codePages(c.ansi, 0);
    try {
      // Success is allowed only for a code page that holds the name, and failure only for one that
      // does not; the failure must name that code page and point at the picture's file.
      EXPECT_EQ(ParseMediaDescription(json, dir.path()).items.at(0).file, dir.path() / name) << c.ansi;
      EXPECT_TRUE(c.holds) << c.ansi << " cannot hold " << name;
    } catch (const MediaDescriptionError& e) {
      EXPECT_FALSE(c.holds) << c.ansi << ": " << e.what();
      EXPECT_EQ(e.place(), "/pictures/0/file");
      EXPECT_NE(std::string(e.what()).find("ANSI code page " + std::to_string(c.ansi)), std::string::npos) << e.what();
    }
  }
  // Under 932, a name made only of Hiragana is accepted. The same rule that refused the mixed name
  // lets this one through.
  const testing_support::ScopedCodePages japanese(932, 0);
  dir.Write("\u3042.png", "");
  EXPECT_NO_THROW(ParseMediaDescription(R"({"pictures": [{"id": 1, "file": "\u3042.png"}]})", dir.path()));
}

}  // namespace
