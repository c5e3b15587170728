// make_movie run as its own process, as a user runs it: on the example with
// the test module S00099_Testset (reached by its file or its ProgID), and on
// the inputs it must refuse, each with its exit status, its message and no
// output left behind.
#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/mediawriters/testing/Files.h"
#include "tests/support/TempDir.h"

// The process environment, copied by Start into the child's environment without ZORAL_REGISTRY and
// TMPDIR.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using host::media::testing::ReadFile;

// The tool's path and the test module's path come from ZORAL_MAKE_MOVIE and
// ZORAL_TEST_STYLE_MODULE, which are given at compile time.
const std::string kTool = ZORAL_MAKE_MOVIE;
const std::string kTestModule = ZORAL_TEST_STYLE_MODULE;

struct Ran {
  // The status stays -1 when the child was ended by a signal or waitpid failed.
  int status = -1;
  std::string out;
  std::string err;
};

// A run of the tool in a folder of its own, with its own temporary folder and
// the test's environment less ZORAL_REGISTRY, plus `env`.
class MakeMovieRun {
 public:
  // .tmp exists before any run, so the child's TMPDIR names a real folder and tests can check that
  // it is empty afterwards.
  MakeMovieRun() { fs::create_directories(temp()); }

  const fs::path& folder() const { return dir_.path(); }
  fs::path temp() const { return dir_.path() / ".tmp"; }
  // What the run left in its folder, besides the temporary folder.
  std::vector<std::string> Left() const {
    std::vector<std::string> names = dir_.Names();
    // Dropping .tmp leaves only what the tool itself wrote into the folder.
    std::erase(names, ".tmp");
    return names;
  }

  // Runs the tool; standard error goes to `errFd` when it is given.
  Ran Run(const std::vector<std::string>& arguments, const std::vector<std::string>& env = {}, int errFd = -1) const {
    return Wait(Start(arguments, env, errFd), errFd >= 0);
  }

