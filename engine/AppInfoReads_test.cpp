/*
 * Checks the two host reads against a test host whose monitor counts each object it hands out and
 * gives back. Each test starts from a host serving one video and one picture; Serve replaces that
 * host, and with it its counts and recorded problems. Faults set through the fault scope make a
 * named host call fail, or succeed without an object, on its next use. The fixture's destructor
 * then requires that the monitor saw no problem, so a reference left unreleased fails whichever
 * test left it.
 */
#include "engine/AppInfoReads.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/TestHost.h"
#include "platform/base/fault.h"

namespace {

// One video item and one picture item, so the video data reports an item count of 2.
host::MediaDescription TwoItems(std::uint32_t seed = 0) {
  host::MediaDescription media;
  media.preferences.seed = seed;
  host::MediaItem video;
  video.id = 1;
  video.file = "/media/video.avi";
  video.clip = {0, 10};
  host::MediaItem picture;
  picture.isVideo = false;
  picture.id = 2;
  picture.file = "/media/picture.png";
  media.items = {video, picture};
  return media;
}

class AppInfoReadsTest : public ::testing::Test {
 protected:
  // Runs after every test, on whichever host the test served last.
  ~AppInfoReadsTest() override { EXPECT_EQ(host_->Monitor().Problems(), std::vector<std::string>{}); }

  void Serve(host::MediaDescription media) { host_.emplace(std::move(media)); }

  platform::fault::Scope faults_;
  // The fixture's host exists from the start, so tests that never call Serve still have one.
  std::optional<host::TestHost> host_{TwoItems()};
};

TEST_F(AppInfoReadsTest, VideoDataIsTheHostsOwnHeldWithTheReferenceItWasHandedOutWith) {
  {
    HostDataRef<IVideoData> video = GetVideoData(host_->AppInfo());
    ASSERT_FALSE(video.IsEmpty());
    EXPECT_EQ(video.GetItemCount(), 2);
    EXPECT_EQ(host_->Monitor().Counts()["IVideoData"].handedOut, 1);
  }
  // The holder went out of scope at the closing brace, so its single reference has been given
  // back.
  EXPECT_EQ(host_->Monitor().Counts()["IVideoData"].released, 1);
  EXPECT_EQ(host_->Monitor().Counts()["IZRMediaData"].released, host_->Monitor().Counts()["IZRMediaData"].handedOut);
}

TEST_F(AppInfoReadsTest, VideoDataTheHostCannotGiveIsAnEmptyHolder) {
  struct Case {
    const char* name;
    const char* call;
    HRESULT code;  // S_OK: succeeds without an object
    bool wrongKind;
  };
  const Case cases[] = {
      {"no media data", "IZRAppInfo::GetMediaData", E_FAIL, false},
      {"media data missing", "IZRAppInfo::GetMediaData", S_OK, false},
      {"no video data", "IZRMediaData::GetVideoDPHandle", E_ACCESSDENIED, false},
      {"video data missing", "IZRMediaData::GetVideoDPHandle", S_OK, false},
      {"data of another kind", nullptr, S_OK, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh host for each case, so counts and wrong-kind settings from the previous case do not
    // carry over.
    Serve(TwoItems());
    if (c.call) platform::fault::FailNext(c.call, c.code);
    if (c.wrongKind) host_->Monitor().HandOutWrongKind("IZRMediaData::GetVideoDPHandle");
    EXPECT_TRUE(GetVideoData(host_->AppInfo()).IsEmpty());
    EXPECT_EQ(host_->Monitor().Problems(), std::vector<std::string>{}) << "everything handed out was given back";
    // Clears the pending fault, so the next case fails only the call it names.
    platform::fault::Reset();
  }
  EXPECT_TRUE(GetVideoData(nullptr).IsEmpty());
}

TEST_F(AppInfoReadsTest, ThePreferencesSeedIsTheHostsOr0) {
  // The largest DWORD, so a reduced seed would show as a different value.
  Serve(TwoItems(4294967295u));
  EXPECT_EQ(GetPreferencesSeed(host_->AppInfo()), 4294967295u) << "as the host gives it";

  // Each failure is set just before the read it should spoil; between the two reads the host is
  // left as served.
  platform::fault::FailNext("IZRAppInfo::QueryInterface", E_NOINTERFACE, "IZRUserPrefs");
  EXPECT_EQ(GetPreferencesSeed(host_->AppInfo()), 0u) << "no preferences";
  platform::fault::FailNext("IZRUserPrefs::GetRandomSeed", E_FAIL);
  EXPECT_EQ(GetPreferencesSeed(host_->AppInfo()), 0u) << "no seed";
  EXPECT_EQ(GetPreferencesSeed(nullptr), 0u);
}

}  // namespace
