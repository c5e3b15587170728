/*
 * Unit tests of TimeLine's format handling and of how it and its groups write into an editing
 * timeline. The SetFormat and MediaTypes tests check how the host's video and audio formats become
 * frame sizes, an aspect code and the media types handed to the editing services, down to the
 * bytes of the format blocks. The GroupWriting tests build real timelines, read them back with
 * ReadTimeline and check which groups and compositions appear, the output rates of preview and
 * full builds, and how failures injected through platform::fault reach the caller. Every build
 * here follows SetFormat, the added compositions and Prepare.
 */
#include "timeline/TimeLine.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/des/testing/DesFixture.h"

namespace destl {
namespace {

using platform::des::ReadTimeline;
using platform::des::testing::ComPtr;

ZR_VIDEO_FORMAT VideoFormat(DWORD width, DWORD height, LONG compression = 0, DWORD asfProfile = 0,
                            LONG keyFrame = 0, float frameRate = 25.0f) {
  ZR_VIDEO_FORMAT f{};
  f.bitRate = 123;
  f.frameRate = frameRate;
  f.pixelDepth = 32;  // never used: the video is always 24-bit
  f.width = width;
  f.height = height;
  f.keyFrame = keyFrame;
  f.asfProfile = asfProfile;
  f.compression = compression;
  return f;
}

// Asks for mono 8-bit, yet the tests expect 2 channels of 16 bits, so only the sample rate of the
// host's audio format is used.
ZR_AUDIO_FORMAT AudioFormat(DWORD sampleRate) { return ZR_AUDIO_FORMAT{sampleRate, 1, 8}; }

// An absent block yields an empty vector, so it compares equal to an empty table.
std::vector<BYTE> FormatBytes(const platform::des::MediaType& mt) {
  const AM_MEDIA_TYPE& m = mt.get();
  return m.pbFormat ? std::vector<BYTE>(m.pbFormat, m.pbFormat + m.cbFormat) : std::vector<BYTE>{};
}

// Each case first applies a 320x240, 32000 Hz format and then the case's own, so the checks also
// show which values the second call overwrites; with compression 22 the earlier 32000 Hz stays
// instead of 48000.
TEST(SetFormat, FrameSizeAspectAndAudioRate) {
  struct Case {
    const char* what;
    ZR_VIDEO_FORMAT video;
    WORD width, height;
    LONG aspect;
    LONG sampleRate;
  };
  // 1920x1080 is clamped to 1000 on each axis, and 65600 keeps its low 16 bits, 65600 - 65536 =
  // 64; the aspect code takes the key-frame value (1 or 0) only with compression 8 and profile 4
  // or 5, else it stays -1.
  const Case cases[] = {
      {"each axis at most 1000", VideoFormat(1920, 1080), 1000, 1000, -1, 48000},
      {"a PAL frame as given", VideoFormat(720, 576), 720, 576, -1, 48000},
      {"the low 16 bits of the width", VideoFormat(65600, 240), 64, 240, -1, 48000},
      {"16:9 through compression 8, profile 4", VideoFormat(720, 576, 8, 4, 1), 720, 576, 1, 48000},
      {"profile 3 and 5 carry the aspect too", VideoFormat(720, 576, 8, 5, 0), 720, 576, 0, 48000},
      {"profile 2 carries none", VideoFormat(720, 576, 8, 2, 1), 720, 576, -1, 48000},
      {"another compression carries none", VideoFormat(720, 576, 7, 4, 1), 720, 576, -1, 48000},
      {"compression 22 keeps the audio rate", VideoFormat(720, 576, 22, 4, 1), 720, 576, -1, 32000},
  };
  // A fresh TimeLine per case, so no value carries over from an earlier case.
  for (const Case& c : cases) {
    TimeLine tl;
    tl.SetFormat(VideoFormat(320, 240), AudioFormat(32000));
    tl.SetFormat(c.video, AudioFormat(48000));
    EXPECT_EQ(tl.Video().Width(), c.width) << c.what;
    EXPECT_EQ(tl.Video().Height(), c.height) << c.what;
    EXPECT_EQ(tl.Video().BitDepth(), 24) << c.what;
    EXPECT_EQ(tl.AspectCode(), c.aspect) << c.what;
    EXPECT_EQ(tl.Audio().SampleRate(), c.sampleRate) << c.what;
    EXPECT_EQ(tl.Audio().Channels(), 2) << c.what;
    EXPECT_EQ(tl.Audio().BitsPerSample(), 16) << c.what;
  }
}

// With compression 22 the audio type is left with only its major type: no subtype, no format block
// and a sample size of 1.
TEST(SetFormat, Compression22LeavesTheAudioMajorTypeAlone) {
  TimeLine tl;
  tl.SetFormat(VideoFormat(720, 576, 22), AudioFormat(48000));
  const AM_MEDIA_TYPE& mt = tl.Audio().MediaType().get();
  EXPECT_EQ(mt.majortype, MEDIATYPE_Audio);
  EXPECT_EQ(mt.subtype, GUID_NULL);
  EXPECT_EQ(mt.formattype, GUID_NULL);
  EXPECT_EQ(mt.cbFormat, 0u);
  EXPECT_EQ(mt.pbFormat, nullptr);
  EXPECT_EQ(mt.lSampleSize, 1u);
  EXPECT_EQ(mt.bFixedSizeSamples, TRUE);
}

// The format blocks byte by byte, as the editing services receive them.
TEST(MediaTypes, FormatBlocks) {
  TimeLine tl;
  tl.SetFormat(VideoFormat(720, 576), AudioFormat(48000));

  // Compared as whole blocks, so every field, including the zeroed remainder, is checked and not
  // only the fields read back by name.
  const std::array<BYTE, 88> video = {
      0, 0, 0, 0, 0, 0, 0, 0, 0xD0, 0x02, 0, 0, 0x40, 0x02, 0, 0,  // rcSource 0, 0, 720, 576
      0, 0, 0, 0, 0, 0, 0, 0, 0xD0, 0x02, 0, 0, 0x40, 0x02, 0, 0,  // rcTarget
      0x00, 0x20, 0xBF, 0x02,                                      // dwBitRate 46 080 000
      0, 0, 0, 0,                                                  // dwBitErrorRate
      0x80, 0x1A, 0x06, 0, 0, 0, 0, 0,                             // AvgTimePerFrame 400 000
      40, 0, 0, 0, 0xD0, 0x02, 0, 0, 0x40, 0x02, 0, 0,             // biSize, biWidth, biHeight
      1, 0, 24, 0, 0, 0, 0, 0,                                     // biPlanes, biBitCount, biCompression
      0x00, 0xFC, 0x12, 0x00,                                      // biSizeImage 2160 x 576
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
  };
  const AM_MEDIA_TYPE& v = tl.Video().MediaType().get();
  EXPECT_EQ(v.majortype, MEDIATYPE_Video);
  EXPECT_EQ(v.subtype, MEDIASUBTYPE_RGB24);
  EXPECT_EQ(v.formattype, FORMAT_VideoInfo);
  EXPECT_EQ(v.bFixedSizeSamples, TRUE);
  EXPECT_EQ(v.bTemporalCompression, FALSE);
  // 720 pixels at 3 bytes each make 2160 bytes per row, over 576 rows.
  EXPECT_EQ(v.lSampleSize, 2160u * 576u);
  EXPECT_EQ(FormatBytes(tl.Video().MediaType()), std::vector<BYTE>(video.begin(), video.end()));

  const std::array<BYTE, 18> audio = {
      1, 0, 2, 0,              // wFormatTag PCM, nChannels 2
      0x80, 0xBB, 0, 0,        // nSamplesPerSec 48 000
      0x00, 0xEE, 0x02, 0x00,  // nAvgBytesPerSec 192 000
      4, 0, 16, 0, 0, 0,       // nBlockAlign, wBitsPerSample, cbSize
  };
  const AM_MEDIA_TYPE& a = tl.Audio().MediaType().get();
  EXPECT_EQ(a.majortype, MEDIATYPE_Audio);
  EXPECT_EQ(a.subtype, MEDIASUBTYPE_PCM);
  EXPECT_EQ(a.formattype, FORMAT_WaveFormatEx);
  // 2 channels of 16 bits make 4 bytes per sample, as nBlockAlign.
  EXPECT_EQ(a.lSampleSize, 4u);
  EXPECT_EQ(FormatBytes(tl.Audio().MediaType()), std::vector<BYTE>(audio.begin(), audio.end()));
}

// The frame time is 10 000 000 units of 100 ns divided by the rate and truncated: 12 gives 833
// 333, 30 gives 333 333, and a rate of 0 gives 0.
TEST(MediaTypes, BitRateStaysAndFrameTimeFollowsTheRate) {
  struct Case {
    float frameRate;
    REFERENCE_TIME frameTime;
  };
  // A rate so small that the frame time leaves the 64-bit range converts as
  // every time does, to the processor's "integer indefinite" value.
  for (const Case c : {Case{25.0f, 400'000}, Case{12.0f, 833'333}, Case{30.0f, 333'333}, Case{0.0f, 0},
                       Case{1e-20f, INT64_MIN}}) {
    TimeLine tl;
    tl.SetFormat(VideoFormat(1920, 1080, 0, 0, 0, c.frameRate), AudioFormat(44100));
    // FormatAs yields null when the block is not a VIDEOINFOHEADER; the ASSERT stops the case
    // before the dereference.
    const auto* info = tl.Video().MediaType().FormatAs<VIDEOINFOHEADER>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->AvgTimePerFrame, c.frameTime) << c.frameRate;
    EXPECT_EQ(info->dwBitRate, 46'080'000u) << c.frameRate;
  }
}

TEST(MediaTypes, WithoutTaskMemoryTheVideoTypeHasNoBlock) {
  platform::fault::Scope faults;
  TimeLine tl;
  // The next task-memory allocation fails, so SetFormat still sets the major type and subtype but
  // leaves the type without a format block and with a size of 0.
  platform::fault::FailNext("CoTaskMemAlloc", 0);
  tl.SetFormat(VideoFormat(720, 576), AudioFormat(48000));
  const AM_MEDIA_TYPE& v = tl.Video().MediaType().get();
  EXPECT_EQ(v.majortype, MEDIATYPE_Video);
  EXPECT_EQ(v.subtype, MEDIASUBTYPE_RGB24);
  EXPECT_EQ(v.pbFormat, nullptr);
  EXPECT_EQ(v.cbFormat, 0u);
}

class GroupWriting : public platform::des::testing::DesFixture {};

// One video track holding one 2 s shot.
Composition VideoComposition() {
  Composition composition;
  composition.NewTrack(Track::kVideo)->AddClip(SrcClip(std::string("shot.avi"), 0, 2, 0, 2));
  return composition;
}

// The user id lets the test find this composition among the written layers.
Composition MusicComposition(LONG userId) {
  SrcClip section(std::string("music.wav"), 0, 10, 0, 10);
  section.SetSourceType(SrcClip::kMusicSection);
  Composition composition;
  composition.SetUserId(userId);
  composition.NewTrack(Track::kMusic)->AddClip(section);
  return composition;
}

// With only empty compositions Prepare returns 0 and Build still creates the timeline and returns
// S_OK, just without groups; a full build sets the preview flag to 0.
TEST_F(GroupWriting, OnlyEmptyCompositionsGiveATimelineWithoutGroups) {
  TimeLine tl;
  tl.AddVideoComposition(Composition());
  tl.AddAudioComposition(Composition());
  EXPECT_EQ(tl.Prepare(), 0);

  ComPtr<IAMTimeline> written;
  EXPECT_EQ(tl.Build(written.put(), false), S_OK);
  ASSERT_TRUE(written);
  EXPECT_TRUE(ReadTimeline(written.get()).groups.empty());
  EXPECT_EQ(tl.PreviewFlag(), 0);
}

// A PAL timeline at 30 frames per second with one composition in each group.
void Assemble(TimeLine& tl, const Composition& video, const Composition& audio) {
  tl.SetFormat(VideoFormat(720, 576, 0, 0, 0, 30.0f), AudioFormat(48000));
  tl.AddVideoComposition(video);
  tl.AddAudioComposition(audio);
  tl.Prepare();
}

// With an empty video composition the audio group is the only group, at index 0, and its output
// rate is still the video format's 30, since the audio group is written with the video group's
// frame rate.
TEST_F(GroupWriting, WithOnlyAudioTheAudioGroupIsGroupZero) {
  TimeLine tl;
  Assemble(tl, Composition(), MusicComposition(5));

  ComPtr<IAMTimeline> written;
  EXPECT_EQ(tl.Build(written.put(), false), S_OK);
  const auto view = ReadTimeline(written.get());
  ASSERT_EQ(view.groups.size(), 1u);
  EXPECT_EQ(view.groups[0].mediaType.get().majortype, MEDIATYPE_Audio);
  EXPECT_EQ(view.groups[0].outputFps, 30.0) << "the video group's rate";
  ASSERT_EQ(view.groups[0].layers.size(), 1u);
  EXPECT_EQ(view.groups[0].layers[0].userId, 5);
}

// A preview build writes 12 frames per second; a later full build of the same
// model writes the rate SetFormat gave, without SetFormat in between.
TEST_F(GroupWriting, APreviewDoesNotChangeALaterFullBuild) {
  TimeLine tl;
  Assemble(tl, VideoComposition(), MusicComposition(5));

  struct Build {
    bool preview;
    double fps;
    REFERENCE_TIME frameTime;
  };
  // The preview runs first, so a preview rate left in the model would show up in the full build
  // that follows.
  for (const Build b : {Build{true, 12.0, 833'333}, Build{false, 30.0, 333'333}}) {
    ComPtr<IAMTimeline> written;
    EXPECT_EQ(tl.Build(written.put(), b.preview), S_OK);
    EXPECT_EQ(tl.PreviewFlag(), b.preview ? 1 : 0);
    const auto view = ReadTimeline(written.get());
    ASSERT_EQ(view.groups.size(), 2u);
    EXPECT_EQ(view.defaultFps, b.fps) << b.preview;
    EXPECT_EQ(view.groups[0].outputFps, b.fps) << b.preview;
    EXPECT_EQ(view.groups[1].outputFps, b.fps) << b.preview;
    EXPECT_EQ(view.groups[0].mediaType.FormatAs<VIDEOINFOHEADER>()->AvgTimePerFrame, b.frameTime);
  }
  // The model's own rate stays the one SetFormat gave.
  EXPECT_EQ(tl.Video().FrameRate(), 30.0);
}

// The build reports the last group writer's result; a failed composition is
// only missing.
TEST_F(GroupWriting, FailuresBelowTheTimeline) {
  // Two video compositions and one audio composition.
  TimeLine tl;
  tl.AddVideoComposition(VideoComposition());
  tl.AddVideoComposition(VideoComposition());
  tl.AddAudioComposition(MusicComposition(5));
  tl.Prepare();

  struct Case {
    const char* what;
    platform::fault::Rule rule;
    HRESULT result;
    size_t groups, videoCompositions;
  };
  // Refusing the video group leaves only the audio group and S_OK from the last writer; refusing
  // the audio group returns E_FAIL with both video compositions written; a failed composite node
  // drops one video composition but the build still returns S_OK.
  const Case cases[] = {
      {"video group refused", {"IAMTimeline::AddGroup", E_FAIL, 0, 1, ""}, S_OK, 1, 0},
      {"audio group refused", {"IAMTimeline::AddGroup", E_FAIL, 1, 1, ""}, E_FAIL, 1, 2},
      {"a composition fails", {"IAMTimeline::CreateEmptyNode", E_OUTOFMEMORY, 0, 1, "COMPOSITE"}, S_OK, 2, 1},
  };
  for (const Case& c : cases) {
    platform::fault::Inject(c.rule);
    ComPtr<IAMTimeline> written;
    EXPECT_EQ(tl.Build(written.put(), false), c.result) << c.what;
    const auto view = ReadTimeline(written.get());
    ASSERT_EQ(view.groups.size(), c.groups) << c.what;
    // When the video group was refused, group 0 is the audio group and the video count is taken as
    // 0.
    const bool videoWritten = view.groups[0].mediaType.get().majortype == MEDIATYPE_Video;
    EXPECT_EQ(videoWritten ? view.groups[0].layers.size() : 0u, c.videoCompositions) << c.what;
    // Clears the injected rule so it cannot fail a call in the next case.
    platform::fault::Reset();
  }
}

// The editing services refuse a frame rate of 0, so the groups keep their own
// default rate; nothing divides by the model's 0.
TEST_F(GroupWriting, AFrameRateOfZeroIsNotWritten) {
  // A rate of 0 gives a frame time of 0; the group keeps a positive rate of its own, and the
  // clip's media stop is still 2 s.
  TimeLine tl;
  tl.AddVideoComposition(VideoComposition());
  tl.SetFormat(VideoFormat(720, 576, 0, 0, 0, 0.0f), AudioFormat(48000));
  tl.Prepare();
  ComPtr<IAMTimeline> written;
  EXPECT_EQ(tl.Build(written.put(), false), S_OK);
  const auto view = ReadTimeline(written.get());
  ASSERT_EQ(view.groups.size(), 1u);
  const double fps = view.groups[0].outputFps;
  EXPECT_GT(fps, 0.0);
  EXPECT_EQ(view.groups[0].mediaType.FormatAs<VIDEOINFOHEADER>()->AvgTimePerFrame, 0);
  const auto& shot = view.groups[0].layers.at(0).layers.at(0).sources.at(0);
  EXPECT_EQ(shot.mediaStop, 2 * platform::des::testing::kSecond) << "a 2 s clip is longer than a frame";
}

// A failed creation is returned as is and leaves the out pointer null; a null out pointer yields
// E_POINTER.
TEST_F(GroupWriting, FailedCreationIsReturned) {
  TimeLine tl;
  platform::fault::FailNext("CoCreateInstance", E_OUTOFMEMORY, platform::GuidToString(CLSID_AMTimeline));
  ComPtr<IAMTimeline> written;
  EXPECT_EQ(tl.Build(written.put(), true), E_OUTOFMEMORY);
  EXPECT_FALSE(written);
  EXPECT_EQ(tl.Build(nullptr, true), E_POINTER);
}

// A preview is written at 12 frames per second; the group keeps its own rate,
// so a later full build writes that rate again.
TEST_F(GroupWriting, PreviewRateAppliesToThatBuildOnly) {
  // The groups are written directly, without a TimeLine; the audio group takes the video group's
  // frame rate.
  VideoGroup video;
  video.SetFormat(30.0f, 720, 576);
  AudioGroup audio;

  struct Build {
    bool preview;
    double fps;
    REFERENCE_TIME frameTime;
    int buffering;
  };
  // A preview writes 12 fps with buffering 300; a full build writes 30 fps with buffering 30.
  for (const Build b : {Build{true, 12.0, 833'333, 300}, Build{false, 30.0, 333'333, 30}}) {
    ComPtr<IAMTimeline> written;
    ASSERT_EQ(CoCreateInstance(CLSID_AMTimeline, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(written.put())), S_OK);
    CComPtr<IAMTimelineComp> videoParent, audioParent;
    EXPECT_EQ(video.Write(written.get(), b.preview, videoParent), S_OK);
    EXPECT_EQ(audio.Write(written.get(), b.preview, video.FrameRate(), audioParent), S_OK);
    EXPECT_TRUE(videoParent && audioParent);

    const auto view = ReadTimeline(written.get());
    ASSERT_EQ(view.groups.size(), 2u);
    EXPECT_EQ(view.defaultFps, b.fps);
    for (const auto& group : view.groups) {
      EXPECT_EQ(group.outputFps, b.fps) << b.preview;
      EXPECT_EQ(group.previewMode, b.preview);
      EXPECT_EQ(group.outputBuffering, b.buffering);
    }
    const auto* info = view.groups[0].mediaType.FormatAs<VIDEOINFOHEADER>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->AvgTimePerFrame, b.frameTime);
    EXPECT_EQ(info->bmiHeader.biWidth, 720);
    EXPECT_EQ(view.groups[1].mediaType.get().majortype, MEDIATYPE_Audio);
  }
  EXPECT_EQ(video.FrameRate(), 30.0);
}

// A failed group node returns the error and leaves the parent null; a refused AddGroup returns
// E_FAIL and leaves the timeline without groups; both use the fixture's timeline.
TEST_F(GroupWriting, AGroupWithoutNodeIsNotAdded) {
  VideoGroup video;
  CComPtr<IAMTimelineComp> parent;
  platform::fault::FailNext("IAMTimeline::CreateEmptyNode", E_OUTOFMEMORY, "GROUP");
  EXPECT_EQ(video.Write(timeline.get(), false, parent), E_OUTOFMEMORY);
  EXPECT_FALSE(parent);
  platform::fault::FailNext("IAMTimeline::AddGroup", E_FAIL);
  EXPECT_EQ(video.Write(timeline.get(), false, parent), E_FAIL);
  EXPECT_TRUE(ReadTimeline(timeline.get()).groups.empty());
}

}  // namespace
}  // namespace destl
