// The title and credits object as a host holds it: through IZRText2, with its
// style folder in a private place, its registry and temporary folder private,
// and the timelines it writes read back.
#include "engine/TextBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/testing/TextObject.h"
#include "platform/base/fault.h"
#include "platform/com/com.h"
#include "platform/com/testing/FakeDispatchClass.h"
#include "platform/des/TimelineView.h"
#include "platform/des/Xtl.h"
#include "platform/registry/testing/PrivateRegistry.h"
#include "platform/win32/codepage.h"
#include "tests/fixtures/MediaFiles.h"
#include "tests/fixtures/MooFiles.h"
#include "tests/support/ScopedCodePages.h"
#include "tests/support/TempDir.h"
#include "timeline/EffectClsids.h"
#include "timeline/OutsideTransforms.h"
#include "timeline/testing/XmlFixture.h"

namespace {

using platform::des::NodeView;
using platform::des::Property;

// The style folder's name: the fixture creates a folder of this name in the module's folder, and
// the text-style files are named after it, as kBase + "_Title.xml" or kBase + "_Credits.xml".
constexpr const char* kBase = "S00002_Playset2";
// Put in front of every generated text-style document, so the files start with an XML declaration.
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr DWORD kTitle = text_type::kTitle;
constexpr DWORD kCredits = text_type::kCredits;

// Expected strings in these tests are UTF-8, so any UTF-16 value from the object or the read-back
// timeline goes through here before it is compared.
std::string Narrow(std::u16string_view wide) { return platform::WideToUtf8(std::u16string(wide)); }

// A text-style document with `body` inside its root.
std::string TextStyle(const std::string& body) { return kDeclaration + ("<textstyle>" + body + "</textstyle>"); }

// The 24 is the value the written video group reports as bitdepth, and `frameRate`, `width` and
// `height` show up in the same group. The remaining fields are fixed for every test.
ZR_VIDEO_FORMAT VideoFormat(float frameRate, DWORD width = 320, DWORD height = 240) {
  return ZR_VIDEO_FORMAT{0, frameRate, 24, width, height, 0, 1, 0, 0};
}
// Its 44100 is what the written audio group reports as samplingrate.
constexpr ZR_AUDIO_FORMAT kAudioFormat{44100, 2, 16};

// Every effect node at and below `node`, in the order written.
void CollectEffects(const NodeView& node, std::vector<const NodeView*>& out) {
  // Depth first, in this order: a node's own effects, then those of its layers, then those of its
  // sources. As a result, effects on a track come before effects below it, which is the order
  // Layers() prints.
  for (const NodeView& effect : node.effects) out.push_back(&effect);
  for (const NodeView& layer : node.layers) CollectEffects(layer, out);
  for (const NodeView& source : node.sources) CollectEffects(source, out);
}

// The last property of that name (a keyframe block after a plain value).
const Property* FindProperty(const NodeView& node, std::u16string_view name) {
  // The loop does not stop at the first match, so a later property of the same name replaces an
  // earlier one. The result is null when nothing matches.
  const Property* found = nullptr;
  for (const Property& property : node.properties)
    if (property.name == name) found = &property;
  return found;
}

// A property's values as "time=value" in seconds, "~" after a value that
// ramps from the one before; "<none>" when the node has no such property.
std::string Values(const NodeView& node, std::u16string_view name) {
  const Property* property = FindProperty(node, name);
  if (!property) return "<none>";
  std::string text;
  // Times are stored in 100 ns units, so dividing by 1e7 gives seconds. For example, a real value
  // of 0.75 at 15,000,000 that ramps is printed as "1.5=0.75~".
  for (const auto& value : property->values) {
    char entry[64];
    // For a string, only "time=" goes into the fixed 64-byte buffer. The text itself is appended
    // afterwards, so a long string never has to fit in the buffer.
    if (value.vt == VT_BSTR)
      std::snprintf(entry, sizeof entry, "%g=", value.time / 1e7);
    else if (value.vt == VT_R4 || value.vt == VT_R8)
      std::snprintf(entry, sizeof entry, "%g=%g", value.time / 1e7, value.real);
    else
      std::snprintf(entry, sizeof entry, "%g=%lld", value.time / 1e7, static_cast<long long>(value.integer));
    // A space goes only between entries, so a property with a single value reads like "0=2",
    // without any leading space.
    if (!text.empty()) text += ' ';
    text += entry;
    if (value.vt == VT_BSTR) text += Narrow(value.text);
    if (value.interpolate) text += '~';
  }
  return text;
}

// What a written effect is, with the properties that say which media it shows.
std::string DescribeEffect(const NodeView& effect) {
  using namespace destl::outside;
  // The result is "kind name:values name:values …", one Values() reading per name listed, in the
  // order given.
  auto with = [&](const char* kind, std::initializer_list<std::u16string_view> names) {
    std::string text = kind;
    for (std::u16string_view name : names) text += " " + Narrow(name) + ":" + Values(effect, name);
    return text;
  };
  // The kind is chosen only from the effect's sub-object class. Any class other than the four
  // checked here becomes "other".
  if (effect.subObject == PictureRenderer::kClsid)
    return with("picture", {u"PictureFile", u"ResizeMode", u"Copyright", u"Progress"});
  if (effect.subObject == MooPlayer::kClsid) return with("moo", {u"MooFile", u"MooPath"});
  if (effect.subObject == ImageEffect::kClsid) return with("image", {u"EffectType"});
  if (effect.subObject == TextRenderer::kClsid) return "text";
  return "other";
}

// Each test gets a fresh object, a fresh module folder, a private registry and a private temporary
// folder. TMPDIR points to that folder, so any temporary file the object writes lands where
// TearDown can see it.
class TextTest : public ::testing::Test {
 protected:
  // COM has to be up before the object is made. The style folder has to exist before any test
  // writes into it. `object` is set to the concrete object so that tests can reach Timeline(),
  // which is not part of the interface.
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    std::filesystem::create_directory(dir.path() / kBase);
    text = TestTextObject::Make(dir.str() + "/", kBase, &object);
  }
  // The object is released before COM is shut down. Reading a scrambled text-style file goes
  // through temporary files (see the last test's failing temp-file calls), so an empty temporary
  // folder shows that none was left behind.
  void TearDown() override {
    text.Release();
    CoUninitialize();
    EXPECT_EQ(temp.Names(), std::vector<std::string>{}) << "no unscrambled copy is left";
  }

  // A new object (after the code page or the registered classes changed).
  void Remake() {
    // The old object is released first, so only one object exists at a time. The new one is built
    // under the current code page and the currently registered classes.
    text.Release();
    text = TestTextObject::Make(dir.str() + "/", kBase, &object);
  }

