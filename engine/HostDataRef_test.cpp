/*
 * Tests HostDataRef against a scripted test host that describes one video item and one song and
 * counts every host object it makes and releases. Each fixture test draws data processors from the
 * host's media data through Handle, and the destructor empties the module-wide factory before the
 * host goes, then expects the host's monitor to report no problems. The tests cover empty holders
 * answering without host calls, Get filling holders from the factory, shared ownership and
 * release, wrong-kind adoption, the typed getters over the described media, and the cap on list
 * counts.
 */
#include "engine/HostDataRef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Exceptions.h"
#include "host/TestHost.h"
#include "platform/atl/CComPtr.h"

namespace {

// Six section points, given in the order Start, FadeInStart, FadeInEnd, FadeOutStart, FadeOutEnd
// and End as (music time, timeline time) pairs, so the fourth, (50, 50), is what GetFadeOutStart
// must answer.
host::MediaDescription OneVideoAndSong() {
  host::MediaDescription media;
  host::MediaItem video;
  video.id = 7;
  video.file = "/media/beach.avi";
  video.clip = {0, 20};
  video.usable = {{0, 5}, {8, 20}};
  video.excluded = {{5, 8}};
  video.highlights = {{1, 2}, {10, 12.5f}};
  video.shotBoundaries = {4, 9};
  host::SceneSlice slice;
  slice.range = {0, 9};
  slice.signature = {3, 1, 4};
  video.slices = {slice, slice};
  media.items.push_back(video);

  host::Music music;
  music.file = "/media/song.wav";
  music.duration = 60;
  music.tempo = 120;
  music.tempoCurve = {{0, 120}};
  music.intensity = {{0, 0.25f}, {60, 0.75f}};
  host::MusicSection section;
  section.points = {{{0, 0}, {0, 0}, {1, 1}, {50, 50}, {55, 55}, {55, 55}}};
  section.file = music.file;
  section.lowest = -300;
  section.highest = 400;
  music.sections = {section};
  media.music = music;
  return media;
}

class HostDataRefTest : public ::testing::Test {
 protected:
  HostDataRefTest() : host_(OneVideoAndSong()) {}
  ~HostDataRefTest() override {
    SetHostFactory({});  // the factory must go before the host
    // Any problem the host's monitor recorded during the test fails it here, after the factory is
    // gone.
    EXPECT_EQ(host_.Monitor().Problems(), std::vector<std::string>{});
  }

  // A data processor handed out by the host's media data, with its reference.
  IZRDataProcessor* Handle(HRESULT (IZRMediaData::*get)(IZRDataProcessor**)) {
    // The handle comes back with one reference, which Adopt in Video, Music and UseFactory takes
    // over.
    ATL::CComPtr<IZRMediaData> media;
    EXPECT_EQ(host_.AppInfo()->GetMediaData(&media), S_OK);
    IZRDataProcessor* handle = nullptr;
    EXPECT_EQ((media.p->*get)(&handle), S_OK);
    return handle;
  }
  HostDataRef<IVideoData> Video() { return HostDataRef<IVideoData>::Adopt(Handle(&IZRMediaData::GetVideoDPHandle)); }
  HostDataRef<IMusicData> Music() { return HostDataRef<IMusicData>::Adopt(Handle(&IZRMediaData::GetMusicDPHandle)); }
  // Each call adopts a fresh factory from the host, and SetHostFactory releases the one installed
  // before.
  void UseFactory() {
    SetHostFactory(HostDataRef<IZRInterfaceObjectFactory>::Adopt(Handle(&IZRMediaData::GetInterfaceObjectFactory)));
  }
  int Made(const std::string& kind) { return host_.Monitor().Counts()[kind].created; }

