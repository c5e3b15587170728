#pragma once
// make_movie's command line:
//
//   make_movie [--style NAME] [--seed N] [--format WxH@FPS] [--media-folder DIR]
//              [--out FILE] [--titles] [DESCRIPTION]
//
// Options take their value as the next argument or after '='.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace make_movie {

inline constexpr std::string_view kUsage =
    "usage: make_movie [--style NAME] [--seed N] [--format WxH@FPS] [--media-folder DIR]\n"
    "                  [--out FILE] [--titles] [DESCRIPTION]\n"
    "Makes a movie timeline from a media description with a style and writes it as XTL.\n"
    "  --style NAME         Kids1 .. Kids6, Playset1 .. Playset6, a ProgID or a module file (Kids2)\n"
    "  --seed N             the random seed, in place of the description's own\n"
    "  --format WxH@FPS     the movie's frame size and rate (720x576@25); sound is 44.1 kHz stereo\n"
    "  --media-folder DIR   where the description's media files are (the example's media for the\n"
    "                       example, else the description's own folder)\n"
    "  --out FILE           the movie's timeline (movie.xtl)\n"
    "  --titles             also the style's title and credits, beside it as FILE's name with\n"
    "                       .title.xtl and .credits.xtl\n"
    "  DESCRIPTION          the media description (the example, examples/example.json)\n";

struct MovieFormat {
  int width = 720;
  int height = 576;
  float framesPerSecond = 25;
};

struct MovieOptions {
  bool help = false;
  std::string style = "Kids2";
  std::optional<std::uint32_t> seed;
  MovieFormat format;
  std::filesystem::path mediaFolder;  // empty: the loader's rule or the example's media
  std::filesystem::path out = "movie.xtl";
  bool titles = false;
  std::filesystem::path description;  // empty: the example
};

// Throws MovieError (ExitStatus::BadInput) naming what is wrong.
MovieOptions ParseMovieOptions(std::span<const std::string_view> arguments);

// "movie.xtl" gives "movie.title.xtl" for `kind` "title".
std::filesystem::path BesideMovie(const std::filesystem::path& out, std::string_view kind);

}  // namespace make_movie
