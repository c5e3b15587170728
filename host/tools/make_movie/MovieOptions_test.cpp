/*
 * Tests ParseMovieOptions and BesideMovie against the command line in kUsage. It covers the
 * defaults with no arguments and every option given both as a separate value and joined by '='. It
 * checks both help flags and a table of refused inputs, each of which must throw MovieError with
 * BadInput and a message of the reason, a newline and the whole usage text. BesideMovie is checked
 * on names with one dot, several dots and none.
 */
#include "host/tools/make_movie/MovieOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/tools/make_movie/MovieError.h"

namespace make_movie {
namespace {

// Copies the views into a vector so it can bind to the span parameter; the views point at string
// literals, which outlive the call.
MovieOptions Parse(std::vector<std::string_view> arguments) { return ParseMovieOptions(arguments); }

TEST(MovieOptions, DefaultsToKids2OnTheExampleAtPalRate) {
  const MovieOptions options = Parse({});
  EXPECT_FALSE(options.help);
  EXPECT_EQ(options.style, "Kids2");
  EXPECT_FALSE(options.seed.has_value());
  EXPECT_EQ(options.format.width, 720);
  EXPECT_EQ(options.format.height, 576);
  EXPECT_EQ(options.format.framesPerSecond, 25.0f);
  EXPECT_TRUE(options.mediaFolder.empty());
  EXPECT_EQ(options.out, "movie.xtl");
  EXPECT_FALSE(options.titles);
  EXPECT_TRUE(options.description.empty()) << "the example";
}

TEST(MovieOptions, TakesEachOptionWithItsValueNextOrAfterAnEqualsSign) {
  // Each pass builds the same options, first as separate name and value arguments and then as
  // "name=value", so both spellings must fill identical fields; streaming `joined` into each
  // expectation shows which pass failed.
  for (bool joined : {false, true}) {
    auto option = [&](std::string_view name, std::string_view value) {
      return joined ? std::vector<std::string>{std::string(name) + "=" + std::string(value)}
                     : std::vector<std::string>{std::string(name), std::string(value)};
    };
    std::vector<std::string> texts;
    // 4294967295 is the largest std::uint32_t, the top of the accepted seed range. "29.97" checks
    // a fractional rate, compared with EXPECT_FLOAT_EQ because a float cannot hold it exactly.
    for (auto [name, value] : {std::pair{"--style", "Playset4"}, std::pair{"--seed", "4294967295"},
                               std::pair{"--format", "1280x720@29.97"}, std::pair{"--media-folder", "/media"},
                               std::pair{"--out", "out/film.xtl"}})
      for (const std::string& text : option(name, value)) texts.push_back(text);
    texts.push_back("--titles");
    texts.push_back("party.json");
    // The views borrow from `texts`, which must stay alive and unchanged while they are parsed.
    const std::vector<std::string_view> arguments(texts.begin(), texts.end());
    const MovieOptions options = ParseMovieOptions(arguments);
    EXPECT_EQ(options.style, "Playset4") << joined;
    EXPECT_EQ(options.seed, 4294967295u) << joined;
    EXPECT_EQ(options.format.width, 1280) << joined;
    EXPECT_EQ(options.format.height, 720) << joined;
    EXPECT_FLOAT_EQ(options.format.framesPerSecond, 29.97f) << joined;
    EXPECT_EQ(options.mediaFolder, "/media") << joined;
    EXPECT_EQ(options.out, "out/film.xtl") << joined;
    EXPECT_TRUE(options.titles) << joined;
    EXPECT_EQ(options.description, "party.json") << joined;
  }
  EXPECT_TRUE(Parse({"--help"}).help);
  EXPECT_TRUE(Parse({"-h"}).help);
}

TEST(MovieOptions, RefusesWhatItCannotUseWithTheUsage) {
  struct Case {
    std::vector<std::string_view> arguments;
    const char* message;
  };
  // The seed cases are a negative, one past the uint32_t maximum and trailing letters. The format
  // cases are a missing rate, swapped separators, sides of 8 and 5760 outside 16..4096, a zero
  // rate, and "nan", which is refused as a malformed format rather than by the rate range.
  // "--style=" gets a different message from a bare "--style".
  const Case cases[] = {
      {{"--colour", "red"}, "unknown option --colour"},
      {{"--style"}, "--style wants a value"},
      {{"--style="}, "--style wants a style's name"},
      {{"--seed", "-1"}, "--seed wants a whole number from 0 to 4294967295, not \"-1\""},
      {{"--seed", "4294967296"}, "--seed wants a whole number from 0 to 4294967295, not \"4294967296\""},
      {{"--seed", "12x"}, "--seed wants a whole number from 0 to 4294967295, not \"12x\""},
      {{"--format", "720x576"}, "--format wants WIDTHxHEIGHT@FPS, such as 720x576@25, not \"720x576\""},
      {{"--format", "720@25x576"}, "--format wants WIDTHxHEIGHT@FPS, such as 720x576@25, not \"720@25x576\""},
      {{"--format", "8x576@25"}, "--format: the frame's sides lie between 16 and 4096 pixels"},
      {{"--format", "720x5760@25"}, "--format: the frame's sides lie between 16 and 4096 pixels"},
      {{"--format", "720x576@0"}, "--format: the frame rate lies above 0 and at most 120 frames a second"},
      {{"--format", "720x576@nan"}, "--format wants WIDTHxHEIGHT@FPS, such as 720x576@25, not \"720x576@nan\""},
      {{"--out", ""}, "--out wants a file"},
      {{"a.json", "b.json"}, "one media description only, not also \"b.json\""},
  };
  for (const Case& c : cases) {
    try {
      ParseMovieOptions(c.arguments);
      // Reached only when parsing returned instead of throwing.
      ADD_FAILURE() << c.message << ": accepted";
    } catch (const MovieError& error) {
      EXPECT_EQ(error.status(), ExitStatus::BadInput) << c.message;
      EXPECT_EQ(std::string(error.what()), std::string(c.message) + "\n" + std::string(kUsage));
    }
  }
}

TEST(MovieOptions, TitlesAndCreditsGoBesideTheMovie) {
  EXPECT_EQ(BesideMovie("movie.xtl", "title"), "movie.title.xtl");
  // Only the last extension is replaced, so "a.b.xtl" keeps its ".b"; a name with no extension
  // gets the kind and ".xtl" appended.
  EXPECT_EQ(BesideMovie("out/a.b.xtl", "credits"), "out/a.b.credits.xtl");
  EXPECT_EQ(BesideMovie("film", "title"), "film.title.xtl");
}

}  // namespace
}  // namespace make_movie
