#pragma once
// The command line of the generator tools (fuzz seeds, example media, style
// folders, benchmark inputs), which take a fixed number of paths: "--help" or
// "-h" alone answers the usage on standard output; another count, or any other
// word that starts with '-', is a usage error, so that no option is ever taken
// for a path to write.
#include <cstdio>
#include <optional>
#include <string_view>

namespace testing_support {

// The status to end the tool with before it does anything, or nullopt when the
// command line holds its `paths` paths.
inline std::optional<int> CheckToolArguments(int argc, char** argv, int paths, const char* usage) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::printf("usage: %s\n", usage);
    return 0;
  }
  bool option = false;
  for (int i = 1; i < argc; ++i) option = option || argv[i][0] == '-';
  if (argc != paths + 1 || option) {
    std::fprintf(stderr, "usage: %s\n", usage);
    return 2;
  }
  return std::nullopt;
}

}  // namespace testing_support
