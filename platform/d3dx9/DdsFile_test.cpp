/*
 * Tests the DDS reader and writer. One test writes images with and without alpha and reads them
 * back. The other takes a good 4 × 4 file from WriteDds, spoils one header field or its length in
 * each case, and expects an error string.
 */
#include "platform/d3dx9/DdsFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/d3dx9/testing/TextureImages.h"

namespace platform::d3dx9 {
namespace {

using testing::Gradient;

// Writes a header field at the same byte offsets ReadDds uses.
void Put32(std::vector<std::uint8_t>& file, std::size_t offset, std::uint32_t v) { std::memcpy(&file[offset], &v, 4); }

TEST(DdsFile, ReadsWhatItWrites) {
  for (bool alpha : {true, false}) {
    // An image of 5 × 3 checks that non-square sizes keep width and height apart.
    TextureImage image = Gradient(5, 3, alpha);
    auto read = ReadDds(WriteDds(image));
    ASSERT_TRUE(std::holds_alternative<TextureImage>(read)) << std::get<std::string>(read);
    const auto& back = std::get<TextureImage>(read);
    EXPECT_EQ(back.width, 5u);
    EXPECT_EQ(back.height, 3u);
    EXPECT_EQ(back.hasAlpha, alpha);
    EXPECT_EQ(back.pixels, image.pixels);
  }
}

TEST(DdsFile, RefusesWhatItDoesNotRead) {
  auto good = WriteDds(Gradient(4, 4, true));
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> spoil;
  };
  // "huge size" asks for 0x40000000 on each side and must be refused before allocation. "same
  // masks" gives green the red mask. "pitch beyond two rows" is 1000 bytes against a 16-byte row.
  // "short data" is one byte below the 64 pixel bytes.
  const Case cases[] = {
      {"short header", [](auto& f) { f.resize(100); }},
      {"magic", [](auto& f) { f[0] = 'X'; }},
      {"description size", [](auto& f) { Put32(f, 4, 100); }},
      {"zero width", [](auto& f) { Put32(f, 16, 0); }},
      {"huge size", [](auto& f) { Put32(f, 16, 0x40000000); Put32(f, 12, 0x40000000); }},
      {"compressed", [](auto& f) { Put32(f, 80, 0x4); Put32(f, 84, 0x31545844); }},
      {"16-bit", [](auto& f) { Put32(f, 88, 16); }},
      {"odd masks", [](auto& f) { Put32(f, 92, 0x00FF00FF); }},
      {"same masks", [](auto& f) { Put32(f, 96, 0x00FF0000); }},
      {"short data", [](auto& f) { f.resize(f.size() - 1); }},
      {"cube map", [](auto& f) { Put32(f, 112, 0x200); }},
      {"pitch beyond two rows", [](auto& f) { Put32(f, 20, 1000); }},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy of the good file, so only one fault is present at a time.
    auto file = good;
    c.spoil(file);
    EXPECT_TRUE(std::holds_alternative<std::string>(ReadDds(file))) << c.what;
  }
  // Further mip levels and a padded pitch are fine; the top level is read.
  auto withMips = good;
  // Adds 20 bytes after the top level. ReadDds only needs the top level's bytes.
  withMips.resize(withMips.size() + 4 * 4 + 4);
  // Offset 28 is not among the fields ReadDds reads, so the value set here cannot cause a refusal.
  Put32(withMips, 28, 3);
  EXPECT_TRUE(std::holds_alternative<TextureImage>(ReadDds(withMips)));
}

}  // namespace
}  // namespace platform::d3dx9
