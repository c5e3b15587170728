// The picture compositor over pictures of given sizes, written to editing
// timeline nodes and read back.
#include "engine/effects/ImageComp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/TestHost.h"
#include "platform/base/fault.h"
#include "platform/gdiplus/Session.h"
#include "platform/gdiplus/testing/StartedGdiplus.h"
#include "tests/fixtures/PictureFiles.h"
#include "tests/support/TempDir.h"
#include "timeline/testing/WriterFixture.h"

namespace effects {
namespace {

using platform::des::Property;
using platform::des::PropertyValue;

// Not a number, fed in as a region corner or a rotation so the fallbacks can be checked.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// One second in REFERENCE_TIME's 100-nanosecond units: the end of the one-second node every effect
// is written on, so a keyframe at a segment's end reads back at this time.
constexpr REFERENCE_TIME kSecond = 10'000'000;

// The generator's draw that follows the discarded one after a reseed: the one
// a segment's recipe or motion takes.
int DrawAfterReseed(unsigned seed) {
  // Reproduces the compositor's reseeding so the test can predict its choice: segment i of a
  // Compose seeded s takes DrawAfterReseed(s + i), and the expectations pick by that draw modulo 5
  // for landscape recipes or modulo 2 for portrait and region directions.
  std::srand(seed);
  std::rand();
  return std::rand();
}

// What the landscape recipes read as: positions and zooms at the start and end.
struct LandscapeRecipe {
  double fromX, toX, fromZoom, toZoom;
};
// Indexed by the draw modulo 5; each row is what PosX, ScaleX and ScaleY read at the first and the
// second keyframe.
constexpr LandscapeRecipe kLandscapeRecipes[] = {
    {0.319375, 0.680625, 1.375, 1.375},
    {0.680625, 0.4555, 1.375, 1.1},
    {0.4555, 0.5, 1.1, 1.375},
    {0.5, 0.5, 1.1, 1.375},
    {0.5445, 0.319375, 1.1, 1.375},
};

// A node's properties by name.
class Written {
 public:
  explicit Written(std::vector<Property> properties) : properties_(std::move(properties)) {}

  // The `nth` property of that name; null when there is none.
  const Property* Find(std::u16string_view name, int nth = 0) const {
    // Counts matches down, so nth 0 is the first property of the name and nth 1 the second;
    // properties of other names do not use up the count.
    for (const Property& p : properties_)
      if (p.name == name && nth-- == 0) return &p;
    return nullptr;
  }
  // Fails the test unless the name is present with exactly one value; a missing name yields a
  // static default value, so the caller's reads stay valid after the failure is recorded.
  const PropertyValue& Only(std::u16string_view name) const {
    const Property* p = Find(name);
    EXPECT_NE(p, nullptr) << std::string(name.begin(), name.end());
    static const PropertyValue kNone;
    if (!p) return kNone;
    EXPECT_EQ(p->values.size(), 1u);
    return p->values.front();
  }
  std::vector<double> Reals(std::u16string_view name) const {
    // The real part of each value of the first property of that name, in keyframe order; empty
    // when the name is absent, which ExpectReals then reports as a size mismatch.
    std::vector<double> values;
    if (const Property* p = Find(name))
      for (const PropertyValue& v : p->values) values.push_back(v.real);
    return values;
  }
  std::u16string Text(std::u16string_view name) const { return Only(name).text; }
  bool AllFinite() const {
    // Looks at the real field of every value of every property, so a NaN or infinity written
    // anywhere fails the check.
    for (const Property& p : properties_)
      for (const PropertyValue& v : p.values)
        if (!std::isfinite(v.real)) return false;
    return true;
  }
  const std::vector<Property>& All() const { return properties_; }

