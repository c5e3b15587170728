// zoral_add_style_folder on the test module S00099_Testset: building the
// module wrote its folder beside it from its manifest.
#include <gtest/gtest.h>

#include <filesystem>

#include "styles/tools/FolderManifest.h"

namespace style_folder {
namespace {

namespace fs = std::filesystem;

TEST(ZoralAddStyleFolder, WritesTheModulesFolderBesideItFromItsManifest) {
  const fs::path module = ZORAL_TEST_STYLE_MODULE;
  const fs::path folder = module.parent_path() / module.stem();
  const FolderManifest manifest = ReadFolderManifest(ZORAL_TEST_STYLE_MANIFEST);
  EXPECT_EQ(manifest.module, module.stem().string());
  for (const std::string& file : manifest.Files()) EXPECT_TRUE(fs::is_regular_file(folder / file)) << file;
  for (const char* detail : {"S00099_Testset.bmp", "S00099_Testset.wmv"})
    EXPECT_TRUE(fs::is_regular_file(folder / detail)) << "the style's details name " << detail;
}

}  // namespace
}  // namespace style_folder
