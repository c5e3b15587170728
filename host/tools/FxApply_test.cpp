// fxapply: its arguments, and the program run on a generated picture, on a
// corrupt one and with a bad property.
#include "host/tools/FxApply.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>

#include "platform/gdiplus/PictureFile.h"
#include "tests/fixtures/PictureFiles.h"
#include "tests/support/TempDir.h"

namespace {

TEST(FxApplyArguments, AreReadOrRefusedWithTheReason) {
  const FxApplyOptions options = ParseFxApplyArguments(
      {"--progress", "0,0.25,1", "edge_detect", "in.png", "out/frame", "--set", "FadeIOParam=0.5", "--format", "rgb24"});
  EXPECT_EQ(options.effect, "edge_detect");
  EXPECT_EQ(options.input, "in.png");
  EXPECT_EQ(options.outputPrefix, "out/frame");
  EXPECT_EQ(options.progress, (std::vector<float>{0, 0.25f, 1}));
  EXPECT_EQ(options.properties, (std::vector<std::pair<std::string, std::string>>{{"FadeIOParam", "0.5"}}));
  EXPECT_EQ(options.format, DXPF_RGB24);
  EXPECT_EQ(ParseFxApplyArguments({"sepia_tone", "a.png", "b"}).progress, std::vector<float>{0.5f});
  const FxApplyOptions transition =
      ParseFxApplyArguments({"--transition", "ripple_wipe", "a.png", "b.png", "out/frame", "--set", "CenterX=0.1"});
  EXPECT_EQ(transition.transition, "ripple_wipe");
  EXPECT_EQ(transition.effect, "");
  EXPECT_EQ(transition.input, "a.png");
  EXPECT_EQ(transition.inputB, "b.png");
  EXPECT_EQ(transition.outputPrefix, "out/frame");

  // Reasons in turn: only two positionals; "x" is not a number; an empty property name; an unknown
  // format; an unknown option; --set with no value; a transition with only two positionals;
  // --transition with no value.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"sepia_tone", "a.png"}, {"--progress", "x", "e", "a", "b"}, {"--set", "=1", "e", "a", "b"},
        {"--format", "yuv", "e", "a", "b"}, {"--frobnicate", "e", "a", "b"}, {"e", "a", "b", "--set"},
        {"--transition", "ripple_wipe", "a.png", "b.png"}, {"a.png", "b.png", "c", "--transition"}}) {
    EXPECT_THROW(ParseFxApplyArguments(bad), FxApplyError) << bad[0];
  }
}

struct ProgramRun {
  int status;
  std::string errors;
};

// The program, its standard error captured.
ProgramRun RunProgram(const std::string& arguments, const std::filesystem::path& errors) {
  // Runs the built program through the shell with standard output discarded and standard error
  // sent to the given file; a program killed by a signal reports status -1.
  const std::string command = std::string(ZORAL_FXAPPLY) + " " + arguments + " >/dev/null 2>" + errors.string();
  const int status = std::system(command.c_str());
  std::ifstream in(errors);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

// Outputs and error files go to separate folders, so listing the output folder shows only the
// inputs and what the program wrote.
class FxApplyProgram : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) { return (dir_.path() / name).string(); }
  testing_support::TempDir dir_;
  testing_support::TempDir scratch_;  // standard error, outside the folder the outputs go to
};

TEST_F(FxApplyProgram, WritesOnePictureForEachProgress) {
  testing_support::PngOptions palette;
  palette.colour = testing_support::PngColour::Palette;
  // The right half is {200, 40, 40} and the left 16 columns {40, 40, 200}, in red, green, blue,
  // alpha order, written as a palette PNG so the program reads a palette picture.
  testing_support::Picture picture(32, 24, {200, 40, 40, 255});
  for (int x = 0; x < 16; ++x)
    for (int y = 0; y < 24; ++y) picture.at(x, y) = {40, 40, 200, 255};
  testing_support::WritePng(dir_.path() / "in.png", picture, palette);
  const ProgramRun run = RunProgram("--progress 0,0.5 --set FadeIOParam=1 --format rgb32 edge_detect " + Path("in.png") +
                                 " " + Path("frame"),
                             scratch_.path() / "errors.txt");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"frame-0.000.png", "frame-0.500.png", "in.png"}));
  const auto frame = platform::picture::DecodePictureFile(Path("frame-0.500.png"));
  EXPECT_EQ(frame.width, 32u);
  EXPECT_EQ(frame.height, 24u);
  // Edge detection: a light ground away from the edge between the halves.
  EXPECT_GT(frame.bgra[(12 * 32 + 4) * 4 + 1], 240);
  EXPECT_LT(frame.bgra[(12 * 32 + 16) * 4 + 1], 128);
}