 private:
  std::vector<Property> properties_;
};

void ExpectReals(const std::vector<double>& actual, const std::vector<double>& want, double tolerance,
                 const std::string& what) {
  // ASSERT here only leaves this helper: when the sizes differ the element checks are skipped, but
  // the calling test goes on.
  ASSERT_EQ(actual.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(actual[i], want[i], tolerance) << what << " " << i;
}

// The three lists Compose fills side by side: entry k of each belongs to the same effect.
struct Outputs {
  EffectList effects;
  SpanList spans;
  SegmentIndexList indices;
};

class ImageCompTest : public destl::testing::WriterFixture {
 protected:
  // The host is checked for problems and released before the writer fixture's own tear-down runs.
  void TearDown() override {
    EndHost();
    WriterFixture::TearDown();
  }

  // A picture file of that size, written once.
  std::filesystem::path PictureFile(const std::string& name, int width, int height) {
    // The file is written only when it is missing from this test's folder, so a second call with
    // the same name keeps the first size whatever width and height it is given.
    const std::filesystem::path path = folder_.path() / name;
    if (!std::filesystem::exists(path)) testing_support::WritePng(path, testing_support::Picture(width, height));
    return path;
  }
  std::filesystem::path Landscape() { return PictureFile("landscape.png", 640, 480); }
  std::filesystem::path Portrait() { return PictureFile("portrait.png", 480, 640); }
  // Text under a picture's name: its header cannot be read, so the survey records it as 0 x 0.
  std::filesystem::path Unreadable() { return folder_.Write("unreadable.png", "not a picture"); }

  static host::MediaItem Picture(std::filesystem::path file, std::int32_t regionKind = -1,
                                 std::vector<host::Region> regions = {}, double rotation = 0) {
    // Shared by every call in the process, so each picture item gets a fresh id from 101 upward,
    // apart from the video's 1.
    static std::int32_t id = 100;
    host::MediaItem item;
    item.isVideo = false;
    item.id = ++id;
    item.file = std::move(file);
    item.regionKind = regionKind;
    item.regions = std::move(regions);
    item.rotation = rotation;
    return item;
  }
  static host::MediaItem Video() {
    host::MediaItem item;
    item.id = 1;
    item.file = "/media/video.avi";
    item.clip = {0, 10};
    item.usable = {{0, 10}};
    return item;
  }
  // Arguments run left, top, right, bottom, but the kind goes first in the host's record.
  static host::Region Region(float l, float t, float r, float b, std::int32_t kind) { return {kind, l, t, r, b}; }

  void Serve(std::vector<host::MediaItem> items, std::uint32_t seed = 1234) {
    // A previous host is checked and dropped first, so each call starts from a fresh description
    // holding only these items and this seed.
    EndHost();
    host::MediaDescription media;
    media.preferences.seed = seed;
    media.items = std::move(items);
    host_.emplace(std::move(media));
  }
  void EndHost() {
    if (host_) {
      EXPECT_EQ(host_->Monitor().Problems(), std::vector<std::string>{});
    }
    host_.reset();
  }

  // Back-to-back segments of the given lengths, each filled by the source of
  // the same place (a picture unless the host says video).
  static ShotList Segments(const std::vector<float>& lengths) {
    ShotList segments;
    // Segment i starts where the last one ended and names source i; for lengths {2, 3, 4} the
    // starts are 0, 2 and 5.
    float start = 0;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
      segments.emplace_back(start, lengths[i], static_cast<std::int32_t>(i));
      start += lengths[i];
    }
    return segments;
  }
  ShotList Media(const std::vector<std::int32_t>& sources) const {
    ShotList media;
    for (std::int32_t source : sources) {
      ShotRecord& record = media.emplace_back(0.0f, 1.0f, source);
      const auto& items = host_->Media().items;
      // A source counts as a picture only when it names a host item that exists and is not a
      // video; an index out of range is not read.
      record.picture = source >= 0 && static_cast<std::size_t>(source) < items.size() && !items[source].isVideo;
    }
    return media;
  }

  Outputs Compose(ImageComp& comp, const ShotList& segments, const ShotList& media) {
    Outputs out;
    comp.Compose(host_->AppInfo(), segments, media, out.effects, out.spans, out.indices);
    // Effects, spans and indices must stay the same length whatever Compose skips.
    EXPECT_EQ(out.spans.size(), out.effects.size());
    EXPECT_EQ(out.indices.size(), out.effects.size());
    return out;
  }
  // One picture segment of `length` seconds from the host's only source.
  Written ComposeOne(float length = 3.0f) {
    ImageComp comp;
    // One segment from source 0, which the host must describe as a picture for the segment to get
    // an entry.
    const Outputs out = Compose(comp, Segments({length}), Media({0}));
    EXPECT_EQ(out.effects.size(), 1u);
    return WrittenOf(out.effects.at(0));
  }

  // The properties the effect writes on a node of one second.
  Written WrittenOf(const std::shared_ptr<destl::EffectParam>& effect) {
    // The node spans 0 to 1 second, so keyframe times read back as parts of kSecond whatever the
    // segment's length: a 3 s segment's last keyframe still reads kSecond.
    auto node = Node(TIMELINE_MAJOR_TYPE_EFFECT);
    EXPECT_EQ(node->SetStartStop2(0, 1), S_OK);
    const WriteOptions options{0, -1};
    EXPECT_EQ(effect->ApplyWithOptions(timeline.get(), nullptr, node.get(), &options), S_OK);
    return Written(platform::des::ReadNode(node.get()).properties);
  }

  static std::u16string Wide(const std::filesystem::path& path) { return platform::Utf8ToWide(path.string()); }

  // Holds this test's picture files; the names are fixed, so each test writes its own.
  testing_support::TempDir folder_;
  // Empty until the first Serve; Media and Compose read the host's items through it.
  std::optional<host::TestHost> host_;
};

void ExpectLandscapeRecipe(const Written& w, int draw, const std::string& what) {
  // Landscape recipes pan sideways only, so PosY must be absent and the two zooms must match on
  // both axes.
  const LandscapeRecipe& recipe = kLandscapeRecipes[draw % 5];
  EXPECT_EQ(w.Text(u"ResizeMode"), u"zoomfill") << what;
  EXPECT_EQ(w.Text(u"FlushCoordinates"), u"none") << what;
  ExpectReals(w.Reals(u"PosX"), {recipe.fromX, recipe.toX}, 1e-6, what + " PosX");
  ExpectReals(w.Reals(u"ScaleX"), {recipe.fromZoom, recipe.toZoom}, 1e-6, what + " ScaleX");
  ExpectReals(w.Reals(u"ScaleY"), {recipe.fromZoom, recipe.toZoom}, 1e-6, what + " ScaleY");
  EXPECT_EQ(w.Find(u"PosY"), nullptr) << what;
}

TEST_F(ImageCompTest, ALandscapePictureWithoutAnalysisGetsTheRecipeOfItsSeedAndIndex) {
  const std::uint32_t seed = 1234;
  const std::vector<float> lengths(12, 2.0f);
  const std::vector<std::int32_t> sources(12, 0);
  // The same twelve segments twice: once with region kind -1 and once with the picture-info
  // interface refused; both must fall back to the recipes.
  for (const bool pictureInfo : {true, false}) {
    SCOPED_TRACE(pictureInfo ? "analysis kind -1" : "no picture info");
    Serve({Picture(Landscape())}, seed);
    if (!pictureInfo)
      platform::fault::Inject({"IZRMediaSource::QueryInterface", E_NOINTERFACE, 0, -1, "IZRPictureInfo"});
    ImageComp comp;
    const Outputs out = Compose(comp, Segments(lengths), Media(sources));
    ASSERT_EQ(out.effects.size(), 12u);
    std::set<int> recipes;
    for (std::size_t i = 0; i < out.effects.size(); ++i) {
      const Written w = WrittenOf(out.effects[i]);
      // Segment i's recipe depends only on seed + i, so twelve segments of one picture still vary.
      const int draw = DrawAfterReseed(seed + static_cast<unsigned>(i));
      recipes.insert(draw % 5);
      ExpectLandscapeRecipe(w, draw, "segment " + std::to_string(i));
      EXPECT_EQ(w.Text(u"PictureFile"), Wide(Landscape()));
      EXPECT_EQ(w.Only(u"AnchorX").real, 0.5);
      EXPECT_EQ(w.Only(u"AnchorY").real, 0.5);
      // The transform's own quality for a full build, then the recipe's.
      EXPECT_EQ(w.Find(u"Quality", 0)->values.at(0).integer, 1);
      ASSERT_NE(w.Find(u"Quality", 1), nullptr);
      EXPECT_EQ(w.Find(u"Quality", 1)->values.at(0).integer, 1);
      EXPECT_EQ(w.Find(u"RotationDegrees"), nullptr) << "no rotation";
      const Property* scale = w.Find(u"ScaleX");
      // The recipe's keyframes: a jump at the node's start and an interpolated key at its end, two
      // values per property.
      EXPECT_EQ(scale->values.at(0).time, 0);
      EXPECT_FALSE(scale->values.at(0).interpolate);
      EXPECT_EQ(scale->values.at(1).time, kSecond);
      EXPECT_TRUE(scale->values.at(1).interpolate);
      // Spans are in the movie's seconds, not the node's: segment 3 runs from 6 to 8.
      EXPECT_EQ(out.spans[i], std::make_pair(2.0f * i, 2.0f * i + 2.0f));
      EXPECT_EQ(out.indices[i], static_cast<std::int32_t>(i));
    }
    // This holds for seed 1234 over twelve segments; the check depends on that seed.
    EXPECT_EQ(recipes.size(), 5u) << "every recipe drawn at least once";
    // Cleared at the end of each pass, so the next Serve and Compose run without the fault.
    platform::fault::Reset();
  }
}

TEST_F(ImageCompTest, TheSameSeedGivesTheSameEffectsAndEachSegmentItsOwnDraws) {
  // Sources 0 to 3 are a plain landscape, a portrait, one region of kind 0 and a host path of kind
  // 3; source 4 is the video.
  Serve({Picture(Landscape()), Picture(Portrait()),
         Picture(Landscape(), 0, {Region(0.4f, 0.4f, 0.6f, 0.6f, 0)}),
         Picture(Landscape(), 3, {Region(0.1f, 0.1f, 0.5f, 0.5f, 3), Region(0.3f, 0.2f, 0.85f, 0.8f, 3)}),
         Video()});
  const ShotList segments = Segments({2.5f, 3, 4, 2, 3.5f, 3});
  // Pairs each effect's segment index with everything it writes, so a comparison covers both which
  // segments got entries and what they wrote.
  auto writtenOf = [&](const std::vector<std::int32_t>& sources) {
    ImageComp comp;
    const Outputs out = Compose(comp, segments, Media(sources));
    std::vector<std::pair<std::int32_t, std::vector<Property>>> written;
    for (std::size_t k = 0; k < out.effects.size(); ++k)
      written.emplace_back(out.indices[k], WrittenOf(out.effects[k]).All());
    return written;
  };
  const auto first = writtenOf({0, 1, 2, 3, 0, 1});
  // A second compositor with the same seed must write exactly the same properties.
  EXPECT_EQ(writtenOf({0, 1, 2, 3, 0, 1}), first);

  // A different choice for the first segment changes only its own effect.
  auto changed = writtenOf({4, 1, 2, 3, 0, 1});
  ASSERT_EQ(changed.size() + 1, first.size()) << "the video segment has no entry";
  // Segments 1 to 5 keep their effects although segment 0 no longer draws anything, which holds
  // because each segment reseeds from seed + index instead of continuing one sequence.
  EXPECT_EQ(changed, std::vector(first.begin() + 1, first.end()));
}

TEST_F(ImageCompTest, RotationTurnsAPictureOnItsSideByTruncatedQuarterTurns) {
  struct Case {
    double rotation;
    bool turned;
  };
  // -90 stays and -180 turns: the quarters are truncated toward zero.
  const Case cases[] = {{0, false},    {90, true},   {270, true},  {44, false},
                        {46, true},    {-90, false}, {-180, true}, {-270, false},
                        {kNaN, false}, {std::numeric_limits<double>::infinity(), false}};
  // The video at 0 and the unreadable picture at 1 come before the rotated landscapes, which the
  // loop below reads as survey entry k + 2.
  std::vector<host::MediaItem> items = {Video(), Picture(Unreadable())};
  for (const Case& c : cases) items.push_back(Picture(Landscape(), -1, {}, c.rotation));
  Serve(items);
  ImageComp comp;
  // With no segments Compose still surveys every source, so the survey can be checked without any
  // effect.
  Compose(comp, {}, {});
  const auto& survey = comp.Survey();
  ASSERT_EQ(survey.size(), items.size());
  EXPECT_EQ(survey[0].width, -1) << "not a picture";
  EXPECT_EQ(survey[0].height, -1);
  EXPECT_EQ(survey[1].width, 0) << "unreadable";
  EXPECT_EQ(survey[1].height, 0);
  EXPECT_FALSE(survey[1].portrait);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const auto& picture = survey[k + 2];
    const Case& c = cases[k];
    EXPECT_EQ(picture.width, c.turned ? 480 : 640) << c.rotation;
    EXPECT_EQ(picture.height, c.turned ? 640 : 480) << c.rotation;
    EXPECT_EQ(picture.portrait, c.turned) << c.rotation;
    EXPECT_EQ(picture.rotation, std::isfinite(c.rotation) ? c.rotation : 0.0) << "a rotation not a number counts as 0";
  }

