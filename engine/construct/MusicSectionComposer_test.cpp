/*
 * Drives MusicSectionComposer against the test host's music data and compares what it lays with
 * points worked out by hand. Each case builds host sections from six (music, timeline) points and
 * composes them through Compose. The records are then reduced to Laid values, so a mismatch prints
 * every point, gain and index. ClaimingMusic lets a case make the host answer a false section
 * count, and fault injection makes a descriptor call fail. The last test runs a whole construction
 * and checks that the music composition's clips carry the composed cut, fade-out and gain.
 */
#include "engine/construct/MusicSectionComposer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/testing/DriverFixture.h"
#include "host/HostObject.h"
#include "host/MusicData.h"
#include "platform/base/fault.h"

namespace {

using constr::MusicSectionComposer;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr DWORD kPeaks = zr_flags::kPeakNormalise;

// The test host's music data, answering another section count when a test
// makes it claim one.
class ClaimingMusic : public host::MusicData {
 public:
  ClaimingMusic(host::HostState& host, const host::Music* music, std::optional<std::int32_t> claimed)
      : MusicData(host, music), claimed_(claimed) {}
  // An empty `claimed_` keeps the host's own count; a set one is answered as is, even when it is
  // negative or larger than the sections held.
  std::int32_t GetSectionCount() override { return claimed_ ? *claimed_ : MusicData::GetSectionCount(); }

 private:
  std::optional<std::int32_t> claimed_;
};

using Points = std::array<FloatPair, 6>;  // start, fade-in start and end, fade-out start and end, end

// A section that plays `length` s of the music from `musicStart`, placed at
// `timelineStart`, with fades of the given lengths inside it.
Points Plain(float musicStart, float timelineStart, float length, float fadeIn, float fadeOut) {
  // An offset moves music and timeline time by the same amount, so every point keeps music minus
  // timeline equal to `musicStart - timelineStart`.
  const auto at = [&](float offset) { return FloatPair{musicStart + offset, timelineStart + offset}; };
  return {at(0), at(0), at(fadeIn), at(length - fadeOut), at(length), at(length)};
}

// The points are copied in the order of Points, and the file becomes the record's name; `lowest`
// and `highest` are the sample peaks, read only when the peak flag is set.
host::MusicSection HostSection(const Points& points, std::int16_t lowest = 0, std::int16_t highest = 0) {
  host::MusicSection section;
  for (std::size_t k = 0; k < points.size(); ++k) section.points[k] = {points[k].first, points[k].second};
  section.file = "/media/song.wav";
  section.lowest = lowest;
  section.highest = highest;
  return section;
}

// What a record lays: its points, gain and index.
struct Laid {
  Points points;
  float volume = 1.0f;
  std::int32_t index = 0;
  // The defaulted comparison checks every float exactly, so expected points must be the very
  // values computed; the cases use whole and half seconds, which floats hold exactly.
  bool operator==(const Laid&) const = default;
};

Laid LaidOf(const MusicSectionRecord& r) {
  return {{r.start, r.fadeInStart, r.fadeInEnd, r.fadeOutStart, r.fadeOutEnd, r.end}, r.volume, r.index};
}

// gtest finds this PrintTo by argument lookup, so a failed comparison shows each point rather than
// raw bytes.
void PrintTo(const Laid& laid, std::ostream* out) {
  *out << "#" << laid.index << " volume " << laid.volume << ":";
  for (const FloatPair& p : laid.points) *out << " (" << p.first << ", " << p.second << ")";
}

// The first section has no fade-in: its fade-in points are its start.
Points WithoutFadeIn(Points points) {
  points[1] = points[2] = points[0];
  return points;
}

class MusicSectionComposerTest : public ::testing::Test {
 protected:
  // The records composed from a host serving `sections` in music that plays
  // `movieEnd` s in the movie; the host claims `claimed` sections when set.
  std::vector<MusicSectionRecord> Compose(float movieEnd, const std::vector<host::MusicSection>& sections,
                                          DWORD flags = 0, std::optional<std::int32_t> claimed = {}) {
    host::Music music;
    music.file = "/media/song.wav";
    music.duration = movieEnd;
    music.userId = 42;
    music.sections = sections;
    host::HostState host{host::MediaDescription{}};
    MusicSectionList composed;
    {
      // The inner block destroys `data` before the monitor is read, so the check below sees
      // whether every descriptor was given back; a problem there fails the test even when the
      // records match.
      auto data = HostDataRef<IMusicData>::Adopt(host.Make<ClaimingMusic>(&music, claimed).HandOut());
      MusicSectionComposer().ComposeSections(composed, flags, data);
    }
    EXPECT_EQ(host.monitor().Problems(), std::vector<std::string>{}) << "every descriptor given back";
    return composed;
  }

