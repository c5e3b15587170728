/*
 * Builds one complete timeline through the public TimeLine calls and checks the text the editing
 * services write for it in their XML timeline form. Assemble sets the formats, fills a video
 * composition of alternating clips, transitions and an effect over the whole movie, adds two audio
 * compositions, and calls Prepare last, after every composition is in. The first test compares the
 * whole written text. The second assembles twice, once copying the parts and once moving them, and
 * requires the same text. Clip, Timed and Pass are small builders that set each part up before it
 * is added.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/des/Xtl.h"
#include "timeline/TimeLine.h"
#include "timeline/testing/WriterFixture.h"

namespace destl {
namespace {

using namespace destl::testing;

// The media range [mediaIn, mediaOut] of the source is placed at [in, out] on the timeline; the
// ordering key decides the order in which the A/B pass in Track visits the clips.
SrcClip Clip(const char* name, LONG type, LONG key, float mediaIn, float mediaOut, float in, float out) {
  SrcClip clip(std::string(name), mediaIn, mediaOut, in, out);
  clip.SetSourceType(type);
  clip.SetOrderingKey(key);
  return clip;
}

// Start and stop are in seconds on the timeline.
VideoEffect Timed(const EffectParam& param, float start, float stop) {
  VideoEffect effect;
  effect.SetParam(param);
  effect.SetStart(start);
  effect.SetStop(stop);
  return effect;
}

// `part` handed over (moved from) or copied.
template <class T>
T Pass(T& part, bool handOver) {
  // With handOver the rvalue lets T's move constructor take over part's contents and leaves part
  // moved-from; otherwise the explicit copy leaves part usable.
  return handOver ? std::move(part) : T(part);
}

// A timeline as the assembly leaves it: a picture and two shots joined by
// transitions, an effect over the whole movie, music with fades and a sound
// effect, written in full quality on a PAL output. The parts are copied in, or
// with `handOver` moved in.
void Assemble(TimeLine& tl, bool handOver = false) {
  // Value-initialized, so the fields not set here, such as compression and profile, are zero.
  ZR_VIDEO_FORMAT video{};
  video.frameRate = 25.0f;
  video.width = 720;
  video.height = 576;
  tl.SetFormat(video, ZR_AUDIO_FORMAT{48000, 2, 16});

  // Keys 0, 1 and 2 give the visiting order; the expected text shows keys 0 and 2 on one track and
  // key 1 on the other.
  SrcClip picture = Clip("Color", SrcClip::kPictureSlot, 0, 0, 4, 0, 4);
  picture.AddEffect(Timed(LevelParam(u"{986644D1-6A97-4C23-8BA7-CD67B11463E1}", false, 7), 0, 4));
  // Media 10..12 (2 s) placed at 3..7 (4 s), so the shot plays at half speed; the expected text
  // shows a slow-motion effect with SloMoFactor 2 over 3..7.
  SrcClip slowed = Clip("C:\\media\\a.avi", SrcClip::kVideoShot, 1, 10, 12, 3, 7);
  slowed.SetUserId(12);
  SrcClip shot = Clip("C:\\media\\b.avi", SrcClip::kVideoShot, 2, 0, 5, 6, 11);

  Track clips;
  for (const SrcClip& clip : {picture, slowed, shot}) clips.AddClip(clip);
  Track transitions;
  // Two transitions, at 3..4 and 6..7, inside the overlaps of the clips at 0..4, 3..7 and 6..11.
  transitions.AddEffect(Timed(LevelParam(kFadeClsid, true, 1), 3, 4));
  transitions.AddEffect(Timed(LevelParam(kFadeClsid, true, 2), 6, 7));
  Composition main;
  main.AddTrack(clips);
  main.AddTrack(transitions);
  // Spans the whole movie, 0..11, and goes through Pass so the second test checks that an effect
  // survives a move.
  VideoEffect overall = Timed(LevelParam(u"", false, 3), 0, 11);
  main.AddEffect(Pass(overall, handOver));
  tl.AddVideoComposition(Pass(main, handOver));

  SrcClip section = Clip("music.wav", SrcClip::kMusicSection, 0, 0, 11, 0, 11);
  // The four times give the fade-in from 0 to 1 and the fade-out from 9 to 11 seen as the "Vol"
  // keys of the music composition.
  section.SetEnvelopeTimes(0, 1, 9, 11);
  Composition music;
  music.SetUserId(5);
  music.NewTrack(Track::kMusic)->AddClip(section);
  tl.AddAudioComposition(Pass(music, handOver));

  // Key -1, placed at 3..4 and packed into a sound-effects track instead of being laid out A/B.
  SrcClip boing = Clip("sfx\\boing.wav", SrcClip::kShotSound, -1, 0, 1, 3, 4);
  boing.SetEnvelopeTimes(0, 0, 1, 1);
  Composition sounds;
  sounds.SetUserId(6);
  sounds.PackClips({boing}, Track::kSoundEffects);
  tl.AddAudioComposition(Pass(sounds, handOver));

  tl.Prepare();
}

class TimeLineXtl : public platform::des::testing::DesFixture {};

// Clips alternate between the two tracks; the second transition ends where
// the upper track's clip ends and so runs with swapped inputs; the stretched
// shot gets a slow-motion node; each audio track carries its envelope.
TEST_F(TimeLineXtl, AWholeTimeline) {
  // A full build (preview false), so every group in the expected text has previewmode 0.
  TimeLine tl;
  Assemble(tl);
  ComPtr<IAMTimeline> written;
  ASSERT_EQ(tl.Build(written.put(), false), S_OK);
  // The whole text is compared, so every attribute, parameter key and node order is checked.
  EXPECT_EQ(platform::des::WriteXtl(written.get()), R"(<timeline framerate="25">
  <group type="video" width="720" height="576" bitdepth="24" framerate="25" previewmode="0" buffering="30">
    <composite>
      <effect start="0" stop="11">
        <param name="Level" value="3">
          <linear time="1" value="4"/>
        </param>
      </effect>
      <track>
        <effect start="0" stop="4" clsid="{986644D1-6A97-4C23-8BA7-CD67B11463E1}">
          <param name="Level" value="7">
            <linear time="1" value="8"/>
          </param>
        </effect>
        <clip start="0" stop="4" mstart="0" mstop="0" clsid="{0CFDD070-581A-11D2-9EE6-006008039E37}">
          <param name="Color" value="0"/>
        </clip>
        <clip start="6" stop="11" src="C:\media\b.avi" mstart="0" mstop="5"/>
      </track>
      <track>
        <effect start="3" stop="7" clsid="{AA478751-468A-41AB-9D97-263B6580FE8C}">
          <param name="EffectType" value="17"/>
          <param name="Copyright" value="1515147852"/>
          <param name="SloMoFactor" value="2"/>
        </effect>
        <transition start="3" stop="4" clsid="{16B280C5-EE70-11D1-9066-00C04FD9189D}">
          <param name="Level" value="1">
            <linear time="1" value="2"/>
          </param>
        </transition>
        <transition start="6" stop="7" clsid="{16B280C5-EE70-11D1-9066-00C04FD9189D}" swapinputs="1">
          <param name="Level" value="2">
            <linear time="1" value="3"/>
          </param>
        </transition>
        <clip start="3" stop="7" src="C:\media\a.avi" mstart="10" mstop="12" userid="12"/>
      </track>
    </composite>
  </group>
  <group type="audio" samplingrate="48000" framerate="25" previewmode="0" buffering="30">
    <composite userid="5">
      <track>
        <effect start="0" stop="11" clsid="{036A9790-C153-11D2-9EF7-006008039E37}">
          <param name="Vol" value="0">
            <linear time="1" value="1"/>
            <at time="9" value="1"/>
            <linear time="11" value="0"/>
            <at time="12" value="0"/>
          </param>
        </effect>
        <clip start="0" stop="11" src="music.wav" mstart="0" mstop="11"/>
      </track>
    </composite>
    <composite userid="6">
      <track>
        <effect start="3" stop="4" clsid="{036A9790-C153-11D2-9EF7-006008039E37}">
          <param name="Vol" value="1">
            <at time="1" value="0"/>
            <at time="2" value="0"/>
          </param>
        </effect>
        <clip start="3" stop="4" src="sfx\boing.wav" mstart="0" mstop="1"/>
      </track>
    </composite>
  </group>
</timeline>
)");
}

// Effects and compositions moved in write the same timeline as copies do.
TEST_F(TimeLineXtl, PartsMovedInWriteAsCopiedOnes) {
  // Indexed by handOver: the copied run at 0, the moved run at 1.
  std::string texts[2];
  for (bool handOver : {false, true}) {
    TimeLine tl;
    Assemble(tl, handOver);
    ComPtr<IAMTimeline> written;
    ASSERT_EQ(tl.Build(written.put(), false), S_OK);
    texts[handOver] = platform::des::WriteXtl(written.get());
  }
  // Makes sure the text holds effects at all, so the equality below cannot pass with both runs
  // missing them.
  EXPECT_NE(texts[0].find("<effect"), std::string::npos);
  EXPECT_EQ(texts[1], texts[0]);
}

}  // namespace
}  // namespace destl
