// make_movie: makes a movie timeline from a media description with one of the
// style modules, as the host would, and writes it as XTL. A progress bar goes
// to standard error when that is a terminal; what was made goes to standard
// output. Exit status 0 when the movie was made, 1 for a usage or input error,
// 2 when the style cannot make it, 3 when an output cannot be written.
#include <unistd.h>

#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

#include "host/ProgressBar.h"
#include "host/tools/make_movie/MovieError.h"
#include "host/tools/make_movie/MovieRun.h"

namespace {

// Playset1 to Playset6 as this build makes them; empty where a module is not built.
constexpr const char* kBuiltModules[] = {
#include "BuiltModules.inc"
};
static_assert(std::size(kBuiltModules) == make_movie::kStyleModules);

make_movie::BuildFiles ThisBuild() {
  make_movie::BuildFiles build;
  for (std::size_t i = 0; i < build.modules.size(); ++i) build.modules[i] = kBuiltModules[i];
  build.exampleDescription = ZORAL_EXAMPLE_DESCRIPTION;
  build.exampleMedia = ZORAL_EXAMPLE_MEDIA;
  return build;
}

}  // namespace

int main(int argc, char** argv) {
  using make_movie::ExitStatus;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  try {
    const make_movie::MovieOptions options = make_movie::ParseMovieOptions(arguments);
    if (options.help) {
      std::cout << make_movie::kUsage;
      return 0;
    }
    auto bar = host::ProgressBar::Create(STDERR_FILENO, isatty(STDERR_FILENO) == 1);
    const make_movie::MovieSummary summary = make_movie::MakeMovie(options, ThisBuild(), *bar);
    std::cout << make_movie::FormatSummary(summary) << std::flush;
    return std::cout ? static_cast<int>(ExitStatus::Made) : static_cast<int>(ExitStatus::CannotWrite);
  } catch (const make_movie::MovieError& error) {
    std::cerr << "make_movie: " << error.what() << '\n';
    return static_cast<int>(error.status());
  } catch (const std::exception& error) {
    std::cerr << "make_movie: " << error.what() << '\n';
    return static_cast<int>(ExitStatus::StyleCannotMake);
  }
}
