// .moo files from outside, read in a folder without element pictures and, on a
// sample of the inputs (tests/fuzz/FuzzSample.h) with the other round trips,
// in one with a few generated ones (placeholders, a plain picture, a corrupt
// PNG, a file that is not a picture). Beyond not crashing:
// - a movie comes back exactly when the file starts with the signature;
// - both reads keep the same records, and the pictures change only the
//   elements' kinds and images, which follow the picture of each id;
// - the duration-only path and the full read agree with the movie's root, and
//   the duration-only path decodes nothing;
// - what was kept, written again with the project's writer, reads back the
//   same without a problem.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "engine/moo/MooDuration.h"
#include "engine/moo/MooReader.h"
#include "engine/moo/testing/DescribeMoo.h"
#include "platform/gdiplus/DecodeCount.h"
#include "platform/gdiplus/testing/StartedGdiplus.h"
#include "tests/fixtures/ElementPictures.h"
#include "tests/fuzz/FuzzFolder.h"
#include "tests/fuzz/FuzzSample.h"

namespace {

namespace fs = std::filesystem;
namespace moo = testing_support::moo;

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "MooReader_fuzz: %s does not hold\n", what);
  std::abort();
}

// The kinds of the pictures the harness writes, by element id.
const std::optional<PlaceholderKind> kPictureKinds[] = {
    PlaceholderKind::MaskedVideoA, PlaceholderKind::None, PlaceholderKind::None,
    PlaceholderKind::VideoB,       PlaceholderKind::None, PlaceholderKind::MaskedVideoB,
};

std::optional<PlaceholderKind> KindOfPicture(std::uint32_t id) {
  return id < std::size(kPictureKinds) ? kPictureKinds[id] : std::nullopt;
}

// Inputs per read with pictures, full-read duration and rewrite.
constexpr std::uint64_t kRoundTripEvery = 4;

struct Folders {
  fs::path bare = testing_support::FuzzFolder::Get().Folder("bare");
  fs::path pictures = testing_support::FuzzFolder::Get().Folder("pictures");
  platform::testing::StartedGdiplus gdiplus;

  Folders() {
    const auto png = [](const testing_support::Picture& p) { return moo::EncodeElementPng(p); };
    moo::WriteElementPicture(pictures, "f.moo", 0, png(moo::PlaceholderPicture("MASKED-VIDEO-A", 8, 2)));
    moo::WriteElementPicture(pictures, "f.moo", 1, png(moo::PlainPicture(9, 7)));
    moo::WriteElementPicture(pictures, "f.moo", 2, moo::CorruptPng());
    moo::WriteElementPicture(pictures, "f.moo", 3, png(moo::PlaceholderPicture("VIDEO - B", 3, 3)));
    moo::WriteElementPicture(pictures, "f.moo", 4, {'n', 'o', 'n', 'e'});
    moo::WriteElementPicture(pictures, "f.moo", 5, png(moo::PlaceholderPicture("MASKED-VIDEO-B", 4, 2)));
  }
};

Folders* folders = nullptr;

std::u16string Wide(const fs::path& folder) { return platform::testing::WidePath(folder) + u"/"; }

bool SameFloat(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

float RootDuration(const MooMovie& movie) {
  return movie.root ? static_cast<float>(movie.root->end - movie.root->begin) : -1.0f;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static Folders made;
  folders = &made;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const moo::Bytes bytes(data, data + size);
  testing_support::WriteBytes(folders->bare / "f.moo", bytes);
  const std::u16string bare = Wide(folders->bare), pictures = Wide(folders->pictures);

  MooReader plain;
  const std::unique_ptr<MooMovie> movie = plain.Load(bare, u"f.moo");
  std::uint32_t signature = 0;
  if (size >= 4) std::memcpy(&signature, data, 4);
  Require((movie != nullptr) == (size >= 4 && signature == 0xBABEB00B), "a movie exactly for the signature");

  if (!testing_support::FuzzSample(data, size, kRoundTripEvery)) {
    const float duration = MooDuration(bare, u"f.moo");
    Require(SameFloat(duration, movie ? RootDuration(*movie) : -1.0f), "the duration is the root's span");
    return 0;
  }
  testing_support::WriteBytes(folders->pictures / "f.moo", bytes);
  const std::uint64_t decoded = platform::gdiplus::PicturesDecoded();
  const float duration = MooDuration(pictures, u"f.moo");
  Require(platform::gdiplus::PicturesDecoded() == decoded, "the duration-only path decodes nothing");
  Require(SameFloat(duration, movie ? RootDuration(*movie) : -1.0f), "the duration is the root's span");
  Require(SameFloat(duration, MooDurationFullRead(pictures, u"f.moo")),
          "the duration-only path agrees with the full read");
  if (!movie) return 0;
  Require(!plain.HasPlaceholders() && movie->images.empty(), "no pictures, no images");

  MooReader drawing;
  const std::unique_ptr<MooMovie> drawn = drawing.Load(pictures, u"f.moo");
  Require(drawn != nullptr, "a movie with pictures too");
  Require(moo_testing::Encoded(*drawn) == moo_testing::Encoded(*movie), "pictures change no record");
  Require(drawn->problem.has_value() == movie->problem.has_value(), "pictures do not change where reading stops");
  for (const auto& [id, symbol] : drawn->symbols) {
    for (const MooElement& element : symbol.elements) {
      Require(element.kind == KindOfPicture(element.id), "each element has its picture's kind");
      Require(drawn->images.contains(element.id) == element.kind.has_value(),
              "an image for each element with a picture");
    }
  }
  // Images outlive the symbols that a later symbol of the same id replaced, so
  // the map may hold ids no symbol names now; the flag covers them all.
  bool placeholders = false;
  for (const auto& [id, image] : drawn->images) {
    Require(KindOfPicture(id).has_value() && image.Classify() == *KindOfPicture(id),
            "images only of pictures, of their kind");
    placeholders = placeholders || *KindOfPicture(id) != PlaceholderKind::None;
  }
  Require(drawing.HasPlaceholders() == placeholders, "the placeholders flag follows the images");

  // What was kept is a well-formed file of its own.
  const moo::Bytes kept = moo_testing::Encoded(*movie);
  testing_support::WriteBytes(folders->bare / "again.moo", kept);
  const std::unique_ptr<MooMovie> again = plain.Load(bare, u"again.moo");
  Require(again != nullptr && !again->problem && moo_testing::Encoded(*again) == kept,
          "what was kept reads back the same");
  return 0;
}