  // A turned picture takes a portrait recipe and passes its rotation on.
  Serve({Picture(Landscape(), -1, {}, 90)});
  const Written w = ComposeOne(4.0f);
  EXPECT_EQ(w.Only(u"RotationDegrees").real, 90.0);
  EXPECT_EQ(w.Reals(u"PosY").size(), 2u);
  EXPECT_EQ(w.Find(u"PosX"), nullptr);
}

TEST_F(ImageCompTest, PortraitRecipesPanBetweenTheHighAndLowPositionsOfTheirAspect) {
  struct Case {
    int width, height;
    float length;
    double high, low;
  };
  // The 1 s rows spread half a step each way instead of two, so neither end is clipped: 0.8 ±
  // 0.085 and 0.66 ± 0.045.
  const Case cases[] = {
      {300, 600, 4, 0.97, 0.46},   // aspect 0.5: 0.8 +- 0.17 x 2, within 0.03 to 0.97
      {300, 600, 1, 0.885, 0.715},
      {400, 500, 4, 0.75, 0.48},   // aspect 0.8: 0.66 +- 0.09 x 2, within 0.25 to 0.75
      {400, 500, 1, 0.705, 0.615},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + ", " + std::to_string(c.length) + " s");
    // The same seed for each case, so only the aspect and the length change the positions.
    const std::uint32_t seed = 77;
    Serve({Picture(PictureFile(std::to_string(c.width) + "x" + std::to_string(c.height) + ".png", c.width, c.height))},
          seed);
    const Written w = ComposeOne(c.length);
    // Draw 0: from the high position to the low one; 1: back.
    const bool down = DrawAfterReseed(seed) % 2 == 0;
    ExpectReals(w.Reals(u"PosY"), down ? std::vector{c.high, c.low} : std::vector{c.low, c.high}, 1e-6, "PosY");
    // The zoom is the same at both ends; only the position moves.
    ExpectReals(w.Reals(u"ScaleY"), {1.1, 1.1}, 1e-6, "ScaleY");
    EXPECT_EQ(w.Find(u"PosX"), nullptr);
    EXPECT_EQ(w.Text(u"ResizeMode"), u"zoomfill");
  }
}