  // The style folder's Windows path, with its separator.
  std::string Folder() const { return dir.str() + "/" + kBase + "\\"; }
  // Writes a file of the style folder.
  void WriteStyleFile(const std::string& name, const std::string& bytes) const {
    // The path is relative to the module folder, so every style file lands inside the kBase
    // folder.
    dir.Write(std::string(kBase) + "/" + name, bytes);
  }
  std::filesystem::path StylePath(const std::string& name) const { return dir.path() / kBase / name; }
  // Each call replaces the whole title file. This works with the object rereading the file on
  // every build, so a test can change the file between renders.
  void WriteTitle(const std::string& body) const { WriteStyleFile(std::string(kBase) + "_Title.xml", TextStyle(body)); }
  void WriteCredits(const std::string& body) const {
    WriteStyleFile(std::string(kBase) + "_Credits.xml", TextStyle(body));
  }

  // Renders and reads the written timeline back (nothing when none was written).
  HRESULT Render(LONG preview = 0) {
    // `view` and `xtl` are reset even when nothing was written. Otherwise a check after an S_FALSE
    // or failing render would see the previous render's timeline.
    CComPtr<IAMTimeline> timeline;
    const HRESULT hr = text->RenderText(&timeline, preview);
    // ReadTimeline gives the tree these helpers walk; WriteXtl gives the text that whole-document
    // comparisons use.
    view = timeline ? platform::des::ReadTimeline(timeline) : platform::des::TimelineView{};
    xtl = timeline ? platform::des::WriteXtl(timeline) : std::string();
    return hr;
  }
  // The written effects on the video track, in order.
  std::vector<const NodeView*> Effects() const {
    // The video group is written first, so groups[0] is the video group. A failed render leaves no
    // groups, and then the result is empty.
    std::vector<const NodeView*> effects;
    if (!view.groups.empty()) CollectEffects(view.groups[0], effects);
    return effects;
  }
  // The written text effect.
  const NodeView& TextEffect() const {
    // If there is more than one text effect, the first one in CollectEffects order is returned.
    for (const NodeView* effect : Effects())
      if (effect->subObject == destl::outside::TextRenderer::kClsid) return *effect;
    static const NodeView none;
    ADD_FAILURE() << "no text effect in\n" << xtl;
    return none;
  }
  // The video track's one source.
  const NodeView& Background() const {
    static const NodeView none;
    // The path is group, composite, track, then the track's first clip. This matches the nesting
    // of the written XTL in RendersTheBuiltInTitle.
    if (view.groups.empty() || view.groups[0].layers.empty() || view.groups[0].layers[0].layers.empty() ||
        view.groups[0].layers[0].layers[0].sources.empty()) {
      ADD_FAILURE() << "no background in\n" << xtl;
      return none;
    }
    return view.groups[0].layers[0].layers[0].sources[0];
  }
  // The background source and every effect, in order.
  std::string Layers() const {
    const NodeView& source = Background();
    // substr(2) removes the leading "0=" from the single colour value. A black colour source
    // therefore reads "colour -16777216", and a media clip is shown by its file name.
    std::string text = source.subObject == CLSID_ColorSource ? "colour " + Values(source, u"Color").substr(2)
                                                             : "media " + Narrow(source.mediaName);
    for (const NodeView* effect : Effects()) text += " | " + DescribeEffect(*effect);
    return text;
  }

  // The private registry keeps the sound switch set in TheSoundUnlessSoundEffectsAreSwitchedOff
  // from reaching the machine's registry.
  testing_support::PrivateRegistry registry;
  testing_support::TempDir dir;  // the module's folder
  testing_support::TempDir temp;
  testing_support::ScopedEnv tmpdir{"TMPDIR", temp.str()};
  // Failures injected through platform::fault are confined to this scope, so they do not leak past
  // a test.
  platform::fault::Scope faults;
  CComPtr<IZRText2> text;
  TestTextObject* object = nullptr;
  platform::des::TimelineView view;
  std::string xtl;
};

// A title with nothing set and no text-style file: the built-in defaults over
// a black background, at the formats the host gave before the first render.
TEST_F(TextTest, RendersTheBuiltInTitle) {
  // Neither user bit is set, so everything comes from the built-in title defaults. No text-style
  // file has been written yet.
  ASSERT_EQ(text->SetParamType(kTitle), S_OK);
  // Before the first render there is no timeline to apply the formats to, so the call returns
  // E_POINTER. The formats are still stored: the render below writes framerate 25 at 320x240.
  EXPECT_EQ(text->SetTimelineFormat(VideoFormat(25), kAudioFormat), E_POINTER) << "no timeline yet";
  ASSERT_EQ(Render(), S_OK);
  // The default title lasts 4.5 s. Progress runs from 0 to 1 over that time. The background is
  // black with full alpha: 0xFF000000 read as a signed 32-bit number is -16777216.
  EXPECT_EQ(xtl, R"(<timeline framerate="25">
  <group type="video" width="320" height="240" bitdepth="24" framerate="25" previewmode="0" buffering="30">
    <composite>
      <track>
        <effect start="0" stop="4.5" clsid="{AA478771-468A-41AB-9D97-263B6580FE8C}">
          <param name="Copyright" value="1515147852"/>
          <param name="Duration" value="4.5"/>
          <param name="Progress" value="0">
            <linear time="4.5" value="1"/>
          </param>
          <param name="HorizAlign" value="1"/>
          <param name="Normalised" value="1"/>
          <param name="ShadowType" value="0"/>
          <param name="TextColor" value="16777215"/>
          <param name="VertAlign" value="1"/>
          <param name="HorizShadow" value="0"/>
          <param name="LayoutX0" value="0.1"/>
          <param name="LayoutX1" value="0.9"/>
          <param name="LayoutY0" value="0.1"/>
          <param name="LayoutY1" value="0.9"/>
          <param name="ShadowSize" value="0"/>
          <param name="VertShadow" value="0"/>
          <param name="FontSetting" value="-29,0,0,0,400,0,0,0,0,3,2,1,34,Arial"/>
          <param name="TextString" value="{my zoral}"/>
        </effect>
        <clip start="0" stop="4.5" mstart="0" mstop="0" clsid="{0CFDD070-581A-11D2-9EE6-006008039E37}">
          <param name="Color" value="-16777216"/>
        </clip>
      </track>
    </composite>
  </group>
</timeline>
)");

  // Later formats reach the timeline of the last render and every later one.
  ASSERT_EQ(text->SetTimelineFormat(VideoFormat(30, 640, 480), kAudioFormat), S_OK);
  // The new rate goes straight into the in-memory timeline of the last render, without waiting for
  // another render.
  EXPECT_EQ(object->Timeline()->Video().FrameRate(), 30);
  // This render checks that the stored formats also reach a new timeline.
  ASSERT_EQ(Render(), S_OK);
  EXPECT_NE(xtl.find(R"(<group type="video" width="640" height="480" bitdepth="24" framerate="30")"),
            std::string::npos)
      << xtl;
}

