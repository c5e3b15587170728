/*
 * Parses make_movie's command line into MovieOptions in one pass. It takes flags, at most one
 * positional media description, and options whose value follows either "=" or as the next
 * argument. Every refusal throws MovieError with BadInput and the usage text appended. Numbers are
 * read with from_chars and must fill their text exactly. BesideMovie names the files written next
 * to the movie.
 */
#include "host/tools/make_movie/MovieOptions.h"

#include <charconv>
#include <cmath>

#include "host/tools/make_movie/MovieError.h"

namespace make_movie {
namespace {

constexpr int kMinSide = 16;
constexpr int kMaxSide = 4096;
constexpr float kMaxFramesPerSecond = 120;

[[noreturn]] void Refuse(const std::string& message) {
  throw MovieError(ExitStatus::BadInput, message + "\n" + std::string(kUsage));
}

template <class Number>
bool ReadWhole(std::string_view text, Number& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing text, so "12abc" fails; an overflow sets result_out_of_range,
  // so 4294967296 fails as a seed.
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

std::uint32_t ReadSeed(std::string_view text) {
  std::uint32_t seed = 0;
  if (!ReadWhole(text, seed)) Refuse("--seed wants a whole number from 0 to 4294967295, not \"" + std::string(text) + "\"");
  return seed;
}

// "WxH@FPS", e.g. "1280x720@29.97".
MovieFormat ReadFormat(std::string_view text) {
  // Both searches find the first occurrence: "720x576@25" gives by=3 and at=7, hence width "720",
  // height "576" and rate "25".
  const auto by = text.find('x');
  const auto at = text.find('@');
  MovieFormat format;
  // from_chars reads "29.97" as a float; isfinite refuses "inf" and "nan".
  const bool read = by != std::string_view::npos && at != std::string_view::npos && by < at &&
                    ReadWhole(text.substr(0, by), format.width) &&
                    ReadWhole(text.substr(by + 1, at - by - 1), format.height) &&
                    ReadWhole(text.substr(at + 1), format.framesPerSecond) && std::isfinite(format.framesPerSecond);
  if (!read) Refuse("--format wants WIDTHxHEIGHT@FPS, such as 720x576@25, not \"" + std::string(text) + "\"");
  if (format.width < kMinSide || format.width > kMaxSide || format.height < kMinSide || format.height > kMaxSide)
    Refuse("--format: the frame's sides lie between 16 and 4096 pixels");
  // The negated form refuses 0, negative rates and anything above 120.
  if (!(format.framesPerSecond > 0 && format.framesPerSecond <= kMaxFramesPerSecond))
    Refuse("--format: the frame rate lies above 0 and at most 120 frames a second");
  return format;
}

}  // namespace

MovieOptions ParseMovieOptions(std::span<const std::string_view> arguments) {
  MovieOptions options;
  bool haveDescription = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      options.help = true;
      continue;
    }
    if (argument == "--titles") {
      options.titles = true;
      continue;
    }
    // A lone "-" counts as the description, like any argument that does not start with a dash.
    if (!argument.starts_with("-") || argument == "-") {
      if (haveDescription) Refuse("one media description only, not also \"" + std::string(argument) + "\"");
      options.description = argument;
      haveDescription = true;
      continue;
    }
    // An option with a value: "--name value" or "--name=value".
    std::string_view name = argument, value;
    // The split is at the first '='; "--out=" yields an empty value, which the option's own check
    // then refuses.
    if (const auto equals = argument.find('='); equals != std::string_view::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      // An unknown option given last, with nothing after it, is refused as wanting a value rather
      // than as unknown.
      Refuse(std::string(name) + " wants a value");
    }
    if (name == "--style") {
      if (value.empty()) Refuse("--style wants a style's name");
      options.style = value;
    } else if (name == "--seed") {
      options.seed = ReadSeed(value);
    } else if (name == "--format") {
      options.format = ReadFormat(value);
    } else if (name == "--media-folder") {
      if (value.empty()) Refuse("--media-folder wants a folder");
      options.mediaFolder = value;
    } else if (name == "--out") {
      if (value.empty()) Refuse("--out wants a file");
      options.out = value;
    } else {
      Refuse("unknown option " + std::string(name));
    }
  }
  return options;
}

std::filesystem::path BesideMovie(const std::filesystem::path& out, std::string_view kind) {
  std::filesystem::path beside = out;
  // Only ".xtl" is dropped: "film.xtl" with "title" gives "film.title.xtl", while "film.mov" gives
  // "film.mov.title.xtl".
  if (beside.extension() == ".xtl") beside.replace_extension();
  return beside.string() + "." + std::string(kind) + ".xtl";
}

}  // namespace make_movie
