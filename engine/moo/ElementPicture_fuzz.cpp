// Element pictures of a .moo file from outside: the bytes are the picture of
// element 0 beside a fixed animation that draws it, read by the .moo reader
// with its pictures (a picture whose header promises more than 65,536 pixels on
// a sample of the inputs, tests/fuzz/FuzzPictureSize.h). Beyond not crashing:
// - the picture changes no record, nor where reading stops;
// - the element has a kind and an image, and the kind is the image's;
// - the image holds 4 bytes for each of its pixels, and an image GDI+ opened
//   has the size the picture's header gives;
// - the placeholders flag is raised exactly for a placeholder picture.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/moo/MooReader.h"
#include "engine/moo/testing/DescribeMoo.h"
#include "platform/gdiplus/PictureFile.h"
#include "platform/gdiplus/testing/StartedGdiplus.h"
#include "tests/fixtures/ElementPictures.h"
#include "tests/fixtures/MooFiles.h"
#include "tests/fuzz/FuzzFolder.h"
#include "tests/fuzz/FuzzPictureSize.h"
#include "tests/fuzz/FuzzSample.h"

namespace {

constexpr std::uint64_t kLargeEvery = 256;  // inputs per large picture drawn: one costs up to 0.1 s

namespace fs = std::filesystem;
namespace moo = testing_support::moo;

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "ElementPicture_fuzz: %s does not hold\n", what);
  std::abort();
}

struct Animation {
  fs::path folder = testing_support::FuzzFolder::Get().Folder("animation");
  std::u16string wideFolder = platform::testing::WidePath(folder) + u"/";
  fs::path picture = moo::ElementPicturePath(folder, "f.moo", 0);  // its folder made once
  platform::testing::StartedGdiplus gdiplus;
  moo::Bytes records;  // what the reader keeps without the picture
  bool stops = false;

  Animation() {
    const std::uint32_t ids[] = {0};
    moo::Write(folder / "f.moo", moo::Animation(2, ids));
    fs::create_directories(picture.parent_path());
    MooReader reader;
    const auto movie = reader.Load(wideFolder, u"f.moo");
    Require(movie != nullptr, "the animation reads");
    records = moo_testing::Encoded(*movie);
    stops = movie->problem.has_value();
  }
};

Animation* animation = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static Animation made;
  animation = &made;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (testing_support::IsLargePicture({data, size}) && !testing_support::FuzzSample(data, size, kLargeEvery)) return 0;
  std::ofstream(animation->picture, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  MooReader reader;
  const auto movie = reader.Load(animation->wideFolder, u"f.moo");
  Require(movie != nullptr, "the animation reads with any picture");
  Require(moo_testing::Encoded(*movie) == animation->records, "the picture changes no record");
  Require(movie->problem.has_value() == animation->stops, "the picture does not change where reading stops");

  bool placeholder = false;
  for (const auto& [id, symbol] : movie->symbols) {
    for (const MooElement& element : symbol.elements) {
      Require(element.id == 0 && element.kind.has_value(), "the element has a kind");
      const auto image = movie->images.find(0);
      Require(image != movie->images.end(), "the element has an image");
      Require(image->second.Classify() == *element.kind, "the kind is the image's");
      placeholder = placeholder || *element.kind != PlaceholderKind::None;
    }
  }
  Require(reader.HasPlaceholders() == placeholder, "the placeholders flag follows the kinds");

  const auto image = movie->images.find(0);
  Require(image != movie->images.end(), "an image for the picture");
  const MooElementImage& drawn = image->second;
  Require(drawn.pixels().size() == std::size_t{drawn.width()} * drawn.height() * 4, "4 bytes a pixel");
  if (drawn.width() > 0) {
    std::optional<platform::picture::PictureHeader> header;
    try {
      header = platform::picture::ReadPictureHeader({data, size});
    } catch (const platform::picture::PictureError&) {
    }
    Require(header && header->width == drawn.width() && header->height == drawn.height(),
            "an opened picture has its header's size");
  }
  return 0;
}