TEST_F(ImageCompTest, ARegionOfInterestMovesBetweenItsApproachAndTheWholePicture) {
  const std::uint32_t seed = 5;
  // One region of kind 0 on a landscape: the region motion, not a recipe.
  Serve({Picture(Landscape(), 0, {Region(0.4f, 0.4f, 0.6f, 0.6f, 0)})}, seed);
  const Written w = ComposeOne(3.0f);
  EXPECT_EQ(w.Text(u"ResizeMode"), u"stretchfit");
  EXPECT_EQ(w.Text(u"FlushCoordinates"), u"none");
  EXPECT_EQ(w.Text(u"PictureFile"), Wide(Landscape()));
  // The position stays centred as one value, while the keyframed anchor and scale move the view.
  EXPECT_EQ(w.Only(u"PosX").real, 0.5);
  EXPECT_EQ(w.Only(u"PosY").real, 0.5);
  EXPECT_EQ(w.Only(u"RotationDegrees").vt, VT_R8);
  EXPECT_EQ(w.Find(u"Quality", 1), nullptr) << "only the transform's own";

  // Fitted to (0.333, 0.313, 0.666, 0.646), it fits 9 times: a zoom 0.6 of
  // the way from the whole picture, (0.07992, 0.07512, 0.91984, 0.91504),
  // carried a quarter on by the third of a second at each end. The whole
  // picture's end would leave the picture, so it stays.
  const std::vector<double> wholeFrame = {0.5, 0.5, 1.0, 1.0};
  const std::vector<double> approach = {0.49985, 0.49385, 1.2501563, 1.2501563};
  // An odd draw starts on the approach and moves out to the whole picture; an even one does the
  // reverse.
  const bool approachFirst = DrawAfterReseed(seed) % 2 == 1;
  const std::vector<double>& first = approachFirst ? approach : wholeFrame;
  const std::vector<double>& last = approachFirst ? wholeFrame : approach;
  const std::u16string names[] = {u"AnchorX", u"AnchorY", u"ScaleX", u"ScaleY"};
  for (int p = 0; p < 4; ++p) {
    const std::vector<double> values = w.Reals(names[p]);
    // 21 keyframes: one every twentieth of the node's second, both ends included.
    ASSERT_EQ(values.size(), 21u);
    EXPECT_NEAR(values.front(), first[p], 1e-5) << p;
    EXPECT_NEAR(values.back(), last[p], 1e-5) << p;
  }
}