  // Starts the tool as Run does, without waiting for it.
  pid_t Start(const std::vector<std::string>& arguments, const std::vector<std::string>& env = {},
              int errFd = -1) const {
    std::vector<std::string> texts{kTool};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    // TMPDIR comes first and the inherited TMPDIR and ZORAL_REGISTRY are skipped, so each run gets
    // a fresh private registry unless `env` names one; entries from `env` come last.
    std::vector<std::string> environment{"TMPDIR=" + temp().string()};
    for (char** e = environ; *e; ++e) {
      const std::string_view entry(*e);
      if (!entry.starts_with("ZORAL_REGISTRY=") && !entry.starts_with("TMPDIR=")) environment.emplace_back(entry);
    }
    environment.insert(environment.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    // Every string is built before fork, so the child only opens, changes folder, duplicates
    // descriptors and calls execve.
    const std::string where = dir_.path().string();
    const std::string outFile = OutFile(), errFile = ErrFile();
    const pid_t child = fork();
    if (child == 0) {
      const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = errFd >= 0 ? errFd : ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      // A failed setup exits with 127, the same as a failed execve, so a test sees that status
      // rather than the tool's own.
      if (out < 0 || err < 0 || ::chdir(where.c_str()) != 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) _exit(127);
      ::execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    return child;
  }

  // Waits for a run that Start began; its standard error is read unless it
  // went elsewhere. A run that a signal ended has the status -1.
  Ran Wait(pid_t child, bool errElsewhere) const {
    Ran ran;
    int status = 0;
    // WIFEXITED is false for a child a signal ended, which leaves the status at -1.
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) ran.status = WEXITSTATUS(status);
    ran.out = ReadFile(OutFile());
    ran.err = errElsewhere ? "" : ReadFile(ErrFile());
    // The capture files are removed, so the checks with Left and is_empty see only what the tool
    // left.
    fs::remove(OutFile());
    fs::remove(ErrFile());
    return ran;
  }

 private:
  std::string OutFile() const { return (temp() / "stdout").string(); }
  std::string ErrFile() const { return (temp() / "stderr").string(); }

  testing_support::TempDir dir_;
};

TEST(MakeMovieTool, MakesTheExampleWithAStyleModuleAndSaysWhatItMade) {
  MakeMovieRun run;
  // The style is named by its module file, which registers the module in the run's private
  // registry.
  const Ran ran = run.Run({"--style", kTestModule, "--out", "film.xtl"});
  ASSERT_EQ(ran.status, 0) << ran.err;
  // Standard error is a file here, not a terminal.
  EXPECT_EQ(ran.err, "") << "no progress bar when standard error is not a terminal";
  // Each label is padded to column 20; lines whose values vary between builds are checked only up
  // to the label.
  for (const char* line : {"style:              S00099_Testset \"Test set\" (Testset.KidsTest)\n",
                           "seed:               1234\n", "length:             ", "segments:           ",
                           "pictures:           ", "transitions:        ", "effects:            ",
                           "overlay animations: ", "sound clips:        ", "music sections:     ",
                           "make stat:          ", "make status:        ", "written:            film.xtl\n"})
    EXPECT_NE(ran.out.find(line), std::string::npos) << line << " in\n" << ran.out;
  EXPECT_NE(ran.out.find("module:             " + kTestModule + "\n"), std::string::npos) << ran.out;
  // Only the movie remains: no staged file and no registry.
  EXPECT_EQ(run.Left(), std::vector<std::string>{"film.xtl"});
  const std::string movie = ReadFile(run.folder() / "film.xtl");
  EXPECT_TRUE(movie.starts_with("<timeline")) << movie.substr(0, 80);
  EXPECT_NE(movie.find("width=\"720\" height=\"576\""), std::string::npos) << "the default format";
  // The private registry lived below TMPDIR, that is .tmp, and was removed when the run ended.
  EXPECT_TRUE(fs::is_empty(run.temp())) << "the private registry went with the run";
}

// With --titles the style's text class renders its title and its credits with
// their default texts, each written beside the movie.
TEST(MakeMovieTool, WritesTheTitleAndCreditsBesideTheMovie) {
  MakeMovieRun run;
  const Ran ran = run.Run({"--style", kTestModule, "--titles", "--out", "film.xtl"});
  ASSERT_EQ(ran.status, 0) << ran.err;
  // The three "written" lines come in this order: movie, title, credits.
  EXPECT_NE(ran.out.find("written:            film.xtl\nwritten:            film.title.xtl\n"
                         "written:            film.credits.xtl\n"),
            std::string::npos)
      << ran.out;
  // The companion names come from BesideMovie: film.xtl gives film.title.xtl and film.credits.xtl.
  EXPECT_EQ(run.Left(), (std::vector<std::string>{"film.credits.xtl", "film.title.xtl", "film.xtl"}));
  struct Text {
    const char* file;
    const char* words;
    const char* length;
  };
  // Each file carries its default text and its stop time: 4.5 for the title and 7 for the credits.
  for (const Text& text : {Text{"film.title.xtl", "{my zoral}", R"(stop="4.5")"},
                           Text{"film.credits.xtl", "{styled by zoral}", R"(stop="7")"}}) {
    const std::string xtl = ReadFile(run.folder() / text.file);
    EXPECT_TRUE(xtl.starts_with("<timeline")) << text.file;
    EXPECT_NE(xtl.find(R"(<param name="TextString" value=")" + std::string(text.words) + "\"/>"), std::string::npos)
        << text.file;
    EXPECT_NE(xtl.find(text.length), std::string::npos) << text.file;
  }
}

TEST(MakeMovieTool, TheSameSeedGivesTheSameFileAndTheSeedAndFormatAreTheUsers) {
  MakeMovieRun run;
  const std::vector<std::string> arguments{"--style", kTestModule, "--seed", "77", "--format", "320x240@30"};
  const Ran first = run.Run(arguments);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("seed:               77\n"), std::string::npos) << first.out;
  // Without --out the movie goes to movie.xtl.
  const std::string movie = ReadFile(run.folder() / "movie.xtl");
  EXPECT_NE(movie.find("width=\"320\" height=\"240\""), std::string::npos);
  EXPECT_NE(movie.find("framerate=\"30\""), std::string::npos);
  // The second run overwrites movie.xtl; with the same seed and format its bytes must match the
  // first run exactly.
  ASSERT_EQ(run.Run(arguments).status, 0);
  EXPECT_EQ(ReadFile(run.folder() / "movie.xtl"), movie);
}

