// The six style modules' folders as the build writes them from their
// manifests: every file there, each of what it claims to be and as long as it
// says, the text styles scrambled from their sources and naming only files of
// the folder, and the same bytes from a second run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/moo/MooDuration.h"
#include "host/mediawriters/SoundName.h"
#include "host/mediawriters/testing/ComTest.h"
#include "host/mediawriters/testing/Detected.h"
#include "host/mediawriters/testing/Files.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/testing/StartedGdiplus.h"
#include "platform/win32/codepage.h"
#include "styles/tools/testing/StyleManifests.h"
#include "styles/tools/testing/TextStyleNames.h"
#include "tests/fixtures/ElementPictures.h"
#include "tests/support/TempDir.h"
#include "timeline/UnscrambleKey.h"
#include "timeline/XmlDocument.h"
#include "timeline/XmlFiles.h"

namespace style_folder {
namespace {

namespace fs = std::filesystem;
using host::media::testing::Detect;
using host::media::testing::ReadFile;
using platform::testing::WidePath;

// A 30 fps frame: how far a detected sound length may be from the expected one.
constexpr double kVideoFrame = 1.0 / 30;

// Every file below `folder`, by its path relative to it, with its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  // Only regular files are read; keying by relative path lets two folders be compared whatever
  // order they were listed in.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path());
  }
  return files;
}

// The folder as wide text with a trailing '/', the form passed to MooDuration as the folder before
// a file name.
std::u16string FolderText(const fs::path& folder) { return WidePath(folder) + u"/"; }

// Parameterised by module number from 1 to kStyleModules; SetUp reads that module's source
// manifest and finds the folder the build wrote for it, after ComTest's own SetUp.
class StyleFolder : public host::media::testing::ComTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    ComTest::SetUp();
    manifest = ReadFolderManifest(testing::ManifestPath(GetParam()));
    folder = testing::BuiltFolder(GetParam());
  }

  FolderManifest manifest;
  fs::path folder;
};

// For module 3 the manifest must be "S00003_Playset3" and list "S00003_Playset3.bmp", ".wmv",
// "_Title.xml" and "_Credits.xml" under that name.
TEST_P(StyleFolder, IsTheModulesOwnAndHoldsItsIconSampleAndTextStyles) {
  const std::string module = testing::ModuleName(GetParam());
  EXPECT_EQ(manifest.module, module);
  const std::vector<std::string> files = manifest.Files();
  for (const char* suffix : {".bmp", ".wmv", "_Title.xml", "_Credits.xml"})
    EXPECT_NE(std::find(files.begin(), files.end(), module + suffix), files.end()) << module << suffix;
}

TEST_P(StyleFolder, HoldsEveryFileItsManifestNames) {
  for (const std::string& file : manifest.Files()) {
    EXPECT_TRUE(fs::is_regular_file(folder / file)) << file;
    EXPECT_GT(fs::file_size(folder / file), 0u) << file;
  }
  for (const AnimationRow& row : manifest.animations) {
    // Ids run from 1 to the element count, the numbering the writer gives placeholders and
    // stickers.
    const auto elements = static_cast<std::uint32_t>(row.video.size() + row.stickers);
    for (std::uint32_t id = 1; id <= elements; ++id)
      EXPECT_TRUE(fs::is_regular_file(testing_support::moo::ElementPicturePath(folder, row.file, id))) << row.file << id;
  }
  // A path holding ".XXXXXX" is taken as a temporary copy that was never committed.
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    EXPECT_EQ(entry.path().string().find(".XXXXXX"), std::string::npos) << "a temporary file stayed behind";
}

TEST_P(StyleFolder, EachAnimationLastsItsChosenLength) {
  // MooDuration gives a float, so the row's seconds are narrowed to float before the comparison.
  for (const AnimationRow& row : manifest.animations)
    EXPECT_FLOAT_EQ(MooDuration(FolderText(folder), platform::Utf8ToWide(row.file)), static_cast<float>(row.seconds))
        << row.file;
}

