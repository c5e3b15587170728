/*
 * Runs WriteStyleFolder into temporary folders and checks the tree it leaves: the folders and
 * files a small manifest produces, the folder an empty manifest still makes, and that a text style
 * whose source cannot be scrambled ends the run with an error naming the source and leaves no file
 * behind.
 */
#include "styles/tools/StyleFolderWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace style_folder {
namespace {

namespace fs = std::filesystem;

// Every path below `folder`, relative to it.
std::vector<std::string> Everything(const fs::path& folder) {
  // The iterator lists folders as well as files, in no fixed order; sorting makes the comparison
  // with an exact list possible.
  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    paths.push_back(fs::relative(entry.path(), folder).string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(StyleFolderWriter, MakesTheFolderAndTheFoldersItsFilesNeed) {
  testing_support::TempDir dir;
  FolderManifest manifest;
  manifest.module = "S00007_Playset7";
  manifest.palette = {{255, 0, 0, 255}};
  manifest.animations = {{"trans/deep/spin.moo", 1.0, {"VIDEO - A"}, 1}};
  manifest.pictures = {{"masks/ramp.png", 8, 4, Drawing::Ramp, {}}};
  const fs::path folder = dir.path() / "build" / "S00007_Playset7";
  WriteStyleFolder(manifest, folder);
  // One video text and one sticker give element pictures 1.png and 2.png, in a folder named like
  // the animation without ".moo"; each folder on the way is listed too.
  EXPECT_EQ(Everything(folder), (std::vector<std::string>{"masks", "masks/ramp.png", "trans", "trans/deep",
                                                          "trans/deep/spin", "trans/deep/spin.moo",
                                                          "trans/deep/spin/1.png", "trans/deep/spin/2.png"}));

  const fs::path empty = dir.path() / "empty";
  WriteStyleFolder(FolderManifest{}, empty);
  EXPECT_TRUE(fs::is_directory(empty)) << "a manifest without files still makes the folder";
}

TEST(StyleFolderWriter, ATextStyleThatCannotBeScrambledStopsItAndLeavesNoPart) {
  testing_support::TempDir dir;
  const fs::path notXml = dir.Write("text/Title.txt", "Title\n");
  struct Case {
    fs::path source;
    std::string message;
  };
  // The missing source's expected message stops at ": " because the rest comes from the system;
  // the non-XML one is checked as a whole prefix.
  for (const Case& c : {Case{dir.path() / "text/Missing.xml", (dir.path() / "text/Missing.xml").string() + ": "},
                        Case{notXml, notXml.string() + ": does not begin with \"<?xml\""}}) {
    FolderManifest manifest;
    manifest.textStyles = {{"S00007_Playset7_Title.xml", c.source}};
    const fs::path folder = dir.path() / "folder";
    try {
      WriteStyleFolder(manifest, folder);
      ADD_FAILURE() << c.source << " accepted";
    } catch (const std::runtime_error& error) {
      EXPECT_TRUE(std::string(error.what()).starts_with(c.message)) << error.what();
    }
    // The text style was the manifest's only row, so an empty listing shows nothing of the failed
    // file stayed, under any name.
    EXPECT_EQ(Everything(folder), std::vector<std::string>{}) << c.source;
  }
}

}  // namespace
}  // namespace style_folder