TEST_F(TextTest, WithoutFormatsTheTimelineKeepsItsDefaults) {
  // With neither the title bit nor the credits bit set, the object renders credits.
  ASSERT_EQ(text->SetParamType(0), S_OK);
  ASSERT_EQ(Render(), S_OK);
  std::string defaults;
  {
    // A reference timeline is built directly, with one 7 s clip, without calling
    // SetTimelineFormat. Its header shows the group defaults that a render should keep when the
    // host never gave formats.
    destl::TimeLine model;
    destl::Composition composition;
    destl::SrcClip clip(std::string("Color"), 0, 7, 0, 7);
    clip.SetSourceType(destl::SrcClip::kPictureSlot);
    composition.NewTrack(destl::Track::kVideo)->AddClip(clip);
    model.AddVideoComposition(composition);
    model.Prepare();
    CComPtr<IAMTimeline> timeline;
    model.Build(&timeline, false);
    ASSERT_TRUE(timeline);
    defaults = platform::des::WriteXtl(timeline);
  }
  // Only the text before <composite> is compared, which is the timeline and group attributes. The
  // tracks below naturally differ.
  EXPECT_EQ(xtl.substr(0, xtl.find("<composite>")), defaults.substr(0, defaults.find("<composite>")));
}

TEST_F(TextTest, DurationFollowsTheTypeBits) {
  // Only two fields are set. Each case's expected length matches total minus dissolve: title 4.5 −
  // 1 = 3.5, credits 7 − 1 = 6, and the user's 10 − 2.5 = 7.5 when kUserDurations is set.
  ZR_TEXT_DURATION user{0, 10, 0, 0, 2.5f, 0, 0, 0, 0};
  ASSERT_EQ(text->SetTextDurations(user), S_OK);
  struct Case {
    DWORD bits;
    float want;
  };
  // Neither title nor credits reports the title defaults, though a render
  // makes credits then.
  for (const Case& c : {Case{0, 3.5f}, Case{kTitle, 3.5f}, Case{kCredits, 6.0f}, Case{kTitle | kCredits, 3.5f},
                        Case{text_type::kUserDurations | kCredits, 7.5f}}) {
    ASSERT_EQ(text->SetParamType(c.bits), S_OK);
    float length = 0;
    EXPECT_EQ(text->GetDuration(&length), S_OK) << c.bits;
    EXPECT_FLOAT_EQ(length, c.want) << c.bits;
  }
  EXPECT_EQ(text->GetDuration(nullptr), E_POINTER);

  // A credits file changes the credits record at the next build.
  WriteCredits(R"(<durations total="9" dissolve="0.5"/>)");
  ASSERT_EQ(text->SetParamType(kCredits), S_OK);
  float length = 0;
  ASSERT_EQ(text->GetDuration(&length), S_OK);
  // GetDuration only reports the current record and does not read the file, so the credits length
  // is still the built-in 7 − 1.
  EXPECT_FLOAT_EQ(length, 6.0f) << "not read yet";
  CComBSTR font;
  // GetFont builds the parameters, which reads the credits file into the record. After that,
  // GetDuration reports 9 − 0.5 = 8.5.
  ASSERT_EQ(text->GetFont(&font), S_OK);
  ASSERT_EQ(text->GetDuration(&length), S_OK);
  EXPECT_FLOAT_EQ(length, 8.5f);

  // Negative lengths cannot be reported.
  ASSERT_EQ(text->SetParamType(text_type::kUserDurations), S_OK);
  // A negative total or a negative dissolve is refused when reported. Even the −1 dissolve, which
  // would give a positive difference (5 − (−1)), returns E_FAIL.
  for (ZR_TEXT_DURATION bad : {ZR_TEXT_DURATION{0, -1, 0, 0, 0, 0, 0, 0, 0}, ZR_TEXT_DURATION{0, 5, 0, 0, -1, 0, 0, 0, 0}}) {
    // The result of the setter is not checked. Only GetDuration's refusal matters here.
    text->SetTextDurations(bad);
    EXPECT_EQ(text->GetDuration(&length), E_FAIL);
  }
}

TEST_F(TextTest, TypeBitsOutsideTheNineAreRefused) {
  DWORD bits = 0;
  ASSERT_EQ(text->GetParamType(&bits), S_OK);
  // A new object starts with kUserText, the default of the paramType_ field.
  EXPECT_EQ(bits, 1u) << "the user's text, from the start";
  // 0x137111 is exactly the union of the nine text_type bits, which is kAll.
  ASSERT_EQ(text->SetParamType(0x137111), S_OK);
  // Bit 0x200000 belongs to none of the nine, so it is refused. The value stays at 0x137111, as
  // the GetParamType call below shows.
  EXPECT_EQ(text->SetParamType(0x200000), E_INVALIDARG);
  // A single unknown bit is enough for the whole mask to be refused, even though every other bit
  // in it is valid.
  EXPECT_EQ(text->SetParamType(0x137111 | 0x2), E_INVALIDARG);
  ASSERT_EQ(text->GetParamType(&bits), S_OK);
  EXPECT_EQ(bits, 0x137111u);
  EXPECT_EQ(text->GetParamType(nullptr), E_POINTER);
}

// The fade's points: A = min(fade-in, 0.4 T), B = max(T - fade-out, 0.6 T),
// each moved to its end within a millisecond of it, with the opacity there.
TEST_F(TextTest, FadePointsComeFromTheFadeLengthsAndTheLength) {
  ASSERT_EQ(text->SetParamType(kTitle), S_OK);
  struct Case {
    const char* what;
    const char* text;  // inside <text>
    const char* want;
  };
  // With the default T = 4.5 s, a 3 s fade-in gives A = min(3, 1.8) = 1.8, and a 0.5 s fade-out
  // gives B = max(4, 2.7) = 4. When a fade is absent, the points still sit at 1.5 and 3.
  // Zero-length fades put A at 0 and B at 4.5, where the points merge with the ends.
  const Case cases[] = {
      {"a long fade-in and a short fade-out", R"(<anim type="fadein" duration="3"/><anim type="fadeout" duration="0.5"/>)",
       "0=0 1.8=1~ 4=1~ 4.5=0~"},
      {"a fade-in alone ends at the fade-out's start opacity", R"(<anim type="fadein"/>)", "0=0 1.5=1~ 3=1~ 4.5=1~"},
      {"a fade-out alone starts from the fade-in's end opacity",
       R"(<anim type="fadeout" initial="0.75" final="0.25"/>)", "0=1 1.5=1~ 3=0.75~ 4.5=0.25~"},
      {"fades of no length snap to the ends", R"(<anim type="fadein" duration="0"/><anim type="fadeout" duration="0"/>)",
       "0=1 4.5=1~"},
      {"chosen opacities", R"(<anim type="fadein" initial="0.5" final="0.75"/><anim type="fadeout" initial="0.5"/>)",
       "0=0.5 1.5=0.75~ 3=0.5~ 4.5=0~"},
      {"no fade", R"(<anim type="zoomin"/>)", "<none>"},
  };
  for (const Case& c : cases) {
    // Every case rewrites the title file. The next render rereads it, so each case sees only its
    // own animations.
    WriteTitle(std::string("<text>") + c.text + "</text>");
    ASSERT_EQ(Render(), S_OK) << c.what;
    EXPECT_EQ(Values(TextEffect(), u"TextFade"), c.want) << c.what;
  }
}