  host::TestHost host_;
};

TEST_F(HostDataRefTest, EmptyHoldersAnswerEmptyWithoutCallingTheHost) {
  UseFactory();  // typed getters never ask the factory
  // Recording starts after the factory is adopted, so only calls made by the getters below would
  // show in Calls().
  host_.Monitor().StartRecording();

  HostDataRef<IVideoData> video;
  EXPECT_EQ(video.GetName(), "");
  EXPECT_TRUE(video.GetSlices().empty());
  EXPECT_TRUE(video.GetShotBoundaries().empty());
  EXPECT_TRUE(video.GetHighlights().empty());
  EXPECT_TRUE(video.GetRanges().empty());

  HostDataRef<IMusicData> music;
  EXPECT_EQ(music.GetName(0), "");
  EXPECT_TRUE(music.GetTempo(0, 10).IsEmpty());
  EXPECT_TRUE(music.GetOnsets(0, 10).IsEmpty());
  EXPECT_TRUE(music.GetEvents(0, 10).IsEmpty());
  EXPECT_TRUE(music.GetIntensity(0, 10).IsEmpty());
  EXPECT_TRUE(music.GetAudioInfo().IsEmpty());
  EXPECT_EQ(music.GetPeaks(0), (std::pair<std::int16_t, std::int16_t>{0, 0}));

  HostDataRef<ITimedData> series;
  EXPECT_EQ(series.GetEvent(0), (FloatPair{0, 0}));
  EXPECT_EQ(series.GetEventCount(), 0);
  EXPECT_TRUE(series.GetEventTimes().empty());
  EXPECT_TRUE(series.GetEventValues().empty());

  HostDataRef<ISlice> slice;
  EXPECT_EQ(slice.GetStart(), -1.0f);
  EXPECT_EQ(slice.GetEnd(), -1.0f);
  EXPECT_TRUE(slice.GetSignature().empty());
  EXPECT_TRUE(slice.GetValues(0).empty());
  EXPECT_TRUE(slice.GetDescriptor().empty());

  HostDataRef<IAudioInfo> section;
  // The six audio points are walked through member pointers, and each one must give (0, 0) on an
  // empty holder.
  for (auto point : {&HostDataRef<IAudioInfo>::GetStart, &HostDataRef<IAudioInfo>::GetFadeInStart,
                     &HostDataRef<IAudioInfo>::GetFadeInEnd, &HostDataRef<IAudioInfo>::GetFadeOutStart,
                     &HostDataRef<IAudioInfo>::GetFadeOutEnd, &HostDataRef<IAudioInfo>::GetEnd})
    EXPECT_EQ((section.*point)(), (FloatPair{0, 0}));

  // The holders are still empty: no typed getter filled them from the factory.
  EXPECT_TRUE(video.IsEmpty() && music.IsEmpty() && series.IsEmpty() && slice.IsEmpty());
  EXPECT_TRUE(host_.Monitor().Calls().empty());
}

TEST_F(HostDataRefTest, GetFillsAnEmptyHolderFromTheFactoryOnce) {
  HostDataRef<IVideoData> video;
  HostDataRef<ITimedData> series;
  EXPECT_EQ(video.Get(), nullptr);  // no factory yet
  // ValueAt answers 0 rather than throwing when neither the holder nor the factory has an object.
  EXPECT_EQ(series.ValueAt(1), 0.0f);
  // GetItemCount forwards through Get, so with no object it throws std::logic_error.
  EXPECT_THROW(video.GetItemCount(), std::logic_error);

  UseFactory();
  host_.Monitor().StartRecording();
  IVideoData* made = video.Get();
  ASSERT_NE(made, nullptr);
  // A second Get keeps the object already made, so the call list below holds one CreateVideoData.
  EXPECT_EQ(video.Get(), made);
  EXPECT_EQ(video.GetItemCount(), 0);  // the factory's objects are empty
  // The series was still empty, so this ValueAt makes its object through the factory and then
  // keeps it.
  EXPECT_EQ(series.ValueAt(1), 0.0f);
  EXPECT_FALSE(series.IsEmpty());

  HostDataRef<ISlice> target;  // targets are made through the factory by their setters
  target.SetValue1(0.5f);
  // Reading the descriptor asks for its size and then its values, which is why both calls follow
  // SetValue1 below.
  EXPECT_EQ(target.GetDescriptor().at(0), 0.5f);

  HostDataRef<IAudioInfo> section;  // never made
  EXPECT_EQ(section.Get(), nullptr);

  // Each factory call comes right before the first call forwarded to the object it made, and the
  // audio holder's Get adds no call at all.
  EXPECT_EQ(host_.Monitor().CallNames(),
            (std::vector<std::string>{"IZRInterfaceObjectFactory::CreateVideoData", "IVideoData::GetItemCount",
                                      "IZRInterfaceObjectFactory::CreateTimedData", "ITimedData::ValueAt",
                                      "IZRInterfaceObjectFactory::CreateSlice", "ISlice::SetValue1",
                                      "ISlice::GetDescriptorSize", "ISlice::GetDescriptor"}));
}

TEST_F(HostDataRefTest, TheFactoryMakingNothingLeavesTheHolderEmpty) {
  UseFactory();
  platform::fault::Scope faults;
  // With skip 0 and count 2, the first two creations fail: one from the Get below and one from the
  // Get inside GetDuration.
  platform::fault::Inject(
      {.call = "IZRInterfaceObjectFactory::CreateMusicData", .code = E_FAIL, .skip = 0, .count = 2, .subject = {}});
  HostDataRef<IMusicData> music;
  EXPECT_EQ(music.Get(), nullptr);
  EXPECT_THROW(music.GetDuration(), std::logic_error);
  EXPECT_NE(music.Get(), nullptr);  // the next request is served
}

TEST_F(HostDataRefTest, CopiesShareOneObjectReleasedOnceByTheLast) {
  {
    HostDataRef<IVideoData> first = Video();
    {
      HostDataRef<IVideoData> second = first;
      // Three more copies, each sharing the one host object.
      std::vector<HostDataRef<IVideoData>> more(3, second);
      EXPECT_EQ(more[2].Get(), first.Get());
    }
    // Four copies are gone, but the object stays while the first holder remains.
    EXPECT_EQ(host_.Monitor().Counts()["IVideoData"].released, 0);
  }
  EXPECT_EQ(host_.Monitor().Counts()["IVideoData"], (host::KindCount{1, 1, 1}));

  // Attaching another object gives the first back.
  HostDataRef<IMusicData> music = Music();
  // Attaching null gives the held music object back and leaves the holder empty.
  music.Attach(nullptr);
  EXPECT_EQ(host_.Monitor().Counts()["IMusicData"].released, 1);
  EXPECT_TRUE(music.IsEmpty());
}

TEST_F(HostDataRefTest, TheFactoryIsReplacedAndReleasedOnce) {
  UseFactory();
  UseFactory();
  // The second UseFactory released the first factory.
  EXPECT_EQ(host_.Monitor().Counts()["IZRInterfaceObjectFactory"], (host::KindCount{2, 2, 1}));
  SetHostFactory({});
  EXPECT_EQ(HostFactory(), nullptr);
  EXPECT_EQ(host_.Monitor().Counts()["IZRInterfaceObjectFactory"].released, 2);
}

TEST_F(HostDataRefTest, AWrongKindIsReleasedAndReportedAsBadCast) {
  // The video handle now carries a music object, so Adopt as IVideoData must reject it.
  host_.Monitor().HandOutWrongKind("IZRMediaData::GetVideoDPHandle");
  IZRDataProcessor* music = Handle(&IZRMediaData::GetVideoDPHandle);
  EXPECT_THROW(HostDataRef<IVideoData>::Adopt(music), std::bad_cast);
  // The rejected object was given back through its own release operation.
  EXPECT_EQ(host_.Monitor().Counts()["IMusicData"].released, 1);
  EXPECT_THROW(HostDataRef<IZRInterfaceObjectFactory>::Adopt(Handle(&IZRMediaData::GetVideoDPHandle)),
               std::bad_cast);
  // Null is not a wrong kind: it gives an empty holder without throwing.
  EXPECT_TRUE(HostDataRef<IVideoData>::Adopt(nullptr).IsEmpty());
}

TEST_F(HostDataRefTest, VideoGettersReadTheCurrentItem) {
  HostDataRef<IVideoData> video = Video();
  video.SelectItem(0);
  EXPECT_EQ(video.GetName(), "/media/beach.avi");
  EXPECT_EQ(video.GetItemId(), 7);
  EXPECT_TRUE(video.IsVideoItem(0));
  EXPECT_EQ(video.GetShotBoundaries(), (std::vector<float>{4, 9}));
  EXPECT_EQ(video.GetHighlights(), (std::vector<FloatPair>{{1, 2}, {10, 12.5f}}));
  // Only the usable ranges come back; the excluded stretch (5, 8) is not among them.
  EXPECT_EQ(video.GetRanges(), (std::vector<FloatPair>{{0, 5}, {8, 20}}));
  EXPECT_EQ(video.GetClipEnd(), 20.0f);
  {
    // The slices live in a block, so both holders are gone before the counts below are read.
    std::vector<HostDataRef<ISlice>> slices = video.GetSlices();
    ASSERT_EQ(slices.size(), 2u);
    // The second slice's range is (0, 9), so its end is 9.
    EXPECT_EQ(slices[1].GetEnd(), 9.0f);
    EXPECT_EQ(slices[0].GetSignature(), (std::vector<std::uint16_t>{3, 1, 4}));
  }
  EXPECT_EQ(host_.Monitor().Counts()["ISlice"], (host::KindCount{2, 2, 2}));
}

TEST_F(HostDataRefTest, MusicGettersAdoptWhatTheyHandOut) {
  HostDataRef<IMusicData> music = Music();
  EXPECT_EQ(music.GetName(0), "/media/song.wav");
  EXPECT_EQ(music.GetPeaks(0), (std::pair<std::int16_t, std::int16_t>{-300, 400}));
  // The intensity points (0, 0.25) and (60, 0.75) give 0.5 halfway, at 30.
  EXPECT_FLOAT_EQ(music.GetIntensity(0, 60).ValueAt(30), 0.5f);
  music.SelectSection(0);
  HostDataRef<IAudioInfo> section = music.GetAudioInfo();
  EXPECT_EQ(section.GetFadeOutStart(), (FloatPair{50, 50}));

  platform::fault::Scope faults;
  platform::fault::FailNext("IMusicData::GetOnsets", E_FAIL);
  // A failing host call hands out no object, and the getter answers an empty holder instead of
  // throwing.
  EXPECT_TRUE(music.GetOnsets(0, 60).IsEmpty());  // the host handed out nothing
}

// A scene slice that announces more values than any host has, and reads
// nothing when asked for them.
class BoastfulSlice final : public ISlice {
 public:
  // It counts releases instead of deleting itself, since the test keeps it on the stack.
  void Release() override { ++released; }
  float GetStart() override { return 0.0f; }
  float GetEnd() override { return 1.0f; }
  // The largest int32 count, far over kMostHostEntries, so GetSignature must throw before it
  // allocates or reads anything.
  std::int32_t GetSignatureCount() override { return std::numeric_limits<std::int32_t>::max(); }
  void GetSignature(std::uint16_t*) override { ADD_FAILURE() << "signature read"; }
  // One over the cap is enough to be refused.
  std::int32_t GetValueCount(std::int32_t) override { return kMostHostEntries + 1; }
  // Five is under the cap, so the descriptor is read in full.
  std::int32_t GetDescriptorSize() override { return 5; }
  void GetValues(std::int32_t, float*) override { ADD_FAILURE() << "values read"; }
  void GetDescriptor(float* descriptor) override { std::fill(descriptor, descriptor + 5, 0.5f); }
  void SetValue1(float) override {}
  void SetValue2(float) override {}
  void SetValue3(float) override {}
  void SetValuePair(float, float) override {}

  int released = 0;
};

TEST(HostDataRefCounts, MoreEntriesThanAnyHostHasAreInvalidHostData) {
  BoastfulSlice boastful;
  {
    HostDataRef<ISlice> slice;
    // Attach takes over a reference without adding one, so the single Release at the end of the
    // block balances it.
    slice.Attach(&boastful);
    EXPECT_THROW(slice.GetSignature(), InvalidHostDataError);
    EXPECT_THROW(slice.GetValues(0), InvalidHostDataError);
    EXPECT_EQ(slice.GetDescriptor().size(), 5u);
  }
  EXPECT_EQ(boastful.released, 1);
}

}  // namespace
