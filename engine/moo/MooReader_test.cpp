// The .moo reader: records and their structure, element pictures and their
// placeholder kinds, damaged files, and the duration-only path against the
// full read.
#include "engine/moo/MooReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <set>

#include "engine/moo/MooDuration.h"
#include "engine/moo/testing/DescribeMoo.h"
#include "platform/base/fault.h"
#include "platform/gdiplus/DecodeCount.h"
#include "platform/gdiplus/testing/StartedGdiplus.h"
#include "platform/win32/files.h"
#include "tests/fixtures/ElementPictures.h"
#include "tests/fixtures/MooFiles.h"
#include "tests/support/Fifo.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
namespace moo = testing_support::moo;
using moo_testing::Encoded;
using platform::testing::WidePath;

// Keyframes and tracks of the writer, built in one expression.
moo::Keyframe KeyframeAt(double time, std::vector<moo::SubRecord> subRecords = {}) {
  // Every keyframe shows symbol 3 with interpolation on, and the tests check exactly these fixed
  // values; only the time and the sub-records vary.
  moo::Keyframe k;
  k.time = time;
  k.symbol = 3;
  k.interpolate = 1;
  k.subRecords = std::move(subRecords);
  return k;
}

// depth is set to the child count, so a track with one child has depth 1;
// RecordsAreReadByTheirStructure checks this on the root's child.
moo::Track TrackOf(double begin, double end, std::vector<moo::Track> children = {},
                   std::vector<moo::Keyframe> keyframes = {}) {
  moo::Track t;
  t.depth = static_cast<std::uint32_t>(children.size());
  t.begin = begin;
  t.end = end;
  t.children = std::move(children);
  t.keyframes = std::move(keyframes);
  return t;
}

// Every symbol gets bounds -1, -2, 30, 40, and every element gets the matrix 2, 3, 0.5, -0.5, 10,
// 20; tests read bounds[3] == 40 and scaleY == 3 from these values.
moo::Symbol SymbolOf(std::uint32_t id, std::vector<std::uint32_t> elementIds) {
  moo::Symbol s;
  s.id = id;
  s.bounds = {-1, -2, 30, 40};
  for (std::uint32_t e : elementIds) s.elements.push_back({e, moo::Matrix{2, 3, 0.5, -0.5, 10, 20}});
  return s;
}

// Uses the reader's signature and leaves the second field empty, so only the records vary between
// tests.
moo::File FileOf(std::vector<moo::Record> records) {
  return moo::File{moo::kSignature, std::nullopt, std::move(records)};
}

class MooFiles : public ::testing::Test {
 protected:
  // The folder as a Windows path with '\' separators and a trailing one.
  std::u16string Folder() const {
    // The reader appends a '\' when it builds the pictures' folder path, so this folder is given
    // with '\' throughout as well.
    std::u16string folder = WidePath(dir.path()) + u"\\";
    for (char16_t& c : folder)
      if (c == u'/') c = u'\\';
    return folder;
  }
  fs::path PathOf(const std::string& name) const { return dir.path() / name; }

  // Creates any subfolder in the name first, so names such as "trans/x.moo" work; the bytes are
  // always on disk before Load runs.
  std::unique_ptr<MooMovie> Read(const moo::Bytes& bytes, const std::string& name = "001.moo") {
    fs::create_directories(PathOf(name).parent_path());
    testing_support::WriteBytes(PathOf(name), bytes);
    return reader.Load(Folder(), Wide(name));
  }
  std::unique_ptr<MooMovie> Read(const moo::File& file, const std::string& name = "001.moo") {
    return Read(moo::Encode(file), name);
  }
  // Widens character by character, which holds only for the ASCII names these tests use.
  static std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

  // The duration path's read of "001.moo" keeps the root's span as the full
  // read has it, stops where it stops, and keeps nothing else.
  void ExpectRootSpanAgrees(const std::string& what) {
    // A separate reader set up the way MooDuration sets one up, so its placeholders flag does not
    // depend on the fixture's reader.
    MooReader spanReader(MooReader::ElementPictures::Skip, MooReader::Content::RootSpan);
    const auto span = spanReader.Load(Folder(), u"001.moo");
    // The fixture's reader loads pictures, so this is the full read that the span-only read must
    // match on the root.
    const auto full = reader.Load(Folder(), u"001.moo");
    ASSERT_EQ(span != nullptr, full != nullptr) << what;
    // Both sides null means both rejected the file, and there is nothing more to compare.
    if (!full) return;
    EXPECT_EQ(span->problem.has_value(), full->problem.has_value()) << what;
    ASSERT_EQ(span->root.has_value(), full->root.has_value()) << what;
    if (full->root) {
      EXPECT_EQ(span->root->depth, full->root->depth) << what;
      // The spans are compared as bit patterns, so NaN spans and signed zeros must match exactly,
      // which == would not require.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(span->root->begin), std::bit_cast<std::uint64_t>(full->root->begin)) << what;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(span->root->end), std::bit_cast<std::uint64_t>(full->root->end)) << what;
      // Even when the full read keeps keyframes and children under the root, the span read must
      // keep none.
      EXPECT_TRUE(span->root->keyframes.empty() && span->root->children.empty()) << what;
    }
    EXPECT_TRUE(span->symbols.empty() && span->images.empty() && !span->colour) << what;
    EXPECT_FALSE(spanReader.HasPlaceholders()) << what;
  }

