/*
 * Checks SmartPic against pictures written as PNG, JPEG or BMP to a temporary directory, with
 * faults injected into GDI+ and host calls. A test host supplies pictures of given region kinds,
 * and hand-worked and generated analyses test the choice. Expected analyses are built by Expected
 * and UniformAnalysis from counts worked out by hand. Generated ones require Choose and
 * ChooseReference to agree exactly.
 */
#include "engine/construct/SmartPic.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/testing/DriverFixture.h"
#include "host/TestHost.h"
#include "platform/base/fault.h"
#include "platform/gdiplus/gdiplus.h"
#include "tests/fixtures/PictureFiles.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Analysis = SmartPic::Analysis;
using testing_support::Picture;
using testing_support::Rgba;

constexpr Rgba kBlack{0, 0, 0};
constexpr Rgba kWhite{255, 255, 255};
constexpr Rgba kLight{200, 200, 200};  // colour code 63, bright
constexpr Rgba kDull{100, 100, 100};   // colour code 21, not bright

// The default size equals the thumbnail's, so each pixel maps onto one thumbnail pixel.
Picture Uniform(Rgba colour, int width = 40, int height = 30) { return Picture(width, height, colour); }

// `top` in the first `rows` rows, `rest` below.
Picture Bands(Rgba top, int rows, Rgba rest) {
  Picture picture(40, 30, rest);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < 40; ++x) picture.at(x, y) = top;
  return picture;
}

Picture Checkerboard(Rgba a, Rgba b) {
  Picture picture(40, 30, a);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      if ((x + y) % 2) picture.at(x, y) = b;
  return picture;
}

Picture WithPixel(Picture picture, int x, int y, Rgba colour) {
  picture.at(x, y) = colour;
  return picture;
}

// Histogram counts by colour code.
using Counts = std::vector<std::pair<int, int>>;

Analysis Expected(const Counts& coherent, const Counts& incoherent, float brightness, float contrast) {
  Analysis a;
  for (auto [code, count] : coherent) a.coherent[code] = count;
  for (auto [code, count] : incoherent) a.incoherent[code] = count;
  a.brightness = brightness;
  a.contrast = contrast;
  return a;
}

// A picture of one colour code: 38 x 28 coherent pixels inside a border of 136.
Analysis UniformAnalysis(int code, float brightness = 0.0f) {
  // 1064 + 136 = 1200 pixels. Contrast is 0 because every channel equals its mean.
  return Expected({{code, 1064}}, {{code, 136}}, brightness, 0.0f);
}

void ExpectAnalysis(const Analysis& got, const Analysis& want, const std::string& name) {
  EXPECT_EQ(got.coherent, want.coherent) << name;
  EXPECT_EQ(got.incoherent, want.incoherent) << name;
  EXPECT_NEAR(got.brightness, want.brightness, 1e-6) << name;
  EXPECT_NEAR(got.contrast, want.contrast, 1e-6) << name;
  // Histograms and bonus must match exactly; only brightness and contrast are compared within
  // 1e-6.
  EXPECT_EQ(got.bonus, want.bonus) << name;
}

class SmartPicTest : public ::testing::Test {
 protected:
  SmartPic::PictureRecord WritePicture(const std::string& name, const Picture& picture, std::int32_t item = 0) {
    testing_support::WritePng(dir.path() / name, picture);
    return {(dir.path() / name).string(), item};
  }
  SmartPic::PictureRecord WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    testing_support::WriteBytes(dir.path() / name, bytes);
    return {(dir.path() / name).string(), 0};
  }

  testing_support::TempDir dir;
  platform::fault::Scope faults;
};

