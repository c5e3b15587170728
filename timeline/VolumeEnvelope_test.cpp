/*
 * Checks VolumeEnvelope against a table of clip layouts, each traced to its exact keyframes. It
 * also checks that a music track's written envelope becomes one audio mixer effect over its clips,
 * with a "Vol" property. ClipSpec describes each clip and Clips turns the specs into SrcClips.
 * Keyframes are compared field by field, with tolerances for float times and levels.
 */
#include "timeline/VolumeEnvelope.h"

#include <gtest/gtest.h>

#include "timeline/Track.h"
#include "timeline/testing/WriterFixture.h"

namespace destl {
namespace {

using namespace destl::testing;

// Timeline in and out points in seconds, fade times as offsets from the clip's start, then the
// slow-motion factor and clip volume, both 1 when left out.
struct ClipSpec {
  float in, out;
  float fades[4];  // fade-in start, fade-in end, fade-out start, fade-out end
  float slowMotion = 1.0f;
  float volume = 1.0f;
};

std::vector<SrcClip> Clips(const std::vector<ClipSpec>& shapes) {
  std::vector<SrcClip> clips;
  for (const ClipSpec& s : shapes) {
    // Shot-sound cases leave the fades empty, since the ramp builder reads only the timeline
    // points and slow motion.
    SrcClip clip(std::string("sound.wav"), 0, s.out - s.in, s.in, s.out);
    clip.SetEnvelopeTimes(s.fades[0], s.fades[1], s.fades[2], s.fades[3]);
    clip.SetSlowMotionFactor(s.slowMotion);
    clip.SetVolume(s.volume);
    clips.push_back(clip);
  }
  return clips;
}

// Short names so the expected keyframe lists in the table stay readable.
constexpr bool J = false;  // jump
constexpr bool I = true;   // interpolate

TEST(VolumeEnvelope, Shapes) {
  struct Case {
    const char* what;
    LONG kind;
    double volume;
    std::vector<ClipSpec> clips;
    std::vector<EnvelopeKeyframe> expected;
  };
  // Trace of the overlap case: the second clip (3..8) is cut to start at 4, so its 0.4 s ramps put
  // keyframes at 4.4 and 7.6. The third clip starts after the gap with a jump to 0 at 10. Every
  // list ends at the last clip's out-point plus 1 s.
  const Case cases[] = {
      {"a music section fades in, holds and fades out",
       Track::kMusic, 1.0,
       {{0, 30, {0, 2, 28, 30}}},
       {{0, 0, J}, {2, 1, I}, {28, 1, J}, {30, 0, I}, {31, 0, J}}},
      {"without fade times nothing is audible",
       Track::kMusic, 1.0,
       {{0, 30, {0, 0, 0, 0}}},
       {{0, 0, J}, {31, 0, J}}},
      {"slow motion divides the level, the clip volume multiplies it",
       Track::kMusic, 1.0,
       {{0, 30, {0, 2, 28, 30}, 2.0f, 0.8f}},
       {{0, 0, J}, {2, 0.4, I}, {28, 0.4, J}, {30, 0, I}, {31, 0, J}}},
      {"a first section without fade-in starts at its level; the next starts where it ends",
       Track::kMusic, 1.0,
       {{0, 10, {0, 0, 8, 10}}, {8, 20, {0, 2, 10, 12}}},
       {{0, 1, J}, {8, 1, J}, {10, 0, I}, {12, 1, I}, {20, 0, J}, {21, 0, J}}},
      {"sound effects after a gap rise from silence",
       Track::kSoundEffects, 0.5,
       {{2, 3, {0, 0.1f, 0.9f, 1}}, {5, 6, {0, 0.1f, 0.9f, 1}}},
       {{0, 0, J}, {0.1f, 0.5, I}, {0.9f, 0.5, J}, {1, 0, I},
        {3, 0, J}, {3.1f, 0.5, I}, {3.9f, 0.5, J}, {4, 0, I}, {5, 0, J}}},
      {"fade times beyond the clip are clamped into it",
       Track::kMusic, 1.0,
       {{0, 10, {-1, 12, 3, 15}}},
       {{0, 0, J}, {10, 1, I}, {10, 0, J}, {11, 0, J}}},
      {"a shot's sound rises and falls over 0.15 s",
       Track::kShotSound, 1.0,
       {{0, 1, {}}},
       {{0, 0, J}, {0.15f, 1, I}, {0.85f, 1, J}, {1, 0, I}, {2, 0, J}}},
      {"slow motion lengthens the fall and lowers the level",
       Track::kShotSound, 1.0,
       {{0, 1, {}, 2.0f}},
       {{0, 0, J}, {0.15f, 0.5, I}, {0.8f, 0.5, J}, {1, 0, I}, {2, 0, J}}},
      {"a clip of 0.1 s rises and falls in its middle",
       Track::kShotSound, 1.0,
       {{0, 0.1f, {}}},
       {{0, 0, J}, {0.05f, 1, I}, {0.1f, 0, I}, {1.1f, 0, J}}},
      {"an overlapping clip starts where the last ended; a gap is silent",
       Track::kShotSound, 0.5,
       {{0, 4, {}}, {3, 8, {}}, {10, 12, {}}},
       {{0, 0, J}, {0.4f, 0.5, I}, {3.6f, 0.5, J}, {4, 0, I},
        {4.4f, 0.5, I}, {7.6f, 0.5, J}, {8, 0, I},
        {10, 0, J}, {10.2f, 0.5, I}, {11.8f, 0.5, J}, {12, 0, I}, {13, 0, J}}},
      {"times are relative to the first clip",
       Track::kShotSound, 1.0,
       {{100, 110, {}}},
       {{0, 0, J}, {1, 1, I}, {9, 1, J}, {10, 0, I}, {11, 0, J}}},
  };
  for (const Case& c : cases) {
    const auto keys = VolumeEnvelope(Clips(c.clips), c.kind, c.volume);
    // ASSERT_EQ returns from the whole test, so a size mismatch leaves the later cases unchecked.
    ASSERT_EQ(keys.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < keys.size(); ++i) {
      // Times come from float sums such as 3 + 0.1f, hence the tolerance; levels are doubles
      // derived from float factors and volumes.
      EXPECT_NEAR(keys[i].time, c.expected[i].time, 1e-5) << c.what << ", keyframe " << i;
      EXPECT_NEAR(keys[i].value, c.expected[i].value, 1e-6) << c.what << ", keyframe " << i;
      EXPECT_EQ(keys[i].interpolate, c.expected[i].interpolate) << c.what << ", keyframe " << i;
    }
  }
}

class EnvelopeWriting : public WriterFixture {};

TEST_F(EnvelopeWriting, AnAudioMixerOverTheClips) {
  auto track = VideoTrack(320, 240);
  Track music;
  music.SetKind(Track::kMusic);
  // One music clip from 2 to 32 s on the timeline, with a 2 s fade-in and a fade-out from 28 to 30
  // s, given as offsets from its start.
  music.AddClip(Clips({{2, 32, {0, 2, 28, 30}}}).front());
  EXPECT_EQ(music.WriteVolumeEnvelope(timeline.get(), track, nullptr), S_OK);

  const auto effects = WrittenTrack().effects;
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].subObject, CLSID_AudMixer);
  // The mixer spans the clip's timeline range, while the "Vol" keyframe times below stay relative
  // to the first clip's start: 2, 28 and 30, and the end at 31, in kSecond units.
  EXPECT_EQ(effects[0].start, 2 * kSecond);
  EXPECT_EQ(effects[0].stop, 32 * kSecond);
  // The time-0 keyframe carries no time; jump keyframes leave out the third argument and
  // interpolated ones pass true.
  const std::vector<Property> expected = {
      {u"Vol", 0,
       {DoubleValue(0), DoubleValue(1, 2 * kSecond, true), DoubleValue(1, 28 * kSecond),
        DoubleValue(0, 30 * kSecond, true), DoubleValue(0, 31 * kSecond)}},
  };
  EXPECT_EQ(effects[0].properties, expected);

  // A track without clips writes nothing, so the count stays at the one mixer written above.
  EXPECT_EQ(Track().WriteVolumeEnvelope(timeline.get(), track, nullptr), S_OK);
  EXPECT_EQ(WrittenTrack().effects.size(), 1u) << "no clips, no envelope";
}

}  // namespace
}  // namespace destl
