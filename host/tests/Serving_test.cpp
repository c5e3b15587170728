// Reads the example back through the host's interfaces as a module would: only
// the declarations of platform/host/ are used to read (the test host is only
// built here), so every call goes by position.
#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <string>
#include <vector>

#include "host/TestHost.h"
#include "platform/host/host.h"
#include "platform/win32/codepage.h"

namespace {

// Releases a COM pointer at the end of a scope.
template <class I>
struct Ref {
  I* p = nullptr;
  ~Ref() {
    // Only a pointer that a call actually filled is released, so a Ref left null by a failed query
    // releases nothing.
    if (p) p->Release();
  }
  I* operator->() const { return p; }
  // Taking the address yields &p itself, so `&ref` can be passed wherever an I** out-parameter is
  // wanted; a pointer already held would be overwritten without a Release, and each Ref here is
  // filled by a single call.
  I** operator&() { return &p; }
};

class Serving : public ::testing::Test {
 protected:
  // Every test in this fixture reads from one host built from the example description and media
  // named by compile definitions.
  Serving() : host_(std::filesystem::path(ZORAL_EXAMPLE_DESCRIPTION), ZORAL_EXAMPLE_MEDIA) {}
  // Each test ends by requiring that the host's monitor recorded no problems, so a call that
  // misuses the host fails the test even when its own expectations pass.
  ~Serving() override { EXPECT_EQ(host_.Monitor().Problems(), std::vector<std::string>{}); }

  // The data processor behind a media-data handle, checked as the engine checks it.
  template <class I>
  I* Handle(HRESULT (IZRMediaData::*get)(IZRDataProcessor**)) {
    // Reaches the processor through the app info's media data and the given pointer-to-member
    // getter; the media Ref is released at scope end, but the processor is not released here, so
    // the caller releases it.
    Ref<IZRMediaData> media;
    EXPECT_EQ(host_.AppInfo()->GetMediaData(&media), S_OK);
    IZRDataProcessor* p = nullptr;
    EXPECT_EQ((media.p->*get)(&p), S_OK);
    // A reference dynamic_cast throws std::bad_cast on the wrong kind, so a mismatch fails loudly
    // instead of handing back a null pointer.
    return &dynamic_cast<I&>(*p);
  }

  static std::string Name(IVideoData* video) {
    // The buffer is one longer than the reported length and filled with '?', so if GetName does
    // not write the terminator the last character stays '?' and the check below fails; a length of
    // 9 gives 10 characters, the tenth of which must become '\0'.
    std::string name(video->GetNameLength() + 1, '?');
    video->GetName(name.data());
    EXPECT_EQ(name.back(), '\0');
    name.pop_back();
    return name;
  }

  // The getter writes through a bare pointer with no size, so the buffer must come from the
  // matching count: ranges and highlights are start/end pairs (perEntry 2), so two ranges need
  // four floats.
  template <class T>
  static std::vector<T> Read(std::int32_t count, void (IVideoData::*get)(T*), IVideoData* video, int perEntry = 1) {
    std::vector<T> out(count * perEntry);
    (video->*get)(out.data());
    return out;
  }

