/*
 * Tests ScrambleFile in a temporary folder. The output must equal the plain bytes XORed with the
 * repeating key table, be readable by others and leave no temporary file behind. Input that is
 * missing, or that does not begin with "<?xml", must leave an existing output untouched. Targets
 * that cannot be written must leave nothing behind.
 */
#include "host/tools/ScrambleFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "timeline/UnscrambleKey.h"
#include "timeline/XmlFiles.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ostringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

class ScrambleFileTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  std::string error;
};

TEST_F(ScrambleFileTest, XorsThePlainFileWithTheModulesKey) {
  const std::string plain = "<?xml version=\"1.0\"?>\n<textstyle>" + std::string(1500, ' ') + "</textstyle>\n";
  const fs::path in = dir.Write("Title.xml", plain);
  const fs::path out = dir.path() / "Title.scrambled";
  ASSERT_TRUE(ScrambleFile(in, out, error)) << error;
  const std::string scrambled = Read(out);
  ASSERT_EQ(scrambled.size(), plain.size());
  const auto key = UnscrambleKey();
  for (std::size_t i = 0; i < plain.size(); ++i)
    ASSERT_EQ(static_cast<std::uint8_t>(scrambled[i]), static_cast<std::uint8_t>(plain[i]) ^ key[i % key.size()]) << i;
  EXPECT_NE(scrambled.substr(0, 5), "<?xml");

  struct stat st;
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  // 0044 holds the group and other read bits; a file left at mkstemp's 0600 would fail here.
  EXPECT_NE(st.st_mode & 0044, 0u) << "readable by others, as the plain file is";
  // Only the two expected names are present, so no ".XXXXXX" temporary file stayed.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"Title.scrambled", "Title.xml"}));
}

TEST_F(ScrambleFileTest, RefusesWhatIsNotPlainXmlAndLeavesTheOutputAlone) {
  const fs::path out = dir.Write("out.xml", "earlier");
  // The cases are an empty file, a cut-off declaration, XML with no declaration, and a declaration
  // behind a UTF-8 byte order mark.
  for (const char* bytes : {"", "<?xm", "<textstyle/>", "\xEF\xBB\xBF<?xml version=\"1.0\"?><a/>"}) {
    EXPECT_FALSE(ScrambleFile(dir.Write("in.xml", bytes), out, error)) << bytes;
    EXPECT_NE(error.find("<?xml"), std::string::npos) << error;
  }
  EXPECT_FALSE(ScrambleFile(dir.path() / "missing.xml", out, error));
  EXPECT_NE(error.find("missing.xml"), std::string::npos) << error;
  // None of the failed runs touched the output that was already there.
  EXPECT_EQ(Read(out), "earlier");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.xml", "out.xml"}));
}

TEST_F(ScrambleFileTest, WritesNothingWhereItCannotWrite) {
  const fs::path in = dir.Write("in.xml", "<?xml version=\"1.0\"?><a/>");
  // The folder "no" does not exist, so mkstemp fails and the message names the target.
  EXPECT_FALSE(ScrambleFile(in, dir.path() / "no" / "out.xml", error));
  EXPECT_NE(error.find("no/out.xml"), std::string::npos) << error;
  fs::create_directory(dir.path() / "out.xml");
  // rename cannot replace a folder, so Commit fails and the destructor removes the temporary file;
  // Names then shows only in.xml and the out.xml folder.
  EXPECT_FALSE(ScrambleFile(in, dir.path() / "out.xml", error)) << "a folder is in the way";
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.xml", "out.xml"}));
}

}  // namespace
