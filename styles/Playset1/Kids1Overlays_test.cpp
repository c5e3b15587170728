// Kids1's overlay animations: their underwater sounds, the intro, the outro
// and three shuffled passes over the seventeen middle animations, and the
// playing speed by the music's intensity.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/construct/testing/MediaItems.h"
#include "engine/effects/MooSequencer.h"
#include "engine/effects/testing/SoundItems.h"
#include "engine/effects/testing/ShuffledPasses.h"
#include "engine/testing/HostedStyle.h"
#include "platform/win32/codepage.h"
#include "styles/Playset1/Kids1.h"
#include "tests/fixtures/MooFiles.h"
#include "tests/support/TempDir.h"
#include "timeline/MPEffectParam.h"
#include "timeline/OutsideTransforms.h"

namespace {

namespace moo = testing_support::moo;

// Seconds of an s.ff time, written out.
constexpr double Sff(int seconds, int frames) { return seconds + frames / 30.0; }

// Gives an animation's three-digit name, as 7 gives "007"; the eight-byte buffer holds that and
// its terminator.
std::string Name(int n) {
  char name[8];
  std::snprintf(name, sizeof name, "%03d", n);
  return name;
}

// Animation number n ("001" to "019") lasts 1 + n / 100 seconds, so that a
// placement's length names it at a speed of 1.
class Kids1OverlayTest : public ::testing::Test {
 protected:
  // COM is started before the style is made, and each of the nineteen minimal .moo files written
  // here lasts 1 + n / 100 seconds, so "016" lasts 1.16 s.
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    kids1_ = MakeStyle<Kids1>(style_);
    ASSERT_NE(kids1_, nullptr);
    for (int n = 1; n <= 19; ++n) moo::Write(folder_.path() / (Name(n) + ".moo"), moo::Minimal(0, 1 + n / 100.0));
  }

  // The style is released before COM is shut down, in the reverse order of SetUp.
  void TearDown() override {
    style_.Release();
    CoUninitialize();
  }

  // The temporary folder as UTF-16 with a trailing slash, the form MooSequencer is built with in
  // these tests.
  std::u16string Folder() const { return platform::Utf8ToWide(folder_.str()) + u"/"; }

  // The overlays placed over two minutes at 120 beats a minute and a steady
  // `intensity`, with the generator seeded with `seed` first.
  std::vector<std::pair<float, float>> Placed(unsigned seed, float intensity) {
    host::MediaDescription media;
    media.music = testmedia::Song(120, 120);
    media.music->intensity = {{0, intensity}, {120, intensity}};
    host::TestHost host(media);
    // ConfigureOverlays draws the middle order from the C generator, so the same seed gives the
    // same placements.
    std::srand(seed);
    // The sequencer is held in an optional so that it can be destroyed before the monitor is read,
    // which also counts anything reported while it is torn down.
    std::optional<MooSequencer> sequencer(std::in_place, Folder());
    kids1_->ConfigureOverlays(*sequencer);
    // Two one-minute segments cover the two minutes of music.
    const ShotList segments = {ShotRecord(0, 60, -1), ShotRecord(60, 60, -1)};
    EffectList effects;
    SpanList spans;
    SegmentIndexList indices;
    sequencer->Sequence(host.AppInfo(), segments, effects, spans, indices);
    sequencer.reset();
    EXPECT_EQ(host.Monitor().Problems(), std::vector<std::string>{});
    // Each effect must be a MooPlayer, so the sequencer adds no effects beyond the overlays.
    for (const auto& effect : effects)
      EXPECT_EQ(dynamic_cast<const MPEffectParam&>(*effect).GetClassId(), destl::outside::MooPlayer::kClsid)
          << "no placements of their own";
    // Only the spans are returned: one pair of start and end seconds for each placed overlay.
    return spans;
  }

  CComPtr<IZRStyle> style_;
  Kids1* kids1_ = nullptr;
  testing_support::TempDir folder_;
};