  testing_support::TempDir dir;
  // GDI+ stays started for the whole fixture because the fixture's reader loads and draws element
  // pictures.
  platform::testing::StartedGdiplus gdiplus;
  platform::fault::Scope faults;
  MooReader reader;
};

TEST_F(MooFiles, DurationsOfWholeFilesAndWhatStaysOpen) {
  moo::File wrongLengths = FileOf({moo::Record::Colour(0x11223344), moo::Record::Pair(1, 2),
                                   moo::Record::Of(SymbolOf(4, {1, 2})), moo::Record::Of(TrackOf(1, 2.25))});
  // The claimed lengths alternate between 100000 and 0. The colour, pair, symbol and track records
  // are read by their structure regardless, so the track still gives 2.25 - 1 = 1.25.
  for (std::size_t i = 0; i < wrongLengths.records.size(); ++i)
    wrongLengths.records[i].claimedLength = i % 2 ? 0u : 100000u;
  moo::File badSignature = moo::Minimal(0, 3.5);
  // Only the four signature bytes differ from the minimal file, so Load gives null even though the
  // rest of the file is well formed.
  badSignature.signature = 0xB00BBABE;

  struct Case {
    const char* what;
    moo::Bytes bytes;
    bool opens;  // Load gives a movie
    float duration;
  };
  // "Only a signature": the signature matches, then reading the header length hits the end, so a
  // movie comes back with a problem and no root, giving -1. Three bytes cannot hold the signature,
  // so the result is null. The unknown record is skipped by its length, giving 4 - 0.5 = 3.5. The
  // inverted span gives 1 - 3 = -2. Each value is exact in binary, so EXPECT_EQ on floats is
  // sound.
  const Case cases[] = {
      {"minimal", moo::Encode(moo::Minimal(0, 3.5)), true, 3.5f},
      {"wrong signature", moo::Encode(badSignature), false, -1},
      {"only a signature", moo::Cut(moo::Encode(moo::Minimal(0, 3.5)), 4), true, -1},
      {"shorter than a signature", moo::Cut(moo::Encode(moo::Minimal(0, 3.5)), 3), false, -1},
      {"unknown record between known ones",
       moo::Encode(FileOf(
           {moo::Record::Colour(1), moo::Record::Other(99, moo::Bytes(13, 0xEE)), moo::Record::Of(TrackOf(0.5, 4))})),
       true, 3.5f},
      {"known records with wrong lengths", moo::Encode(wrongLengths), true, 1.25f},
      {"two track records: the last wins",
       moo::Encode(FileOf({moo::Record::Of(TrackOf(0, 9)), moo::Record::Of(TrackOf(2, 3))})), true, 1},
      {"no track record", moo::Encode(FileOf({moo::Record::Of(SymbolOf(1, {})), moo::Record::Colour(5)})), true, -1},
      {"an empty track span", moo::Encode(moo::Minimal(2, 2)), true, 0},
      {"an inverted track span", moo::Encode(moo::Minimal(3, 1)), true, -2},
  };
  // Every case rewrites the same 001.moo and deletes it at the end, so no case sees another case's
  // file.
  for (const Case& c : cases) {
    const fs::path path = PathOf("001.moo");
    testing_support::WriteBytes(path, c.bytes);
    EXPECT_EQ(MooDuration(Folder(), u"001.moo"), c.duration) << c.what;
    EXPECT_EQ(MooDurationFullRead(Folder(), u"001.moo"), c.duration) << c.what;
    ExpectRootSpanAgrees(c.what);
    // Load is called last, so DeleteFileA below tests whether any of the four reads before it left
    // the stream open.
    const auto movie = reader.Load(Folder(), u"001.moo");
    EXPECT_EQ(movie != nullptr, c.opens) << c.what;
    // A stream left open would deny deleting the file.
    EXPECT_TRUE(DeleteFileA(path.string().c_str())) << c.what << ": the file is still open";
  }
  // A file that does not exist gives -1 from the duration and null from Load, with no exception.
  EXPECT_EQ(MooDuration(Folder(), u"missing.moo"), -1);
  EXPECT_EQ(reader.Load(Folder(), u"missing.moo"), nullptr);
}

// A named pipe would block the read until a writer came: as a .moo file, or a
// link to one, or as an element picture, it is a missing file.
TEST_F(MooFiles, NamedPipesAreMissingFiles) {
  const testing_support::Fifo pipe(PathOf("pipe.moo"));
  // Opening link.moo resolves to the pipe, so both names must count as missing without blocking.
  fs::create_symlink(pipe.path(), PathOf("link.moo"));
  for (const char16_t* name : {u"pipe.moo", u"link.moo"}) {
    EXPECT_EQ(MooDuration(Folder(), name), -1);
    EXPECT_EQ(MooDurationFullRead(Folder(), name), -1);
    EXPECT_EQ(reader.Load(Folder(), name), nullptr);
  }
  fs::create_directories(PathOf("001"));
  // The fifo sits exactly where element 7's picture of 001.moo would be looked for.
  const testing_support::Fifo picture(PathOf("001/7.png"));
  const auto movie = Read(FileOf({moo::Record::Of(SymbolOf(1, {7})), moo::Record::Of(TrackOf(0, 2))}));
  ASSERT_NE(movie, nullptr);
  // A pipe at the picture's path does not count as an existing file, so element 7 gets no image.
  EXPECT_EQ(movie->images.count(7), 0u) << "the element picture is missing";
  EXPECT_FALSE(pipe.Blocked());
  EXPECT_FALSE(picture.Blocked());
}

