// Kids5 through the host's calling order: whole constructions from a folder of
// the test, lists that do not fit together stopped at the COM border, and
// whole movies of the example media from the folder the build writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/testing/ExampleConstruction.h"
#include "platform/des/Xtl.h"
#include "styles/Playset5/testing/Kids5Fixture.h"

namespace {

// A Kids5 whose media selection loses its last choice.
class Kids5ShortMedia : public Kids5 {
 public:
  void SelectMedia(ShotList& segments, ShotList& media, double materialFactor, DWORD* userFlags) override {
    Kids5::SelectMedia(segments, media, materialFactor, userFlags);
    if (!media.empty()) media.pop_back();
  }
};

// The host's calls from Initialize to ConstructZoral.
HRESULT Construct(IZRStyle& style, IZRAppInfo* appInfo) {
  if (HRESULT hr = style.Initialize(); FAILED(hr)) return hr;
  if (HRESULT hr = style.UpdateStyleData(appInfo); FAILED(hr)) return hr;
  return style.ConstructZoral(appInfo, nullptr);
}

TEST_F(Kids5Test, ConstructsAMovieAndStopsListsThatDoNotFitTogether) {
  EXPECT_EQ(Construct(*style_, hosted_->AppInfo()), S_OK);
  ASSERT_FALSE(kids5_->blockRanges_.empty());
  EXPECT_EQ(std::size_t(kids5_->blockRanges_.back().second), kids5_->blockRanges_.size()) << "blocks to the end";

  CComPtr<IZRStyle> shortened;
  {
    ScopedThisModule scope(module_.handle());
    ASSERT_NE(MakeStyle<Kids5ShortMedia>(shortened), nullptr);
  }
  EXPECT_EQ(Construct(*shortened, hosted_->AppInfo()), E_UNEXPECTED) << "no index past a list";
}

// The example made with the folder the build writes beside Playset5.
class Kids5ExampleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    module_ = LoadLibraryA(ZORAL_PLAYSET5);
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
    CoUninitialize();
  }

  std::string Make() {
    ScopedThisModule scope(module_);
    return ConstructExampleXtl<Kids5>([](Kids5&) { std::srand(1); }, [](const Kids5&) {});
  }

  testing_support::PrivateRegistry registry_;
  HMODULE module_ = nullptr;
};

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST_F(Kids5ExampleTest, TheExampleIsAStoryOfBlocksJoinedBySlides) {
  const std::string xtl = Make();
  ASSERT_FALSE(xtl.empty());
  for (const char* part : {R"(<param name="MooFile" value="000.moo"/>)", R"(<param name="MooFile" value="001.moo"/>)",
                           R"(<param name="MooFile" value="trans/slide-down.moo"/>)", "sfx\\flower-3.22.mp3",
                           "sfx\\slide-down-1.15.mp3"})
    EXPECT_NE(xtl.find(part), std::string::npos) << part;
  EXPECT_EQ(Count(xtl, R"(<param name="MooFile" value="000.moo"/>)"), 1u) << "one intro";
  EXPECT_EQ(Make(), xtl) << "the same every time";
}

}  // namespace
