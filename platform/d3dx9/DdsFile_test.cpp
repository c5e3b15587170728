#include "platform/d3dx9/DdsFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/d3d9/testing/DeviceFixture.h"
#include "platform/d3dx9/d3dx9.h"
#include "tests/support/TempDir.h"

namespace platform::d3dx9 {
namespace {

using d3d9::testing::ComRef;

TextureImage Gradient(std::uint32_t width, std::uint32_t height, bool alpha) {
  TextureImage image{width, height, alpha, {}};
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      image.pixels.insert(image.pixels.end(), {static_cast<std::uint8_t>(x * 9), static_cast<std::uint8_t>(y * 7),
                                               static_cast<std::uint8_t>(x + y), static_cast<std::uint8_t>(alpha ? 200 - x : 255)});
  return image;
}

void Put32(std::vector<std::uint8_t>& file, std::size_t offset, std::uint32_t v) { std::memcpy(&file[offset], &v, 4); }

TEST(DdsFile, ReadsWhatItWrites) {
  for (bool alpha : {true, false}) {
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
    auto file = good;
    c.spoil(file);
    EXPECT_TRUE(std::holds_alternative<std::string>(ReadDds(file))) << c.what;
  }
  // Further mip levels and a padded pitch are fine; the top level is read.
  auto withMips = good;
  withMips.resize(withMips.size() + 4 * 4 + 4);
  Put32(withMips, 28, 3);
  EXPECT_TRUE(std::holds_alternative<TextureImage>(ReadDds(withMips)));
}

class TextureFiles : public d3d9::testing::DeviceTest {
 protected:
  std::string Write(const char* name, const std::vector<std::uint8_t>& bytes) {
    return dir_.Write(name, std::string(bytes.begin(), bytes.end())).string();
  }
  testing_support::TempDir dir_;
};

TEST_F(TextureFiles, ADdsFileBecomesALevelZeroTexture) {
  TextureImage image = Gradient(6, 4, true);
  std::string path = Write("bump.dds", WriteDds(image));
  ComRef<IDirect3DTexture9> texture;
  ASSERT_EQ(D3DXCreateTextureFromFileA(device_.get(), path.c_str(), texture.put()), D3D_OK);
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 6u);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  for (int y = 0; y < 4; ++y)
    EXPECT_EQ(std::memcmp(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, &image.pixels[y * 24], 24), 0);
  texture->UnlockRect(0);

  TextureImage opaque = Gradient(2, 2, false);
  path = Write("opaque.dds", WriteDds(opaque));
  ASSERT_EQ(D3DXCreateTextureFromFileA(device_.get(), path.c_str(), texture.put()), D3D_OK);
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
}

TEST_F(TextureFiles, FilesItCannotReadFailWithoutATexture) {
  auto broken = WriteDds(Gradient(4, 4, true));
  broken.resize(150);
  struct Case {
    std::string path;
    HRESULT want;
  };
  const Case cases[] = {
      {dir_.str() + "/missing.dds", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      {Write("short.dds", broken), D3DXERR_INVALIDDATA},
      {Write("text.dds", {'h', 'e', 'l', 'l', 'o'}), D3DXERR_INVALIDDATA},
      {Write("empty.dds", {}), D3DXERR_INVALIDDATA},
      // Pictures go through the picture decoders, not reached yet.
      {Write("picture.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}), E_NOTIMPL},
      {Write("picture.jpg", {0xFF, 0xD8, 0xFF, 0xE0}), E_NOTIMPL},
  };
  for (const Case& c : cases) {
    ComRef<IDirect3DTexture9> texture;
    EXPECT_EQ(D3DXCreateTextureFromFileA(device_.get(), c.path.c_str(), texture.put()), c.want) << c.path;
    EXPECT_FALSE(texture) << c.path;
  }
  platform::fault::FailNext("D3DXCreateTextureFromFileA", E_OUTOFMEMORY, "x.dds");
  ComRef<IDirect3DTexture9> texture;
  EXPECT_EQ(D3DXCreateTextureFromFileA(device_.get(), "x.dds", texture.put()), E_OUTOFMEMORY);
}

}  // namespace
}  // namespace platform::d3dx9
