#include "timeline/XMLEffectSpecs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/com/testing/FakeDispatchClass.h"
#include "platform/des/Xtl.h"
#include "platform/registry/testing/PrivateRegistry.h"
#include "timeline/EffectClsids.h"
#include "timeline/OutsideTransforms.h"
#include "timeline/VideoEffect.h"
#include "timeline/testing/WriterFixture.h"
#include "timeline/testing/XmlFixture.h"

namespace {

using namespace destl::testing;
using destl::outside::ImageEffect;
using destl::outside::kCopyright;
using platform::com::testing::FakeDispatchClass;

// The class id Params builds its plain sets on; the element test spells it in both letter cases
// and expects it back as the node's sub-object.
constexpr CLSID kTransform = destl::clsids::kTransformAA478761;
// The folder the fixture's dictionary is made over: path-typed values and sound file names resolve
// under it, and a path with nothing after it is the folder itself.
constexpr char16_t kFolder[] = u"C:\\style\\";
const WriteOptions kFull{0, -1};

class XMLEffectSpecsTest : public WriterFixture, protected xml_testing::XmlScratch {
 protected:
  // The 720 x 576 output is what map="x", "y" and "xy" scale against, so it must be set before any
  // parameter is written.
  void SetUp() override {
    WriterFixture::SetUp();
    VideoOutput(720, 576);
  }

  // The parameters the children of `<e>` give a set that writes nothing else.
  std::vector<Property> Params(const std::string& children) {
    MPEffectParam param(kTransform, MPEffectParam::kPlainEffect);
    dictionary().ParseParams(Parse("<e>" + children + "</e>"), param);
    return Written(param);
  }
  // The set one element gives; empty for none.
  std::shared_ptr<MPEffectParam> Element(const std::string& xml) { return dictionary().ParseElement(Parse(xml)); }
  // What `param` writes on a node over 2 to 4 s of the 720 x 576 output.
  std::vector<Property> Written(const MPEffectParam& param, platform::des::NodeFields* fields = nullptr) {
    auto node = Node(TIMELINE_MAJOR_TYPE_EFFECT);
    // Start and stop are given in seconds, while the node fields read back in 100 ns units, so
    // this span reads as 20,000,000 to 40,000,000.
    EXPECT_EQ(node->SetStartStop2(2, 4), S_OK);
    // Applies a copy, so the caller's set is left as it was and a set written twice compares like
    // with like.
    MPEffectParam(param).ApplyWithOptions(timeline.get(), nullptr, node.get(), &kFull);
    auto view = platform::des::ReadNode(node.get());
    // The node's fields (sub-object, start, stop) are handed back only when the caller asks for
    // them.
    if (fields) *fields = view;
    return view.properties;
  }
  // Made on first use and kept for the rest of the test, so every lookup in one test shares one
  // dictionary over kFolder.
  XMLEffectSpecs& dictionary() {
    if (!specs_) specs_ = std::make_unique<XMLEffectSpecs>(kFolder);
    return *specs_;
  }

