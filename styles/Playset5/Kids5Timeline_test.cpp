// Kids5's timeline assembly, read back from the in-memory timeline it leaves
// (after its layout): the blocks in two alternating compositions, the
// transitions within and between them, the clips' effects and the sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "styles/Playset5/testing/Kids5Fixture.h"

namespace {

constexpr const char* kSettingsKey = "SOFTWARE\\zoral Technologies\\030625\\STY040419";

// One timed effect as read back: what it is, its span and its swap flag.
struct Laid {
  std::string name;
  float start, stop;
  bool swap = false;

  bool operator==(const Laid&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Laid& l) {
  return out << l.name << " (" << l.start << ", " << l.stop << ")" << (l.swap ? " swapped" : "");
}

class Kids5TimelineTest : public Kids5Test {
 protected:
  // Seven shots of 4 s every 3 s, each boundary with a transition of its own.
  // The intro ("000", 10 s) takes three of them, "001" (3 s) one, "002" (7 s)
  // two, and the end region (0.85 of a 1 s "014") the last one, for "012".
  void SetUp() override {
    Kids5Test::SetUp();
    WriteAnimation("000", 10);
    WriteAnimation("001", 3);
    WriteAnimation("002", 7);
    WriteAnimation("014", 1);
    lists_ = Even(7, 4, 3);
  }

  // The hook and the assembly on the lists, after Initialize.
  const destl::TimeLine& Build() {
    SetupCompositors(lists_);
    timeline_.emplace();
    DWORD flags = 0;
    kids5_->BuildTimeline(hosted_->AppInfo(), hosted_->Music(), hosted_->Video(), lists_.segments, lists_.media,
                          lists_.transitions, lists_.effects, lists_.spans, lists_.indices, sections_, *timeline_,
                          &flags);
    return *timeline_;
  }

  std::vector<Laid> Describe(const std::vector<destl::VideoEffect>& effects) {
    std::vector<Laid> laid;
    for (const destl::VideoEffect& e : effects)
      laid.push_back({Named(e.GetParam()), e.GetStart(), e.GetStop(), e.GetSwapInputs()});
    return laid;
  }

  static std::vector<LONG> Keys(const destl::Composition& composition) {
    std::vector<LONG> keys;
    for (const destl::Track& track : composition.GetTracks())
      for (const destl::SrcClip& clip : track.GetClips()) keys.push_back(clip.GetOrderingKey());
    std::sort(keys.begin(), keys.end());
    return keys;
  }

  // The names of the sound-effect clips, with how often each is there.
  static std::map<std::string, int> SoundClips(const destl::TimeLine& timeline) {
    std::map<std::string, int> names;
    for (const destl::Composition& composition : timeline.AudioCompositions()) {
      if (composition.GetUserId() != constr::TimelineAssembly::kSoundEffectsUserId) continue;
      for (const destl::Track& track : composition.GetTracks())
        for (const destl::SrcClip& clip : track.GetClips()) {
          const std::string name = platform::WideToUtf8(std::u16string(clip.GetName().View()));
          ++names[name.substr(name.find_last_of("\\/") + 1)];
        }
    }
    return names;
  }

  static std::vector<LONG> UserIds(const std::vector<destl::Composition>& compositions) {
    std::vector<LONG> ids;
    for (const destl::Composition& composition : compositions) ids.push_back(composition.GetUserId());
    return ids;
  }

