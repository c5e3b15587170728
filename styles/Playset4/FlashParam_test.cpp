// The flash: what it is made as, the random draws of its size, place and
// colour, and the properties it writes on a node, drawn anew at every write.
#include "styles/Playset4/FlashParam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "timeline/OutsideTransforms.h"
#include "timeline/RandomSource.h"
#include "timeline/testing/WriterFixture.h"

namespace {

using destl::FlashParam;
using destl::outside::ImageEffect;
using destl::testing::FindProperty;
using platform::des::Property;

// Draws a flash takes: the 50 seeds of its RandomSource and one per value.
constexpr int kFlashDraws = 54;
// Indexed by k - 1 from RandomizeFlash: k = 1 is blue, 2 green, 3 cyan, 4 red and 5 magenta.
constexpr std::int32_t kColours[] = {0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF};

// What the flash's draws give from the generator seeded with `seed`.
struct Drawn {
  float size, x, y;
  std::int32_t colour;
};
// Reseeds the generator and repeats RandomizeFlash's arithmetic; because RandomSource takes its
// seeds from rand(), a flash made after the same srand draws these same values.
Drawn DrawnFrom(unsigned seed) {
  std::srand(seed);
  RandomSource source;
  const double u1 = source.Next();
  const double u2 = source.Next();
  const double u3 = source.Next();
  const double u4 = source.Next();
  const int k = 1 + static_cast<int>(u4 * 5.0);  // 1 - trunc(u4 x -5)
  return {static_cast<float>(u1 + 1.0), static_cast<float>(u2 * 0.75 + 0.125), static_cast<float>(u3 * 0.75 + 0.125),
          (k & 4 ? 0xFF0000 : 0) | (k & 2 ? 0x00FF00 : 0) | (k & 1 ? 0x0000FF : 0)};
}

class FlashParamTest : public destl::testing::WriterFixture {
 protected:
  // The properties a copy of `flash` writes on a fresh effect node.
  std::vector<Property> Written(const destl::EffectParam& flash) { return WrittenNode(flash).properties; }

