// make_movie: makes a movie timeline from a media description with one of the
// style modules, as the host would, and writes it as XTL. A progress bar goes
// to standard error when that is a terminal; what was made goes to standard
// output. Exit status 0 when the movie was made, 1 for a usage or input error,
// 2 when the style cannot make it, 3 when an output cannot be written, and 128
// + the signal's number when SIGINT, SIGTERM or SIGHUP stopped it (130, 143,
// 129): the style's construction is cancelled and nothing is written.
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

int Stopped(const make_movie::Interrupted& stop) {
  std::cerr << "make_movie: " << stop.what() << "; nothing was written\n";
  return stop.status();
}

}  // namespace

int main(int argc, char** argv) {
  using make_movie::ExitStatus;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  // Before any other thread starts, so that every thread blocks the signals.
  make_movie::Interruption interruption;
  try {
    const make_movie::MovieOptions options = make_movie::ParseMovieOptions(arguments);
    if (options.help) {
      std::cout << make_movie::kUsage;
      return 0;
    }
    auto bar = host::ProgressBar::Create(STDERR_FILENO, isatty(STDERR_FILENO) == 1);
    const make_movie::MovieSummary summary = make_movie::MakeMovie(options, ThisBuild(), *bar, interruption);
    std::cout << make_movie::FormatSummary(summary) << std::flush;
    if (const int signal = interruption.Signal()) {
      std::cerr << "make_movie: interrupted by " << make_movie::SignalName(signal) << " once the movie was written\n";
      return make_movie::Interrupted(signal).status();
    }
    return std::cout ? static_cast<int>(ExitStatus::Made) : static_cast<int>(ExitStatus::CannotWrite);
  } catch (const make_movie::Interrupted& stop) {
    return Stopped(stop);
  } catch (const make_movie::MovieError& error) {
    // A failure after a signal came may be the cancel's doing: the signal is
    // what stopped the run.
    if (interruption.Signal()) return Stopped(make_movie::Interrupted(interruption.Signal()));
    std::cerr << "make_movie: " << error.what() << '\n';
    return static_cast<int>(error.status());
  } catch (const std::exception& error) {
    if (interruption.Signal()) return Stopped(make_movie::Interrupted(interruption.Signal()));
    std::cerr << "make_movie: " << error.what() << '\n';
    return static_cast<int>(ExitStatus::StyleCannotMake);
  }
}