  platform::fault::Scope faults_;
};

std::vector<Laid> LaidOf(const std::vector<MusicSectionRecord>& records) {
  std::vector<Laid> laid;
  for (const MusicSectionRecord& r : records) laid.push_back(LaidOf(r));
  return laid;
}

TEST_F(MusicSectionComposerTest, SectionsEndWithTheMovie) {
  // The second section of each case starts 4 s before the end of 30 s of movie
  // with a fade-in of 1 s; a first section ending 2.5 s before the end lets it
  // in.
  const Points early = Plain(0, 0, 27.5f, 1, 2);
  // It fades in from 26 to 27 and would fade out from 35 to 36, past the 30 s end.
  const Points second = Plain(40, 26, 10, 1, 1);
  // Cut at 30: the music time there is 30 − (26 − 40) = 44, and half of the 4 s left is 2, no less
  // than the 1 s fade-in, so the fade-out runs from (43, 29) to (44, 30).
  const Points secondCut = {second[0], second[1], second[2], FloatPair{43, 29}, FloatPair{44, 30}, FloatPair{44, 30}};
  struct Case {
    const char* name;
    float movieEnd;
    std::vector<Points> sections;
    std::vector<Laid> want;
  };
  // For the 8 s case, the first section loses its fade-in, so its fade-out is min(30 − 0, 8) = 8,
  // from (32, 22); with a start at 1 and an end at 5 it is min(4, 8) = 4. A 4 s fade-in from 24
  // with 6 s left exceeds the 3 s half, so both fades meet at (53, 27). At the exact end, the
  // host's 2 s fade-out gives way to the 8 s one, since a 0 s fade-in counts as none.
  const Case cases[] = {
      {"a fade-out ending 1.5 s before the end makes the last section, not cut", 30,
       {Plain(0, 0, 28.5f, 1, 2), second},
       {{WithoutFadeIn(Plain(0, 0, 28.5f, 1, 2)), 1.0f, 0}}},
      {"a fade-out ending 2.5 s before the end lets the next section in, which is cut with a fade-out as long as "
       "its fade-in",
       30,
       {early, second},
       {{WithoutFadeIn(early), 1.0f, 0}, {secondCut, 1.0f, 1}}},
      {"a section starting at the end is not laid", 20, {Plain(0, 0, 17, 1, 1), Plain(5, 20, 10, 1, 1)},
       {{WithoutFadeIn(Plain(0, 0, 17, 1, 1)), 1.0f, 0}}},
      {"a section whose fade-in starts at the end is not laid", 20,
       {Plain(0, 0, 17, 1, 1), {FloatPair{5, 19}, FloatPair{6, 20}, FloatPair{7, 21}, FloatPair{8, 22},
                                FloatPair{9, 23}, FloatPair{9, 23}}},
       {{WithoutFadeIn(Plain(0, 0, 17, 1, 1)), 1.0f, 0}}},
      {"a first section at the end lays nothing", 10, {Plain(0, 10, 5, 1, 1)}, {}},
      {"a cut first section fades out over 8 s at most", 30, {Plain(10, 0, 60, 3, 2)},
       {{{FloatPair{10, 0}, FloatPair{10, 0}, FloatPair{10, 0}, FloatPair{32, 22}, FloatPair{40, 30},
          FloatPair{40, 30}},
         1.0f,
         0}}},
      {"a cut first section fades out over all it has when that is shorter", 5, {Plain(10, 1, 60, 3, 2)},
       {{{FloatPair{10, 1}, FloatPair{10, 1}, FloatPair{10, 1}, FloatPair{10, 1}, FloatPair{14, 5}, FloatPair{14, 5}},
         1.0f,
         0}}},
      {"a 4 s fade-in starting 6 s before the end meets the fade-out 3 s after its start", 30,
       {Plain(0, 0, 25.5f, 1, 1), Plain(50, 24, 20, 4, 2)},
       {{WithoutFadeIn(Plain(0, 0, 25.5f, 1, 1)), 1.0f, 0},
        {{FloatPair{50, 24}, FloatPair{50, 24}, FloatPair{53, 27}, FloatPair{53, 27}, FloatPair{56, 30},
          FloatPair{56, 30}},
         1.0f,
         1}}},
      {"a fade-out ending exactly at the end is cut there", 30, {Plain(0, 0, 30, 0, 2)},
       {{{FloatPair{0, 0}, FloatPair{0, 0}, FloatPair{0, 0}, FloatPair{22, 22}, FloatPair{30, 30}, FloatPair{30, 30}},
         1.0f,
         0}}},
      {"sections all well before the end are all laid", 60, {Plain(0, 0, 10, 1, 1), Plain(20, 12, 10, 1, 1)},
       {{WithoutFadeIn(Plain(0, 0, 10, 1, 1)), 1.0f, 0}, {Plain(20, 12, 10, 1, 1), 1.0f, 1}}},
  };
  // Plain host sections carry no peaks and no flags are set, so every gain is 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<host::MusicSection> sections;
    for (const Points& points : c.sections) sections.push_back(HostSection(points));
    EXPECT_EQ(LaidOf(Compose(c.movieEnd, sections)), c.want);
  }
}