  testing_support::PrivateRegistry registry;  // no GPU module installed
  std::unique_ptr<XMLEffectSpecs> specs_;
};

// A property with the given name and values; the middle field is 0 in every expectation here.
Property Prop(std::u16string name, std::vector<PropertyValue> values) {
  return {std::move(name), 0, std::move(values)};
}

// The standard properties of a kind-0 or kind-1 set over 2 s.
const std::vector<Property> kStandard = {
    Prop(u"Copyright", {IntValue(kCopyright)}),
    Prop(u"Duration", {DoubleValue(2)}),
    Prop(u"Progress", {DoubleValue(0), DoubleValue(1, 20'000'000, true)}),
};

// The expected properties of a standard set: the three of kStandard first, then the set's own in
// the order given, matching the order Written reports.
std::vector<Property> Standard(std::vector<Property> own) {
  std::vector<Property> all = kStandard;
  all.insert(all.end(), own.begin(), own.end());
  return all;
}

// Whitespace around digits is allowed and a leading # marks hex, both long; one point with a digit
// on either side is double; signs, exponents, inner spaces, a second point or #, and blank text
// all fall to text.
TEST(InferValueType, NumbersAreLongOrDoubleAndAllElseText) {
  struct Case {
    const char* text;
    std::string_view want;
  };
  const Case cases[] = {
      {"42", "long"},   {" 42 \t", "long"}, {"#FF8000", "long"}, {"#ff", "long"},  {"0.5", "double"},
      {".5", "double"}, {"5. ", "double"},  {"-1", "text"},      {"+1", "text"},   {"1e5", "text"},
      {"4 2", "text"},  {"1.2.3", "text"},  {"#1.5", "text"},    {"12#", "text"},  {"#", "text"},
      {"", "text"},     {"  ", "text"},     {".", "text"},       {"#12#", "text"}, {"Red", "text"},
  };
  // The quoted text is printed on failure so leading and trailing whitespace show.
  for (const Case& c : cases) EXPECT_EQ(XMLEffectSpecs::InferValueType(c.text), c.want) << '"' << c.text << '"';
}

// With no type, the inferred type decides. A named constant is used under no type, long or an
// unknown type, stays text under text, and gives float 0 under float. "-1" is text unless typed
// long, since inference takes no signs. Element text after comments serves when there is no value
// attribute, ascii keeps the é entity as one character, path prefixes the folder, and an
// overflowing double becomes infinity.
TEST_F(XMLEffectSpecsTest, ValuesAreStoredByTheirTypeOrAsNamedConstants) {
  struct Case {
    const char* xml;
    PropertyValue want;
  };
  const Case cases[] = {
      {R"(<p name="V" value="Red"/>)", IntValue(0xFF0000)},
      {R"(<p name="V" value="Red" type="text"/>)", TextValue(u"Red")},
      {R"(<p name="V" value="Red" type="long"/>)", IntValue(0xFF0000)},
      {R"(<p name="V" value="Red" type="bogus"/>)", IntValue(0xFF0000)},
      {R"(<p name="V" value="Red" type="float"/>)", FloatValue(0)},
      {R"(<p name="V" value="Gray"/>)", IntValue(0x808080)},
      {R"(<p name="V" value="Grey"/>)", IntValue(3)},
      {R"(<p name="V" value="Acid0"/>)", IntValue(11)},
      {R"(<p name="V" value="#FF8000"/>)", IntValue(16744448)},
      {R"(<p name="V" value="-1"/>)", TextValue(u"-1")},
      {R"(<p name="V" value="-1" type="long"/>)", IntValue(-1)},
      {R"(<p name="V" value="42"/>)", IntValue(42)},
      {R"(<p name="V" value="0.25"/>)", DoubleValue(0.25)},
      {R"(<p name="V" value="0.25" type="float"/>)", FloatValue(0.25f)},
      {R"(<p name="V" value="caf&#xE9;" type="ascii"/>)", TextValue(u"caf\u00E9")},
      {R"(<p name="V" value="x.png" type="path"/>)", TextValue(u"C:\\style\\x.png")},
      {R"(<p name="V">Hello</p>)", TextValue(u"Hello")},
      {R"(<p name="V" type="long"><!-- sixteen -->#10</p>)", IntValue(16)},
      {R"(<p name="V" value="1e999" type="double"/>)", DoubleValue(INFINITY)},
  };
  for (const Case& c : cases) EXPECT_EQ(Params(c.xml), (std::vector<Property>{Prop(u"V", {c.want})})) << c.xml;
}

// A parameter is named by its name attribute, or by its element name when it has none (Size);
// comments and processing instructions between parameters are skipped and order is kept.
TEST_F(XMLEffectSpecsTest, ParametersAreNamedByTheirAttributeOrElementAndSkipComments) {
  EXPECT_EQ(Params(R"(<!-- a --><Size value="3"/><?pi x?><p name="Label" value="a b"/>)"),
            (std::vector<Property>{Prop(u"Size", {IntValue(3)}), Prop(u"Label", {TextValue(u"a b")})}));
}

// map scales the value to the output and stores a long. 0.5 on y gives 0.5 × 576 = 288. xy gives
// 643, the square root of 720 × 576 (about 643.98) cut to a whole number. The unknown axis z
// leaves the float unchanged.
TEST_F(XMLEffectSpecsTest, MappedValuesScaleWithTheOutputAndTheFirstMappingStays) {
  EXPECT_EQ(Params(R"(<p name="H" type="float" value="0.5" map="y"/>)"),
            (std::vector<Property>{Prop(u"H", {IntValue(288)})}));
  // The second W brings the later value 0.25 but the first mapping x stays: 0.25 × 720 = 180, not
  // 0.25 × 576 = 144.
  EXPECT_EQ(Params(R"(<p name="W" type="double" value="0.5" map="x"/><p name="W" value="0.25" map="y"/>)"),
            (std::vector<Property>{Prop(u"W", {IntValue(180)})}));
  EXPECT_EQ(Params(R"(<p name="A" type="double" value="1" map="xy"/>)"),
            (std::vector<Property>{Prop(u"A", {IntValue(643)})}));
  EXPECT_EQ(Params(R"(<p name="N" type="float" value="0.5" map="z"/>)"),
            (std::vector<Property>{Prop(u"N", {FloatValue(0.5f)})}));
}

// at adds a jump keyframe, while to and ramp add one that ramps (the trailing true). Times are
// fractions of the 2 s node unless timeunit is secs, so 0.5 is 10,000,000 and 1 is 20,000,000, and
// the comment between keyframes is skipped.
TEST_F(XMLEffectSpecsTest, KeyframedParametersJumpAtAndRampOtherwise) {
  // Times are fractions of the 2 s node, or seconds.
  EXPECT_EQ(Params(R"(<p name="D" type="double" value="0.2">
                        <at time="0.5" value="1"/><!-- skipped --><to time="1" value="0"/></p>)"),
            (std::vector<Property>{
                Prop(u"D", {DoubleValue(0.2), DoubleValue(1, 10'000'000), DoubleValue(0, 20'000'000, true)})}));
  // In seconds, time 0.5 is 5,000,000 units of 100 ns, and the long keyframe value #10 is hex 16.
  EXPECT_EQ(Params(R"(<p name="L" type="long" value="1" timeunit="secs"><to time="0.5" value="#10"/></p>)"),
            (std::vector<Property>{Prop(u"L", {IntValue(1), IntValue(16, 5'000'000, true)})}));
  // A text parameter drops the ramping to keyframe and keeps only the jump at time 1 of the node,
  // 20,000,000.
  EXPECT_EQ(Params(R"(<p name="S" type="text" value="a"><to time="0.5" value="b"/><at time="1" value="c"/></p>)"),
            (std::vector<Property>{Prop(u"S", {TextValue(u"a"), TextValue(u"c", 20'000'000)})}));
  // An at with neither time nor value repeats the default at time 0, and a path with no value is
  // the folder itself.
  EXPECT_EQ(Params(R"(<p name="F" type="path"><at/></p>)"),
            (std::vector<Property>{Prop(u"F", {TextValue(kFolder), TextValue(kFolder)})}));
  // A ramp with no value ramps to the float default 0; hours is not a known unit, so 0.5 is still
  // half the node, 10,000,000.
  EXPECT_EQ(Params(R"(<p name="N" type="float" timeunit="hours"><ramp time="0.5"/></p>)"),
            (std::vector<Property>{Prop(u"N", {FloatValue(0), FloatValue(0, 10'000'000, true)})}));
}

// FindEffect returns a new set for every call, matched case-sensitively: setting AutoResize on one
// copy leaves the other at 0, and "text" finds nothing.
TEST_F(XMLEffectSpecsTest, FindEffectHandsOutIndependentCopiesByExactName) {
  auto first = dictionary().FindEffect(u"Text");
  auto second = dictionary().FindEffect(u"Text");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  first->SetInt("AutoResize", 1);
  EXPECT_EQ(Written(*second), Standard({Prop(u"AutoResize", {IntValue(0)})}));
  EXPECT_FALSE(dictionary().FindEffect(u"text"));
  EXPECT_FALSE(dictionary().FindEffect(u"Charcoal")) << "no GPU effect module";

  struct Case {
    const char16_t* name;
    std::vector<Property> want;
  };
  const auto effectType = [](LONG n) {
    return std::vector<Property>{Prop(u"Copyright", {IntValue(kCopyright)}), Prop(u"EffectType", {IntValue(n)})};
  };
  // Gray and Grey both give effect type 3, Acid0 gives 11, and Moo writes its path as the
  // dictionary's folder.
  const Case cases[] = {
      {u"Gray", effectType(3)},
      {u"Grey", effectType(3)},
      {u"Acid0", effectType(11)},
      {u"Flash", effectType(0)},
      {u"MoreContrast", effectType(19)},
      {u"Moo", Standard({Prop(u"UseDXTDuration", {IntValue(1)}), Prop(u"MooPath", {TextValue(kFolder)})})},
      {u"WaterColour", kStandard},
  };
  for (const Case& c : cases) {
    auto effect = dictionary().FindEffect(c.name);
    ASSERT_TRUE(effect) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    EXPECT_EQ(Written(*effect), c.want);
  }
  // MooTrans is a transition on the MooPlayer class rather than an effect.
  auto mooTransition = dictionary().FindEffect(u"MooTrans");
  ASSERT_TRUE(mooTransition);
  EXPECT_TRUE(mooTransition->IsTransition());
  EXPECT_EQ(mooTransition->GetClassId(), destl::outside::MooPlayer::kClsid);
}

// The built-ins that do not depend on the folder are made once for every
// dictionary: each must still hand out what a newly made set writes, copies
// that a change to another dictionary's copy leaves alone, and its own
// folder's overlay animations.
TEST_F(XMLEffectSpecsTest, EveryDictionaryHandsOutEveryBuiltInAsNewlyMade) {
  using destl::outside::ArtisticFilter;
  // A built-in's name paired with a set built directly, which every lookup of that name must
  // reproduce.
  struct Case {
    std::u16string name;
    std::shared_ptr<MPEffectParam> made;
  };
  const auto effect = [](const CLSID& clsid) { return std::make_shared<MPEffectParam>(clsid, MPEffectParam::kEffect); };
  auto text = effect(destl::outside::TextRenderer::kClsid);
  text->SetInt("AutoResize", 0);
  std::vector<Case> cases = {
      {u"Text", text},
      {u"Cartoon", effect(ArtisticFilter::kCartoon)},
      {u"Neon", effect(ArtisticFilter::kNeon)},
      {u"FilmNoir", effect(ArtisticFilter::kFilmNoir)},
      {u"PencilDrawing", effect(ArtisticFilter::kPencilDrawing)},
      {u"WaterColor", effect(ArtisticFilter::kWaterColor)},
      {u"WaterColour", effect(ArtisticFilter::kWaterColor)},
      {u"Grey", XMLEffectSpecs::MakeEffectTypeEffect(3)},
      {u"Acid0", XMLEffectSpecs::MakeEffectTypeEffect(11)},
  };
  // Names whose effect type is their index here: Flash is 0, Gray 3, Zoom 6, MoreContrast 19.
  const char16_t* const byNumber[] = {
      u"Flash",    u"MChrome", u"Posterize", u"Gray",   u"OldMovie",   u"PhotoFrame",  u"Zoom",
      u"XOR",      u"Cinema",  u"Fire",      u"Enrich", u"Acid",       u"Acid1",       u"Acid2",
      u"Fragment", u"Grainy",  u"GrainyGray", u"Deinterlace", u"Desaturate", u"MoreContrast",
  };
  for (LONG n = 0; n < LONG{std::size(byNumber)}; ++n) cases.push_back({byNumber[n], XMLEffectSpecs::MakeEffectTypeEffect(n)});

  // A second dictionary over another folder, to show the shared built-ins are not tied to either
  // folder.
  XMLEffectSpecs other(u"D:\\other\\");
  for (const Case& c : cases) {
    const std::string name(c.name.begin(), c.name.end());
    platform::des::NodeFields want;
    const std::vector<Property> wanted = Written(*c.made, &want);
    // Both dictionaries must write exactly what the reference set writes, on the same sub-object
    // class.
    for (XMLEffectSpecs* effects : {&dictionary(), &other}) {
      auto found = effects->FindEffect(c.name);
      ASSERT_TRUE(found) << name;
      platform::des::NodeFields got;
      EXPECT_EQ(Written(*found, &got), wanted) << name;
      EXPECT_EQ(got.subObject, want.subObject) << name;
      // The handed-out copy is changed after the check; if copies were shared, the next
      // dictionary's lookup of the same name would write Changed or the half range and fail.
      found->SetInt("Changed", 1);
      found->SetRelativeRange(0.5, 1);
    }
  }
  // The last property Moo writes is MooPath, which must follow each dictionary's own folder.
  const auto mooPath = [&](XMLEffectSpecs& effects) {
    auto moo = effects.FindEffect(u"Moo");
    return moo ? Written(*moo).back() : Property{};
  };
  EXPECT_EQ(mooPath(dictionary()), Prop(u"MooPath", {TextValue(kFolder)}));
  EXPECT_EQ(mooPath(other), Prop(u"MooPath", {TextValue(u"D:\\other\\")}));
}

// A dictionary probes for the GPU effect class when it is made. With a fake class registered, it
// creates one object, releases it and offers Charcoal; without one, Charcoal is absent.
TEST_F(XMLEffectSpecsTest, CharcoalExistsOnlyWhenTheGpuEffectCanBeCreated) {
  {
    FakeDispatchClass gpu(destl::clsids::kGPUDrivenEffects);
    XMLEffectSpecs withGpu(kFolder);
    EXPECT_EQ(gpu.Creations(), 1);
    EXPECT_EQ(gpu.Alive(), 0) << "the probe is released at once";
    auto charcoal = withGpu.ParseElement(Parse("<Charcoal/>"));
    ASSERT_TRUE(charcoal);
    platform::des::NodeFields fields;
    // Charcoal writes only FxType, none of the standard properties, on the GPU effect class.
    EXPECT_EQ(Written(*charcoal, &fields), (std::vector<Property>{Prop(u"FxType", {TextValue(u"edge_detect")})}));
    EXPECT_EQ(fields.subObject, destl::clsids::kGPUDrivenEffects);
  }
  XMLEffectSpecs withoutGpu(kFolder);
  EXPECT_FALSE(withoutGpu.ParseElement(Parse("<Charcoal/>")));
}

// An effect or transition element takes its class from clsid in either letter case, and start and
// stop are fractions of the node's span: on 2 to 4 s, 0.25 and 0.75 give 2.5 s and 3.5 s, which
// are 25,000,000 and 35,000,000.
TEST_F(XMLEffectSpecsTest, ElementsGiveEffectsTransitionsOrNothing) {
  auto effect = Element(R"(<effect clsid="{aa478761-468a-41ab-9d97-263b6580fe8c}"><p name="V" value="1"/></effect>)");
  ASSERT_TRUE(effect);
  platform::des::NodeFields fields;
  EXPECT_EQ(Written(*effect, &fields), Standard({Prop(u"V", {IntValue(1)})}));
  EXPECT_FALSE(effect->IsTransition());
  EXPECT_EQ(fields.subObject, kTransform);
  EXPECT_EQ(fields.start, 20'000'000) << "the whole span by default";
  EXPECT_EQ(fields.stop, 40'000'000);

  auto transition = Element(R"(<transition clsid="{AA478761-468A-41AB-9D97-263B6580FE8C}" start="0.25" stop="0.75"/>)");
  ASSERT_TRUE(transition);
  Written(*transition, &fields);
  EXPECT_TRUE(transition->IsTransition());
  EXPECT_EQ(fields.start, 25'000'000);
  EXPECT_EQ(fields.stop, 35'000'000);

  // A built-in name used as an element gives that effect (Zoom, type 6) plus its child parameters;
  // stop 0.5 ends it at 3 s, 30,000,000.
  auto zoom = Element(R"(<Zoom stop="0.5"><Level value="2"/></Zoom>)");
  ASSERT_TRUE(zoom);
  EXPECT_EQ(Written(*zoom, &fields),
            (std::vector<Property>{Prop(u"Copyright", {IntValue(kCopyright)}), Prop(u"EffectType", {IntValue(6)}),
                                   Prop(u"Level", {IntValue(2)})}));
  EXPECT_EQ(fields.stop, 30'000'000);

  // No set for a clsid that does not parse, is missing or carries trailing spaces, for blank, or
  // for names not in the dictionary, including lowercase text.
  for (const std::string& xml : std::vector<std::string>{
           R"(<effect clsid="not a class id"/>)",
           R"(<effect clsid="{00000000-0000-0000-0000-000000000000}"/>)",
           R"(<effect/>)",
           "<effect clsid=\"{AA478761-468A-41AB-9D97-263B6580FE8C}" + std::string(20, ' ') + "\"/>",
           R"(<blank/>)",
           R"(<Unknown/>)",
           R"(<text/>)",
       })
    EXPECT_FALSE(Element(xml)) << xml;
  // An empty node and a comment node give no set rather than failing.
  EXPECT_FALSE(dictionary().ParseElement(XmlNode()));
  EXPECT_FALSE(dictionary().ParseElement(Parse("<r><!-- Zoom --></r>").Item(0)));
}

// A stack's first element is its base; later effect elements become child effects with their own
// ranges, a soundfx child supplies the sounds, and unknown children are skipped.
TEST_F(XMLEffectSpecsTest, AStackIsItsBaseWithChildEffectsAndSounds) {
  auto stack = Element(R"(<stack>
      <!-- the base comes first -->
      <Flash/>
      <soundfx timescale="4"><s file="one.wav"/></soundfx>
      <effect clsid="{63D853E0-0154-4133-9F58-CC8255ECA98B}" start="0.5"/>
      <Unknown/>
    </stack>)");
  ASSERT_TRUE(stack);
  // A fresh timeline and a 720 x 576 video track for the stack to be written into over 0 to 4 s.
  NewTimeline();
  auto track = VideoTrack(720, 576);
  destl::VideoEffect effect;
  effect.SetParam(*stack);
  effect.SetStart(0);
  effect.SetStop(4);
  ASSERT_EQ(effect.Write(timeline.get(), track, &kFull), S_OK);
  const auto& effects = WrittenTrack().effects;
  // Two effects: the base Flash on the image-effect class and the child; Unknown adds nothing. The
  // child's start 0.5 of the 4 s effect is 2 s, 20,000,000.
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_EQ(effects[0].subObject, ImageEffect::kClsid);
  EXPECT_EQ(effects[1].subObject, destl::clsids::kTransform63D853E0);
  EXPECT_EQ(effects[1].start, 20'000'000) << "the child's own range";

  std::vector<destl::SrcClip> clips;
  // Sound file names resolve under the dictionary's folder.
  stack->PlaceSoundFX(clips, 0, 8, 100);
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0].GetName().View(), u"C:\\style\\one.wav");

  // No stack when there is no base, when the first element is blank or a soundfx, or when the only
  // child is unknown.
  for (const char* xml : {"<stack/>", "<stack><!-- only --></stack>", "<stack><blank/><Flash/></stack>",
                          "<stack><soundfx/><Flash/></stack>", "<stack><Unknown/></stack>"})
    EXPECT_FALSE(Element(xml)) << xml;
  auto replaced = Element(R"(<stack><Flash/><soundfx><a/></soundfx><soundfx unit="frames"/></stack>)");
  ASSERT_TRUE(replaced);
  EXPECT_FALSE(replaced->GetSoundFX()) << "the later sound list replaces the earlier";
}

// With unit SMPTE, the expected values fit seconds.frames with two frame digits at 30 per second:
// timescale 2.3 is 3 s, start 1.15 is 1.5 s and fadein 0.15 is 0.5 s, so start and fade are
// fractions of the 3 s span. mstart 0.03 is 0.1 s of media, kept in seconds, and the media stop is
// the 3 s span.
TEST_F(XMLEffectSpecsTest, SoundEffectsInSecondsOrSmpte) {
  auto smpte = dictionary().ParseSoundFX(Parse(R"(<soundfx unit="SMPTE" timescale="2.3">
      <s file="sfx\a.wav" start="1.15" fadein="0.15" mstart="0.03" pitch="1" volumedb="10"/>
      <!-- not a sound -->
    </soundfx>)"));
  ASSERT_TRUE(smpte);
  EXPECT_EQ(smpte->Folder(), kFolder);
  ASSERT_EQ(smpte->Items().size(), 1u);
  const SoundFX::Item& item = smpte->Items()[0];
  EXPECT_EQ(item.name, u"sfx\\a.wav");
  EXPECT_NEAR(item.start, 1.5 / 3, 1e-6);
  EXPECT_NEAR(item.fadeIn, 0.5 / 3, 1e-6);
  EXPECT_EQ(item.fadeOut, 0);
  EXPECT_NEAR(item.end, 1, 1e-6) << "a sound without a stop ends with the span";
  EXPECT_NEAR(item.mediaStart, 0.1, 1e-6);
  EXPECT_NEAR(item.mediaStop, 3, 1e-6);
  EXPECT_EQ(item.rateExponent, 1);
  EXPECT_NEAR(item.level, 10, 1e-5);

  // In seconds with timescale 4, start 1 and stop 3 become 0.25 and 0.75 of the span, and the
  // media stops at 4.
  auto seconds = dictionary().ParseSoundFX(Parse(R"(<soundfx timescale="4"><s start="1" stop="3"/></soundfx>)"));
  ASSERT_TRUE(seconds);
  ASSERT_EQ(seconds->Items().size(), 1u);
  EXPECT_EQ(seconds->Items()[0].start, 0.25f);
  EXPECT_EQ(seconds->Items()[0].end, 0.75f);
  EXPECT_EQ(seconds->Items()[0].mediaStop, 4);

  // An unknown unit or an empty node gives no list.
  EXPECT_FALSE(dictionary().ParseSoundFX(Parse(R"(<soundfx unit="frames"><s/></soundfx>)")));
  EXPECT_FALSE(dictionary().ParseSoundFX(XmlNode()));
}

// After SelectNodes narrows the node to its param children, ParseParams reads only those, so color
// and font add nothing.
TEST_F(XMLEffectSpecsTest, ParamsOfASelectedListOnly) {
  XmlNode text =
      Parse(R"(<text><color red="1"/><param name="A" value="1"/><font value="x"/><param name="B" value="b"/></text>)");
  text.SelectNodes(u"param");
  MPEffectParam param(kTransform, MPEffectParam::kPlainEffect);
  dictionary().ParseParams(text, param);
  EXPECT_EQ(Written(param), (std::vector<Property>{Prop(u"A", {IntValue(1)}), Prop(u"B", {TextValue(u"b")})}));
}

}  // namespace