TEST_F(ImageCompTest, AHostPlannedPathOfTwoRectanglesPassesThemInTheMiddleOfTheTransitions) {
  Serve({Picture(Landscape(), 3, {Region(0.1f, 0.1f, 0.5f, 0.5f, 3), Region(0.3f, 0.2f, 0.85f, 0.8f, 3)})});
  // A movie of one 3 s segment: a second of transition at each end, a third
  // of the segment each, so the path runs from a quarter before its first
  // rectangle to a quarter after its second.
  const Written w = ComposeOne(3.0f);
  EXPECT_EQ(w.Text(u"ResizeMode"), u"stretchfit");
  const Property* anchor = w.Find(u"AnchorX");
  ASSERT_NE(anchor, nullptr);
  ASSERT_EQ(anchor->values.size(), 21u);
  EXPECT_EQ(anchor->values[0].time, 0);
  EXPECT_FALSE(anchor->values[0].interpolate) << "a jump to the start";
  EXPECT_EQ(anchor->values[1].time, kSecond / 20);
  EXPECT_TRUE(anchor->values[20].interpolate);
  // The rectangles' centres lie at x 0.3 and 0.575, 0.275 apart; a quarter of that beyond each
  // gives 0.3 - 0.06875 = 0.23125 and 0.575 + 0.06875 = 0.64375.
  EXPECT_NEAR(anchor->values[0].real, 0.23125, 1e-5);
  EXPECT_NEAR(anchor->values[20].real, 0.64375, 1e-5);
  const std::vector<double> scaleY = w.Reals(u"ScaleY");
  // Heights 0.4 and 0.6 extend the same way to 0.35 and 0.65, and the scale is the whole picture's
  // height over that height.
  EXPECT_NEAR(scaleY.front(), 1 / 0.35, 1e-4);
  EXPECT_NEAR(scaleY.back(), 1 / 0.65, 1e-4);
}