// The fades and the order of the sections are the host's: the envelope writer
// takes fade points in any order, and clips may overlap on the music track.
// Every section of each case is laid as given.
TEST_F(MusicSectionComposerTest, SectionsAreLaidAsTheHostGivesThem) {
  const Points first = Plain(0, 0, 10, 1, 1);
  const Points atZero = Plain(10, 0, 10, 1, 1);
  // Its fade-in ends before it starts and its fade-out ends before it begins, yet every point is
  // non-negative and its timeline end (19) follows its start (9), so it is usable.
  const Points fadesBackwards = {FloatPair{10, 9}, FloatPair{11, 10}, FloatPair{9, 8}, FloatPair{18, 17},
                                 FloatPair{17, 15}, FloatPair{20, 19}};
  struct Case {
    const char* name;
    std::vector<Points> sections;
  };
  const Case cases[] = {
      {"a section of 3 s whose 2 s fades overlap", {first, Plain(10, 9, 3, 2, 2)}},
      {"a section starting with the one before it", {first, atZero}},
      {"a section starting before the one before it", {Plain(0, 5, 10, 1, 1), atZero}},
      {"fade points going back on both axes", {first, fadesBackwards}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<host::MusicSection> sections;
    std::vector<Laid> want;
    for (const Points& points : c.sections) {
      sections.push_back(HostSection(points));
      // `want.size()` is taken before the push, so it is the section's index; only the first
      // section loses its fade-in.
      want.push_back({want.empty() ? WithoutFadeIn(points) : points, 1.0f, static_cast<std::int32_t>(want.size())});
    }
    EXPECT_EQ(LaidOf(Compose(60, sections)), want);
  }
}

TEST_F(MusicSectionComposerTest, PeakFlagNormalisesEachSection) {
  struct Case {
    DWORD flags;
    std::int16_t lowest, highest;
    float want;
  };
  // The gain is the normalised peak over the larger of −lowest and highest: −16384 and 8192 give
  // 16384, and 300 and −300 give −300, which is not above 0, so the gain is 1.
  const Case cases[] = {
      {kPeaks, -16384, 8192, 29490.299f / 16384},
      {kPeaks, -100, 200, 29490.299f / 200},
      {kPeaks, -32768, 0, 29490.299f / 32768},  // the lowest sample has no positive twin in 16 bits
      {kPeaks, 0, 0, 1.0f},                      // silence keeps its level
      {kPeaks, 300, -300, 1.0f},                 // peaks that describe no samples
      {0, -16384, 8192, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lowest) + " " + std::to_string(c.highest));
    const auto records = Compose(30, {HostSection(Plain(0, 0, 10, 1, 1), c.lowest, c.highest)}, c.flags);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_FLOAT_EQ(records[0].volume, c.want);
  }
  // A section peaking at half of full scale is raised about 1.8 times, which brings it to 0.9 of
  // full scale.
  EXPECT_NEAR(29490.299f / 16384, 1.8f, 0.001f);
}