TEST_F(TextTest, TheTypewriterTypesUntilTheFadeOutAndTheDissolve) {
  // kUserText makes the host's string the rendered text, so the typewriter has exactly three
  // characters to type.
  ASSERT_EQ(text->SetParamType(kTitle | text_type::kUserText), S_OK);
  ASSERT_EQ(text->SetString(CComBSTR(u"a<c")), S_OK);
  WriteTitle(R"(<text><anim type="typewriter"/></text>)");
  ASSERT_EQ(Render(), S_OK);
  // 4.5 s less 1.5 s of fade-out and 1 s of dissolve, in four steps; strings jump.
  EXPECT_EQ(Values(TextEffect(), u"TextString"), "0={} 0.5={a} 1={a&lt;} 1.5={a&lt;c}");
}

// The zoom and the colour reverse keyframe at A and B as the fade leaves them.
TEST_F(TextTest, ZoomAndColourReverseShareTheFadePoints) {
  ASSERT_EQ(text->SetParamType(kTitle | text_type::kUserBkColor), S_OK);
  // Only the blue byte 0x60 = 96 is checked. It reverses to 0 at B = 3.
  ASSERT_EQ(text->SetBkColor(0xFF204060), S_OK);
  WriteTitle(R"(<text><color red="255" green="128" blue="0"/><font value="-40,0,0,0,400,0,0,0,0,3,2,1,34,Arial"/>
      <anim type="fadein" duration="0"/><anim type="zoomin"/><anim type="zoomout"/><anim type="colorreverse"/></text>)");
  ASSERT_EQ(Render(), S_OK);
  const NodeView& effect = TextEffect();
  // The fade-in has no length, so A = 0. The zoom runs from height −1 to the font's −40 at 0,
  // holds until B = 3, then returns to −1 at 4.5.
  EXPECT_EQ(Values(effect, u"CharHeight"), "0=-1 0=-40~ 3=-40~ 4.5=-1~");
  EXPECT_EQ(Values(effect, u"BkgndMode"), "0=2");
  EXPECT_EQ(Values(effect, u"TextColorG"), "0=128 0=128~ 3=64~");
  EXPECT_EQ(Values(effect, u"BkgndColorB"), "0=96 0=96~ 3=0~");

  // A font that is no font zooms to height 0; a picture background is not
  // reversed by the transform.
  ASSERT_EQ(text->SetParamType(kTitle | text_type::kUserImage), S_OK);
  // "large" does not parse as a font setting, so its height is taken as 0. With no fade-in, A
  // falls back to 1.5.
  WriteTitle(R"(<text><font value="large"/><anim type="zoomout"/><anim type="colorreverse"/></text>)");
  ASSERT_EQ(Render(), S_OK);
  EXPECT_EQ(Values(TextEffect(), u"CharHeight"), "0=0 1.5=0~ 3=0~ 4.5=-1~");
  // Colour reverse writes no background mode when the background is a picture.
  EXPECT_EQ(Values(TextEffect(), u"BkgndMode"), "<none>");
}

