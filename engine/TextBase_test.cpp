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
#include "timeline/OutsideTransforms.h"
#include "timeline/testing/XmlFixture.h"

namespace {

using platform::des::NodeView;
using platform::des::Property;

constexpr const char* kBase = "S00002_Playset2";
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr DWORD kTitle = text_type::kTitle;
constexpr DWORD kCredits = text_type::kCredits;

std::string Narrow(std::u16string_view wide) { return platform::WideToUtf8(std::u16string(wide)); }

// A text-style document with `body` inside its root.
std::string TextStyle(const std::string& body) { return kDeclaration + ("<textstyle>" + body + "</textstyle>"); }

ZR_VIDEO_FORMAT VideoFormat(float frameRate, DWORD width = 320, DWORD height = 240) {
  return ZR_VIDEO_FORMAT{0, frameRate, 24, width, height, 0, 1, 0, 0};
}
constexpr ZR_AUDIO_FORMAT kAudioFormat{44100, 2, 16};

// Every effect node at and below `node`, in the order written.
void CollectEffects(const NodeView& node, std::vector<const NodeView*>& out) {
  for (const NodeView& effect : node.effects) out.push_back(&effect);
  for (const NodeView& layer : node.layers) CollectEffects(layer, out);
  for (const NodeView& source : node.sources) CollectEffects(source, out);
}

// The last property of that name (a keyframe block after a plain value).
const Property* FindProperty(const NodeView& node, std::u16string_view name) {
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
  for (const auto& value : property->values) {
    char entry[64];
    if (value.vt == VT_BSTR)
      std::snprintf(entry, sizeof entry, "%g=", value.time / 1e7);
    else if (value.vt == VT_R4 || value.vt == VT_R8)
      std::snprintf(entry, sizeof entry, "%g=%g", value.time / 1e7, value.real);
    else
      std::snprintf(entry, sizeof entry, "%g=%lld", value.time / 1e7, static_cast<long long>(value.integer));
    if (!text.empty()) text += ' ';
    text += entry;
    if (value.vt == VT_BSTR) text += Narrow(value.text);
    if (value.interpolate) text += '~';
  }
  return text;
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    std::filesystem::create_directory(dir.path() / kBase);
    text = TestTextObject::Make(dir.str() + "/", kBase, &object);
  }
  void TearDown() override {
    text.Release();
    CoUninitialize();
    EXPECT_EQ(temp.Names(), std::vector<std::string>{}) << "no unscrambled copy is left";
  }

  // A new object (after the code page or the registered classes changed).
  void Remake() {
    text.Release();
    text = TestTextObject::Make(dir.str() + "/", kBase, &object);
  }

  // The style folder's Windows path, with its separator.
  std::string Folder() const { return dir.str() + "/" + kBase + "\\"; }
  // Writes a file of the style folder.
  void WriteStyleFile(const std::string& name, const std::string& bytes) const {
    dir.Write(std::string(kBase) + "/" + name, bytes);
  }
  std::filesystem::path StylePath(const std::string& name) const { return dir.path() / kBase / name; }
  void WriteTitle(const std::string& body) const { WriteStyleFile(std::string(kBase) + "_Title.xml", TextStyle(body)); }
  void WriteCredits(const std::string& body) const {
    WriteStyleFile(std::string(kBase) + "_Credits.xml", TextStyle(body));
  }

  // Renders and reads the written timeline back (nothing when none was written).
  HRESULT Render(LONG preview = 0) {
    CComPtr<IAMTimeline> timeline;
    const HRESULT hr = text->RenderText(&timeline, preview);
    view = timeline ? platform::des::ReadTimeline(timeline) : platform::des::TimelineView{};
    xtl = timeline ? platform::des::WriteXtl(timeline) : std::string();
    return hr;
  }
  // The written effects on the video track, in order.
  std::vector<const NodeView*> Effects() const {
    std::vector<const NodeView*> effects;
    if (!view.groups.empty()) CollectEffects(view.groups[0], effects);
    return effects;
  }
  // The written text effect.
  const NodeView& TextEffect() const {
    for (const NodeView* effect : Effects())
      if (effect->subObject == destl::outside::TextRenderer::kClsid) return *effect;
    static const NodeView none;
    ADD_FAILURE() << "no text effect in\n" << xtl;
    return none;
  }
  // The video track's one source.
  const NodeView& Background() const {
    static const NodeView none;
    if (view.groups.empty() || view.groups[0].layers.empty() || view.groups[0].layers[0].layers.empty() ||
        view.groups[0].layers[0].layers[0].sources.empty()) {
      ADD_FAILURE() << "no background in\n" << xtl;
      return none;
    }
    return view.groups[0].layers[0].layers[0].sources[0];
  }
  std::string TextString() const { return Values(TextEffect(), u"TextString"); }