TEST_F(ImageCompTest, ShortHostPlannedPathsAndRegionsThatMeanTheWholePicture) {
  // A single rectangle half the picture wide gives no motion: one value, the scale 1 / 0.5.
  Serve({Picture(Landscape(), 3, {Region(0.25f, 0.25f, 0.75f, 0.75f, 3)})});
  Written w = ComposeOne();
  EXPECT_EQ(w.Reals(u"ScaleX"), std::vector<double>{2.0}) << "one rectangle: one jump";
  // A planned path with no rectangles keeps the motion's resize mode but writes no keyframes.
  Serve({Picture(Landscape(), 3, {})});
  w = ComposeOne();
  EXPECT_EQ(w.Text(u"ResizeMode"), u"stretchfit");
  EXPECT_EQ(w.Find(u"AnchorX"), nullptr) << "no rectangle: no keyframes";

  struct Case {
    const char* name;
    std::int32_t kind;
    std::vector<host::Region> regions;
  };
  // Region cases of kind 0 that name no usable region, and one of kind 5, all fall back to a
  // landscape recipe.
  const Case recipes[] = {
      {"the whole picture", 0, {Region(0, 0, 1, 1, 0)}},
      {"the whole picture within 0.001", 0, {Region(0.0009f, 0, 1, 0.9991f, 0), Region(0.2f, 0.2f, 0.4f, 0.4f, 0)}},
      {"no region", 0, {}},
      {"another kind", 5, {Region(0.2f, 0.2f, 0.4f, 0.4f, 5)}},
  };
  for (const Case& c : recipes) {
    SCOPED_TRACE(c.name);
    // Seed 9 for each case, so all four expect the same recipe.
    const std::uint32_t seed = 9;
    Serve({Picture(Landscape(), c.kind, c.regions)}, seed);
    ExpectLandscapeRecipe(ComposeOne(), DrawAfterReseed(seed), c.name);
  }
}