TEST_F(SmartPicTest, AnalysesThumbnailsWithKnownBrightnessAndContrast) {
  // Codes: black 0, white and light grey 63, dull grey 21; (0, 180, 80) is 9
  // and (0, 158, 198) is 11.
  const Rgba green{0, 180, 80}, blue{0, 158, 198};
  struct Case {
    const char* name;
    Picture picture;
    Analysis want;
  };
  // In the halves, black rows 0-14 and white rows 15-29 each have 13 inner rows of 38 coherent
  // pixels, leaving 106 of each half's 600 incoherent.
  const Case cases[] = {
      {"light", Uniform(kLight), UniformAnalysis(63, 1.0f)},
      {"dull", Uniform(kDull), UniformAnalysis(21)},
      // Rows 1-13 and 16-28 lie inside their own half.
      {"halves", Bands(kBlack, 15, kWhite), Expected({{0, 494}, {63, 494}}, {{0, 106}, {63, 106}}, 1.0f, 1.0f)},
      // 0 and 40 share code 0; every channel is 20 off its mean: 20 / 35.
      {"dark halves", Bands(kBlack, 15, Rgba{40, 40, 40}), Expected({{0, 1064}}, {{0, 136}}, 0.0f, 0.5714286f)},
      {"checkerboard", Checkerboard(kBlack, kWhite), Expected({}, {{0, 600}, {63, 600}}, 1.0f, 1.0f)},
      // The odd pixel and its 8 neighbours are incoherent; only it is 199 off
      // the mean in each channel: 597 / 3600 / 35.
      {"odd pixel", WithPixel(Uniform(kLight), 20, 15, kBlack),
       Expected({{63, 1055}}, {{0, 1}, {63, 144}}, 1.0f, 0.0047381f)},
      // In single precision (0, 180, 80) has luma 115 and (0, 158, 198) 114
      // (in double it is the other way round): 120 bright pixels, f = 0.1.
      // Deviations: green 19 and 2, blue 106 and 11: 29040 / 3600 / 35.
      {"luma rounding", Bands(green, 3, blue), Expected({{9, 38}, {11, 950}}, {{9, 82}, {11, 130}}, 0.5f, 0.2304762f)},
  };
  SmartPic smartPic;
  for (const Case& c : cases)
    ExpectAnalysis(smartPic.Analyse(WritePicture(std::string(c.name) + ".png", c.picture), nullptr), c.want, c.name);
}

TEST_F(SmartPicTest, AnalysesTheThumbnailOfLargerPicturesInEveryFormat) {
  const Picture light = Uniform(kLight, 80, 60);
  testing_support::WriteJpeg(dir.path() / "light.jpg", light);
  testing_support::WriteBmp(dir.path() / "light.bmp", light);
  SmartPic smartPic;
  for (const auto& record :
       {WritePicture("light.png", light), SmartPic::PictureRecord{(dir.path() / "light.jpg").string(), 0},
        SmartPic::PictureRecord{(dir.path() / "light.bmp").string(), 0}})
    ExpectAnalysis(smartPic.Analyse(record, nullptr), UniformAnalysis(63, 1.0f), record.path);
}

TEST_F(SmartPicTest, ConvertsThePathFromTheProcessCodePage) {
  // U+20AC is byte 0x80 in the ANSI code page 1252.
  testing_support::WritePng(dir.path() / "\u20ac.png", Uniform(kLight));
  SmartPic smartPic;
  // The file is written under its wide name and looked up by a narrow path holding byte 0x80. The
  // analysis is found only if the path is widened through code page 1252.
  ExpectAnalysis(smartPic.Analyse({(dir.path() / "\x80.png").string(), 0}, nullptr), UniformAnalysis(63, 1.0f), "euro");
}