  // Names in written order, so a test can compare the order of properties.
  static std::vector<std::u16string> Names(const std::vector<Property>& properties) {
    std::vector<std::u16string> names;
    for (const Property& p : properties) names.push_back(p.name);
    return names;
  }
};

TEST_F(FlashParamTest, IsAStrongImpulseOnTheImageEffectDrawnWhenMade) {
  const unsigned seed = 17;
  const Drawn want = DrawnFrom(seed);
  // Reseeding after DrawnFrom puts the generator back where the flash's construction will start.
  std::srand(seed);
  FlashParam flash;
  EXPECT_EQ(flash.GetName(), "FLASH");
  EXPECT_EQ(flash.GetCLSID().View(), ImageEffect::kClsidText);
  EXPECT_EQ(std::u16string(ImageEffect::kClsidText).find(u"41ab"), 15u) << "the lower-case text";
  EXPECT_FALSE(flash.IsTransition());
  EXPECT_EQ(flash.GetAmount(), 3.5);
  EXPECT_EQ(flash.GetLength(), 0.2f);
  EXPECT_EQ(flash.GetSizeScale(), 1.0);
  EXPECT_FALSE(flash.IsColourEnabled());
  EXPECT_EQ(flash.GetSize(), want.size);
  EXPECT_EQ(flash.GetXPos(), want.x);
  EXPECT_EQ(flash.GetYPos(), want.y);
  EXPECT_EQ(flash.GetColour(), want.colour);

  // Finds the value rand() gives after exactly kFlashDraws draws from this seed; a second
  // construction from the same seed must end on that same value, which shows it took 54 draws.
  std::srand(seed);
  for (int i = 0; i < kFlashDraws; ++i) std::rand();
  const int next = std::rand();
  std::srand(seed);
  FlashParam again;
  EXPECT_EQ(std::rand(), next) << "a flash takes " << kFlashDraws << " draws";
}

TEST_F(FlashParamTest, SizePlaceAndColourStayInTheirRangesOverManySeeds) {
  std::set<std::int32_t> colours;
  // Three hundred seeds must hit every one of the five colours, which the last check requires.
  for (unsigned seed = 0; seed < 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::srand(seed);
    FlashParam flash;
    flash.SetSizeScale(0.2);
    flash.SetColourEnabled(true);
    const std::vector<Property> written = Written(flash);
    // Five properties plus FlashColor, since colour is enabled; the indexes below follow Apply's
    // order of writes.
    ASSERT_EQ(written.size(), 6u);
    const double width = written[0].values.at(0).real;
    // The 0.2 scale maps the drawn [1, 2) onto [0.2, 0.4).
    EXPECT_GE(width, 0.2);
    EXPECT_LT(width, 0.4);
    EXPECT_EQ(written[1].values.at(0).real, width) << "height and width are the one size";
    for (const Property* place : {&written[2], &written[3]}) {
      EXPECT_GE(place->values.at(0).real, 0.125);
      EXPECT_LT(place->values.at(0).real, 0.875);
    }
    const auto colour = static_cast<std::int32_t>(written[4].values.at(0).integer);
    EXPECT_NE(std::find(std::begin(kColours), std::end(kColours), colour), std::end(kColours)) << std::hex << colour;
    colours.insert(colour);
  }
  EXPECT_EQ(colours.size(), std::size(kColours)) << "every colour occurs";
}

TEST_F(FlashParamTest, WritesItsPropertiesInOrderAndTheColourOnlyWhenEnabled) {
  struct Case {
    bool colour;
    std::vector<std::u16string> names;
  };
  const Case cases[] = {
      {false, {u"FlashWidth", u"FlashHeight", u"FlashXPos", u"FlashYPos", u"Copyright"}},
      {true, {u"FlashWidth", u"FlashHeight", u"FlashXPos", u"FlashYPos", u"FlashColor", u"Copyright"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour ? "colour enabled" : "colour disabled");
    // There is no srand here, because these checks hold for any draw.
    FlashParam flash;
    flash.SetColourEnabled(c.colour);
    const std::vector<Property> written = Written(flash);
    EXPECT_EQ(Names(written), c.names);
    for (const Property& p : written) {
      ASSERT_EQ(p.values.size(), 1u) << platform::WideToUtf8(p.name);
      // Without keyframes, each property is a single value at time 0.
      EXPECT_EQ(p.values[0].time, 0);
      const bool integer = p.name == u"FlashColor" || p.name == u"Copyright";
      EXPECT_EQ(p.values[0].vt, integer ? VT_I4 : VT_R4) << platform::WideToUtf8(p.name);
    }
    EXPECT_EQ(written.back().values[0].integer, destl::outside::kCopyright);
  }
}

TEST_F(FlashParamTest, EveryWriteDrawsItsOwnFlash) {
  std::srand(3);
  FlashParam flash;
  flash.SetSizeScale(0.2);
  // The copy is made before reseeding; Clone uses the defaulted copy constructor and does not
  // touch the generator.
  const std::unique_ptr<destl::EffectParam> copy = flash.Clone();

  // The writes continue the generator: each is the next flash it gives.
  std::srand(40);
  const Drawn first = DrawnFrom(40);
  // DrawnFrom(40) moves the generator, so it is reseeded before the write.
  std::srand(40);
  const std::vector<Property> once = Written(flash);
  // Marks where the generator stands after one write, so the replay below can be checked to end at
  // the same place.
  const int afterFirst = std::rand();
  // FLOAT_EQ for the size, because Apply multiplies the float size by a double scale, which may
  // round differently from first.size * 0.2f.
  EXPECT_FLOAT_EQ(static_cast<float>(once[0].values.at(0).real), first.size * 0.2f);
  EXPECT_EQ(static_cast<float>(once[2].values.at(0).real), first.x);
  EXPECT_EQ(static_cast<float>(once[3].values.at(0).real), first.y);

  // Neither this write nor the copy's restarts the generator, so each draws the next flash.
  const std::vector<Property> twice = Written(flash);
  EXPECT_NE(twice, once) << "a second write of the same flash";
  const std::vector<Property> ofCopy = Written(*copy);
  EXPECT_NE(ofCopy, twice);

  std::srand(40);
  EXPECT_EQ(Written(flash), once) << "the same generator state gives the same flash";
  EXPECT_EQ(std::rand(), afterFirst);

  // The object written keeps what it drew last.
  std::srand(40);
  auto node = Node(TIMELINE_MAJOR_TYPE_EFFECT);
  EXPECT_EQ(flash.Apply(timeline.get(), node.get(), false), S_OK);
  EXPECT_FLOAT_EQ(flash.GetSize(), first.size * 0.2f);
  EXPECT_EQ(flash.GetXPos(), first.x);
  EXPECT_EQ(flash.GetColour(), first.colour) << "drawn, though not written";
}

TEST_F(FlashParamTest, KeyframeListsAreWrittenInPlaceOfTheDrawnValues) {
  FlashParam flash;
  flash.SetColourEnabled(true);
  // Two size keyframes, the second interpolated at 0.1; the one list feeds both width and height.
  AppendKeyframe(flash.sizeKeyframes, 0.3f, 0.0f, false);
  AppendKeyframe(flash.sizeKeyframes, 0.5f, 0.1f, true);
  AppendKeyframe(flash.xKeyframes, 0.5f, 0.0f, false);  // the default alone: nothing written
  AppendKeyframe(flash.colourKeyframes, 0xFF0000, 0.0f, false);

  const std::vector<Property> written = Written(flash);
  // FlashXPos is absent because its list is not empty yet holds only the default; FlashYPos, with
  // an empty list, falls back to the drawn place.
  EXPECT_EQ(Names(written),
            (std::vector<std::u16string>{u"FlashWidth", u"FlashHeight", u"FlashYPos", u"FlashColor", u"Copyright"}));
  for (const Property* size : {FindProperty(written, u"FlashWidth"), FindProperty(written, u"FlashHeight")}) {
    ASSERT_NE(size, nullptr);
    ASSERT_EQ(size->values.size(), 2u);
    EXPECT_FLOAT_EQ(static_cast<float>(size->values[0].real), 0.3f);
    EXPECT_FLOAT_EQ(static_cast<float>(size->values[1].real), 0.5f);
    EXPECT_EQ(size->values[1].time, 1'000'000);
    EXPECT_TRUE(size->values[1].interpolate);
  }
  EXPECT_EQ(FindProperty(written, u"FlashColor")->values.at(0).integer, 0xFF0000);

  // The keyframe lists are values held inside the object, so the defaulted copy carries its own;
  // clearing the original afterwards leaves the copy's list at two.
  const std::unique_ptr<destl::EffectParam> copy = flash.Clone();
  const auto* copied = dynamic_cast<const FlashParam*>(copy.get());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->sizeKeyframes.size(), 2u);
  EXPECT_EQ(copied->colourKeyframes.size(), 1u);
  EXPECT_TRUE(copied->IsColourEnabled());
  flash.sizeKeyframes.clear();
  EXPECT_EQ(copied->sizeKeyframes.size(), 2u) << "a deep copy";
}

}  // namespace
