#pragma once
// One make_movie run: the style chosen and registered, the description
// served by the test host, the style driven through the host's calling order,
// the saved build (and, when asked, the title and credits) written as XTL.
#include <filesystem>

#include "host/ProgressBar.h"
#include "host/tools/make_movie/Interruption.h"
#include "host/tools/make_movie/MovieOptions.h"
#include "host/tools/make_movie/MovieSummary.h"
#include "host/tools/make_movie/StyleChoice.h"

namespace make_movie {

// What the build provides: its six style modules and the example.
struct BuildFiles {
  BuiltModules modules;
  std::filesystem::path exampleDescription;
  std::filesystem::path exampleMedia;
};

// Makes the movie and says what it made. Throws MovieError with the exit
// status of the failure, or Interrupted when a signal stopped it; nothing is
// written then. A signal that comes once the outputs are being made whole
// stops nothing: the caller finds it in `interruption`.
MovieSummary MakeMovie(const MovieOptions& options, const BuildFiles& build, host::ProgressBar& bar,
                       Interruption& interruption);

}  // namespace make_movie