TEST(MakeMovieTool, ReachesAStyleByItsProgIdInTheRegistryItIsPointedAt) {
  MakeMovieRun run;
  // Both runs name the same registry file, so the second run sees what the first one registered.
  const std::string registry = "ZORAL_REGISTRY=" + (run.temp() / "shared.reg").string();
  // Naming the module by its file registers its class in the shared registry.
  ASSERT_EQ(run.Run({"--style", kTestModule}, {registry}).status, 0) << "registers the module there";
  const Ran byProgId = run.Run({"--style", "Testset.KidsTest"}, {registry});
  EXPECT_EQ(byProgId.status, 0) << byProgId.err;
  EXPECT_NE(byProgId.out.find("style:              Testset.KidsTest \"Test set\" (Testset.KidsTest)\n"),
            std::string::npos)
      << byProgId.out;

  // Without ZORAL_REGISTRY this run starts from a fresh private registry, in which the ProgID is
  // unknown.
  const Ran unregistered = run.Run({"--style", "Testset.KidsTest"});
  EXPECT_EQ(unregistered.status, 1) << "a private registry holds no such class";
  EXPECT_NE(unregistered.err.find("make_movie: unknown style \"Testset.KidsTest\""), std::string::npos)
      << unregistered.err;
}

TEST(MakeMovieTool, RefusesWhatItCannotUseAndWritesNothing) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::vector<std::string> env;
    int status;
    std::string message;
  };
  MakeMovieRun run;
  const fs::path inputs = run.temp() / "inputs";
  fs::create_directories(inputs);
  const std::string malformed = (inputs / "malformed.json").string();
  // A negative seed; the message starts with the JSON pointer of the bad value.
  std::ofstream(malformed) << R"({"preferences": {"seed": -5}})";
  const std::string brokenRegistry = (inputs / "broken.reg").string();
  std::ofstream(brokenRegistry) << "this is no registry file\n[\n";
  // A registry file below a file cannot be written.
  const std::string unwritableRegistry = (inputs / "malformed.json" / "registry.reg").string();
  const std::string module = kTestModule;

  // The statuses follow ExitStatus: 1 for bad input, 2 when the style or registry cannot make the
  // movie, 3 when an output cannot be written.
  const Case cases[] = {
      {"missing description", {"--style", module, "nowhere.json"}, {}, 1,
       "make_movie: the media description nowhere.json does not exist\n"},
      {"malformed description", {"--style", module, malformed}, {}, 1,
       "make_movie: " + malformed + ": /preferences/seed: "},
      {"unknown style", {"--style", "Kids9"}, {}, 1,
       "make_movie: unknown style \"Kids9\"; the styles are Kids1, Kids2, Kids3, Kids4, Kids5 and Kids6"},
      {"missing module", {"--style", "./S00042_Nothing.so"}, {}, 2, "make_movie: there is no style module "},
      {"unwritable output", {"--style", module, "--out", "no-such-folder/movie.xtl"}, {}, 3,
       "make_movie: cannot write no-such-folder/movie.xtl"},
      {"output is a folder", {"--style", module, "--out", "."}, {}, 3, "make_movie: cannot write .: it is a folder"},
      {"unreadable registry", {"--style", module}, {"ZORAL_REGISTRY=" + brokenRegistry}, 2,
       "make_movie: the registry file " + brokenRegistry + " cannot be read"},
      {"unwritable registry", {"--style", module}, {"ZORAL_REGISTRY=" + unwritableRegistry}, 2,
       "make_movie: registering " + module + " failed ("},
      {"bad option", {"--frames", "30"}, {}, 1, "make_movie: unknown option --frames\nusage: make_movie"},
  };
  for (const Case& c : cases) {
    const Ran ran = run.Run(c.arguments, c.env);
    EXPECT_EQ(ran.status, c.status) << c.what << ": " << ran.err;
    // starts_with is used because most messages go on with details that vary, such as the reason a
    // registration failed.
    EXPECT_TRUE(ran.err.starts_with(c.message)) << c.what << ": " << ran.err;
    EXPECT_EQ(ran.out, "") << c.what;
    // Left is checked after every case, so a file left by one case also fails each case after it.
    EXPECT_EQ(run.Left(), std::vector<std::string>{}) << c.what << ": nothing written, nothing half-written";
  }
}

