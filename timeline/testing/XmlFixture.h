#pragma once
// Tests of the XML readers: a private folder for the files a test writes and a
// private temporary folder (where scrambled files are unscrambled); the
// fixture also enters COM on the test's thread and leaves no fault rule
// behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/fault.h"
#include "platform/com/com.h"
#include "platform/win32/codepage.h"
#include "tests/support/TempDir.h"
#include "timeline/UnscrambleKey.h"
#include "timeline/XmlDocument.h"
#include "timeline/XmlFiles.h"

namespace xml_testing {

// `plain` as the style folders keep it scrambled.
inline std::string Scrambled(std::string_view plain) {
  std::string scrambled(plain.size(), '\0');
  XorWithKey({reinterpret_cast<std::uint8_t*>(scrambled.data()), scrambled.size()},
             {reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()}, UnscrambleKey());
  return scrambled;
}

// Files for a test that enters COM itself.
class XmlScratch {
 protected:
  // Writes `bytes` as `name` in the files folder; its Windows path.
  std::u16string WriteFile(const std::string& name, std::string_view bytes) const {
    std::string path = files.Write(name, std::string(bytes)).string();
    std::replace(path.begin(), path.end(), '/', '\\');
    return platform::Utf8ToWide(path);
  }
  std::u16string WriteScrambled(const std::string& name, std::string_view plain) const {
    return WriteFile(name, Scrambled(plain));
  }
  // The root element of the document `text` (after the XML declaration).
  XmlNode Parse(std::string_view text) const {
    XmlDocument document(WriteFile("parsed.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + std::string(text)),
                         u"/*");
    return document.Root();
  }
  testing_support::TempDir files;
  testing_support::TempDir temp;
  testing_support::ScopedEnv tmpdir{"TMPDIR", temp.str()};
};

class XmlFixture : public ::testing::Test, protected XmlScratch {
 protected:
  void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
  void TearDown() override { CoUninitialize(); }

  platform::fault::Scope faults;
};

}  // namespace xml_testing