TEST_F(SmartPicTest, APictureThatCannotBeAnalysedStaysACandidateWithNothingFound) {
  std::vector<std::uint8_t> png = testing_support::EncodePng(Uniform(kLight, 80, 60));
  std::vector<std::uint8_t> truncated(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
  std::vector<std::uint8_t> huge = png;
  // The PNG's header claims 2^20 x 2^20 pixels while its data stays small.
  testing_support::ClaimPngSize(huge, 1u << 20, 1u << 20);
  std::vector<std::uint8_t> jpeg = testing_support::EncodeJpeg(Uniform(kLight, 80, 60));
  std::vector<std::uint8_t> garbled(jpeg.begin(), jpeg.begin() + 200);
  // The first 200 bytes of a valid JPEG, padded with 0xFF to the original size.
  garbled.resize(jpeg.size(), 0xFF);
  // A directory and an empty path are included as unreadable pictures too.
  const std::vector<SmartPic::PictureRecord> bad = {
      {(dir.path() / "absent.png").string(), 0},
      WriteBytes("notes.png", {'h', 'e', 'l', 'l', 'o'}),
      WriteBytes("truncated.png", truncated),
      WriteBytes("huge.png", huge),
      WriteBytes("garbled.jpg", garbled),
      {dir.str(), 0},
      {"", 0},
  };
  SmartPic smartPic;
  for (const auto& record : bad) ExpectAnalysis(smartPic.Analyse(record, nullptr), Analysis{}, record.path);

  // A picture with anything found wins a choice of one; a choice of all keeps
  // the broken ones too.
  std::vector<SmartPic::PictureRecord> records;
  for (std::size_t i = 0; i < bad.size(); ++i) records.push_back({bad[i].path, static_cast<std::int32_t>(i)});
  // The one analysable picture, item 99, goes in at index 3. The choice of all returns the items
  // in list order around it.
  records.insert(records.begin() + 3, WritePicture("halves.png", Bands(kBlack, 15, kWhite), 99));
  std::vector<std::int32_t> chosen;
  // The cached analyses from above are reused: the broken pictures score 0 and halves scores 0.3 x
  // 1.
  smartPic.Select(chosen, 1, records, nullptr);
  EXPECT_EQ(chosen, std::vector<std::int32_t>{99});
  smartPic.Select(chosen, static_cast<std::int32_t>(records.size()), records, nullptr);
  EXPECT_EQ(chosen, (std::vector<std::int32_t>{0, 1, 2, 99, 3, 4, 5, 6}));
}

TEST_F(SmartPicTest, AFailingGdiplusCallLeavesThatPictureWithNothingFound) {
  // Each rule fails one call: the first picture is lost, the second is not.
  const platform::fault::Rule rules[] = {
      {.call = "GdipCreateBitmapFromFile", .code = Gdiplus::OutOfMemory, .subject = {}},
      {.call = "GdipGetImageThumbnail", .code = Gdiplus::GenericError, .subject = {}},
      {.call = "GdipBitmapGetPixel", .code = Gdiplus::GenericError, .skip = 700, .subject = {}},
  };
  const auto first = WritePicture("first.png", Uniform(kLight), 1);
  const auto second = WritePicture("second.png", Uniform(kLight), 2);
  for (const auto& rule : rules) {
    SmartPic smartPic;
    platform::fault::Inject(rule);
    ExpectAnalysis(smartPic.Analyse(first, nullptr), Analysis{}, rule.call);
    ExpectAnalysis(smartPic.Analyse(second, nullptr), UniformAnalysis(63, 1.0f), rule.call);
    platform::fault::Reset();
  }
}

TEST_F(SmartPicTest, KeepsGdiplusStartedForItsLifetimeOnly) {
  const auto record = WritePicture("light.png", Uniform(kLight));
  // Creates a 1 x 1 bitmap through the flat API, which answers Ok only while GDI+ is started.
  const auto gdiplusAnswers = [] {
    Gdiplus::GpBitmap* bitmap = nullptr;
    const Gdiplus::Status status =
        Gdiplus::GdipCreateBitmapFromScan0(1, 1, 0, Gdiplus::PixelFormat32bppARGB, nullptr, &bitmap);
    if (bitmap) Gdiplus::GdipDisposeImage(bitmap);
    return status == Gdiplus::Ok;
  };
  {
    SmartPic smartPic;
    EXPECT_TRUE(gdiplusAnswers());
  }
  EXPECT_FALSE(gdiplusAnswers());

  // Without GDI+ nothing can be analysed, and nothing is shut down.
  platform::fault::FailNext("GdiplusStartup", Gdiplus::GenericError);
  SmartPic smartPic;
  ExpectAnalysis(smartPic.Analyse(record, nullptr), Analysis{}, "no GDI+");
}

TEST_F(SmartPicTest, AnalysesEachPictureOnceOverSeveralSelects) {
  const std::vector<SmartPic::PictureRecord> records = {WritePicture("dull1.png", Uniform(kDull), 4),
                                                        WritePicture("halves.png", Bands(kBlack, 15, kWhite), 6),
                                                        WritePicture("dull2.png", Uniform(kDull), 7)};
  SmartPic smartPic;
  std::vector<std::int32_t> chosen = {42};
  smartPic.Select(chosen, 1, records, nullptr);
  // The dull pictures have quality 0 and halves has 1, so item 6 wins, and the 42 already in
  // chosen is replaced.
  EXPECT_EQ(chosen, std::vector<std::int32_t>{6});

  // Later Selects find every picture analysed already: no file is opened again.
  platform::fault::Inject(
      {.call = "GdipCreateBitmapFromFile", .code = Gdiplus::GenericError, .count = -1, .subject = {}});
  for (const auto& record : records) fs::remove(record.path);
  smartPic.Select(chosen, 1, records, nullptr);
  EXPECT_EQ(chosen, std::vector<std::int32_t>{6});
  ExpectAnalysis(smartPic.Analyse(records[1], nullptr),
                 Expected({{0, 494}, {63, 494}}, {{0, 106}, {63, 106}}, 1.0f, 1.0f), "kept");
  // A picture not met before is read now (and fails under the rule).
  ExpectAnalysis(smartPic.Analyse(WritePicture("new.png", Uniform(kLight)), nullptr), Analysis{}, "new");
}

// The test host's sources: a video and pictures whose host analysis is of the
// given kinds, all of one uniform file.
class SmartPicBonusTest : public SmartPicTest {
 protected:
  void SetUp() override {
    light_ = WritePicture("light.png", Uniform(kLight));
    host::MediaDescription media;
    // Item 0 is a video. Items 1-4 are pictures of kinds 0, 3, -1 and 3, all of the same file.
    media.items.push_back(Video(100, 10));
    for (std::int32_t kind : {0, 3, -1, 3}) {
      host::MediaItem picture;
      picture.isVideo = false;
      picture.id = static_cast<std::int32_t>(media.items.size());
      picture.file = light_.path;
      picture.regionKind = kind;
      media.items.push_back(picture);
    }
    host_.emplace(std::move(media));
  }
  // Fails the test if the host's monitor recorded any problem in how its interfaces were used.
  void TearDown() override { EXPECT_EQ(host_->Monitor().Problems(), std::vector<std::string>{}); }

  // Records of items 1-4, then the video and an item the host does not have.
  std::vector<SmartPic::PictureRecord> Records() const {
    std::vector<SmartPic::PictureRecord> records;
    // All six records share one file, so their analyses differ only in bonus.
    for (std::int32_t item : {1, 2, 3, 4, 0, 9}) records.push_back({light_.path, item});
    return records;
  }

  SmartPic::PictureRecord light_;
  std::optional<host::TestHost> host_;
};

TEST_F(SmartPicBonusTest, APictureTheHostPlannedAPathForIsPreferred) {
  SmartPic smartPic;
  std::vector<float> bonuses;
  for (const auto& record : Records()) bonuses.push_back(smartPic.Analyse(record, host_->AppInfo()).bonus);
  // Only the items of kind 3 get the bonus. The video (item 0) and the unknown item 9 get none.
  EXPECT_EQ(bonuses, (std::vector<float>{0, 10000, 0, 10000, 0, 0}));

  // With equal analyses the preferred picture wins a choice of one.
  std::vector<std::int32_t> chosen;
  // The analyses are equal but for the bonus, so item 2, the first preferred one, wins.
  smartPic.Select(chosen, 1, Records(), host_->AppInfo());
  EXPECT_EQ(chosen, std::vector<std::int32_t>{2});
  // A fresh object is needed because smartPic's cache keeps the bonuses found with the host.
  SmartPic withoutHost;
  withoutHost.Select(chosen, 1, Records(), nullptr);
  EXPECT_EQ(chosen, std::vector<std::int32_t>{1});
}

TEST_F(SmartPicBonusTest, AHostThatCannotAnswerPrefersNothing) {
  const platform::fault::Rule rules[] = {
      {.call = "IZRAppInfo::QueryInterface", .code = E_NOINTERFACE, .count = -1, .subject = "IZRSourceList"},
      {.call = "IZRSourceList::GetSource", .code = E_FAIL, .count = -1, .subject = {}},
      {.call = "IZRMediaSource::QueryInterface", .code = E_NOINTERFACE, .count = -1, .subject = "IZRPictureInfo"},
      {.call = "IZRPictureInfo::GetRegionKind", .code = E_FAIL, .count = -1, .subject = {}},
  };
  // Each rule breaks one step of the query chain for every call. The object is made after the
  // injection, so nothing is cached from before.
  for (const auto& rule : rules) {
    platform::fault::Inject(rule);
    SmartPic smartPic;
    for (const auto& record : Records())
      EXPECT_EQ(smartPic.Analyse(record, host_->AppInfo()).bonus, 0.0f) << rule.call << " item " << record.item;
    platform::fault::Reset();
  }
}

// ---- The choice

// A uniform picture of one colour code with the given quality.
Analysis Flat(int code, float quality = 0.0f, float bonus = 0.0f) {
  Analysis a = UniformAnalysis(code, quality);
  // Brightness and contrast both equal quality, so Quality() returns it.
  a.contrast = quality;
  a.bonus = bonus;
  return a;
}

TEST(SmartPicChoice, HandWorkedChoices) {
  struct Case {
    const char* name;
    std::vector<Analysis> analyses;
    std::int32_t count;
    std::vector<std::size_t> want;
  };
  const Analysis a = Flat(21), b = Flat(63);
  // With equal pictures, distance and quality are 0 and only the spread counts. For 3 of 5, sqrt 2
  // + sqrt 2 = 2.83 beats 1 + sqrt 3 = 2.73, giving 0, 2, 4. For 2 of 4, the largest gap, sqrt 3,
  // gives 0, 3.
  const Case cases[] = {
      {"one: the best quality, the first on ties",
       {Flat(21, 0.2f), Flat(21, 0.5f), Flat(21, 0.5f), Flat(21, 0.1f)},
       1,
       {1}},
      {"one: the bonus", {Flat(21, 1.0f), Flat(21, 0.0f, 10000.0f), Flat(21, 1.0f)}, 1, {1}},
      {"all", {a, b, a, b, a}, 5, {0, 1, 2, 3, 4}},
      {"equal pictures spread to both ends", {a, a, a, a}, 2, {0, 3}},
      {"equal pictures spread evenly", {a, a, a, a, a}, 3, {0, 2, 4}},
      // The third pick at 3 is worth 1 + sqrt 2 after 1 and after 2: the earlier stays.
      {"a tie keeps the earlier pick before", {a, a, a, a}, 3, {0, 1, 3}},
      // 0.5 x 2944 for the change of colour outweighs the spread.
      {"colour differs from the pick before", {a, a, b, a}, 2, {0, 2}},
      {"a bonus outweighs everything", {a, b, a, Flat(21, 0.0f, 10000.0f), b, a}, 2, {1, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SmartPic::Choose(c.analyses, c.count), c.want) << c.name;
    EXPECT_EQ(SmartPic::ChooseReference(c.analyses, c.count), c.want) << c.name;
  }
  // 2 x 1064 coherent plus 3 x 2 x 136 incoherent.
  EXPECT_EQ(SmartPic::Distance(a, b), 2944);
}

TEST(SmartPicChoice, CountsOutsideOneToThePictureCountAreRefused) {
  const std::vector<Analysis> analyses(3);
  for (std::int32_t count : {0, -1, 4}) {
    EXPECT_THROW(SmartPic::Choose(analyses, count), std::invalid_argument) << count;
    EXPECT_THROW(SmartPic::ChooseReference(analyses, count), std::invalid_argument) << count;
    SmartPic smartPic;
    std::vector<std::int32_t> chosen;
    const std::vector<SmartPic::PictureRecord> records(3);
    // Select checks the count before touching the records with empty paths.
    EXPECT_THROW(smartPic.Select(chosen, count, records, nullptr), std::invalid_argument) << count;
  }
  // With no pictures, a count of 1 already exceeds the picture count of 0.
  EXPECT_THROW(SmartPic::Choose({}, 1), std::invalid_argument);
}

// Analyses drawn so that histograms, qualities and bonuses often repeat, which
// makes ties in the choice common.
std::vector<Analysis> GeneratedAnalyses(std::mt19937& rng, std::size_t m) {
  const float qualities[] = {0.0f, 0.1f, 0.25f, 0.5f, 0.7f, 1.0f};
  std::vector<Analysis> analyses;
  for (std::size_t j = 0; j < m; ++j) {
    // One time in four the new analysis copies an earlier one, so equal candidates appear.
    if (!analyses.empty() && rng() % 4 == 0) {
      analyses.push_back(analyses[rng() % analyses.size()]);
      continue;
    }
    Analysis a;
    for (int part = 0; part < 4; ++part) {
      a.coherent[rng() % 64] += static_cast<std::int32_t>(rng() % 300);
      a.incoherent[rng() % 64] += static_cast<std::int32_t>(rng() % 100);
    }
    a.brightness = qualities[rng() % 6];
    // Half the contrasts are arbitrary floats, so sums differ in their low bits and test the float
    // ordering.
    a.contrast = rng() % 2 ? qualities[rng() % 6] : std::uniform_real_distribution<float>(0, 1)(rng);
    a.bonus = rng() % 10 == 0 ? SmartPic::kPreferredBonus : 0.0f;
    analyses.push_back(a);
  }
  return analyses;
}

TEST(SmartPicChoice, TheFastChoiceMatchesTheReferenceOnGeneratedPictures) {
  // A fixed seed keeps the rounds reproducible.
  std::mt19937 rng(2024);
  for (int round = 0; round < 400; ++round) {
    const std::size_t m = 1 + rng() % 30;
    const auto count = static_cast<std::int32_t>(1 + rng() % m);
    const std::vector<Analysis> analyses = GeneratedAnalyses(rng, m);
    // Exact equality: Choose must agree with ChooseReference even on ties.
    ASSERT_EQ(SmartPic::Choose(analyses, count), SmartPic::ChooseReference(analyses, count))
        << "round " << round << ": " << count << " of " << m;
  }
  // Lists of 120 with counts from 1 up to near m exercise both wide and narrow rows.
  for (std::int32_t count : {1, 30, 60, 110}) {
    const std::vector<Analysis> analyses = GeneratedAnalyses(rng, 120);
    ASSERT_EQ(SmartPic::Choose(analyses, count), SmartPic::ChooseReference(analyses, count)) << count << " of 120";
  }
}

}  // namespace