TEST_F(ImageCompTest, GeometryThatCannotBeComputedFallsBackToARecipe) {
  struct Case {
    const char* name;
    std::filesystem::path file;
    std::int32_t kind;
    std::vector<host::Region> regions;
    double rotation = 0;
    float length = 3.0f;
  };
  // Each case gives the region motion or the planned path input it cannot turn into finite values:
  // a picture or rectangle of no size, corners out of order or not a number, or a segment of no
  // length.
  const Case cases[] = {
      {"a region on a picture of no size", Unreadable(), 0, {Region(0.2f, 0.2f, 0.5f, 0.5f, 0)}},
      {"a region of no width", Landscape(), 0, {Region(0.5f, 0.2f, 0.5f, 0.6f, 0)}},
      {"a region upside down", Landscape(), 0, {Region(0.2f, 0.6f, 0.5f, 0.2f, 0)}},
      {"a region not a number", Landscape(), 0, {Region(kNaN, 0.2f, 0.5f, 0.6f, 0)}},
      {"a path with a rectangle of no height", Landscape(), 3,
       {Region(0.1f, 0.1f, 0.5f, 0.5f, 3), Region(0.3f, 0.4f, 0.8f, 0.4f, 3)}},
      {"a path not a number", Landscape(), 3, {Region(0.1f, 0.1f, 0.5f, kNaN, 3), Region(0, 0, 1, 1, 3)}},
      {"a path over a segment of no length", Landscape(), 3,
       {Region(0.1f, 0.1f, 0.5f, 0.5f, 3), Region(0.3f, 0.2f, 0.85f, 0.8f, 3)}, 0, 0.0f},
      {"a turned picture of no size", Unreadable(), -1, {}, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Serve({Picture(c.file, c.kind, c.regions, c.rotation)});
    const Written w = ComposeOne(c.length);
    EXPECT_EQ(w.Text(u"ResizeMode"), u"zoomfill");
    // AllFinite checks every value written, not only the keyframed ones.
    EXPECT_TRUE(w.AllFinite());
  }
}

TEST_F(ImageCompTest, VideoSegmentsGetNoEntry) {
  // Segments alternate video and picture, so only segments 1 and 3 get entries, spanning 2 to 5
  // and 9 to 14, with their own indices.
  Serve({Video(), Picture(Landscape())});
  ImageComp comp;
  const ShotList segments = Segments({2, 3, 4, 5});
  const Outputs out = Compose(comp, segments, Media({0, 1, 0, 1}));
  EXPECT_EQ(out.indices, (SegmentIndexList{1, 3}));
  EXPECT_EQ(out.spans, (SpanList{{2, 5}, {9, 14}}));
}

TEST_F(ImageCompTest, FailingHostCallsAndGdiplusGiveRecipesAndReleaseEverything) {
  struct Case {
    const char* name;
    platform::fault::Rule rule;
    std::int32_t wantWidth;  // of the region picture, turned half round; -2: no survey
    bool wantMotion;         // its region motion stays
    double wantRotation;
  };
  // Each case fails one step of the survey: without the source list nothing is surveyed; a failed
  // type query leaves the source not a picture; a missing rotation leaves 0; a missing picture
  // info keeps size and rotation but loses the region; a GDI+ that will not start leaves the
  // picture 0 x 0.
  const Case cases[] = {
      {"no source list", {"IZRAppInfo::QueryInterface", E_NOINTERFACE, 0, -1, "IZRSourceList"}, -2, false, 0},
      {"type query fails", {"IZRMediaSource::GetType", E_FAIL, 0, -1, ""}, -1, false, 0},
      {"no rotation interface", {"IZRMediaSource::QueryInterface", E_NOINTERFACE, 0, -1, "IZRMediaSource2"}, 640,
       true, 0},
      {"rotation fails", {"IZRMediaSource2::GetRotation", E_FAIL, 0, -1, ""}, 640, true, 0},
      {"no picture info", {"IZRMediaSource::QueryInterface", E_NOINTERFACE, 0, -1, "IZRPictureInfo"}, 640, false, 180},
      {"GDI+ does not start", {"GdiplusStartup", 18 /* GdiplusNotInitialized */, 0, 1, ""}, 0, false, 180},
  };
  // GDI+ started already, so that pictures could be read were the failed
  // start-up not heeded.
  platform::testing::StartedGdiplus gdiplus;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rotated 180 degrees, a half turn that keeps the width at 640, so any other width comes from
    // the failure alone.
    Serve({Picture(Landscape(), 0, {Region(0.4f, 0.4f, 0.6f, 0.6f, 0)}, 180)});
    platform::fault::Inject(c.rule);
    ImageComp comp;
    const Outputs out = Compose(comp, Segments({3}), Media({0}));
    // Reset before writing, so the fault touches only Compose and not the node writes.
    platform::fault::Reset();
    if (c.wantWidth == -2) {
      EXPECT_TRUE(comp.Survey().empty());
    } else {
      ASSERT_EQ(comp.Survey().size(), 1u);
      EXPECT_EQ(comp.Survey()[0].width, c.wantWidth);
      EXPECT_EQ(comp.Survey()[0].rotation, c.wantRotation);
    }
    ASSERT_EQ(out.effects.size(), 1u);
    const Written w = WrittenOf(out.effects[0]);
    EXPECT_EQ(w.Text(u"ResizeMode"), c.wantMotion ? u"stretchfit" : u"zoomfill");
    EXPECT_TRUE(w.AllFinite());
    EXPECT_EQ(w.Text(u"PictureFile"), Wide(Landscape())) << "the path comes from the video data";
    // Checks the host's problems for this case before the next Serve replaces it.
    EndHost();
  }
  EXPECT_TRUE(platform::gdiplus::IsStarted()) << "the test's own start-up is still live";
}

}  // namespace
}  // namespace effects
