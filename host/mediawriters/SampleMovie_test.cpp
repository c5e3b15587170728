/*
 * Checks WriteSampleMovie from the reader's side. For several sizes, rates and lengths, the media
 * detector must find a WMV2 video stream with the expected length and frame rate, plus an audio
 * stream when sound is asked. A libav probe must name the asf container and the codecs in stream
 * order. A spec outside the ranges must throw std::invalid_argument and leave no file behind.
 */
#include "host/mediawriters/SampleMovie.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "host/mediawriters/testing/ComTest.h"
#include "host/mediawriters/testing/Detected.h"
#include "host/mediawriters/testing/Probe.h"
#include "tests/support/TempDir.h"

namespace host::media {
namespace {

using testing::Detect;

// Packs four characters with the first in the lowest byte, so "WMV2" gives 'W' | 'M' << 8 | 'W' <<
// 16 | '2' << 24.
constexpr DWORD Fourcc(const char (&code)[5]) {
  return DWORD(code[0]) | DWORD(code[1]) << 8 | DWORD(code[2]) << 16 | DWORD(code[3]) << 24;
}

class SampleMovie : public testing::ComTest {
 protected:
  testing_support::TempDir dir;
};

TEST_F(SampleMovie, TheDetectorReadsItsPicturesAndSound) {
  struct Case {
    int width, height, fps;
    double seconds;
    bool withSound;
    double wantSeconds;
  };
  // wantSeconds follows the frame count: 0.5 s at 15 fps rounds 7.5 up to 8 frames, or 8/15 s. The
  // test expects 3.02 s at 25 fps to give 76 frames, or 3.04 s. 0.01 s at 10 fps rounds to 0
  // frames, which is raised to the minimum of four, or 0.4 s.
  for (auto c :
       {Case{320, 240, 25, 4, false, 4}, Case{160, 120, 30, 1, true, 1}, Case{176, 144, 15, 0.5, true, 8 / 15.0},
        Case{96, 64, 25, 3.02, true, 3.04}, Case{64, 48, 10, 0.01, true, 0.4}}) {
    const auto path = dir.path() / "sample.wmv";
    // The spec is built in member order: width, height, fps, seconds, seed 3, withSound.
    WriteSampleMovie(path, {c.width, c.height, c.fps, c.seconds, 3, c.withSound});
    const auto streams = Detect(path);
    ASSERT_EQ(streams.size(), c.withSound ? 2u : 1u) << c.seconds;
    EXPECT_EQ(streams[0].majorType, MEDIATYPE_Video);
    EXPECT_EQ(streams[0].subtype, FourccMediaSubtype(Fourcc("WMV2")));
    // Half a frame either way, so exactly the expected frame count passes.
    EXPECT_NEAR(streams[0].seconds, c.wantSeconds, 0.5 / c.fps) << c.seconds;
    ASSERT_TRUE(streams[0].frameRate.has_value());
    EXPECT_NEAR(*streams[0].frameRate, c.fps, 1e-6);
    const auto probed = testing::Probe(path);
    EXPECT_EQ(probed.container, "asf");
    const std::vector<std::string> codecs =
        c.withSound ? std::vector<std::string>{"wmv2", "wmav2"} : std::vector<std::string>{"wmv2"};
    EXPECT_EQ(probed.codecs, codecs);
    if (!c.withSound) continue;
    EXPECT_EQ(streams[1].majorType, MEDIATYPE_Audio);
    // The sound is fed in whole encoder frames and shortened by the encoder's start-up delay, so
    // its length may differ by up to 1024 samples at 22.05 kHz.
    EXPECT_NEAR(streams[1].seconds, c.wantSeconds, 1024.0 / 22050) << c.seconds;
  }
}

TEST_F(SampleMovie, ASpecOutOfRangeIsRefusedWithoutAFile) {
  // Each spec breaks one range: odd width, odd height, too narrow, too wide, 0 fps, 61 fps, 0 s,
  // 601 s.
  for (MovieSpec wanted :
       {MovieSpec{321, 240}, MovieSpec{320, 241}, MovieSpec{8, 240}, MovieSpec{2000, 240}, MovieSpec{320, 240, 0},
        MovieSpec{320, 240, 61}, MovieSpec{320, 240, 25, 0}, MovieSpec{320, 240, 25, 601}}) {
    EXPECT_THROW(WriteSampleMovie(dir.path() / "bad.wmv", wanted), std::invalid_argument) << wanted.width;
    // Validate throws before the muxer or staged file is made, so nothing is ever created.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "bad.wmv"));
  }
}

}  // namespace
}  // namespace host::media