  Lists lists_;
  MusicSectionList sections_;
  std::optional<destl::TimeLine> timeline_;
};

TEST_F(Kids5TimelineTest, BlocksAlternateBetweenTwoCompositionsWithTheSlidesOnTheSecond) {
  Initialize();
  const destl::TimeLine& timeline = Build();
  ASSERT_EQ(kids5_->blockRanges_.front(), (std::pair<std::int32_t, std::int32_t>{0, 3}));
  ASSERT_EQ(timeline.VideoCompositions().size(), 2u);
  const destl::Composition& a = timeline.VideoCompositions()[0];
  const destl::Composition& b = timeline.VideoCompositions()[1];

  // A: the intro's three shots and the two of "002"; B: "001" and "012".
  EXPECT_EQ(Keys(a), (std::vector<LONG>{0, 1, 2, 4, 5}));
  EXPECT_EQ(Keys(b), (std::vector<LONG>{3, 6}));
  ASSERT_EQ(a.GetTracks().size(), 2u) << "blocks with transitions lie on a pair of tracks";
  EXPECT_EQ(b.GetTracks().size(), 1u) << "blocks without transitions keep one track";

  // Each block's animation once, over the block, on its composition; the
  // slides between blocks on B, swapped after a block of B.
  EXPECT_EQ(Describe(a.GetEffects()), (std::vector<Laid>{{"000", 0, 10}, {"002", 12, 19}}));
  EXPECT_EQ(Describe(b.GetEffects()), (std::vector<Laid>{{"001", 9, 13},
                                                         {"012", 18, 22},
                                                         {"trans/slide-down", 9, 10, false},
                                                         {"trans/slide-down", 12, 13, true},
                                                         {"trans/slide-left", 18, 19, false}}));
  // Within a block the transitions (tightened to a quarter of their 1 s)
  // lie on the second track, swapped when they leave the second slot.
  EXPECT_TRUE(a.GetTracks()[0].GetEffects().empty());
  EXPECT_EQ(Describe(a.GetTracks()[1].GetEffects()),
            (std::vector<Laid>{{"L1", 3.375f, 3.625f, false}, {"L2", 6.375f, 6.625f, true},
                               {"L5", 15.375f, 15.625f, false}}));
  for (const destl::Track& track : b.GetTracks()) EXPECT_TRUE(track.GetEffects().empty());
}

TEST_F(Kids5TimelineTest, ClipsCarryOnlyTheCompositorsSegmentEffectsAndEverySoundIsPlacedOnce) {
  // The compositors' entries come first; the block entries behind them still
  // find their animations. The whole-movie effect is not laid on the video,
  // but its sound is placed.
  host::MediaDescription media;
  media.items = {testmedia::Video(1, 60)};
  media.items[0].hasSync = true;
  media.music = testmedia::Song(300, 110);
  Serve(media);
  Initialize();
  kids5_->Flat().AddCandidate(Level(501, false));
  kids5_->Flat().AddCandidate(Level(502, false));
  auto whole = std::make_shared<MPEffectParam>(destl::outside::ImageEffect::kClsid);
  const SoundFX::Row hum[] = {{u"hum-9.00.mp3", 0, 0, 0, -1, 0, 9, 0, 1}};
  whole->AttachSoundFX(SoundFX::Create(u"/sfx/", 1.0f, hum));
  kids5_->Global().AddCandidate(whole);
  const destl::TimeLine& timeline = Build();

  ASSERT_EQ(kids5_->compositorEntryCount_, 8);
  ASSERT_EQ(timeline.VideoCompositions().size(), 2u);
  for (const destl::Composition& composition : timeline.VideoCompositions()) {
    for (const Laid& laid : Describe(composition.GetEffects())) EXPECT_NE(laid.name, "?") << "no whole-movie effect";
    for (const destl::Track& track : composition.GetTracks())
      for (const destl::SrcClip& clip : track.GetClips()) {
        const LONG j = clip.GetOrderingKey();
        const ShotRecord& segment = lists_.segments[std::size_t(j)];
        EXPECT_EQ(Describe(clip.GetEffects()),
                  (std::vector<Laid>{{j % 2 ? "L502" : "L501", segment.start, segment.end}}))
            << "clip " << j;
      }
  }
  EXPECT_EQ(Describe(timeline.VideoCompositions()[0].GetEffects()),
            (std::vector<Laid>{{"000", 0, 10}, {"002", 12, 19}}));

  // The intro's flower and the skateboard of "002" once each, though their
  // blocks have three and two entries; the slides' sounds.
  EXPECT_EQ(SoundClips(timeline), (std::map<std::string, int>{{"flower-3.22.mp3", 1},
                                                              {"hum-9.00.mp3", 1},
                                                              {"skateboard-slide1-1.26.mp3", 1},
                                                              {"slide-down-1.15.mp3", 2},
                                                              {"slide-left-short-1.23.mp3", 1}}));
  // Every shot's own sound, fitted to its slot.
  EXPECT_EQ(UserIds(timeline.AudioCompositions()), (std::vector<LONG>{4, 5, 6}));
  std::size_t sounds = 0;
  for (const destl::Track& track : timeline.AudioCompositions()[0].GetTracks()) sounds += track.GetClips().size();
  EXPECT_EQ(sounds, 7u);
}

TEST_F(Kids5TimelineTest, DisabledSoundEffectsLeaveTheSoundEffectCompositionOut) {
  {
    platform::registry::ScopedKey key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, key.out(), nullptr),
              ERROR_SUCCESS);
    const DWORD one = 1;
    ASSERT_EQ(RegSetValueExA(key, "SoundEffectsDisable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one),
              ERROR_SUCCESS);
  }
  Initialize();
  const destl::TimeLine& timeline = Build();
  EXPECT_EQ(UserIds(timeline.AudioCompositions()), (std::vector<LONG>{4, 5}));
  EXPECT_EQ(timeline.VideoCompositions().size(), 2u);
}

TEST_F(Kids5TimelineTest, WithoutTransitionsEveryBlockCompositionHasOneTrack) {
  for (auto& transition : lists_.transitions) transition = nullptr;
  Initialize();
  const destl::TimeLine& timeline = Build();
  ASSERT_EQ(timeline.VideoCompositions().size(), 2u);
  for (const destl::Composition& composition : timeline.VideoCompositions()) {
    EXPECT_EQ(composition.GetTracks().size(), 1u);
    for (const Laid& laid : Describe(composition.GetEffects())) EXPECT_FALSE(laid.name.starts_with("trans/"));
  }
}

TEST_F(Kids5TimelineTest, WithoutSegmentsTheTimelineStaysEmpty) {
  lists_ = Lists{};
  Initialize();
  const destl::TimeLine& timeline = Build();
  EXPECT_TRUE(timeline.VideoCompositions().empty());
  EXPECT_TRUE(timeline.AudioCompositions().empty());
  EXPECT_TRUE(lists_.effects.empty());
}

}  // namespace