TEST_F(MooFiles, RecordsAreReadByTheirStructure) {
  moo::File file = FileOf({
      moo::Record::Of(SymbolOf(4, {1, 2})),
      moo::Record::Colour(0x11223344),
      moo::Record::Other(42, {1, 2, 3}),
      moo::Record::Pair(7, 8),
      moo::Record::Of(TrackOf(0, 9)),
      moo::Record::Of(TrackOf(
          0, 2, {TrackOf(0, 1, {TrackOf(0.25, 0.75)})},
          {KeyframeAt(
               0, {moo::SubRecord::Other(9, moo::Bytes(12, 0x33)), moo::SubRecord::Of(moo::Matrix{1, 2, 3, 4, 5, 6})}),
           KeyframeAt(1, {moo::SubRecord::Of(moo::ColourTransform{{0.5f, 1, 1, 0}, {-3, 0, 255, 9}})})})),
  });
  // A claimed length of 7 is wrong for every known record; they are read by their structure all
  // the same.
  for (moo::Record& r : file.records) r.claimedLength = 7;  // read by structure all the same
  // The unknown record of id 42 holds 3 bytes, and with a claimed length of 3 it is skipped
  // exactly, so reading stays in step.
  file.records[2].claimedLength = 3;                        // the unknown record is skipped by its length
  const auto movie = Read(file);
  ASSERT_NE(movie, nullptr);
  // The streamed message is evaluated only when the expectation fails, so problem is dereferenced
  // only when it is present.
  EXPECT_FALSE(movie->problem) << movie->problem->Text();

  // The second track record is the root, with its three-deep nesting.
  ASSERT_TRUE(movie->root);
  const MooTrack& root = *movie->root;
  // An end of 2 rather than 9 shows that the later track record replaced the earlier one as the
  // root.
  EXPECT_EQ(root.end, 2);
  ASSERT_EQ(root.children.size(), 1u);
  ASSERT_EQ(root.children[0].children.size(), 1u);
  EXPECT_EQ(root.children[0].children[0].begin, 0.25);
  // A depth of 1 comes from TrackOf, which counts the child's single grandchild.
  EXPECT_EQ(root.children[0].depth, 1u);

  // Sub-record 9 is passed over and the matrix after it read; the colour
  // transform keeps its signed addends.
  ASSERT_EQ(root.keyframes.size(), 2u);
  const MooKeyframe& first = root.keyframes[0];
  // Every keyframe answers kind 2.
  EXPECT_EQ(first.Kind(), 2);
  EXPECT_EQ(first.symbol, 3u);
  EXPECT_TRUE(first.interpolate);
  EXPECT_FALSE(first.last);
  ASSERT_TRUE(first.matrix);
  // The matrix values 1 to 6 are read in field order, so rotate1 is the fourth value (4) and
  // translateY the sixth (6).
  EXPECT_EQ(first.matrix->rotate1, 4);
  EXPECT_EQ(first.matrix->translateY, 6);
  EXPECT_FALSE(first.colourTransform);
  // Every keyframe copies the reader's reserved value.
  EXPECT_EQ(first.reserved, reader.Reserved());
  const MooKeyframe& second = root.keyframes[1];
  EXPECT_FALSE(second.matrix);
  ASSERT_TRUE(second.colourTransform);
  EXPECT_EQ(second.colourTransform->multiply[0], 0.5f);
  EXPECT_EQ(second.colourTransform->add[0], -3);
  EXPECT_EQ(second.colourTransform->add[2], 255);

  // Its four bytes come back as the one 32-bit colour, first byte highest.
  EXPECT_EQ(movie->colour, 0x11223344u);
  ASSERT_EQ(movie->symbols.count(4), 1u);
  const MooSymbol& symbol = movie->symbols.at(4);
  EXPECT_EQ(symbol.bounds[3], 40);
  ASSERT_EQ(symbol.elements.size(), 2u);
  EXPECT_EQ(symbol.elements[1].id, 2u);
  EXPECT_EQ(symbol.elements[1].matrix.scaleY, 3);
  // The folder 001 is never created, so element pictures are not looked up and the kind stays
  // empty.
  EXPECT_FALSE(symbol.elements[1].kind) << "no picture, no kind";
  EXPECT_TRUE(movie->images.empty());

  // Written again, the movie reads back the same.
  const auto again = Read(moo_testing::Describe(*movie), "again.moo");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Encoded(*again), Encoded(*movie));
}

TEST_F(MooFiles, AFileWithoutColourHasNoneAndALaterSymbolReplacesAnEarlierOne) {
  moo::Symbol later = SymbolOf(4, {9});
  later.bounds = {0, 0, 1, 1};
  // The earlier symbol has elements 1 and 2, the later one element 9 and bounds 0, 0, 1, 1.
  const auto movie = Read(FileOf({moo::Record::Of(SymbolOf(4, {1, 2})), moo::Record::Of(later)}));
  ASSERT_NE(movie, nullptr);
  EXPECT_FALSE(movie->colour);
  EXPECT_FALSE(movie->root);
  ASSERT_EQ(movie->symbols.size(), 1u);
  // One element, not three: the map slot is overwritten with the new head, whose element list is
  // empty, before the later symbol's elements are added.
  EXPECT_EQ(movie->symbols.at(4).elements.size(), 1u);
  EXPECT_EQ(movie->symbols.at(4).bounds[2], 1);
}