TEST_F(Kids1OverlayTest, SoundsOfTheTablesAreFractionsOfTheirAnimations) {
  struct Item {
    const char16_t* file;
    double start, fadeOut, end, mediaStop, level;
  };
  struct Case {
    const char* entry;
    double unit;
    std::vector<Item> items;
  };
  // The expected levels, one for each kind of sound, shared by every item of that kind.
  const double bubble = 0.446684, dolphin = 0.281838, fish = 0.281838, starfish = 0.251189;
  const Case cases[] = {
      {"003",
       Sff(11, 2),
       {{u"bubble-short-2.15.mp3", 0.966667, Sff(0, 15), Sff(1, 15), -1, bubble},  // 0.29 s.ff is 0.9667 s
        {u"bubble-short-2.15.mp3", 6, Sff(0, 20), Sff(6, 21), -1, bubble},
        {u"blue-fish-eat-octopus-2.15.mp3", Sff(8, 13), 0, -1, Sff(2, 15), fish}}},
      {"016",
       12,
       {{u"dolphin-bounce-ball1-1.06.mp3", Sff(5, 19), 0, -1, Sff(1, 6), dolphin},
        {u"dolphin-bounce-ball2-1.07.mp3", Sff(7, 22), 0, -1, Sff(1, 7), dolphin}}},
      {"018",
       Sff(11, 2),
       {{u"star-fish-act-7.23.mp3", Sff(4, 26), 0, -1, Sff(7, 23), starfish},
        {u"bubble-short-2.15.mp3", Sff(6, 4), Sff(0, 14), Sff(6, 20), -1, bubble}}},
      // One bubble that fades out over 0.8 of its time.
      {"001", Sff(5, 15), {{u"bubble-short-2.15.mp3", Sff(0, 15), 0.8 * (1 - 0.5), 1, -1, bubble}}},
      {"007",
       Sff(6, 7),
       {{u"bubble-short-2.15.mp3", Sff(1, 11), 0.8 * (Sff(1, 28) - Sff(1, 11)), Sff(1, 28), -1, bubble}}},
      {"009",
       Sff(6, 27),
       {{u"bubble-short-2.15.mp3", Sff(1, 23), 0.8 * (Sff(2, 11) - Sff(1, 23)), Sff(2, 11), -1, bubble}}},
      {"010",
       Sff(6, 27),
       {{u"bubble-short-2.15.mp3", Sff(1, 22), 0.8 * (Sff(2, 11) - Sff(1, 22)), Sff(2, 11), -1, bubble}}},
      {"012",
       Sff(7, 15),
       {{u"bubble-short-2.15.mp3", Sff(2, 5), 0.8 * (Sff(2, 25) - Sff(2, 5)), Sff(2, 25), -1, bubble}}},
      {"013",
       Sff(5, 25),
       {{u"bubble-short-2.15.mp3", Sff(0, 21), 0.8 * (Sff(1, 7) - Sff(0, 21)), Sff(1, 7), -1, bubble}}},
      {"017",
       Sff(5, 15),
       {{u"bubble-short-2.15.mp3", Sff(0, 12), 0.8 * (Sff(0, 29) - Sff(0, 12)), Sff(0, 29), -1, bubble}}},
  };
  // No seed is set here: the sound tables are looked up by entry name, so the drawn middle order
  // does not affect them.
  MooSequencer sequencer(Folder());
  kids1_->ConfigureOverlays(sequencer);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    const auto& sound = sequencer.FindEntry(c.entry).sound;
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->Folder(), kids1_->StylePath(nullptr) + u"sfx\\");
    ASSERT_EQ(sound->Items().size(), c.items.size());
    for (std::size_t k = 0; k < c.items.size(); ++k) {
      const Item& want = c.items[k];
      SCOPED_TRACE("item " + std::to_string(k));
      testing_support::ExpectSoundItem(
          sound->Items()[k], {want.file, want.start, 0, want.fadeOut, want.end, 0, want.mediaStop, want.level}, c.unit);
    }
  }
  // The other nine animations carry no sound.
  for (const int n : {2, 4, 5, 6, 8, 11, 14, 15, 19}) EXPECT_EQ(sequencer.FindEntry(Name(n)).sound, nullptr) << n;
}

TEST_F(Kids1OverlayTest, IntroOutroAndThreeShuffledPassesOverTheMiddle) {
  const unsigned seed = 3;
  // The passes as the text gives them, from the same generator state.
  std::srand(seed);
  // Three passes over the seventeen names from "002", 51 names in all, drawn from the same
  // generator state that Placed seeds.
  const std::vector<std::string> middle = testing_support::ShuffledMiddleNames(2, 17, 3);

  // Intensity 0.5: speed 1, and no gaps, so the middle list runs round.
  const auto spans = Placed(seed, 0.5f);
  std::vector<std::string> placed;
  // Each animation's number is read back from its length at speed 1. For example, 1.19 s gives
  // (1.19 − 1) × 100 = 19, which is "019".
  for (const auto& [start, end] : spans) placed.push_back(Name(static_cast<int>(std::lround((end - start - 1) * 100))));
  // More than 53 placements means the 51 middle names run out and the list starts again at least
  // once.
  ASSERT_GT(placed.size(), 2u + 51u) << "room for the whole middle list and more";
  EXPECT_EQ(placed[0], "001") << "the intro";
  EXPECT_EQ(placed[1], "019") << "the outro";
  const std::vector<std::string> stream(placed.begin() + 2, placed.end());
  // Stream position k is compared with middle[k % 51], so position 51 must repeat the first middle
  // name.
  for (std::size_t k = 0; k < stream.size(); ++k) EXPECT_EQ(stream[k], middle[k % 51]) << "middle " << k;

  // Checks that the expected list itself is made of three shuffled passes over seventeen names.
  testing_support::ExpectShuffledPasses(middle, 17, 3);
}

TEST_F(Kids1OverlayTest, TheSpeedFollowsTheIntensity) {
  struct Case {
    float intensity, speed;
  };
  // The speed is 0.5 at silence, 1 from 0.15 to 0.65 and 1.5 at full intensity. Between these
  // points it changes linearly: 0.075 gives 0.75 and 0.825 gives 1.25.
  for (const Case c : {Case{0.0f, 0.5f}, Case{0.075f, 0.75f}, Case{0.15f, 1.0f}, Case{0.4f, 1.0f}, Case{0.65f, 1.0f},
                       Case{0.825f, 1.25f}, Case{1.0f, 1.5f}}) {
    const auto spans = Placed(1, c.intensity);
    ASSERT_FALSE(spans.empty());
    // The intro "001" lasts 1.01 s at speed 1, so at speed 0.5 it spans 2.02 s.
    EXPECT_NEAR(spans[0].second - spans[0].first, 1.01 / c.speed, 1e-4) << "the intro at " << c.intensity;
  }
}

}  // namespace