TEST_F(TextTest, TheProcessCodePageChoosesTheLanguageTextAndFont) {
  struct Case {
    int codePage;
    DWORD language;
    const char* title;
    const char* font;
  };
  // Code page 0 behaves like 1252: both give language 1033 and the Arial defaults. Each of the
  // other code pages brings its own language, default title text and font.
  const Case cases[] = {
      {0, 1033, "{my zoral}", "-29,0,0,0,400,0,0,0,0,3,2,1,34,Arial"},
      {1252, 1033, "{my zoral}", "-29,0,0,0,400,0,0,0,0,3,2,1,34,Arial"},
      {932, 1041, "{私の zoral}", "-14,0,0,0,400,0,0,0,128,0,0,0,0,ＭＳ Ｐ明朝"},
      {936, 2052, "{我的 zoral}", "-14,0,0,0,400,0,0,0,134,0,0,0,0,宋体"},
      {949, 1042, "{나의 zoral}", "-18,0,0,0,400,0,0,0,129,0,0,0,0,Batang"},
      {950, 1028, "{我的 zoral}", "-18,0,0,0,400,0,0,0,136,0,0,0,0,MingliU"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    // The code pages are switched for this case only, and the object is remade inside their scope
    // because the language is chosen when the object is constructed.
    testing_support::ScopedCodePages codePages(1252, c.codePage);
    // 1036 is set before Remake so that the check after it proves construction replaced the
    // module's language with the one chosen from the code page.
    LocalizedStringTable::SetCurrentLangId(1036);
    Remake();
    DWORD language = 0;
    ASSERT_EQ(text->GetLocale(&language), S_OK);
    EXPECT_EQ(language, c.language);
    EXPECT_EQ(LocalizedStringTable::GetCurrentLangId(), static_cast<LONG>(c.language)) << "the module follows";
    ASSERT_EQ(text->SetParamType(kTitle), S_OK);
    ASSERT_EQ(Render(), S_OK);
    EXPECT_EQ(Values(TextEffect(), u"TextString"), std::string("0=") + c.title);
    EXPECT_EQ(Values(TextEffect(), u"FontSetting"), std::string("0=") + c.font);
  }
}

TEST_F(TextTest, CreditsInTheObjectsLanguage) {
  // SetLocale also sets the module-wide current language, as the next check shows.
  ASSERT_EQ(text->SetLocale(1036), S_OK);
  EXPECT_EQ(LocalizedStringTable::GetCurrentLangId(), 1036);
  ASSERT_EQ(text->SetParamType(0), S_OK);
  ASSERT_EQ(Render(), S_OK);
  EXPECT_EQ(Values(TextEffect(), u"TextString"), "0={stylisé par zoral}");
  EXPECT_EQ(Values(TextEffect(), u"FontSetting"), "0=-16,0,0,0,400,0,0,0,0,3,2,1,34,Arial");
  // The first clip of the first video track ends at 7 s, the built-in credits length.
  EXPECT_EQ(object->Timeline()->VideoCompositions()[0].GetTracks()[0].GetClips()[0].GetTimelineOut(), 7.0f)
      << "credits run 7 s";

  // A language without a row: the 1033 text, and the record's font, since
  // fonts match only exactly.
  WriteCredits(R"(<text><font value="-20,0,0,0,400,0,0,0,0,3,2,1,34,Serif"/></text>)");
  // 1049 has no text row, so the text falls back to 1033's. It has no font entry either, so the
  // Serif font from the credits file is kept.
  ASSERT_EQ(text->SetLocale(1049), S_OK);
  ASSERT_EQ(Render(), S_OK);
  EXPECT_EQ(Values(TextEffect(), u"TextString"), "0={styled by zoral}");
  EXPECT_EQ(Values(TextEffect(), u"FontSetting"), "0=-20,0,0,0,400,0,0,0,0,3,2,1,34,Serif");
  // 1042 has a built-in font of its own, and that font replaces the file's Serif, as the expected
  // value shows.
  ASSERT_EQ(text->SetLocale(1042), S_OK);
  ASSERT_EQ(Render(), S_OK);
  EXPECT_EQ(Values(TextEffect(), u"FontSetting"), "0=-13,0,0,0,800,0,0,0,129,0,0,0,0,Batang");

  DWORD language = 0;
  EXPECT_EQ(text->GetLocale(nullptr), E_POINTER);
  ASSERT_EQ(text->GetLocale(&language), S_OK);
  EXPECT_EQ(language, 1042u);
  // The call fails without looking at the arguments, so passing the same pointer twice is harmless
  // here.
  EXPECT_EQ(text->GetLocaleList(&language, &language), E_NOTIMPL);
}

// The host's settings against the file's: each counts only with its bit.
TEST_F(TextTest, TheHostsSettingsCountWithTheirBits) {
  // The file gives blue = 255. Colours are compared here as 0xRRGGBB, so this reads back as
  // 0x0000FF, that is 255.
  WriteTitle(R"(<text><color red="0" green="0" blue="255"/><font value="-20,0,0,0,400,0,0,0,0,3,2,1,34,Serif"/></text>)");
  ASSERT_EQ(text->SetString(CComBSTR(u"Holiday")), S_OK);
  ASSERT_EQ(text->SetFont(CComBSTR(u"-50,0,0,0,400,0,0,0,0,3,2,1,34,Sans")), S_OK);
  ASSERT_EQ(text->SetColor(0x00FF00), S_OK);
  ASSERT_EQ(text->SetBkColor(0x80FF0000), S_OK);

  // Only kTitle is set, so every host setting made above is ignored and the file and defaults
  // decide.
  ASSERT_EQ(text->SetParamType(kTitle), S_OK);
  ASSERT_EQ(Render(), S_OK);
  EXPECT_EQ(Values(TextEffect(), u"TextString"), "0={my zoral}");
  EXPECT_EQ(Values(TextEffect(), u"FontSetting"), "0=-20,0,0,0,400,0,0,0,0,3,2,1,34,Serif");
  EXPECT_EQ(Values(TextEffect(), u"TextColor"), "0=255");
  // The file names no background, so the default black is used even though the host set a colour.
  EXPECT_EQ(Values(Background(), u"Color"), "0=-16777216");
  CComBSTR string, font;
  DWORD colour = 0, background = 0;
  ASSERT_EQ(text->GetString(&string), S_OK);
  // GetString reports the title record's text, not the "{my zoral}" that was rendered from the
  // defaults.
  EXPECT_EQ(string.View(), u"") << "the record's text, which no file sets";
  ASSERT_EQ(text->GetFont(&font), S_OK);
  EXPECT_EQ(font.View(), u"-20,0,0,0,400,0,0,0,0,3,2,1,34,Serif");
  ASSERT_EQ(text->GetColor(&colour), S_OK);
  EXPECT_EQ(colour, 0x0000FFu);
  ASSERT_EQ(text->GetBkColor(&background), S_OK);
  EXPECT_EQ(background, 0xFF000000u);

  // With the four user bits set, each of the host's values replaces the file's and the default's,
  // in the render and in the Get results alike.
  ASSERT_EQ(text->SetParamType(kTitle | text_type::kUserText | text_type::kUserFont | text_type::kUserColor |
                               text_type::kUserBkColor),
            S_OK);
  ASSERT_EQ(Render(), S_OK);
  EXPECT_EQ(Values(TextEffect(), u"TextString"), "0={Holiday}");
  EXPECT_EQ(Values(TextEffect(), u"FontSetting"), "0=-50,0,0,0,400,0,0,0,0,3,2,1,34,Sans");
  EXPECT_EQ(Values(TextEffect(), u"TextColor"), "0=65280");
  // The host's colour is written unchanged, alpha included: 0x80FF0000 read as a signed 32-bit
  // number is −2130771968.
  EXPECT_EQ(Values(Background(), u"Color"), "0=-2130771968") << "the user's colour, alpha and all";
  string.Empty();
  font.Empty();
  ASSERT_EQ(text->GetString(&string), S_OK);
  EXPECT_EQ(string.View(), u"Holiday");
  ASSERT_EQ(text->GetFont(&font), S_OK);
  EXPECT_EQ(font.View(), u"-50,0,0,0,400,0,0,0,0,3,2,1,34,Sans");
  ASSERT_EQ(text->GetColor(&colour), S_OK);
  EXPECT_EQ(colour, 0x00FF00u);
  ASSERT_EQ(text->GetBkColor(&background), S_OK);
  EXPECT_EQ(background, 0x80FF0000u);

  for (HRESULT hr : {text->GetString(nullptr), text->GetFont(nullptr), text->GetColor(nullptr),
                     text->GetBkColor(nullptr)})
    EXPECT_EQ(hr, E_POINTER);
  // Each Get call is given a non-null sentinel so the test can see that a failed copy writes null
  // back rather than leaving the old value.
  BSTR copy = reinterpret_cast<BSTR>(0x10);
  platform::fault::FailNext("SysAllocString", E_OUTOFMEMORY);
  EXPECT_EQ(text->GetString(&copy), E_OUTOFMEMORY);
  EXPECT_EQ(copy, nullptr);
  // A NULL string from the host is the empty text.
  ASSERT_EQ(text->SetString(nullptr), S_OK);
  EXPECT_EQ(Render(), S_FALSE);
}

// Every text object finds out whether the GPU effects can be made, by making
// one and letting it go.
TEST_F(TextTest, ConstructionProbesTheGpuEffects) {
  // The fake class counts creations. The object is remade after the class is registered because
  // the check happens during construction.
  platform::com::testing::FakeDispatchClass gpu(destl::clsids::kGPUDrivenEffects);
  Remake();
  EXPECT_EQ(gpu.Creations(), 1);
  // The probe releases the effect it made, so no instance stays alive.
  EXPECT_EQ(gpu.Alive(), 0);
  WriteTitle(R"(<background type="fx"><Charcoal/></background>)");
  ASSERT_EQ(text->SetParamType(kTitle), S_OK);
  ASSERT_EQ(Render(), S_OK);
  // The two effects are the background effect, which uses the GPU class because the probe
  // succeeded, and the text. The background effect comes first.
  ASSERT_EQ(Effects().size(), 2u);
  EXPECT_EQ(Effects()[0]->subObject, destl::clsids::kGPUDrivenEffects);
}

TEST_F(TextTest, InfoNamesTheObjectAfterItsModule) {
  CComBSTR name, local, description;
  ASSERT_EQ(text->GetInfo(&name, &local, &description), S_OK);
  // The name comes from kBase, with its first letter changed to T and "Text" added, as here.
  EXPECT_EQ(name.View(), u"T00002_Playset2Text");
  EXPECT_EQ(local.View(), u"");
  EXPECT_EQ(description.View(), u"");
  // Every output of GetInfo is optional: null pointers are skipped and the call still succeeds.
  EXPECT_EQ(text->GetInfo(nullptr, nullptr, nullptr), S_OK);

  // All strings or none: here the localized name's copy cannot be made (its
  // lookup's own failure would read as an empty text).
  BSTR strings[3] = {reinterpret_cast<BSTR>(0x10), reinterpret_cast<BSTR>(0x10), reinterpret_cast<BSTR>(0x10)};
  // The two allocations before it succeed, and the third is the one that fails. The check after
  // the call shows that all three outputs, including the copies already made, come back null.
  platform::fault::Inject({.call = "SysAllocString", .code = E_OUTOFMEMORY, .skip = 2, .count = 1, .subject = {}});
  EXPECT_EQ(text->GetInfo(&strings[0], &strings[1], &strings[2]), E_OUTOFMEMORY);
  for (BSTR s : strings) EXPECT_EQ(s, nullptr);
}

TEST_F(TextTest, EachBackgroundType) {
  // The two animations differ, so the moo effect's MooFile shows which one a case used.
  testing_support::moo::Write(StylePath("sky.moo"), testing_support::moo::Minimal(0, 5));
  testing_support::moo::Write(StylePath("stars.moo"), testing_support::moo::Minimal(0, 3));
  testing_support::WriteRawAvi(StylePath("sea.avi"), {.frames = 100});
  // The picture's bytes are never decoded. The file only has to exist.
  WriteStyleFile("sky.png", "a picture is only named");
  const std::string folder = Folder();
  const std::string outside = (dir.path() / "far.png").string();
  // A picture outside the style folder. Named with "C:" in front, it is used as given, without the
  // folder added.
  dir.Write("far.png", "");
  struct Case {
    const char* what;
    DWORD bits;
    std::string file;  // the title's body
    std::string want;
  };
  const Case cases[] = {
      {"a colour", 0, R"(<background type="color" red="16" green="32" blue="48"/>)", "colour -15720400 | text"},
      {"a picture over a colour", 0, R"(<background type="image" value="sky.png" color="#00FF00"/>)",
       "colour -16711936 | picture PictureFile:0=" + folder +
           "sky.png ResizeMode:0=zoomfill Copyright:0=1515147852 Progress:<none> | text"},
      {"a missing picture", 0, R"(<background type="image" value="gone.png"/>)", "colour -16777216 | text"},
      {"a picture named with a drive", text_type::kUserImage, "",
       "colour -16777216 | picture PictureFile:0=C:" + outside +
           " ResizeMode:0=zoomfill Copyright:0=1515147852 Progress:<none> | text"},
      {"a video", 0, R"(<background type="video" value="sea.avi"/>)", "media " + folder + "sea.avi | text"},
      {"an animation, as long as it runs", 0, R"(<background type="moo" value="sky.moo"/>)",
       "colour -16777216 | moo MooFile:0=sky.moo MooPath:0=" + folder + " | text"},
      {"an effect", 0, R"(<background type="fx"><Gray/></background>)",
       "colour -16777216 | image EffectType:0=3 | text"},
      {"an animation in front", 0, R"(<foreground type="moo" value="stars.moo"/>)",
       "colour -16777216 | text | moo MooFile:0=stars.moo MooPath:0=" + folder},
      {"an effect in front", 0, R"(<foreground type="fx"><stack><Zoom/><Flash/></stack></foreground>)",
       "colour -16777216 | text | image EffectType:0=6 | image EffectType:0=0"},
      {"the host's colour comes first", text_type::kUserBkColor | text_type::kUserImage,
       R"(<background type="video" value="sea.avi"/>)", "colour 255 | text"},
      {"then the host's picture", text_type::kUserImage | text_type::kUserVideo,
       R"(<background type="video" value="sea.avi"/>)",
       "colour -16777216 | picture PictureFile:0=C:" + outside +
           " ResizeMode:0=zoomfill Copyright:0=1515147852 Progress:<none> | text"},
      {"then the host's video, missing here", text_type::kUserVideo, "", "colour 0 | text"},
  };
  for (const Case& c : cases) {
    Remake();  // records accumulate: each case starts afresh
    // The host sets all three backgrounds in every case, so only the type bits decide which one is
    // used.
    ASSERT_EQ(text->SetBkColor(255), S_OK);
    ASSERT_EQ(text->SetImage(CComBSTR(platform::Utf8ToWide("C:" + outside))), S_OK);
    ASSERT_EQ(text->SetVideo(CComBSTR(u"gone.avi")), S_OK);
    WriteTitle(c.file);
    ASSERT_EQ(text->SetParamType(kTitle | c.bits), S_OK);
    ASSERT_EQ(Render(), S_OK) << c.what;
    EXPECT_EQ(Layers(), c.want) << c.what;
  }
}

// The animation sets the length; the video its own, which the clip spans.
TEST_F(TextTest, MediaInTheFileSetTheLength) {
  testing_support::moo::Write(StylePath("sky.moo"), testing_support::moo::Minimal(1, 6));
  // The animation file alone sets the length. The text effect stops at 50,000,000, which is 5 s in
  // 100 ns units.
  WriteTitle(R"(<background type="moo" value="sky.moo"/>)");
  ASSERT_EQ(text->SetParamType(kTitle), S_OK);
  ASSERT_EQ(Render(), S_OK);
  EXPECT_EQ(TextEffect().stop, 50'000'000);
  // 75 frames at 25 frames a second give 3 s, which is 30,000,000. The clip and its media stop
  // both span it.
  testing_support::WriteRawAvi(StylePath("sea.avi"), {.framesPerSecond = 25, .frames = 75});
  WriteTitle(R"(<background type="video" value="sea.avi"/>)");
  ASSERT_EQ(Render(), S_OK);
  EXPECT_EQ(Background().stop, 30'000'000);
  EXPECT_EQ(Background().mediaStop, 30'000'000);
}

// Not in preview and at 24 to 26 frames a second, a background video named
// with "_30" is replaced by its "_25" twin when that exists.
TEST_F(TextTest, TwentyFiveFrameVideosReplaceThirtyFrameOnes) {
  // Only "sea" has a "_25" twin, and in that twin every "_30" in the name is replaced. "sky_30"
  // has no twin and stays as it is.
  testing_support::WriteRawAvi(StylePath("sea_30_30.avi"), {});
  testing_support::WriteRawAvi(StylePath("sea_25_25.avi"), {});
  testing_support::WriteRawAvi(StylePath("sky_30.avi"), {});
  struct Case {
    float frameRate;
    LONG preview;
    const char* video;
    const char* want;
  };
  const Case cases[] = {
      {25, 0, "sea_30_30.avi", "sea_25_25.avi"}, {24, 0, "sea_30_30.avi", "sea_25_25.avi"},
      {26, 0, "sea_30_30.avi", "sea_25_25.avi"}, {30, 0, "sea_30_30.avi", "sea_30_30.avi"},
      {23.9f, 0, "sea_30_30.avi", "sea_30_30.avi"}, {25, 1, "sea_30_30.avi", "sea_30_30.avi"},
      {25, 0, "sky_30.avi", "sky_30.avi"},
  };
  // kUserVideo makes the host's video, set in each case, the background.
  ASSERT_EQ(text->SetParamType(kTitle | text_type::kUserVideo), S_OK);
  for (const Case& c : cases) {
    // The result is not checked. Only the stored rate matters to the render that follows.
    text->SetTimelineFormat(VideoFormat(c.frameRate), kAudioFormat);
    ASSERT_EQ(text->SetVideo(CComBSTR(platform::Utf8ToWide(c.video))), S_OK);
    ASSERT_EQ(Render(c.preview), S_OK);
    EXPECT_EQ(Narrow(Background().mediaName), Folder() + c.want) << c.frameRate << " fps, preview " << c.preview;
  }
}

TEST_F(TextTest, TheSoundUnlessSoundEffectsAreSwitchedOff) {
  testing_support::WriteWav(StylePath("hum.wav"), {});
  // The credits are 5 s long. The sound fades in over 0.5 s and out from 5 − 1 = 4 s.
  WriteCredits(R"(<durations total="5"/><audioclip value="hum.wav" gaindb="-10" fadein="0.5" fadeout="1"/>)");
  ASSERT_EQ(text->SetParamType(kCredits), S_OK);
  ASSERT_EQ(Render(), S_OK);
  const std::string audio = xtl.substr(xtl.find("<group type=\"audio\""));
  // The clip's envelope: up to the gain (-10 dB) over the fade-in, down from
  // T less the fade-out.
  EXPECT_EQ(audio, R"(<group type="audio" samplingrate="44100" framerate="25" previewmode="0" buffering="30">
    <composite>
      <track>
        <effect start="0" stop="5" clsid="{036A9790-C153-11D2-9EF7-006008039E37}">
          <param name="Vol" value="0">
            <linear time="0.5" value="0.10000000149011612"/>
            <at time="4" value="0.10000000149011612"/>
            <linear time="5" value="0"/>
            <at time="6" value="0"/>
          </param>
        </effect>
        <clip start="0" stop="5" src=")" + Folder() + R"(hum.wav" mstart="0" mstop="5"/>
      </track>
    </composite>
  </group>
</timeline>
)");

  // The switch is read at every render.
  platform::registry::ScopedKey key;
  // The switch goes into the fixture's private registry. The object does not have to be remade
  // because it reads the value at every render.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\zoral Technologies\\030625\\STY040419", 0, nullptr, 0,
                            KEY_WRITE, nullptr, key.out(), nullptr),
            ERROR_SUCCESS);
  const DWORD one = 1;
  ASSERT_EQ(RegSetValueExA(key, "SoundEffectsDisable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
            ERROR_SUCCESS);
  ASSERT_EQ(Render(), S_OK);
  EXPECT_EQ(xtl.find("<group type=\"audio\""), std::string::npos) << xtl;

  const DWORD zero = 0;
  ASSERT_EQ(RegSetValueExA(key, "SoundEffectsDisable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), 4),
            ERROR_SUCCESS);
  // The switch is off again, but the file is gone, so the sound is left out rather than the render
  // failing.
  std::filesystem::remove(StylePath("hum.wav"));
  ASSERT_EQ(Render(), S_OK);
  EXPECT_EQ(xtl.find("<group type=\"audio\""), std::string::npos) << "a missing sound is skipped";
}

TEST_F(TextTest, AutoResizeOnlyWhenTheTextTransformOffersIt) {
  ASSERT_EQ(text->SetParamType(kTitle), S_OK);
  ASSERT_EQ(Render(), S_OK);
  // Without a registered transform, nothing can be checked for the property, so none is written.
  EXPECT_EQ(Values(TextEffect(), u"AutoResize"), "<none>") << "no text transform registered";
  {
    // A fake transform that offers AutoResize gets the property written as 0. The fake is
    // registered only until the end of this block.
    platform::com::testing::FakeDispatchClass transform(destl::outside::TextRenderer::kClsid, {u"AutoResize"});
    ASSERT_EQ(Render(), S_OK);
    EXPECT_EQ(Values(TextEffect(), u"AutoResize"), "0=0");
    // The object checks the transform by creating it and then releases it, so no instance stays
    // alive.
    EXPECT_EQ(transform.Alive(), 0);
  }
  // This transform offers only TextString, so AutoResize is left out again.
  platform::com::testing::FakeDispatchClass older(destl::outside::TextRenderer::kClsid, {u"TextString"});
  ASSERT_EQ(Render(), S_OK);
  EXPECT_EQ(Values(TextEffect(), u"AutoResize"), "<none>");
}

TEST_F(TextTest, ResultsOfRenderText) {
  testing_support::WriteRawAvi(StylePath("sea.avi"), {});
  struct Case {
    const char* what;
    DWORD bits;
    const char* file;  // the title's body
    bool timelinePointer;
    HRESULT want;
  };
  const Case cases[] = {
      {"an empty text", text_type::kUserText, "", true, S_FALSE},
      {"an empty text before an unknown length", text_type::kUserText, R"(<durations total="-1"/>)", false, S_FALSE},
      {"a video without a length", 0, R"(<background type="video" value="gone.avi"/>)", true, E_FAIL},
      {"an animation without a length", 0, R"(<foreground type="moo" value="gone.moo"/>)", true, E_FAIL},
      {"a total of 0", 0, R"(<durations total="0"/>)", true, E_FAIL},
      {"a total below 0", 0, R"(<durations total="-3"/>)", true, E_FAIL},
      {"a total beyond the float range", 0, R"(<durations total="1e999"/>)", true, E_FAIL},
      {"a total beyond the timeline's clock", 0, R"(<durations total="14347467612885206812"/>)", true, E_FAIL},
      {"a total that is no number", 0, R"(<durations total="nan"/>)", true, E_FAIL},
      {"an unknown length before a missing pointer", 0, R"(<durations total="0"/>)", false, E_FAIL},
      {"a missing pointer", 0, "", false, E_POINTER},
      {"a good title", 0, "", true, S_OK},
  };
  for (const Case& c : cases) {
    WriteTitle(c.file);
    ASSERT_EQ(text->SetParamType(kTitle | c.bits), S_OK);
    IAMTimeline* timeline = nullptr;
    EXPECT_EQ(text->RenderText(c.timelinePointer ? &timeline : nullptr, 0), c.want) << c.what;
    // A timeline is handed back only on S_OK. Every other result leaves the pointer null.
    EXPECT_EQ(timeline != nullptr, c.want == S_OK) << c.what;
    if (timeline) timeline->Release();
    const destl::TimeLine* model = object->Timeline();
    ASSERT_NE(model, nullptr);
    // The in-memory composition is built on S_OK and also when only the pointer is missing. Every
    // other case leaves it empty.
    EXPECT_EQ(model->VideoCompositions().size(), c.want == S_OK || c.want == E_POINTER ? 1u : 0u)
        << c.what << ": the in-memory timeline";
  }

  // No editing timeline could be created.
  WriteTitle("");
  // The failure targets the creation of that class only, here the editing timeline, so building
  // the in-memory timeline still works.
  platform::fault::FailNext("CoCreateInstance", E_OUTOFMEMORY, "{78530B75-61F9-11D2-8CAD-00A024580902}");
  IAMTimeline* timeline = nullptr;
  EXPECT_EQ(text->RenderText(&timeline, 0), E_FAIL);
  EXPECT_EQ(timeline, nullptr);
  // ConstructText is called only to check that it returns S_OK; the rendering in this test all
  // goes through RenderText.
  EXPECT_EQ(text->ConstructText(), S_OK);
}

TEST_F(TextTest, APlainAndAScrambledFileGiveTheSameTitle) {
  // The style sets a length of 3 s, so the plain render must show stop="3" before it is compared
  // with the scrambled one.
  const std::string style = TextStyle(R"(<durations total="3"/><background type="color" red="0" green="64"/>
      <text><font value="-20,0,0,0,400,0,0,0,0,3,2,1,34,Serif"/><anim type="fadein"/></text>)");
  ASSERT_EQ(text->SetParamType(kTitle), S_OK);
  WriteStyleFile(std::string(kBase) + "_Title.xml", style);
  ASSERT_EQ(Render(), S_OK);
  const std::string plain = xtl;
  EXPECT_NE(plain.find(R"(stop="3")"), std::string::npos) << plain;
  WriteStyleFile(std::string(kBase) + "_Title.xml", xml_testing::Scrambled(style));
  // The object is remade so the record left by the plain file cannot hide what the scrambled file
  // would give.
  Remake();
  ASSERT_EQ(text->SetParamType(kTitle), S_OK);
  ASSERT_EQ(Render(), S_OK);
  // The two whole documents must match exactly. This also shows that the scrambled file was read,
  // since its 3 s length reached the output.
  EXPECT_EQ(xtl, plain);
}

// Every build reads the file again into the record, which keeps what a later
// file does not mention; effect elements serve the next render only.
TEST_F(TextTest, RecordsAccumulateAndKeptElementsServeOneRender) {
  ASSERT_EQ(text->SetParamType(kTitle), S_OK);
  // Outline and Shade are written as given; Shade is written as a float.
  WriteTitle(R"(<background type="fx"><Gray/></background><foreground type="fx"><Zoom/></foreground>
      <text><color red="0"/><param name="Outline" value="2"/><param name="Shade" type="float" value="0.5"/></text>)");
  ASSERT_EQ(Render(), S_OK);
  EXPECT_EQ(Layers(), "colour -16777216 | image EffectType:0=3 | text | image EffectType:0=6");
  EXPECT_EQ(Values(TextEffect(), u"Outline"), "0=2");
  EXPECT_EQ(Values(TextEffect(), u"Shade"), "0=0.5");
  // A second render with the same file gives the same layers, because every build reads the file
  // again.
  ASSERT_EQ(Render(), S_OK);
  EXPECT_EQ(Layers(), "colour -16777216 | image EffectType:0=3 | text | image EffectType:0=6") << "read again";

  WriteTitle(R"(<durations total="3"/>)");
  ASSERT_EQ(Render(), S_OK);
  // The background type stays fx from the earlier file, but the effect elements have been used up,
  // so only the colour and the text remain.
  EXPECT_EQ(Layers(), "colour -16777216 | text") << "still an effect background, with nothing kept";
  // The earlier file set only red to 0, leaving the white default's green and blue: 0x00FFFF,
  // which is 65535. The new file does not mention colour, so that value stays.
  EXPECT_EQ(Values(TextEffect(), u"TextColor"), "0=65535") << "the earlier file's colour";
  EXPECT_EQ(Values(TextEffect(), u"Outline"), "<none>");
  // The new total of 3 s gives a stop of 30,000,000.
  EXPECT_EQ(TextEffect().stop, 30'000'000);

  // A build for GetFont keeps the elements, and the render after it uses them once.
  WriteTitle(R"(<foreground type="fx"><Flash/></foreground>)");
  CComBSTR font;
  // GetFont builds without rendering. The Flash element it keeps stays for the next render, even
  // though the file is emptied before that render.
  ASSERT_EQ(text->GetFont(&font), S_OK);
  WriteTitle("");
  ASSERT_EQ(Render(), S_OK);
  EXPECT_EQ(Layers(), "colour -16777216 | text | image EffectType:0=0");
  // The kept element was used by the previous render, so this one has only the colour and the
  // text.
  ASSERT_EQ(Render(), S_OK);
  EXPECT_EQ(Layers(), "colour -16777216 | text");
}

// A text-style file that cannot be read makes the title without it.
TEST_F(TextTest, AFailingCallWhileReadingTheFileLeavesTheDefaults) {
  // The file is scrambled so that reading it goes through the temporary-file steps that some of
  // the cases make fail.
  WriteStyleFile(std::string(kBase) + "_Title.xml", xml_testing::Scrambled(TextStyle(R"(<durations total="3"/>)")));
  struct Case {
    const char* call;
    std::int32_t code;
    const char* subject;
  };
  const Case cases[] = {
      {"CoCreateInstance", E_OUTOFMEMORY, "{2933BF90-7B36-11D2-B20E-00C04F983E60}"},
      {"IXMLDOMDocument::put_async", E_FAIL, ""},
      {"IXMLDOMDocument::put_validateOnParse", E_FAIL, ""},
      {"IXMLDOMDocument::put_resolveExternals", E_FAIL, ""},
      {"IXMLDOMDocument::load", E_ACCESSDENIED, ""},
      {"GetTempPathA", ERROR_PATH_NOT_FOUND, ""},
      {"GetTempFileNameA", ERROR_DISK_FULL, ""},
      {"CreateFileA", ERROR_ACCESS_DENIED, ""},
      {"WriteFile", ERROR_DISK_FULL, ""},
  };
  ASSERT_EQ(text->SetParamType(kTitle), S_OK);
  for (const Case& c : cases) {
    // The object is remade for every case, so the record from the previous case's successful read
    // cannot hide a failed read.
    Remake();
    ASSERT_EQ(text->SetParamType(kTitle), S_OK);
    // The injected failure stays in place until Reset, so every attempt at that call fails during
    // the render.
    platform::fault::Inject({.call = c.call, .code = c.code, .count = -1, .subject = c.subject});
    EXPECT_EQ(Render(), S_OK) << c.call;
    // The file could not be read, so the title keeps the default 4.5 s instead of the file's 3 s.
    EXPECT_EQ(TextEffect().stop, 45'000'000) << c.call;
    // No temporary copy is left behind, whichever step failed.
    EXPECT_EQ(temp.Names(), std::vector<std::string>{}) << c.call;
    platform::fault::Reset();
    // After Reset, the same object reads the file and takes its 3 s. The failed read has not
    // stopped later builds from reading it.
    ASSERT_EQ(Render(), S_OK) << c.call;
    EXPECT_EQ(TextEffect().stop, 30'000'000) << c.call << " no longer fails";
  }
}

}  // namespace