TEST_F(MooFiles, ElementPicturesAreClassifiedByTheTextInTheirFirstPixels) {
  struct Case {
    const char* what;
    moo::Bytes png;
    std::optional<PlaceholderKind> kind;  // none: no picture is written
  };
  auto png = [](const testing_support::Picture& p) { return moo::EncodeElementPng(p); };
  moo::Bytes huge = png(moo::PlainPicture(4, 4));
  // A claimed 100000 x 100000 picture needs 4 x 10^10 bytes, above the 1 GiB limit in
  // MooElementImage::Load, so the image is 0 x 0 and the kind is None.
  testing_support::ClaimPngSize(huge, 100000, 100000);
  const moo::Bytes notAPicture = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
  // Whenever a picture file is written, even an empty or corrupt one, it exists, so the element
  // gets an image and a kind (None if it cannot be classified). Only "a missing picture" writes
  // nothing, and so gets no image and no kind at all.
  const Case cases[] = {
      {"MASKED-VIDEO-A in 5 pixels", png(moo::PlaceholderPicture("MASKED-VIDEO-A", 12, 3)),
       PlaceholderKind::MaskedVideoA},
      {"MASKED-VIDEO-B", png(moo::PlaceholderPicture("MASKED-VIDEO-B", 8, 1)), PlaceholderKind::MaskedVideoB},
      {"VIDEO - A", png(moo::PlaceholderPicture("VIDEO - A", 9, 9)), PlaceholderKind::VideoA},
      {"VIDEO - B", png(moo::PlaceholderPicture("VIDEO - B", 8, 2)), PlaceholderKind::VideoB},
      {"VIDEO - A with no zero byte after it", png(moo::PlaceholderPicture("VIDEO - A", 9, 9, false)),
       PlaceholderKind::None},
      {"VIDEO - AB", png(moo::PlaceholderPicture("VIDEO - AB", 9, 9)), PlaceholderKind::None},
      {"a 4 x 2 picture is read across its rows", png(moo::PlaceholderPicture("MASKED-VIDEO-B", 4, 2)),
       PlaceholderKind::MaskedVideoB},
      {"a 2 x 2 picture has too few pixels", png(moo::PlaceholderPicture("VIDEO - A", 2, 2)), PlaceholderKind::None},
      {"a plain picture", png(moo::PlainPicture(30, 20)), PlaceholderKind::None},
      {"a corrupt PNG", moo::CorruptPng(), PlaceholderKind::None},
      {"not a picture", notAPicture, PlaceholderKind::None},
      {"an empty file", {}, PlaceholderKind::None},
      {"a picture too large to hold", huge, PlaceholderKind::None},
      {"a missing picture", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    // The pictures' folder is removed on each pass, so a picture from one case cannot be seen by
    // the next.
    fs::remove_all(PathOf("001"));
    if (c.kind) moo::WriteElementPicture(dir.path(), "001.moo", 7, c.png);
    const auto movie = Read(FileOf({moo::Record::Of(SymbolOf(1, {7})), moo::Record::Of(TrackOf(0, 1))}));
    ASSERT_NE(movie, nullptr) << c.what;
    const MooElement& element = movie->symbols.at(1).elements.at(0);
    EXPECT_EQ(element.kind, c.kind) << c.what;
    EXPECT_EQ(movie->images.count(7), c.kind ? 1u : 0u) << c.what;
    // The flag is reset on every Load, so it reflects only this case's picture.
    EXPECT_EQ(reader.HasPlaceholders(), c.kind && *c.kind != PlaceholderKind::None) << c.what;
  }
}

TEST_F(MooFiles, AnElementImageHoldsThePictureAtOneToOneInBgraOrder) {
  const testing_support::Picture picture = testing_support::PatternPicture(5, 3);
  moo::WriteElementPicture(dir.path(), "001.moo", 2, moo::EncodeElementPng(picture));
  moo::WriteElementPicture(dir.path(), "001.moo", 3, moo::CorruptPng());
  // A one-byte file exists but does not open as a picture.
  moo::WriteElementPicture(dir.path(), "001.moo", 4, {'x'});
  // No track record is needed: symbols alone make the elements load their pictures.
  const auto movie = Read(FileOf({moo::Record::Of(SymbolOf(1, {2, 3, 4}))}));
  ASSERT_NE(movie, nullptr);

  const MooElementImage& image = movie->images.at(2);
  ASSERT_EQ(image.width(), 5u);
  ASSERT_EQ(image.height(), 3u);
  std::vector<std::uint8_t> want;
  // The picture is given as RGBA, but the image holds B, G, R, A per pixel, rows top first.
  for (const testing_support::Rgba& p : picture.pixels) want.insert(want.end(), {p.b, p.g, p.r, p.a});
  EXPECT_THAT(image.pixels(), ::testing::ElementsAreArray(want));

  // A picture that opens but does not decode keeps its size, all transparent
  // black; one that does not open has none.
  const MooElementImage& corrupt = movie->images.at(3);
  // The corrupt PNG opens with a width of 16, so a buffer of that size is made and left zeroed.
  EXPECT_EQ(corrupt.width(), 16u);
  EXPECT_THAT(corrupt.pixels(), ::testing::Each(0));
  // The one-byte file is still stored as an image, with a width of 0 and no pixels.
  EXPECT_EQ(movie->images.at(4).width(), 0u);
  EXPECT_TRUE(movie->images.at(4).pixels().empty());
}

// Resident memory of the process, from /proc/self/statm.
std::uint64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0, resident = 0;
  statm >> size >> resident;
  // The second field of statm counts resident pages; multiplying by the page size gives bytes.
  return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

TEST_F(MooFiles, APictureThatPromisesMuchAndDoesNotDecodeHoldsItsSizeWithoutFillingIt) {
  // A header of 8000 x 8000 pixels over the data of 16 x 16: the image has the
  // promised size, all transparent black, and the 256 MB of it are not filled
  // one by one (filling them took seconds, and as many bytes of memory).
  moo::Bytes png = moo::EncodeElementPng(moo::PlainPicture(16, 16));
  // 8000 x 8000 x 4 = 256,000,000 bytes, which is under the 1 GiB limit, so the buffer is
  // allocated at the claimed size.
  testing_support::ClaimPngSize(png, 8000, 8000);
  moo::WriteElementPicture(dir.path(), "001.moo", 2, png);
  const std::uint64_t before = ResidentBytes();
  const auto movie = Read(FileOf({moo::Record::Of(SymbolOf(1, {2}))}));
  ASSERT_NE(movie, nullptr);
  const MooElementImage& image = movie->images.at(2);
  ASSERT_EQ(image.width(), 8000u);
  ASSERT_EQ(image.height(), 8000u);
  ASSERT_EQ(image.pixels().size(), std::size_t{8000} * 8000 * 4);
  // Allowing 64 MiB of growth for a 256 MB buffer only holds if the zeroed pages from calloc are
  // never touched.
  EXPECT_LT(ResidentBytes(), before + (std::uint64_t{64} << 20));
  EXPECT_EQ(movie->symbols.at(1).elements.at(0).kind, PlaceholderKind::None);
  // Spot checks at the start, the middle and the last byte stand in for reading the whole 256 MB
  // buffer.
  for (std::size_t at : {std::size_t{0}, image.pixels().size() / 2, image.pixels().size() - 1})
    EXPECT_EQ(image.pixels()[at], 0) << at;
}

TEST_F(MooFiles, ADuplicateElementIdKeepsItsFirstImageAndTheFlagFollowsTheLastFile) {
  moo::WriteElementPicture(dir.path(), "001.moo", 7, moo::EncodeElementPng(moo::PlaceholderPicture("VIDEO - B", 4, 4)));
  // Id 8 has no picture, wherever it comes.
  const std::uint64_t decoded = platform::gdiplus::PicturesDecoded();
  // Id 7 comes three times across two symbols in one file and is decoded once. For id 8, the first
  // lookup finds no picture, and later id 8 elements reuse that empty kind.
  const auto movie = Read(FileOf({moo::Record::Of(SymbolOf(1, {7, 8, 7})), moo::Record::Of(SymbolOf(2, {8, 7}))}));
  ASSERT_NE(movie, nullptr);
  // The decode counter is global, so the test compares it with its value before the read.
  EXPECT_EQ(platform::gdiplus::PicturesDecoded(), decoded + 1) << "each id's picture is drawn once a file";
  EXPECT_EQ(movie->images.size(), 1u);
  for (std::uint32_t symbol : {1u, 2u})
    for (const MooElement& e : movie->symbols.at(symbol).elements)
      EXPECT_EQ(e.kind, e.id == 7 ? std::optional(PlaceholderKind::VideoB) : std::nullopt) << e.id;
  EXPECT_TRUE(reader.HasPlaceholders());

  // The next file draws the picture again, as it is now.
  moo::WriteElementPicture(dir.path(), "001.moo", 7, moo::EncodeElementPng(moo::PlainPicture(4, 4)));
  // A new Load starts with fresh per-file kinds, so id 7 is decoded again and now classifies as
  // plain.
  const auto again = Read(FileOf({moo::Record::Of(SymbolOf(1, {7, 7}))}));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(platform::gdiplus::PicturesDecoded(), decoded + 2);
  for (const MooElement& e : again->symbols.at(1).elements) EXPECT_EQ(e.kind, PlaceholderKind::None);
  // The flag was true after the previous file and is false now, because Load resets it before
  // reading.
  EXPECT_FALSE(reader.HasPlaceholders());

  // A file with no symbols loads no picture, and the flag still reads false afterwards.
  EXPECT_NE(Read(moo::Minimal(0, 1), "002.moo"), nullptr);
  EXPECT_FALSE(reader.HasPlaceholders());
}

TEST_F(MooFiles, AFileInASubfolderFindsItsPicturesInAFolderNamedAfterIt) {
  moo::WriteElementPicture(dir.path(), "trans/x.moo", 5,
                           moo::EncodeElementPng(moo::PlaceholderPicture("MASKED-VIDEO-A", 8, 1)));
  ASSERT_TRUE(fs::exists(PathOf("trans/x/5.png")));
  // The picture prefix is built from the name up to its last '.', so "trans/x.moo" looks in
  // trans/x/ for its pictures.
  const auto movie = Read(FileOf({moo::Record::Of(SymbolOf(1, {5})), moo::Record::Of(TrackOf(0, 1.5))}), "trans/x.moo");
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(movie->symbols.at(1).elements.at(0).kind, PlaceholderKind::MaskedVideoA);
  // The name uses '\' here and '/' in the read above; both reach the same file.
  EXPECT_EQ(MooDuration(Folder(), u"trans\\x.moo"), 1.5f);
}

TEST_F(MooFiles, AnElementHasAPictureOnlyInTheFolderNamedAfterTheFile) {
  const auto png = moo::EncodeElementPng(moo::PlaceholderPicture("VIDEO - B", 4, 4));
  struct Case {
    const char* what;
    // Each case builds the pictures' folder from nothing, because the loop removes 003 before
    // calling it.
    std::function<void(const fs::path& folder)> make;  // the pictures' folder, from nothing
    std::optional<PlaceholderKind> kind;
  };
  auto pictureNamed = [&](const char* name) {
    // png is captured by reference; this is sound because the cases are used only inside this
    // test, while png lives.
    return [&png, name](const fs::path& f) {
      fs::create_directories(f);
      testing_support::WriteBytes(f / name, png);
    };
  };
  // For "a file where the folder would be", the picture is missing and the folder check fails, so
  // the first element stops further lookups. For "a folder without the picture", 7.png is missing
  // even though the folder exists. Both leave every element with no kind.
  const Case cases[] = {
      {"no folder", [](const fs::path&) {}, std::nullopt},
      {"a file where the folder would be", [](const fs::path& f) { testing_support::WriteBytes(f, {1, 2}); },
       std::nullopt},
      {"a folder without the picture", pictureNamed("8.png"), std::nullopt},
      {"the folder with the picture", pictureNamed("7.png"), PlaceholderKind::VideoB},
  };
  for (const Case& c : cases) {
    fs::remove_all(PathOf("003"));
    c.make(PathOf("003"));
    const auto movie = Read(FileOf({moo::Record::Of(SymbolOf(1, {7, 7}))}), "003.moo");
    ASSERT_NE(movie, nullptr) << c.what;
    for (const MooElement& e : movie->symbols.at(1).elements) EXPECT_EQ(e.kind, c.kind) << c.what;
    // Both id 7 elements share one picture, so at most one image is kept.
    EXPECT_EQ(movie->images.size(), c.kind ? 1u : 0u) << c.what;
  }
}

// A small file of every record kind: symbol, colour, the root with keyframes
// and a child, an unknown record and the two-byte one.
moo::File SmallFile() {
  // The root is the third record; the unknown record and the pair come after it, so cuts in the
  // tail keep the root's duration.
  return FileOf({moo::Record::Of(SymbolOf(1, {2, 3})), moo::Record::Colour(0xABCDEF01),
                 moo::Record::Of(TrackOf(
                     0.5, 2.75, {TrackOf(0, 1)},
                     {KeyframeAt(0, {moo::SubRecord::Other(9, moo::Bytes(5, 1)), moo::SubRecord::Of(moo::Matrix{})}),
                      KeyframeAt(1, {moo::SubRecord::Of(moo::ColourTransform{})})})),
                 moo::Record::Other(77, moo::Bytes(6, 2)), moo::Record::Pair(0, 0)});
}

TEST_F(MooFiles, AFileCutAtEveryByteKeepsWhatWasReadAndItsDuration) {
  moo::WriteElementPicture(dir.path(), "001.moo", 2, moo::EncodeElementPng(moo::PlaceholderPicture("VIDEO - A", 4, 2)));
  moo::WriteElementPicture(dir.path(), "001.moo", 3, moo::CorruptPng());
  const moo::File file = SmallFile();
  const moo::Bytes whole = moo::Encode(file);
  // The root's span is read once its record header, depth, begin and end are.
  const std::size_t rootRecord = moo::Encode(FileOf({file.records[0], file.records[1]})).size();
  // Past that point come the record's id and length (8), its depth (4), begin (8) and end (8).
  // Once all these are read, the duration is 2.75 - 0.5 = 2.25.
  const std::size_t spanRead = rootRecord + 8 + 4 + 8 + 8;
  // Reading ends cleanly only where a record ends.
  std::set<std::size_t> recordEnds;
  // n = 0 adds the size of the file with no records at all, so a cut just after the header ends
  // cleanly too.
  for (std::size_t n = 0; n <= file.records.size(); ++n)
    recordEnds.insert(moo::Encode(FileOf({file.records.begin(), file.records.begin() + n})).size());

  // The whole file reads without a problem, including with the written pictures, one of them
  // corrupt.
  const auto full = Read(whole);
  ASSERT_NE(full, nullptr);
  EXPECT_FALSE(full->problem);
  for (std::size_t size = 0; size <= whole.size(); ++size) {
    const moo::Bytes cut = moo::Cut(whole, size);
    const auto movie = Read(cut);
    const float duration = MooDuration(Folder(), u"001.moo");
    // The two duration paths must agree at every cut, not only for whole files.
    EXPECT_EQ(duration, MooDurationFullRead(Folder(), u"001.moo")) << size;
    ExpectRootSpanAgrees("cut at " + std::to_string(size));
    // A file shorter than 4 bytes cannot hold the signature, so it gives null while the duration
    // is -1.
    if (size < 4) {
      EXPECT_EQ(movie, nullptr) << size;
      continue;
    }
    ASSERT_NE(movie, nullptr) << size;
    EXPECT_EQ(duration, size >= spanRead ? 2.25f : -1.0f) << size;
    // A cut leaves no problem exactly where a record, or the header, ends; every other cut stops
    // inside some value.
    EXPECT_EQ(movie->problem.has_value(), !recordEnds.contains(size)) << size;
    if (movie->problem) {
      // A stop offset is where the missing value began, which lies inside the cut file.
      EXPECT_LE(movie->problem->offset, size) << movie->problem->Text();
    }
    // What was kept reads back from its own encoding.
    const auto again = Read(moo_testing::Describe(*movie), "again.moo");
    // Even a partial movie must re-encode into a file that reads back the same.
    EXPECT_EQ(Encoded(*again), Encoded(*movie)) << size;
  }
}

TEST_F(MooFiles, CountsNestingAndLengthsThatCannotBeRightEndReadingWithAReason) {
  const std::uint32_t kHuge = std::numeric_limits<std::uint32_t>::max();
  moo::Track manyKeyframes = TrackOf(0, 2);
  // Count compares the count against the bytes left divided by the smallest keyframe (22 bytes),
  // so 4294967295 keyframes is rejected before any loop runs.
  manyKeyframes.claimedKeyframes = kHuge;
  moo::Track manyChildren = TrackOf(0, 2, {}, {KeyframeAt(0)});
  // 1000 child tracks of at least 28 bytes each would need 28000 bytes, far more than the file
  // holds.
  manyChildren.claimedChildren = 1000;
  moo::Symbol manyElements = SymbolOf(1, {1});
  // At 52 bytes per element, half of the 32-bit maximum cannot fit either.
  manyElements.claimedElements = kHuge / 2;
  moo::Track deep = TrackOf(0, 2);
  // 70 nested tracks: the root is level 1, and the track at level 64 still has children, so
  // reading stops there.
  for (int level = 1; level < 70; ++level) deep = TrackOf(0, 2, {deep});
  moo::Track atTheBound = TrackOf(0, 2);
  // 64 nested tracks in all: the innermost one is at level 64 with no children, so the bound
  // itself is allowed.
  for (int level = 1; level < MooReader::kMaxNesting; ++level) atTheBound = TrackOf(0, 2, {atTheBound});
  moo::Keyframe overLong = KeyframeAt(0, {moo::SubRecord::Other(9, moo::Bytes(12, 0))});
  // The sub-record holds 12 bytes but claims 13, one byte more than its keyframe leaves it.
  overLong.subRecords[0].claimedLength = 13;
  moo::Keyframe shortMatrix = KeyframeAt(0, {moo::SubRecord::Of(moo::Matrix{})});
  // A matrix's size comes from kMatrixBytes, not from its own length field. This claimed keyframe
  // length leaves less room than the matrix's header and 48 bytes need, so the check stops on id
  // 3.
  shortMatrix.claimedLength = 18 + 8 + 40;
  moo::Keyframe pastTheEnd = KeyframeAt(0);
  pastTheEnd.claimedLength = 1000;
  moo::Record longRecord = moo::Record::Other(50, {1, 2});
  // The record's length points past the end of the file, so the skip stops; the track read before
  // it keeps the duration at 2.
  longRecord.claimedLength = 1000;

  struct Case {
    const char* what;
    moo::File file;
    const char* reason;  // empty: read to the end
    float duration;
  };
  // The duration column is the span of the track read before reading stopped. In the elements
  // case, that is TrackOf(0, 1), which comes before the bad symbol.
  const Case cases[] = {
      {"keyframes", FileOf({moo::Record::Of(manyKeyframes)}), "4294967295 keyframes cannot fit", 2},
      {"child tracks", FileOf({moo::Record::Of(manyChildren)}), "1000 child tracks cannot fit", 2},
      {"elements", FileOf({moo::Record::Of(TrackOf(0, 1)), moo::Record::Of(manyElements)}), "elements cannot fit", 1},
      {"deep nesting", FileOf({moo::Record::Of(deep)}), "a track nested deeper than 64 levels", 2},
      {"nesting at the bound", FileOf({moo::Record::Of(atTheBound)}), "", 2},
      {"an over-long sub-record", FileOf({moo::Record::Of(TrackOf(0, 2, {}, {overLong}))}),
       "a sub-record of id 9 runs past its keyframe's length", 2},
      {"a matrix past its keyframe's length", FileOf({moo::Record::Of(TrackOf(0, 2, {}, {shortMatrix}))}),
       "a sub-record of id 3 runs past", 2},
      {"a keyframe past the end", FileOf({moo::Record::Of(TrackOf(0, 2, {}, {pastTheEnd}))}),
       "a keyframe length past the end of the file", 2},
      {"a record past the end", FileOf({moo::Record::Of(TrackOf(0, 2)), longRecord}),
       "a record of id 50 runs past the end of the file", 2},
  };
  for (const Case& c : cases) {
    const auto movie = Read(c.file);
    ASSERT_NE(movie, nullptr) << c.what;
    if (*c.reason) {
      ASSERT_TRUE(movie->problem) << c.what;
      EXPECT_THAT(movie->problem->reason, ::testing::HasSubstr(c.reason)) << c.what;
    } else {
      // The message, with its dereference of problem, is built only when the expectation fails,
      // which is exactly when problem is present.
      EXPECT_FALSE(movie->problem) << c.what << ": " << movie->problem->Text();
    }
    EXPECT_EQ(MooDuration(Folder(), u"001.moo"), c.duration) << c.what;
    EXPECT_EQ(MooDurationFullRead(Folder(), u"001.moo"), c.duration) << c.what;
    // Every damaged file also has to give the same root span and stopping point through the
    // span-only read.
    ExpectRootSpanAgrees(c.what);
  }
}

TEST_F(MooFiles, TheDurationPathDecodesNoPictureAndAgreesWithTheFullRead) {
  for (std::uint32_t id : {1u, 2u, 3u})
    moo::WriteElementPicture(dir.path(), "001.moo", id, moo::EncodeElementPng(moo::PlainPicture(40, 30)));
  const std::uint32_t ids[] = {1, 2, 3};
  // Animation(4.25, ids) has elements with ids 1, 2 and 3, and each has a picture on disk.
  testing_support::WriteBytes(PathOf("001.moo"), moo::Encode(moo::Animation(4.25, ids)));

  const std::uint64_t before = platform::gdiplus::PicturesDecoded();
  EXPECT_EQ(MooDuration(Folder(), u"001.moo"), 4.25f);
  // The quick path decodes no picture even though all three are present.
  EXPECT_EQ(platform::gdiplus::PicturesDecoded(), before);
  EXPECT_EQ(MooDurationFullRead(Folder(), u"001.moo"), 4.25f);
  // The full read decodes each id's picture once, so the count rises by exactly 3.
  EXPECT_EQ(platform::gdiplus::PicturesDecoded(), before + 3);

  // Every file the writer makes, whole and cut, gives both paths one answer.
  for (const moo::File& file : {moo::Minimal(0, 3.5), SmallFile(), moo::Animation(2, ids), FileOf({})}) {
    const moo::Bytes bytes = moo::Encode(file);
    // A step of 3 bytes visits cuts in the middle of every field width (1, 4 and 8 bytes) without
    // trying every byte.
    for (std::size_t size = 0; size <= bytes.size(); size += 3) {
      testing_support::WriteBytes(PathOf("001.moo"), moo::Cut(bytes, size));
      const float quick = MooDuration(Folder(), u"001.moo"), full = MooDurationFullRead(Folder(), u"001.moo");
      // Compared as bits, -1 must equal -1 exactly, and any NaN must match bit for bit.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(quick), std::bit_cast<std::uint32_t>(full)) << size;
      ExpectRootSpanAgrees("cut at " + std::to_string(size));
    }
  }
}

TEST(MooDurationWithoutGdiplus, AFailingStartUpLeavesThePicturesUnloadableAndAnswersTheDuration) {
  platform::fault::Scope faults;
  testing_support::TempDir dir;
  moo::WriteElementPicture(dir.path(), "001.moo", 1, moo::EncodeElementPng(moo::PlaceholderPicture("VIDEO - A", 4, 4)));
  const std::uint32_t ids[] = {1};
  testing_support::WriteBytes(dir.path() / "001.moo", moo::Encode(moo::Animation(1.5, ids)));
  const std::u16string folder = WidePath(dir.path()) + u"/";

  // This GDI+ start-up call is made to fail, so MooDurationFullRead reads without a session and
  // skips the shutdown.
  platform::fault::FailNext("GdiplusStartup", Gdiplus::GenericError);
  // The picture cannot open without GDI+, but the duration comes from the track alone.
  EXPECT_EQ(MooDurationFullRead(folder, u"001.moo"), 1.5f);

  // Without GDI+ the picture exists but does not open: a plain element.
  MooReader reader;
  // This test starts no GDI+ session of its own, unlike the fixture.
  const auto movie = reader.Load(folder, u"001.moo");
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(movie->symbols.at(1).elements.at(0).kind, PlaceholderKind::None);
  // The picture file exists, so an image is still stored, with the 0 x 0 size that Load gives for
  // a picture GDI+ cannot open.
  EXPECT_EQ(movie->images.at(1).width(), 0u);
  EXPECT_FALSE(reader.HasPlaceholders());
}

TEST(MooDurationPaths, NaNAndInfiniteSpansComeBackAsTheyAre) {
  testing_support::TempDir dir;
  const std::u16string folder = WidePath(dir.path()) + u"/";
  const double inf = std::numeric_limits<double>::infinity();
  testing_support::WriteBytes(dir.path() / "a.moo", moo::Encode(moo::Minimal(0, inf)));
  // 0 to infinity gives infinity - 0 = infinity, which stays infinity when narrowed to float.
  EXPECT_EQ(MooDuration(folder, u"a.moo"), std::numeric_limits<float>::infinity());
  testing_support::WriteBytes(dir.path() / "b.moo", moo::Encode(moo::Minimal(inf, inf)));
  // infinity - infinity is NaN; NaN never equals itself, so the check uses isnan instead of
  // EXPECT_EQ.
  EXPECT_TRUE(std::isnan(MooDuration(folder, u"b.moo")));
}

}  // namespace
