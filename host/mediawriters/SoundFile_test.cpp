/*
 * Checks WriteMp3Sound from the reader's side. For lengths of whole seconds and 30ths, the media
 * detector must read the asked length to within half an MP3 frame, and a libav probe must name the
 * mp3 container and codec. Very short lengths must come out as exactly two MP3 frames. Lengths of
 * zero or less, NaN, infinity or over an hour must throw without leaving a file.
 */
#include "host/mediawriters/SoundFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "host/mediawriters/testing/ComTest.h"
#include "host/mediawriters/testing/Detected.h"
#include "host/mediawriters/testing/Probe.h"
#include "tests/support/TempDir.h"

namespace host::media {
namespace {

using testing::Detect;

// One frame at 30 frames a second, the step of the lengths that sound names carry.
constexpr double kVideoFrame = 1.0 / 30;
// 576 samples at 44.1 kHz, about 13 ms: the tolerance the writer promises.
constexpr double kHalfMp3Frame = 576.0 / 44100;

class SoundFile : public testing::ComTest {
 protected:
  testing_support::TempDir dir;
};

TEST_F(SoundFile, TheDetectorReadsTheAskedLength) {
  struct Case {
    double seconds;
    SoundKind kind;
  };
  // The lengths are s.ff values at 30 frames a second, as SoundNameSeconds reads them. Tone and
  // noise alternate so that both kinds are encoded.
  for (auto c :
       {Case{0.25, SoundKind::Tone}, Case{25 / 30.0, SoundKind::Noise}, Case{0.9667, SoundKind::Tone},
        Case{1.0, SoundKind::Noise}, Case{1 + 21 / 30.0, SoundKind::Tone}, Case{2 + 10 / 30.0, SoundKind::Noise},
        Case{7 + 23 / 30.0, SoundKind::Tone}, Case{8.01, SoundKind::Noise}, Case{8 + 1 / 30.0, SoundKind::Tone},
        Case{10 + 12 / 30.0, SoundKind::Noise}}) {
    const auto path = dir.path() / "sound.mp3";
    WriteMp3Sound(path, {c.seconds, c.kind, 7});
    const auto streams = Detect(path);
    ASSERT_EQ(streams.size(), 1u) << c.seconds;
    EXPECT_EQ(streams[0].majorType, MEDIATYPE_Audio);
    EXPECT_NEAR(streams[0].seconds, c.seconds, kHalfMp3Frame) << c.seconds;
    const auto probed = testing::Probe(path);
    EXPECT_EQ(probed.container, "mp3");
    EXPECT_EQ(probed.codecs, std::vector<std::string>{"mp3"});
  }
}

// 0.001 s, 1/30 s and 0.05 s round to 0, 1 and 2 MP3 frames (0.04, 1.28 and 1.91 frames). The
// minimum raises each of them to two, about 52 ms.
TEST_F(SoundFile, AVeryShortSoundLastsTwoMp3Frames) {
  for (double seconds : {0.001, 1 / 30.0, 0.05}) {
    const auto path = dir.path() / "blip.mp3";
    WriteMp3Sound(path, {seconds, SoundKind::Tone, 0});
    const auto streams = Detect(path);
    ASSERT_EQ(streams.size(), 1u) << seconds;
    EXPECT_NEAR(streams[0].seconds, 2 * 1152 / 44100.0, 1e-9) << seconds;
    // 52 ms is within a 30 fps frame of 1/30 s and of 0.05 s, but not of 0.001 s, so that case is
    // skipped.
    if (seconds >= 1 / 30.0) {
      EXPECT_NEAR(streams[0].seconds, seconds, kVideoFrame) << seconds;
    }
  }
}

TEST_F(SoundFile, ALengthOutOfRangeIsRefusedWithoutAFile) {
  // NaN fails the seconds > 0 test, and infinity fails the upper bound, so both are refused.
  for (double seconds : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity(), kMaxSoundSeconds + 1}) {
    EXPECT_THROW(WriteMp3Sound(dir.path() / "bad.mp3", {seconds, SoundKind::Tone, 0}), std::invalid_argument)
        << seconds;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "bad.mp3"));
  }
}

}  // namespace
}  // namespace host::media
