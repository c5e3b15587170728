/*
 * Builds timelines through the editing services' COM interfaces and checks what comes back: the
 * exact XTL text from WriteXtl, and the plain values from ReadTimeline. Local helpers build a
 * video media type, numeric VARIANTs and property setters. Each test compares whole expected texts
 * or structures, so any change in the writer's element order, time or number formatting, or
 * escaping shows up here. The overlap test pins down the start order of a track's sources and how
 * overlaps are indexed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/des/Xtl.h"
#include "platform/des/testing/DesFixture.h"

namespace platform::des {
namespace {

using namespace testing;

class Timeline : public DesFixture {};

// A media type built as the system builds its video format.
AM_MEDIA_TYPE VideoType(LONG width, LONG height, WORD bits) {
  AM_MEDIA_TYPE mt{};
  mt.majortype = MEDIATYPE_Video;
  mt.subtype = MEDIASUBTYPE_RGB24;
  mt.bFixedSizeSamples = TRUE;
  mt.formattype = FORMAT_VideoInfo;
  mt.cbFormat = sizeof(VIDEOINFOHEADER);
  // The format block is task memory so that FreeMediaType can release it once SetMediaType has
  // taken its deep copy.
  mt.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(mt.cbFormat));
  VIDEOINFOHEADER vih{};
  vih.rcSource = vih.rcTarget = RECT{0, 0, width, height};
  // 400000 units of 100 ns is 0.04 s, one frame at 25 frames per second.
  vih.AvgTimePerFrame = 400000;
  // 40 is the size of BITMAPINFOHEADER. Width, height and bit count are what the writer reports as
  // width, height and bitdepth.
  vih.bmiHeader = BITMAPINFOHEADER{40, width, height, 1, bits, BI_RGB, 0, 0, 0, 0, 0};
  std::memcpy(mt.pbFormat, &vih, sizeof vih);
  return mt;
}

// A numeric VARIANT of type VT_I4, VT_R4 or VT_R8.
VARIANT Number(VARTYPE vt, double v) {
  VARIANT var{};
  var.vt = vt;
  // Only the member that matches vt is set. Any other vt leaves the VARIANT zeroed with that type,
  // and VT_I4 truncates v toward zero.
  if (vt == VT_I4) var.lVal = static_cast<LONG>(v);
  if (vt == VT_R4) var.fltVal = static_cast<float>(v);
  if (vt == VT_R8) var.dblVal = v;
  return var;
}
VARIANT Int(LONG v) { return Number(VT_I4, v); }
VARIANT Float(float v) { return Number(VT_R4, v); }
VARIANT Double(double v) { return Number(VT_R8, v); }

// Gives `node` a property setter holding one property per entry.
struct Prop {
  std::u16string name;
  std::vector<DEXTER_VALUE> values;
};
// Each Prop becomes one AddProp with dispID 0. AddProp copies the name and the values, so the
// local BSTR and vector may go away right after. The values are copied into a vector because
// AddProp takes a non-const pointer.
void SetProperties(IAMTimelineObj* node, std::initializer_list<Prop> props) {
  ComPtr<IPropertySetter> setter;
  ASSERT_EQ(CoCreateInstance(CLSID_PropertySetter, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(setter.put())), S_OK);
  for (const auto& prop : props) {
    ATL::CComBSTR name(prop.name);
    std::vector<DEXTER_VALUE> values = prop.values;
    ASSERT_EQ(setter->AddProp(DEXTER_PARAM{name, 0, static_cast<LONG>(values.size())}, values.data()), S_OK);
  }
  ASSERT_EQ(node->SetPropertySetter(setter.get()), S_OK);
}

// The time is relative to the node's start. The default is a jump; DEXTERF_INTERPOLATE makes a
// ramp from the previous value.
DEXTER_VALUE At(REFERENCE_TIME time, VARIANT v, DWORD interp = DEXTERF_JUMP) { return DEXTER_VALUE{v, time, interp}; }

TEST_F(Timeline, WritesTheTreeAsXtl) {
  // A video group with one composition of two tracks in an A/B layout.
  auto video = Node(TIMELINE_MAJOR_TYPE_GROUP);
  auto videoGroup = QueryAs<IAMTimelineGroup>(video.get());
  AM_MEDIA_TYPE videoType = VideoType(320, 240, 24);
  ASSERT_EQ(videoGroup->SetMediaType(&videoType), S_OK);
  // SetMediaType keeps a deep copy, so the local format block is freed here.
  FreeMediaType(videoType);
  ASSERT_EQ(videoGroup->SetPreviewMode(FALSE), S_OK);
  ASSERT_EQ(videoGroup->SetOutputFPS(25.0), S_OK);
  // The default rate becomes the timeline element's framerate; the group's own framerate comes
  // from SetOutputFPS.
  ASSERT_EQ(timeline->SetDefaultFPS(25.0), S_OK);
  ASSERT_EQ(timeline->AddGroup(video.get()), S_OK);

  auto composition = Layer(video.get(), TIMELINE_MAJOR_TYPE_COMPOSITE);
  ASSERT_EQ(composition->SetUserID(7), S_OK);
  auto trackA = Layer(composition.get(), TIMELINE_MAJOR_TYPE_TRACK);
  auto shot = Source(trackA.get(), 0, 5 * kSecond, u"C:\\media\\a.avi");
  ASSERT_EQ(QueryAs<IAMTimelineSrc>(shot.get())->SetMediaTimes(0, 5 * kSecond), S_OK);
  // A generated source: it has no media name, so its clip has no src attribute and media times 0
  // to 0, and its clsid is the subobject GUID. The colour integer is written in decimal.
  auto colour = Node(TIMELINE_MAJOR_TYPE_SOURCE, 5 * kSecond, 6 * kSecond);
  ASSERT_EQ(colour->SetSubObjectGUID(CLSID_ColorSource), S_OK);
  SetProperties(colour.get(), {{u"Color", {At(0, Int(0xFF8000))}}});
  ASSERT_EQ(QueryAs<IAMTimelineTrack>(trackA.get())->SrcAdd(colour.get()), S_OK);

  auto slowMotion = Node(TIMELINE_MAJOR_TYPE_EFFECT, 0, 5 * kSecond);
  // Lower-case hex digits are accepted here and written back in upper case, as the expected text
  // shows.
  ASSERT_EQ(slowMotion->SetSubObjectGUIDB(ATL::CComBSTR(u"{AA478751-468A-41ab-9D97-263B6580FE8C}")), S_OK);
  SetProperties(slowMotion.get(), {{u"EffectType", {At(0, Int(17))}}, {u"SloMoFactor", {At(0, Double(2.0))}}});
  // Priority 10000 is past the count and appends. The picture effect below is inserted at priority
  // 0 and goes before it, so the output lists the picture effect first.
  ASSERT_EQ(QueryAs<IAMTimelineEffectable>(trackA.get())->EffectInsBefore(slowMotion.get(), 10000), S_OK);
  auto picture = Node(TIMELINE_MAJOR_TYPE_EFFECT, 0, 5 * kSecond);
  ASSERT_EQ(picture->SetSubObjectGUIDB(ATL::CComBSTR(u"{986644D1-6A97-4C23-8BA7-CD67B11463E1}")), S_OK);
  VARIANT file{};
  file.vt = VT_BSTR;
  file.bstrVal = SysAllocString(u"p&q.jpg");
  // The ampersand comes out as &amp;. The float is written as the shortest float text, 1.3333334,
  // not the digits of its widened double.
  SetProperties(picture.get(), {{u"PictureFile", {At(0, file)}}, {u"AspectRatio", {At(0, Float(1.3333334f))}}});
  VariantClear(&file);
  ASSERT_EQ(QueryAs<IAMTimelineEffectable>(trackA.get())->EffectInsBefore(picture.get(), 0), S_OK);

  auto trackB = Layer(composition.get(), TIMELINE_MAJOR_TYPE_TRACK);
  auto second = Source(trackB.get(), 4 * kSecond, 9 * kSecond, u"b.avi");
  // These are seconds: the clip gets mstart 1 and mstop 6.
  ASSERT_EQ(QueryAs<IAMTimelineSrc>(second.get())->SetMediaTimes2(1.0, 6.0), S_OK);
  // Inserted first and timed afterwards, as the writers do.
  auto fade = Node(TIMELINE_MAJOR_TYPE_TRANSITION);
  // TransAdd runs while the transition still has no span; its times are set afterwards.
  ASSERT_EQ(QueryAs<IAMTimelineTransable>(trackB.get())->TransAdd(fade.get()), S_OK);
  ASSERT_EQ(QueryAs<IAMTimelineTrans>(fade.get())->SetSwapInputs(TRUE), S_OK);
  ASSERT_EQ(fade->SetStartStop2(4.0, 5.0), S_OK);
  ASSERT_EQ(fade->SetSubObjectGUIDB(ATL::CComBSTR(u"{16B280C5-EE70-11D1-9066-00C04FD9189D}")), S_OK);
  // The first value, a jump at 0, becomes the param's value attribute; the ramp at half a second
  // becomes a linear child at time 0.5.
  SetProperties(fade.get(), {{u"Progress", {At(0, Float(0)), At(kSecond / 2, Float(1), DEXTERF_INTERPOLATE)}}});

  // An audio group whose media type is the major type alone, with a volume envelope.
  auto audio = Group(MEDIATYPE_Audio);
  // The audio group has no format block, so its group element carries no samplingrate.
  ASSERT_EQ(QueryAs<IAMTimelineGroup>(audio.get())->SetPreviewMode(FALSE), S_OK);
  ASSERT_EQ(QueryAs<IAMTimelineGroup>(audio.get())->SetOutputFPS(25.0), S_OK);
  auto music = Layer(Layer(audio.get(), TIMELINE_MAJOR_TYPE_COMPOSITE).get(), TIMELINE_MAJOR_TYPE_TRACK);
  auto section = Source(music.get(), 0, 30 * kSecond, u"music.wav");
  ASSERT_EQ(QueryAs<IAMTimelineSrc>(section.get())->SetMediaTimes(0, 30 * kSecond), S_OK);
  auto mixer = Node(TIMELINE_MAJOR_TYPE_EFFECT, 0, 30 * kSecond);
  ASSERT_EQ(mixer->SetSubObjectGUID(CLSID_AudMixer), S_OK);
  // Only the first value, a jump at time 0, goes into the value attribute. The other four keep
  // their order as linear and at children, including the one at 31 s, past the effect's 30 s stop.
  SetProperties(mixer.get(), {{u"Vol",
                               {At(0, Double(0)), At(2 * kSecond, Double(1), DEXTERF_INTERPOLATE),
                                At(28 * kSecond, Double(1)), At(30 * kSecond, Double(0), DEXTERF_INTERPOLATE),
                                At(31 * kSecond, Double(0))}}});
  // -1 appends.
  ASSERT_EQ(QueryAs<IAMTimelineEffectable>(music.get())->EffectInsBefore(mixer.get(), -1), S_OK);

  // Compositions and tracks with no span of their own carry no start or stop. Inside each track,
  // effects come before transitions and clips, and clips are in start order.
  EXPECT_EQ(WriteXtl(timeline.get()), R"(<timeline framerate="25">
  <group type="video" width="320" height="240" bitdepth="24" framerate="25" previewmode="0" buffering="30">
    <composite userid="7">
      <track>
        <effect start="0" stop="5" clsid="{986644D1-6A97-4C23-8BA7-CD67B11463E1}">
          <param name="PictureFile" value="p&amp;q.jpg"/>
          <param name="AspectRatio" value="1.3333334"/>
        </effect>
        <effect start="0" stop="5" clsid="{AA478751-468A-41AB-9D97-263B6580FE8C}">
          <param name="EffectType" value="17"/>
          <param name="SloMoFactor" value="2"/>
        </effect>
        <clip start="0" stop="5" src="C:\media\a.avi" mstart="0" mstop="5"/>
        <clip start="5" stop="6" mstart="0" mstop="0" clsid="{0CFDD070-581A-11D2-9EE6-006008039E37}">
          <param name="Color" value="16744448"/>
        </clip>
      </track>
      <track>
        <transition start="4" stop="5" clsid="{16B280C5-EE70-11D1-9066-00C04FD9189D}" swapinputs="1">
          <param name="Progress" value="0">
            <linear time="0.5" value="1"/>
          </param>
        </transition>
        <clip start="4" stop="9" src="b.avi" mstart="1" mstop="6"/>
      </track>
    </composite>
  </group>
  <group type="audio" framerate="25" previewmode="0" buffering="30">
    <composite>
      <track>
        <effect start="0" stop="30" clsid="{036A9790-C153-11D2-9EF7-006008039E37}">
          <param name="Vol" value="0">
            <linear time="2" value="1"/>
            <at time="28" value="1"/>
            <linear time="30" value="0"/>
            <at time="31" value="0"/>
          </param>
        </effect>
        <clip start="0" stop="30" src="music.wav" mstart="0" mstop="30"/>
      </track>
    </composite>
  </group>
</timeline>
)");
}

TEST_F(Timeline, XtlKeepsLineBreaksInTexts) {
  auto track = Layer(Group().get(), TIMELINE_MAJOR_TYPE_TRACK);
  auto title = Source(track.get(), 0, kSecond, u"tab\there.avi");
  VARIANT text{};
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(u"my zoral\r\nstyled <by> \"zoral\"");
  SetProperties(title.get(), {{u"Text", {At(0, text)}}});
  VariantClear(&text);
  const std::string xtl = WriteXtl(timeline.get());
  // The tab in the media name is kept as a character reference; the CR LF and the markup
  // characters in the property text are escaped as references too.
  EXPECT_NE(xtl.find(R"(src="tab&#9;here.avi")"), std::string::npos) << xtl;
  EXPECT_NE(xtl.find(R"(<param name="Text" value="my zoral&#13;&#10;styled &lt;by&gt; &quot;zoral&quot;"/>)"),
            std::string::npos)
      << xtl;
}

TEST_F(Timeline, RecordsSourcesThatOverlapOnOneTrack) {
  auto group = Group();
  auto outer = Layer(group.get(), TIMELINE_MAJOR_TYPE_TRACK);
  auto nested = Layer(Layer(group.get(), TIMELINE_MAJOR_TYPE_COMPOSITE).get(), TIMELINE_MAJOR_TYPE_TRACK);
  // Touching sources do not overlap; a source added later but starting earlier is kept in start order.
  Source(outer.get(), 0, 5 * kSecond);
  Source(outer.get(), 5 * kSecond, 8 * kSecond);
  Source(nested.get(), 4 * kSecond, 9 * kSecond, u"late.avi");
  Source(nested.get(), 0, 5 * kSecond, u"early.avi");
  // This one starts exactly where late.avi stops, so it adds no overlap.
  Source(nested.get(), 9 * kSecond, 10 * kSecond);

  TimelineView view = ReadTimeline(timeline.get());
  // layers[1] is the composition, the group's second layer; its only layer is the nested track.
  const NodeView& track = view.groups[0].layers[1].layers[0];
  ASSERT_EQ(track.sources.size(), 3u);
  // early.avi was added last but starts first, so it is index 0 and late.avi is index 1. They
  // share 4 s to 5 s.
  EXPECT_EQ(track.sources[0].mediaName, u"early.avi");
  ASSERT_EQ(track.overlaps.size(), 1u);
  EXPECT_EQ(track.overlaps[0].first, 0u);
  EXPECT_EQ(track.overlaps[0].second, 1u);
  EXPECT_EQ(track.overlaps[0].start, 4 * kSecond);
  EXPECT_EQ(track.overlaps[0].stop, 5 * kSecond);
  // The outer track's sources only touch at 5 s.
  EXPECT_TRUE(view.groups[0].layers[0].overlaps.empty());
  // AllOverlaps finds the nested track's single overlap when it searches the whole view.
  EXPECT_EQ(AllOverlaps(view).size(), 1u);
}

TEST_F(Timeline, ReadsBackGroupSettingsAndTypedPropertyValues) {
  auto group = Group();
  auto settings = QueryAs<IAMTimelineGroup>(group.get());
  ASSERT_EQ(settings->SetPreviewMode(TRUE), S_OK);
  // 300 and 12 fps differ from NodeFields' initial values of 30 and 15, so the read-back shows the
  // settings and not the defaults.
  ASSERT_EQ(settings->SetOutputBuffering(300), S_OK);
  ASSERT_EQ(settings->SetOutputFPS(12.0), S_OK);
  ASSERT_EQ(timeline->SetDefaultFPS(12.0), S_OK);
  auto track = Layer(group.get(), TIMELINE_MAJOR_TYPE_TRACK);
  auto source = Source(track.get(), 0, kSecond);
  ASSERT_EQ(source->SetUserID(5), S_OK);
  VARIANT text{};
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(u"PLUS");
  SetProperties(source.get(), {{u"Progress", {At(0, Float(0.5f)), At(kSecond, Double(1), DEXTERF_INTERPOLATE)}},
                               {u"irisStyle", {At(0, text)}}});
  VariantClear(&text);

  TimelineView view = ReadTimeline(timeline.get());
  EXPECT_EQ(view.defaultFps, 12.0);
  ASSERT_EQ(view.groups.size(), 1u);
  const NodeView& g = view.groups[0];
  EXPECT_TRUE(g.previewMode);
  EXPECT_EQ(g.outputBuffering, 300);
  EXPECT_EQ(g.outputFps, 12.0);
  // Group() with no type gives a video group here.
  EXPECT_EQ(g.mediaType.get().majortype, MEDIATYPE_Video);
  const NodeView& clip = g.layers[0].sources[0];
  EXPECT_EQ(clip.userId, 5);
  ASSERT_TRUE(clip.hasPropertySetter);
  // The VT_R4 0.5 reads back widened into real with its type kept. The VT_R8 ramp at one second
  // has interpolate set, and the text lands in text. Unused members keep their initial values, and
  // operator== compares them too.
  const std::vector<Property> expected = {
      {u"Progress", 0, {{VT_R4, 0, 0.5, u"", 0, false}, {VT_R8, 0, 1.0, u"", kSecond, true}}},
      {u"irisStyle", 0, {{VT_BSTR, 0, 0, u"PLUS", 0, false}}},
  };
  EXPECT_EQ(clip.properties, expected);

  // A null timeline is not one of this layer's objects, so ReadTimeline throws instead of
  // returning an empty view.
  EXPECT_THROW(ReadTimeline(nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace platform::des