TEST(MakeMovieTool, DrawsTheProgressBarOnATerminal) {
  // The tool's standard error is the slave side of a pseudo-terminal, so the tool sees a terminal
  // and draws its bars.
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(::grantpt(terminal), 0);
  ASSERT_EQ(::unlockpt(terminal), 0);
  const int screen = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY);
  ASSERT_GE(screen, 0);
  MakeMovieRun run;
  const Ran ran = run.Run({"--style", kTestModule}, {}, screen);
  ::close(screen);
  EXPECT_EQ(ran.status, 0);
  std::string drawn;
  ::fcntl(terminal, F_SETFL, O_NONBLOCK);
  char buffer[4096];
  for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;) drawn.append(buffer, static_cast<std::size_t>(n));
  ::close(terminal);
  // Each bar is redrawn in place with "\r" and ends full, with 30 marks at 100%.
  for (const char* bar : {"\rMaking the movie [##############################] 100%",
                          "\rWriting the preview [##############################] 100%",
                          "\rWriting the timeline [##############################] 100%"})
    EXPECT_NE(drawn.find(bar), std::string::npos) << bar << " in " << drawn;
}

// Reads `fd` until `until` has come, or to its end when `until` is empty.
std::string ReadFrom(int fd, std::string_view until = {}) {
  std::string text;
  char buffer[512];
  // With `until` empty the loop runs until read reports the end or an error.
  while (until.empty() || text.find(until) == std::string::npos) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// A signal while the style constructs (the test module holds its construction
// until it is cancelled): the tool cancels the construction through the style,
// removes the movie and the title and credits it had staged and its private
// registry, and says in one line why it stopped, with the shell's status.
TEST(MakeMovieTool, ASignalCancelsTheConstructionAndLeavesNothingBehind) {
  struct Case {
    int signal;
    int status;
    const char* name;
  };
  // Each status is 128 plus the signal's number.
  for (const Case c : {Case{SIGINT, 130, "SIGINT"}, Case{SIGTERM, 143, "SIGTERM"}, Case{SIGHUP, 129, "SIGHUP"}}) {
    MakeMovieRun run;
    int err[2];
    // O_CLOEXEC keeps the tool from inheriting the read end; dup2 clears the flag on its standard
    // error, so that copy of the write end survives execve.
    ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
    const pid_t child =
        run.Start({"--style", kTestModule, "--titles"}, {"ZORAL_TESTSET_HOLD=SelectCutPoints"}, err[1]);
    ::close(err[1]);
    // Waiting for the module's holding line ensures that the signal lands during construction.
    std::string said = ReadFrom(err[0], "until the construction is cancelled\n");
    ASSERT_NE(said.find("Testset: holding in SelectCutPoints"), std::string::npos) << c.name << ": " << said;
    const std::vector<std::string> staged = run.Left();
    // While construction is held, the movie, title and credits already exist under names starting
    // with "movie.".
    EXPECT_EQ(staged.size(), 3u) << c.name << ": the movie, its title and its credits are staged";
    for (const std::string& name : staged) EXPECT_TRUE(name.starts_with("movie.")) << name;

    ASSERT_EQ(::kill(child, c.signal), 0);
    // Standard error went to the pipe, so Wait must not read the capture file.
    const Ran ran = run.Wait(child, true);
    said += ReadFrom(err[0]);
    ::close(err[0]);
    EXPECT_EQ(ran.status, c.status) << c.name << ": " << said;
    // The output ends with the module's own cancellation line followed by the tool's single line
    // of explanation.
    EXPECT_TRUE(said.ends_with("cancelled\nmake_movie: interrupted by " + std::string(c.name) +
                               "; nothing was written\n"))
        << said;
    EXPECT_EQ(ran.out, "") << c.name;
    EXPECT_EQ(run.Left(), std::vector<std::string>{}) << c.name << ": no staged file stays";
    EXPECT_TRUE(fs::is_empty(run.temp())) << c.name << ": the private registry went with the run";
  }
}

}  // namespace