  testing_support::PrivateRegistry registry;
  testing_support::TempDir dir;  // the module's folder
  testing_support::TempDir temp;
  testing_support::ScopedEnv tmpdir{"TMPDIR", temp.str()};
  platform::fault::Scope faults;
  CComPtr<IZRText2> text;
  TestTextObject* object = nullptr;
  platform::des::TimelineView view;
  std::string xtl;
};

// A title with nothing set and no text-style file: the built-in defaults over
// a black background, at the formats the host gave before the first render.
TEST_F(TextTest, RendersTheBuiltInTitle) {
  ASSERT_EQ(text->SetParamType(kTitle), S_OK);
  EXPECT_EQ(text->SetTimelineFormat(VideoFormat(25), kAudioFormat), E_POINTER) << "no timeline yet";
  ASSERT_EQ(Render(), S_OK);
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
  EXPECT_EQ(object->Timeline()->Video().FrameRate(), 30);
  ASSERT_EQ(Render(), S_OK);
  EXPECT_NE(xtl.find(R"(<group type="video" width="640" height="480" bitdepth="24" framerate="30")"),
            std::string::npos)
      << xtl;
}

TEST_F(TextTest, WithoutFormatsTheTimelineKeepsItsDefaults) {
  ASSERT_EQ(text->SetParamType(0), S_OK);
  ASSERT_EQ(Render(), S_OK);
  std::string defaults;
  {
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
  EXPECT_EQ(xtl.substr(0, xtl.find("<composite>")), defaults.substr(0, defaults.find("<composite>")));
}

TEST_F(TextTest, DurationFollowsTheTypeBits) {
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
  EXPECT_FLOAT_EQ(length, 6.0f) << "not read yet";
  CComBSTR font;
  ASSERT_EQ(text->GetFont(&font), S_OK);
  ASSERT_EQ(text->GetDuration(&length), S_OK);
  EXPECT_FLOAT_EQ(length, 8.5f);

  // Negative lengths cannot be reported.
  ASSERT_EQ(text->SetParamType(text_type::kUserDurations), S_OK);
  for (ZR_TEXT_DURATION bad : {ZR_TEXT_DURATION{0, -1, 0, 0, 0, 0, 0, 0, 0}, ZR_TEXT_DURATION{0, 5, 0, 0, -1, 0, 0, 0, 0}}) {
    text->SetTextDurations(bad);
    EXPECT_EQ(text->GetDuration(&length), E_FAIL);
  }
}

TEST_F(TextTest, TypeBitsOutsideTheNineAreRefused) {
  DWORD bits = 0;
  ASSERT_EQ(text->GetParamType(&bits), S_OK);
  EXPECT_EQ(bits, 1u) << "the user's text, from the start";
  ASSERT_EQ(text->SetParamType(0x137111), S_OK);
  EXPECT_EQ(text->SetParamType(0x200000), E_INVALIDARG);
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
    WriteTitle(std::string("<text>") + c.text + "</text>");
    ASSERT_EQ(Render(), S_OK) << c.what;
    EXPECT_EQ(Values(TextEffect(), u"TextFade"), c.want) << c.what;
  }
}

TEST_F(TextTest, TheTypewriterTypesUntilTheFadeOutAndTheDissolve) {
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
  ASSERT_EQ(text->SetBkColor(0xFF204060), S_OK);
  WriteTitle(R"(<text><color red="255" green="128" blue="0"/><font value="-40,0,0,0,400,0,0,0,0,3,2,1,34,Arial"/>
      <anim type="fadein" duration="0"/><anim type="zoomin"/><anim type="zoomout"/><anim type="colorreverse"/></text>)");
  ASSERT_EQ(Render(), S_OK);
  const NodeView& effect = TextEffect();
  EXPECT_EQ(Values(effect, u"CharHeight"), "0=-1 0=-40~ 3=-40~ 4.5=-1~");
  EXPECT_EQ(Values(effect, u"BkgndMode"), "0=2");
  EXPECT_EQ(Values(effect, u"TextColorG"), "0=128 0=128~ 3=64~");
  EXPECT_EQ(Values(effect, u"BkgndColorB"), "0=96 0=96~ 3=0~");

  // A font that is no font zooms to height 0; a picture background is not
  // reversed by the transform.
  ASSERT_EQ(text->SetParamType(kTitle | text_type::kUserImage), S_OK);
  WriteTitle(R"(<text><font value="large"/><anim type="zoomout"/><anim type="colorreverse"/></text>)");
  ASSERT_EQ(Render(), S_OK);
  EXPECT_EQ(Values(TextEffect(), u"CharHeight"), "0=0 1.5=0~ 3=0~ 4.5=-1~");
  EXPECT_EQ(Values(TextEffect(), u"BkgndMode"), "<none>");
}

}  // namespace