  host::TestHost host_;
};

TEST_F(Serving, PreferencesAndLengths) {
  IZRAppInfo* app = host_.AppInfo();
  Ref<IZRUserPrefs> prefs;
  ASSERT_EQ(app->QueryInterface(IID_IZRUserPrefs, reinterpret_cast<void**>(&prefs)), S_OK);
  // Every output starts at a value the example does not hold, so a getter that returns S_OK
  // without writing fails the value checks.
  DWORD flags = 0, seed = 0;
  float wished = 0;
  double shuffle = -11;
  EXPECT_EQ(prefs->GetUserFlags(&flags), S_OK);
  EXPECT_EQ(prefs->GetRandomSeed(&seed), S_OK);
  EXPECT_EQ(prefs->GetUserDuration(&wished), S_OK);
  EXPECT_EQ(prefs->GetShuffleLevel(&shuffle), S_OK);
  EXPECT_EQ(flags, 1027u);
  EXPECT_EQ(seed, 1234u);
  EXPECT_EQ(wished, 60.0f);
  EXPECT_EQ(shuffle, 0.3);

  float music = 0, video = 0;
  EXPECT_EQ(app->GetRefMusicDuration(&music), S_OK);
  EXPECT_EQ(app->GetRefVideoDuration(&video), S_OK);
  EXPECT_EQ(music, 180.0f);
  // Clips less exclusions: 38.5 + 49 + 28 + 54.5 + 34 + 29.5.
  EXPECT_FLOAT_EQ(video, 233.5f);
}

TEST_F(Serving, VideoItemsInTheHostsOrder) {
  IVideoData* video = Handle<IVideoData>(&IZRMediaData::GetVideoDPHandle);
  video->Prepare();
  ASSERT_EQ(video->GetItemCount(), 10);
  EXPECT_EQ(video->GetPictureCount(), 4);
  EXPECT_FLOAT_EQ(video->GetTotalVideoDuration(), 233.5f);

  // The host interleaves the six videos (ids 1 to 6) and four pictures (ids 101 to 104); the
  // IsVideoItem check takes an id under 100 to mean a video.
  const std::int32_t ids[] = {1, 2, 101, 3, 102, 4, 103, 5, 6, 104};
  for (std::int32_t i = 0; i < 10; ++i) {
    EXPECT_TRUE(video->SelectItem(i));
    EXPECT_EQ(video->GetItemId(), ids[i]);
    EXPECT_EQ(video->IsVideoItem(i), ids[i] < 100) << i;
    // Item i's name must be item i's file path in the description, so the order is the
    // description's order.
    EXPECT_EQ(Name(video), host_.Media().items[i].file.string());
  }
  // Selecting one past the last item returns false, and the name length then reads 0.
  EXPECT_FALSE(video->SelectItem(10));
  EXPECT_EQ(video->GetNameLength(), 0);

  // The first video: beach.avi, clip [0, 42] less [18, 21.5].
  video->SelectItem(0);
  EXPECT_EQ(video->GetClipStart(), 0.0f);
  EXPECT_EQ(video->GetClipEnd(), 42.0f);
  // The clip [0, 42] less the exclusion [18, 21.5] leaves [0, 18] and [21.5, 42]: two ranges, four
  // floats, and 18 + 20.5 = 38.5, the first term of the total video duration.
  EXPECT_EQ(Read(video->GetRangeCount(), &IVideoData::GetRanges, video, 2),
            (std::vector<float>{0, 18, 21.5f, 42}));
  EXPECT_EQ(Read(video->GetHighlightCount(), &IVideoData::GetHighlights, video, 2),
            (std::vector<float>{6, 10.5f, 30, 34}));
  // Shot boundaries are single times, so perEntry stays 1.
  EXPECT_EQ(Read(video->GetShotBoundaryCount(), &IVideoData::GetShotBoundaries, video),
            (std::vector<float>{5.2f, 12.8f, 18, 24.6f, 33.1f}));

  // The five shot boundaries split the clip into six slices; slice 1 runs from the first boundary
  // to the second.
  std::vector<ISlice*> slices(video->GetSliceCount());
  ASSERT_EQ(slices.size(), 6u);
  video->GetSlices(slices.data());
  EXPECT_EQ(slices[1]->GetStart(), 5.2f);
  EXPECT_EQ(slices[1]->GetEnd(), 12.8f);
  const auto& scene = host_.Media().items[0].slices[1];
  std::vector<float> descriptor(slices[1]->GetDescriptorSize());
  slices[1]->GetDescriptor(descriptor.data());
  // The description's descriptor is copied into a float vector so the comparison is element by
  // element as floats.
  EXPECT_EQ(descriptor, std::vector<float>(scene.descriptor.begin(), scene.descriptor.end()));
  std::vector<std::uint16_t> signature(slices[1]->GetSignatureCount());
  slices[1]->GetSignature(signature.data());
  EXPECT_EQ(signature, scene.signature);
  // Each pointer handed out by GetSlices is released here, one by one.
  for (ISlice* s : slices) s->Release();

  // A picture has no clip, ranges or slices.
  video->SelectItem(2);
  // Item 2 (id 101) is a picture, so both counts are zero.
  EXPECT_EQ(video->GetRangeCount(), 0);
  EXPECT_EQ(video->GetSliceCount(), 0);
  // Releases the processor that Handle returned.
  video->Release();
}

TEST_F(Serving, SourcesOfMaskThreeFollowTheItems) {
  Ref<IZRSourceList> list;
  ASSERT_EQ(host_.AppInfo()->QueryInterface(IID_IZRSourceList, reinterpret_cast<void**>(&list)), S_OK);
  struct Count {
    DWORD mask, count;
  };
  // Mask 3 counts all ten items, the six videos plus the four pictures; no item in the example is
  // audio.
  for (auto c : {Count{ZR_SOURCE_TYPE_VIDEO, 6}, Count{ZR_SOURCE_TYPE_IMAGE, 4}, Count{3, 10},
                 Count{ZR_SOURCE_TYPE_MUSIC, 1}, Count{ZR_SOURCE_TYPE_AUDIO, 0}}) {
    // Starts at 99 so a call that succeeds without writing fails the count check.
    DWORD n = 99;
    EXPECT_EQ(list->GetSourceCount(c.mask, &n), S_OK);
    EXPECT_EQ(n, c.count) << "mask " << c.mask;
  }

  const auto& items = host_.Media().items;
  for (DWORD i = 0; i < items.size(); ++i) {
    Ref<IZRMediaSource> source;
    // Under mask 3, source i is item i of the description, in the same order.
    ASSERT_EQ(list->GetSource(3, i, &source), S_OK);
    DWORD type = 0;
    source->GetType(&type);
    EXPECT_EQ(type, items[i].isVideo ? DWORD{ZR_SOURCE_TYPE_VIDEO} : DWORD{ZR_SOURCE_TYPE_IMAGE});
    BSTR path = nullptr;
    ASSERT_EQ(source->GetName(&path, nullptr), S_OK);
    // The BSTR is built into a std::u16string, so it holds char16_t here; the description's UTF-8
    // path is widened before comparing, and the string is freed right after.
    EXPECT_EQ(std::u16string(path), platform::Utf8ToWide(items[i].file.string()));
    SysFreeString(path);
    BOOL sync = -1;
    source->GetHasSync(&sync);
    EXPECT_EQ(sync, items[i].hasSync ? TRUE : FALSE);
    DWORD exclusions = 99;
    source->GetCountExclusions(&exclusions);
    EXPECT_EQ(exclusions, items[i].ExclusionCount());

    Ref<IZRPictureInfo> info;
    HRESULT hr = source->QueryInterface(IID_IZRPictureInfo, reinterpret_cast<void**>(&info));
    // Only pictures answer IZRPictureInfo; a video answers E_NOINTERFACE.
    EXPECT_EQ(hr, items[i].isVideo ? E_NOINTERFACE : S_OK) << i;
  }
  Ref<IZRMediaSource> none;
  // Index 10 is one past the last source: E_INVALIDARG, and the out pointer stays null.
  EXPECT_EQ(list->GetSource(3, 10, &none), E_INVALIDARG);
  EXPECT_EQ(none.p, nullptr);
}

TEST_F(Serving, PictureRegionsAndRotation) {
  Ref<IZRSourceList> list;
  host_.AppInfo()->QueryInterface(IID_IZRSourceList, reinterpret_cast<void**>(&list));
  Ref<IZRMediaSource> family, sunset;  // items 6 (id 103, region of interest) and 2 (id 101)
  ASSERT_EQ(list->GetSource(3, 6, &family), S_OK);
  ASSERT_EQ(list->GetSource(3, 2, &sunset), S_OK);

  Ref<IZRPictureInfo> info;
  ASSERT_EQ(family->QueryInterface(IID_IZRPictureInfo, reinterpret_cast<void**>(&info)), S_OK);
  LONG kind = 99;
  DWORD count = 99;
  info->GetRegionKind(&kind);
  // Regions are counted per kind; the family picture has exactly one region of interest.
  info->GetRegionCount(&count, zr_region::kInterest);
  EXPECT_EQ(kind, zr_region::kInterest);
  ASSERT_EQ(count, 1u);
  float l, t, r, b;
  ULONGLONG tag;
  EXPECT_EQ(info->GetRegion(0, &l, &t, &r, &b, &tag, zr_region::kInterest), S_OK);
  // The corners come back in the order of the out-parameters: left, top, right, bottom.
  EXPECT_EQ((std::vector<float>{l, t, r, b}), (std::vector<float>{0.35f, 0.2f, 0.65f, 0.6f}));
  // With one region, index 1 is out of range.
  EXPECT_EQ(info->GetRegion(1, &l, &t, &r, &b, &tag, zr_region::kInterest), E_INVALIDARG);
  // Asked for a kind the picture does not have, the count is 0 even though it has regions of
  // another kind.
  info->GetRegionCount(&count, zr_region::kPlannedPath);
  EXPECT_EQ(count, 0u);

  Ref<IZRPictureInfo> plain;
  ASSERT_EQ(sunset->QueryInterface(IID_IZRPictureInfo, reinterpret_cast<void**>(&plain)), S_OK);
  plain->GetRegionKind(&kind);
  EXPECT_EQ(kind, zr_region::kNone);
  Ref<IZRMediaSource2> rotated;
  // Rotation comes through the second source interface; the sunset picture reports 0 degrees.
  ASSERT_EQ(sunset->QueryInterface(IID_IZRMediaSource2, reinterpret_cast<void**>(&rotated)), S_OK);
  double degrees = -1;
  EXPECT_EQ(rotated->GetRotation(&degrees), S_OK);
  EXPECT_EQ(degrees, 0.0);
}

TEST_F(Serving, MusicSectionsAndSeries) {
  IMusicData* music = Handle<IMusicData>(&IZRMediaData::GetMusicDPHandle);
  ASSERT_EQ(music->GetSectionCount(), 4);
  EXPECT_EQ(music->GetClipUserId(), 5);
  EXPECT_EQ(music->GetMusicTempo(), 120.0f);
  EXPECT_EQ(music->GetDuration(), 180.0f);
  // Setting a target duration changes what GetDuration reports: 180 becomes 60.
  music->SetTargetDuration(60);
  EXPECT_EQ(music->GetDuration(), 60.0f);

  // One longer for the terminator; comparing name.c_str() stops at the first '\0', so the spare
  // byte is ignored.
  std::string name(music->GetNameLength(3) + 1, '?');
  music->GetName(3, name.data());
  EXPECT_EQ(name.c_str(), host_.Media().music->file.string());
  std::int16_t lowest = 0, highest = 0;
  music->GetPeaks(3, &lowest, &highest);
  EXPECT_EQ(lowest, -16384);
  EXPECT_EQ(highest, 8192);

  // Section 1 of the example: the chorus from 48 s to 80 s with one-second fades.
  music->SelectSection(1);
  IAudioInfo* section = nullptr;
  music->GetAudioInfo(&section);
  ASSERT_NE(section, nullptr);
  using Getter = void (IAudioInfo::*)(float*, float*);
  // The six points in order, each written twice (m and tl); with one-second fades the fade-in runs
  // 48 to 49 and the fade-out 79 to 80.
  const Getter points[] = {&IAudioInfo::GetStart,        &IAudioInfo::GetFadeInStart, &IAudioInfo::GetFadeInEnd,
                           &IAudioInfo::GetFadeOutStart, &IAudioInfo::GetFadeOutEnd,  &IAudioInfo::GetEnd};
  const float expected[] = {48, 48, 49, 79, 80, 80};
  for (int i = 0; i < 6; ++i) {
    float m = -1, tl = -1;
    (section->*points[i])(&m, &tl);
    EXPECT_EQ(m, expected[i]) << i;
    EXPECT_EQ(tl, expected[i]) << i;
  }
  section->Release();

  // The onsets of a range are the description's onsets inside it, in time order.
  ITimedData* onsets = nullptr;
  // The loop keeps description onsets with 10 <= time <= 20, both ends included, and requires the
  // series to match them one for one in order, with the count check after the loop ruling out
  // extra events.
  music->GetOnsets(10, 20, &onsets);
  ASSERT_NE(onsets, nullptr);
  std::vector<float> times(onsets->GetEventCount()), values(times.size());
  onsets->GetEventTimes(times.data());
  onsets->GetEventValues(values.data());
  std::size_t inside = 0;
  for (const auto& p : host_.Media().music->onsets) {
    if (p.time < 10 || p.time > 20) continue;
    // Guards the index before reading times and values, so a short series fails instead of reading
    // past the end.
    ASSERT_LT(inside, times.size());
    EXPECT_EQ(times[inside], p.time);
    EXPECT_EQ(values[inside], p.value);
    float t = 0, v = 0;
    onsets->GetEvent(static_cast<std::int32_t>(inside), &t, &v);
    EXPECT_EQ(t, p.time);
    ++inside;
  }
  EXPECT_EQ(inside, times.size());
  onsets->Release();

  // Intensity is sampled every 2 s; between samples it is interpolated.
  ITimedData* intensity = nullptr;
  music->GetIntensity(0, 180, &intensity);
  const auto& curve = host_.Media().music->intensity;
  // With samples every 2 s from 0, curve[15] is at 30 s and curve[16] at 32 s, so 31 s is halfway
  // and gives their average.
  EXPECT_FLOAT_EQ(intensity->ValueAt(31), (curve[15].value + curve[16].value) / 2);
  intensity->Release();
  music->Release();
}

TEST_F(Serving, FactoryMakesEmptyObjectsAndTargetSlices) {
  auto* factory = Handle<IZRInterfaceObjectFactory>(&IZRMediaData::GetInterfaceObjectFactory);
  // A new target slice starts with every descriptor entry at -1 and a start of -1.
  ISlice* target = factory->CreateSlice();
  ASSERT_NE(target, nullptr);
  std::vector<float> d(target->GetDescriptorSize());
  target->GetDescriptor(d.data());
  EXPECT_EQ(d, std::vector<float>(5, -1.0f));
  EXPECT_EQ(target->GetStart(), -1.0f);
  // The setters fill descriptor positions: SetValue1 sets d[0], SetValue2 d[1], SetValue3 d[2],
  // and SetValuePair d[3] and d[4], giving {0.4, 1, -1, 0.9, -1}.
  target->SetValuePair(0.9f, -1);
  target->SetValue1(0.4f);
  target->SetValue2(1.0f);
  target->SetValue3(-1);
  target->GetDescriptor(d.data());
  EXPECT_EQ(d, (std::vector<float>{0.4f, 1.0f, -1, 0.9f, -1}));
  target->Release();

  IVideoData* video = factory->CreateVideoData();
  IMusicData* music = factory->CreateMusicData();
  ITimedData* series = factory->CreateTimedData();
  // Objects from the factory are empty: no items, no sections, no events, and ValueAt on an empty
  // series gives 0.
  EXPECT_EQ(video->GetItemCount(), 0);
  EXPECT_EQ(music->GetSectionCount(), 0);
  EXPECT_EQ(series->GetEventCount(), 0);
  EXPECT_EQ(series->ValueAt(3), 0.0f);
  // The factory is released with the three objects it made, since Handle never releases what it
  // returns.
  for (IZRDataProcessor* p : std::initializer_list<IZRDataProcessor*>{video, music, series, factory}) p->Release();
}

TEST(TimedSeries, ValueAtIsPiecewiseLinearAndClamped) {
  host::MediaDescription media;
  media.music.emplace();
  media.music->duration = 10;
  // The curve holds two points at 6 s, 0 then 0.5, and its last value is 0.5.
  media.music->intensity = {{0, 0}, {2, 1}, {4, 1}, {6, 0}, {6, 0.5f}};
  // Built from an in-memory description rather than the fixture, so the monitor check is done by
  // hand at the end.
  host::TestHost host(std::move(media));
  IZRMediaData* data = nullptr;
  host.AppInfo()->GetMediaData(&data);
  IZRDataProcessor* p = nullptr;
  data->GetMusicDPHandle(&p);
  auto& music = dynamic_cast<IMusicData&>(*p);
  ITimedData* intensity = nullptr;
  music.GetIntensity(3, 5, &intensity);  // only the point at 4 lies inside; the curve is the whole series
  EXPECT_EQ(intensity->GetEventCount(), 1);
  struct Case {
    float time, value;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Traced on the curve: -1 clamps to the first value 0; 1 is halfway from 0 to 1, so 0.5; 3 lies
  // on the flat part at 1; 5 is halfway from 1 down to 0, so 0.5; at 6 the later of the two
  // points, 0.5, wins; 9 clamps to the last value 0.5; NaN gives 0.
  for (auto c : {Case{-1, 0}, Case{0, 0}, Case{1, 0.5f}, Case{3, 1}, Case{5, 0.5f}, Case{6, 0.5f}, Case{9, 0.5f},
                 Case{nan, 0}})
    EXPECT_FLOAT_EQ(intensity->ValueAt(c.time), c.value) << c.time;
  intensity->Release();
  music.Release();
  // No Ref holds the media data here, so it is released by hand.
  data->Release();
  EXPECT_EQ(host.Monitor().Problems(), std::vector<std::string>{});
}

}  // namespace