TEST_F(MusicSectionComposerTest, RecordsCarryTheSectionsNameIndexAndTheMusicsUserId) {
  // The second section starts at 9, inside the first, and is laid anyway.
  std::vector<host::MusicSection> sections = {HostSection(Plain(0, 0, 10, 1, 1)), HostSection(Plain(0, 9, 10, 1, 1))};
  sections[1].file = "/media/chorus.wav";
  const auto records = Compose(60, sections);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].name, "/media/song.wav");
  EXPECT_EQ(records[1].name, "/media/chorus.wav");
  EXPECT_EQ(records[1].index, 1);
  for (const MusicSectionRecord& r : records) EXPECT_EQ(r.userId, 42);
}

// Whatever the host says, composing ends with a defined list: the sections
// before the first one that cannot be used.
TEST_F(MusicSectionComposerTest, BadHostValuesEndTheMusicEarly) {
  const Points first = Plain(0, 0, 10, 1, 1);
  const Points second = Plain(10, 9, 10, 1, 1);
  const Laid firstLaid{WithoutFadeIn(first), 1.0f, 0};
  const auto with = [](Points points, std::size_t k, FloatPair value) {
    points[k] = value;
    return points;
  };
  struct Case {
    const char* name;
    float movieEnd;
    std::vector<Points> sections;
    std::optional<std::int32_t> claimed;
    std::vector<Laid> want;
  };
  // A zero or negative length stops at the first section, whose start at 0 is not before the end;
  // not a number and infinity fail the finiteness check before any section is selected. On the
  // first section, a negative timeline start also becomes its fade-in, and both fail.
  const Case cases[] = {
      {"a movie length that is not a number", kNaN, {first}, {}, {}},
      {"an infinite movie length", kInfinity, {first}, {}, {}},
      {"a negative movie length", -5, {first}, {}, {}},
      {"no movie", 0, {first}, {}, {}},
      {"a point that is not a number", 60, {first, with(second, 3, {kNaN, 16})}, {}, {firstLaid}},
      {"a timeline time that is not a number", 60, {first, with(second, 0, {10, kNaN})}, {}, {firstLaid}},
      {"an infinite end", 60, {first, with(second, 5, {20, kInfinity})}, {}, {firstLaid}},
      {"a negative music time", 60, {first, Plain(-1, 9, 10, 1, 1)}, {}, {firstLaid}},
      {"a negative time on the timeline", 60, {with(first, 0, {0, -2})}, {}, {}},
      {"an end before the start on the timeline", 60, {first, with(second, 5, {20, 8})}, {}, {firstLaid}},
      {"a first section ending before it starts", 60, {with(Plain(0, 5, 10, 1, 1), 5, {10, 2})}, {}, {}},
      {"a count claiming more sections than the host has", 60, {first, second}, 5,
       {firstLaid, {second, 1.0f, 1}}},
      {"the largest count", 60, {first}, std::numeric_limits<std::int32_t>::max(), {firstLaid}},
      {"a count claiming fewer sections", 60, {first, second}, 1, {firstLaid}},
      {"a negative count", 60, {first}, -3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<host::MusicSection> sections;
    for (const Points& points : c.sections) sections.push_back(HostSection(points));
    // Counts above the held sections stop where the host gives no descriptor, after the sections
    // it holds; a negative count runs no iteration.
    EXPECT_EQ(LaidOf(Compose(c.movieEnd, sections, 0, c.claimed)), c.want);
  }
}

TEST_F(MusicSectionComposerTest, ASectionTheHostGivesNoDescriptorForEndsTheMusic) {
  const std::vector<host::MusicSection> sections = {HostSection(Plain(0, 0, 10, 1, 1)),
                                                    HostSection(Plain(10, 9, 10, 1, 1)),
                                                    HostSection(Plain(20, 18, 10, 1, 1))};
  for (int failing = 0; failing < 3; ++failing) {
    SCOPED_TRACE(failing);
    // Each pass makes one GetAudioInfo call fail, chosen by `failing`; composing stops there, so
    // exactly `failing` sections are laid, and Compose's monitor check shows the failed call left
    // no descriptor held.
    platform::fault::Inject({"IMusicData::GetAudioInfo", E_FAIL, failing, 1, ""});
    EXPECT_EQ(Compose(60, sections).size(), static_cast<std::size_t>(failing));
    platform::fault::Reset();
  }
}

// ---- in a construction

class MusicInConstruction : public DriverTest {};

TEST_F(MusicInConstruction, TheMusicCompositionGetsAClipPerComposedSection) {
  host::MediaDescription media;
  media.preferences.flags = zr_flags::kHasMusic | zr_flags::kPeakNormalise;
  media.items = {Video(1, 40)};  // 20 s of material: the movie is 20 s long
  media.music = Song(90, 3);
  // The first section fades out to 12, 8 s before the 20 s end, so it is not last. The second
  // would fade out to 22, so it is cut at 20 with a 1 s fade-out from 19, since half of its 10 s
  // left exceeds its 1 s fade-in. That cut ends the loop, so the third section, starting at 21, is
  // never read.
  const Points sections[] = {Plain(0, 0, 12, 2, 2), Plain(30, 10, 12, 1, 1), Plain(60, 21, 12, 1, 1)};
  for (std::size_t k = 0; k < std::size(sections); ++k)
    media.music->sections[k] = HostSection(sections[k], -8192, 4096);
  Serve(media);
  ASSERT_EQ(Construct(), S_OK);

  EXPECT_EQ(Style().handed.musicSections, 2u) << "the third section starts after the movie's end";
  const destl::TimeLine& timeline = *Style().built;
  const destl::Composition& music = timeline.AudioCompositions().at(1);
  EXPECT_EQ(music.GetUserId(), 5);
  std::vector<destl::SrcClip> clips;
  for (const destl::Track& track : music.GetTracks())
    clips.insert(clips.end(), track.GetClips().begin(), track.GetClips().end());
  std::stable_sort(clips.begin(), clips.end(), destl::ClipOrder);
  ASSERT_EQ(clips.size(), 2u);
  // The second section is cut at the movie's end, 20 s, with a 1 s fade-out.
  EXPECT_FLOAT_EQ(clips[1].GetTimelineIn(), 10);
  EXPECT_FLOAT_EQ(clips[1].GetTimelineOut(), 20);
  // The clip's fade times count from its timeline in: 19 − 10 and 20 − 10.
  EXPECT_FLOAT_EQ(clips[1].GetFadeOutStart(), 9);
  EXPECT_FLOAT_EQ(clips[1].GetFadeOutEnd(), 10);
  for (const destl::SrcClip& clip : clips) EXPECT_FLOAT_EQ(clip.GetVolume(), 29490.299f / 8192);
}

}  // namespace