TEST_P(StyleFolder, EachSoundIsAnMp3AsLongAsItsNameSays) {
  for (const SoundRow& row : manifest.sounds) {
    const auto streams = Detect(folder / row.file);
    ASSERT_EQ(streams.size(), 1u) << row.file;
    EXPECT_EQ(streams[0].majorType, MEDIATYPE_Audio) << row.file;
    // A length carried in the file name is what the sound must last; only a name without one falls
    // back to the row's seconds.
    const double named = host::media::SoundNameSeconds(row.file).value_or(row.seconds);
    EXPECT_NEAR(streams[0].seconds, named, kVideoFrame) << row.file;
  }
  // at(0) throws when a manifest has no sounds; the first three bytes must be an ID3 tag header.
  EXPECT_EQ(ReadFile(folder / manifest.sounds.at(0).file).substr(0, 3), "ID3") << "an MP3 stream, not WAV data";
}

TEST_P(StyleFolder, PicturesOpenAtTheirSizeAndMoviesPlayTheirLength) {
  platform::testing::StartedGdiplus gdiplus;
  ASSERT_EQ(gdiplus.status(), Gdiplus::Ok);
  for (const PictureRow& row : manifest.pictures) {
    Gdiplus::Bitmap picture(WidePath(folder / row.file).c_str());
    EXPECT_EQ(picture.GetLastStatus(), Gdiplus::Ok) << row.file;
    EXPECT_EQ(picture.GetWidth(), static_cast<UINT>(row.width)) << row.file;
    EXPECT_EQ(picture.GetHeight(), static_cast<UINT>(row.height)) << row.file;
  }
  for (const MovieRow& row : manifest.movies) {
    const auto streams = Detect(folder / row.file);
    // A movie with sound must show exactly two streams, without sound exactly one, and the first
    // must be video; its length may miss by one frame at its own rate, 0.04 s at 25 fps.
    ASSERT_EQ(streams.size(), row.sound ? 2u : 1u) << row.file;
    EXPECT_EQ(streams[0].majorType, MEDIATYPE_Video) << row.file;
    EXPECT_NEAR(streams[0].seconds, row.seconds, 1.0 / row.framesPerSecond) << row.file;
  }
}

TEST_P(StyleFolder, TextStylesAreTheirSourcesScrambled) {
  // Each module has exactly two text styles, its Title and its Credits.
  ASSERT_EQ(manifest.textStyles.size(), 2u);
  for (const TextStyleRow& row : manifest.textStyles) {
    const std::string scrambled = ReadFile(folder / row.file);
    // A file starting with the XML declaration would be an unscrambled copy of its source.
    EXPECT_FALSE(scrambled.starts_with("<?xml")) << row.file;
    std::size_t length = 0;
    // The unscrambled buffer comes with its meaningful length apart from it; only the first
    // `length` bytes are compared with the source.
    const auto plain = ReadAndUnscramble(WidePath(folder / row.file), length, UnscrambleKey());
    EXPECT_EQ(std::string(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(length)), ReadFile(row.source))
        << row.file;
  }
}

TEST_P(StyleFolder, TextStylesNameOnlyFilesOfTheFolder) {
  for (const TextStyleRow& row : manifest.textStyles) {
    XmlDocument style(WidePath(folder / row.file), u"/textstyle");
    ASSERT_TRUE(style.Root().IsValid()) << row.file << " reads as a text style";
    const std::vector<std::string> named = testing::NamedFiles(style.Root());
    EXPECT_GE(named.size(), 2u) << row.file << ": its sound and its background or animation at least";
    // Each name is relative to the style folder and must be a file there.
    for (const std::string& file : named) EXPECT_TRUE(fs::is_regular_file(folder / file)) << row.file << ": " << file;
  }
}

TEST_P(StyleFolder, ASecondRunWritesTheSameBytes) {
  testing_support::TempDir again;
  const auto first = Contents(folder);
  // The second run goes into a fresh folder; equal counts first, so a file only the second run
  // wrote also fails.
  const auto second = Contents(testing::GenerateFolder(manifest, again.path()));
  ASSERT_EQ(first.size(), second.size());
  for (const auto& [file, bytes] : first) {
    auto other = second.find(file);
    ASSERT_NE(other, second.end()) << file;
    // Comparing with == under EXPECT_TRUE reports only the file's name on a mismatch, not both
    // contents.
    EXPECT_TRUE(other->second == bytes) << file << " differs";
  }
}

// Range excludes its end, so the modules run 1 to kStyleModules, named Playset1 to Playset6.
INSTANTIATE_TEST_SUITE_P(Playsets, StyleFolder, ::testing::Range(1, testing::kStyleModules + 1),
                         [](const ::testing::TestParamInfo<int>& info) { return "Playset" + std::to_string(info.param); });

}  // namespace
}  // namespace style_folder
