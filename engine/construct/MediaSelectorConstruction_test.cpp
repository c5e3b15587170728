// Whole constructions through the engine's own cut points, media selection
// and partition (transitions and compositors scripted): every segment gets
// media from its own item, the same seed gives the same movie, and failing
// host calls or broken pictures give a defined result.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/ProgressState.h"
#include "engine/frame/StyleModule.h"
#include "engine/testing/HostedStyle.h"
#include "engine/testing/SelectingStyle.h"
#include "host/MediaDescription.h"
#include "host/TestHost.h"
#include "platform/atl/atl.h"
#include "platform/base/fault.h"
#include "platform/des/Xtl.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/registry/testing/PrivateRegistry.h"
#include "tests/fixtures/PictureFiles.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

class TestedSelectingStyle : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>, public SelectingStyle {
 public:
  ZORAL_STYLE_COM_MAP(TestedSelectingStyle)
};

// What one construction gave.
struct Movie {
  HRESULT result = E_FAIL;
  ShotList segments, media;
  float musicLength = 0.0f;
  std::string xtl;  // the written timeline, when the construction succeeded
};

class MediaSelectorConstruction : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    ProgressState::Module().ResetForTesting();
  }
  void TearDown() override { CoUninitialize(); }

  // Constructs from `media` (or the example when empty) with a fresh host and
  // style; `during` runs at the start of each of the style's steps.
  Movie Construct(std::optional<host::MediaDescription> media,
                  std::function<void(const std::string&)> during = {}) {
    std::optional<host::TestHost> host;
    if (media)
      host.emplace(std::move(*media));
    else
      host.emplace(ZORAL_EXAMPLE_DESCRIPTION, ZORAL_EXAMPLE_MEDIA);
    CComPtr<IZRStyle> style;
    TestedSelectingStyle* impl = MakeStyle<TestedSelectingStyle>(style);
    Movie movie;
    if (!impl) return movie;
    impl->script.during = std::move(during);
    EXPECT_EQ(style->Initialize(), S_OK);
    EXPECT_EQ(style->UpdateStyleData(host->AppInfo()), S_OK);
    movie.result = style->ConstructZoral(host->AppInfo(), nullptr);
    movie.segments = impl->selectedSegments;
    movie.media = impl->selectedMedia;
    movie.musicLength = impl->MusicLength();
    if (movie.result == S_OK) {
      EXPECT_EQ(style->SetTimelineFormat(ZR_VIDEO_FORMAT{0, 25, 24, 320, 240, 0, 1, 0, 0},
                                         ZR_AUDIO_FORMAT{44100, 2, 16}),
                S_OK);
      CComPtr<IAMTimeline> timeline;
      LONG preview = 0;
      EXPECT_EQ(style->ProcessZoralTimeLine(host->AppInfo(), &timeline, &preview), S_OK);
      if (timeline) movie.xtl = platform::des::WriteXtl(timeline);
    }
    EndStyleThenHost(style, host);
    return movie;
  }

  // The segments cover the music back to back, and each media record is a
  // whole picture or lies in a usable range of its video.
  static void ExpectWholeMovie(const Movie& movie, const host::MediaDescription& media) {
    const ShotList& a = movie.segments;
    const ShotList& b = movie.media;
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.front().start, 0.0f);
    EXPECT_NEAR(a.back().end, movie.musicLength, 1e-3);
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (i + 1 < a.size()) {
        EXPECT_EQ(a[i].end, a[i + 1].start) << i;
      }
      ASSERT_GE(b[i].source, 0) << i;
      const host::MediaItem& item = media.items.at(static_cast<std::size_t>(b[i].source));
      EXPECT_EQ(b[i].itemId, item.id) << i;
      EXPECT_EQ(b[i].picture != 0, !item.isVideo) << i;
      if (!item.isVideo) continue;
      EXPECT_TRUE(std::any_of(item.usable.begin(), item.usable.end(), [&](const host::TimeRange& r) {
        return b[i].start >= r.start - 1e-3f && b[i].end <= r.end + 1e-3f && b[i].start <= b[i].end;
      })) << i << ": " << b[i].start << " to " << b[i].end << " of item " << b[i].source;
    }
  }

  // A video, then `pictures` pictures (PNG files of their own colour) and a
  // song: the movie can show only some of the pictures, so they are chosen.
  host::MediaDescription PicturesAndVideo(int pictures) {
    host::MediaDescription media;
    host::MediaItem video;
    video.id = 1;
    video.file = dir_.path() / "video.avi";
    video.clip = {0, 30};
    video.usable = {{0, 30}};
    video.shotBoundaries = {6, 13, 21};
    media.items.push_back(video);
    for (int p = 0; p < pictures; ++p) {
      host::MediaItem picture;
      picture.isVideo = false;
      picture.id = 100 + p;
      picture.file = dir_.path() / ("picture" + std::to_string(p) + ".png");
      const auto shade = static_cast<std::uint8_t>(30 * p);
      testing_support::WritePng(picture.file, testing_support::Picture(80, 60, {shade, 200, 100}));
      media.items.push_back(picture);
    }
    host::Music music;
    music.file = dir_.path() / "song.wav";
    music.duration = 30;
    music.tempo = 120;
    music.tempoCurve = {{0, 120}};
    music.intensity = {{0, 0.2f}, {30, 0.9f}};
    media.music = music;
    media.preferences.flags = zr_flags::kHasMusic;
    return media;
  }

  testing_support::TempDir dir_;
  testing_support::ScopedEnv tmpdir_{"TMPDIR", dir_.str()};
  testing_support::PrivateRegistry registry_;
  platform::fault::Scope faults_;
};