TEST_F(FxApplyProgram, ACorruptPictureIsNamedAndNothingIsWritten) {
  auto png = testing_support::EncodePng(testing_support::GradientPicture(16, 16));
  // Half of a valid PNG fails to decode; the run exits 1, names the file and leaves no output or
  // temporary file behind.
  png.resize(png.size() / 2);
  testing_support::WriteBytes(dir_.path() / "broken.png", png);
  const ProgramRun run = RunProgram("sepia_tone " + Path("broken.png") + " " + Path("frame"), scratch_.path() / "errors.txt");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find(Path("broken.png")), std::string::npos) << run.errors;
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"broken.png"});

  const ProgramRun missing = RunProgram("sepia_tone " + Path("none.png") + " " + Path("frame"), scratch_.path() / "e2.txt");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.errors.find("none.png"), std::string::npos) << missing.errors;
}

TEST_F(FxApplyProgram, RendersATransitionBetweenTwoPictures) {
  // A is red and B green; at the centre pixel, green (byte + 1) is 0 while A shows and red (byte +
  // 2) is 0 once B shows.
  testing_support::WritePng(dir_.path() / "a.png", testing_support::Picture(32, 24, {200, 0, 0, 255}));
  testing_support::WritePng(dir_.path() / "b.png", testing_support::Picture(32, 24, {0, 200, 0, 255}));
  const ProgramRun run = RunProgram("--progress 0,0.6 --set RippleWipeAmplitude=1 --transition ripple_wipe " +
                                        Path("a.png") + " " + Path("b.png") + " " + Path("wipe"),
                                    scratch_.path() / "errors.txt");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"a.png", "b.png", "wipe-0.000.png", "wipe-0.600.png"}));
  const auto start = platform::picture::DecodePictureFile(Path("wipe-0.000.png"));
  const auto late = platform::picture::DecodePictureFile(Path("wipe-0.600.png"));
  const std::size_t centre = (12 * 32 + 16) * 4;
  EXPECT_EQ(start.bgra[centre + 1], 0) << "A (lit) everywhere at the start";
  EXPECT_EQ(late.bgra[centre + 2], 0) << "B (lit) at the centre later";
}

TEST_F(FxApplyProgram, PicturesOfDifferentSizesAreRefusedWithTheReason) {
  testing_support::WritePng(dir_.path() / "a.png", testing_support::GradientPicture(32, 24));
  // Widths 32 and 30 differ, so setup fails and the message must hold both sizes.
  testing_support::WritePng(dir_.path() / "b.png", testing_support::GradientPicture(30, 24));
  const ProgramRun run = RunProgram("--transition vertical_flip " + Path("a.png") + " " + Path("b.png") + " " +
                                        Path("flip"),
                                    scratch_.path() / "errors.txt");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("32x24"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("30x24"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("differ in size"), std::string::npos) << run.errors;
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"a.png", "b.png"}));

  auto png = testing_support::EncodePng(testing_support::GradientPicture(32, 24));
  png.resize(png.size() / 2);
  testing_support::WriteBytes(dir_.path() / "broken.png", png);
  // A corrupt second picture is named and nothing is written, since both pictures are read before
  // anything else.
  const ProgramRun corrupt = RunProgram("--transition vertical_flip " + Path("a.png") + " " + Path("broken.png") +
                                            " " + Path("flip"),
                                        scratch_.path() / "e2.txt");
  EXPECT_EQ(corrupt.status, 1);
  EXPECT_NE(corrupt.errors.find("broken.png"), std::string::npos) << corrupt.errors;
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"a.png", "b.png", "broken.png"}));
}

TEST_F(FxApplyProgram, ABadPropertyOrProgressFailsTheRun) {
  testing_support::WritePng(dir_.path() / "in.png", testing_support::GradientPicture(8, 8));
  // An unknown property fails the run with status 1 and its name in the message.
  const ProgramRun property = RunProgram("--set Nonsense=1 sepia_tone " + Path("in.png") + " " + Path("frame"),
                                  scratch_.path() / "errors.txt");
  EXPECT_EQ(property.status, 1);
  EXPECT_NE(property.errors.find("Nonsense"), std::string::npos) << property.errors;
  const ProgramRun progress =
      RunProgram("--progress 1.5 sepia_tone " + Path("in.png") + " " + Path("frame"), scratch_.path() / "e2.txt");
  EXPECT_EQ(progress.status, 1);
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"in.png"});
  // No arguments exits with 2, the usage status, apart from the 1 of a run that fails.
  EXPECT_EQ(RunProgram("", scratch_.path() / "e3.txt").status, 2) << "usage";
}

}  // namespace