TEST_F(MediaSelectorConstruction, TheExampleBecomesAMovieOfItsOwnMediaTheSameForTheSameSeed) {
  const Movie first = Construct(std::nullopt);
  ASSERT_EQ(first.result, S_OK);
  ExpectWholeMovie(first, host::LoadMediaDescription(ZORAL_EXAMPLE_DESCRIPTION, ZORAL_EXAMPLE_MEDIA));
  EXPECT_TRUE(std::any_of(first.media.begin(), first.media.end(), [](const ShotRecord& r) { return r.picture; }));
  EXPECT_NE(first.xtl.find("beach.avi"), std::string::npos);

  const Movie second = Construct(std::nullopt);
  EXPECT_EQ(second.xtl, first.xtl);
}

TEST_F(MediaSelectorConstruction, BrokenPicturesStayCandidatesAndTheMovieIsMade) {
  host::MediaDescription media = PicturesAndVideo(8);
  const std::vector<std::uint8_t> png = testing_support::EncodePng(testing_support::Picture(80, 60));
  std::vector<std::uint8_t> huge = png;
  testing_support::ClaimPngSize(huge, 1u << 20, 1u << 20);
  testing_support::WriteBytes(media.items[2].file, {png.begin(), png.begin() + 40});
  testing_support::WriteBytes(media.items[4].file, huge);
  testing_support::WriteBytes(media.items[6].file, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
  fs::remove(media.items[8].file);
  const host::MediaDescription served = media;
  const Movie movie = Construct(std::move(media));
  ASSERT_EQ(movie.result, S_OK);
  ExpectWholeMovie(movie, served);
}

TEST_F(MediaSelectorConstruction, FailingHostCallsGiveADefinedResult) {
  struct Case {
    platform::fault::Rule rule;
    HRESULT want;
  };
  const Case cases[] = {
      // No preferences: the choice goes on without them.
      {{.call = "IZRSourceList::GetSource", .code = E_FAIL, .count = -1, .subject = {}}, S_OK},
      // No picture can be read: every one stays a candidate.
      {{.call = "GdiplusStartup", .code = Gdiplus::GenericError, .count = -1, .subject = {}}, S_OK},
      {{.call = "GdipCreateBitmapFromFile", .code = Gdiplus::OutOfMemory, .count = -1, .subject = {}}, S_OK},
      // No intensity: every segment's target is taken at intensity 0.
      {{.call = "IMusicData::GetIntensity", .code = E_FAIL, .count = -1, .subject = {}}, S_OK},
      // No target slice for the partition to match against.
      {{.call = "IZRInterfaceObjectFactory::CreateSlice", .code = E_FAIL, .count = -1, .subject = {}},
       E_UNEXPECTED},
      // No room for the partition's table.
      {{.call = "CreateFileA", .code = ERROR_DISK_FULL, .count = -1, .subject = {}}, E_OUTOFMEMORY},
  };
  for (const Case& c : cases) {
    const host::MediaDescription media = PicturesAndVideo(8);
    platform::fault::Inject(c.rule);
    const Movie movie = Construct(media);
    platform::fault::Reset();
    EXPECT_EQ(movie.result, c.want) << c.rule.call;
    if (c.want == S_OK) ExpectWholeMovie(movie, media);
  }
}

TEST_F(MediaSelectorConstruction, ACancelDuringThePartitionStopsTheConstruction) {
  const Movie movie = Construct(PicturesAndVideo(3), [](const std::string& step) {
    if (step == "SelectMedia") ProgressState::Module().RequestCancel();
  });
  EXPECT_EQ(movie.result, S_FALSE);
}

TEST_F(MediaSelectorConstruction, WithoutUsableMediaTheConstructionFails) {
  host::MediaDescription media = PicturesAndVideo(0);
  media.items[0].usable = {{0, 0.1f}};
  EXPECT_EQ(Construct(std::move(media)).result, E_UNEXPECTED);
}

}  // namespace
