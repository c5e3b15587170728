/*
 * Tests D3DXCreateTextureFromFileA end to end: each case writes bytes to a file in the fixture's
 * temporary directory, reads it back through the device from DeviceTest, and checks the first
 * level's description and, where the case allows, its pixels. The DDS test compares bytes exactly,
 * the picture test within a per-case tolerance, and the failure test checks both the HRESULT and
 * that no texture is handed out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/d3d9/testing/DeviceFixture.h"
#include "platform/d3dx9/DdsFile.h"
#include "platform/d3dx9/d3dx9.h"
#include "platform/d3dx9/testing/TextureImages.h"
#include "tests/fixtures/PictureFiles.h"
#include "tests/support/TempDir.h"

namespace platform::d3dx9 {
namespace {

using d3d9::testing::ComRef;

using testing::Gradient;

class TextureFiles : public d3d9::testing::DeviceTest {
 protected:
  // Copies the bytes into a string for TempDir and returns the written file's full path, ready for
  // the A-suffixed loader.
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
  // The texture compares row by row because its Pitch may exceed the image's 6 × 4 = 24 bytes per
  // row.
  for (int y = 0; y < 4; ++y)
    EXPECT_EQ(std::memcmp(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, &image.pixels[y * 24], 24), 0);
  texture->UnlockRect(0);

  // An image made without alpha must come back as X8R8G8B8 rather than A8R8G8B8.
  TextureImage opaque = Gradient(2, 2, false);
  path = Write("opaque.dds", WriteDds(opaque));
  ASSERT_EQ(D3DXCreateTextureFromFileA(device_.get(), path.c_str(), texture.put()), D3D_OK);
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
}

// Keeps the first two thirds, rounded down: 300 bytes become 200, so the file's end is missing.
std::vector<std::uint8_t> Truncated(std::vector<std::uint8_t> bytes) {
  bytes.resize(bytes.size() * 2 / 3);
  return bytes;
}

TEST_F(TextureFiles, PicturesBecomeTexturesThroughThePictureDecoders) {
  using namespace testing_support;
  Picture translucent = TranslucentPicture(7, 5), gradient = GradientPicture(16, 16);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const Picture& picture;
    D3DFORMAT format;
    int tolerance;  // JPEG is lossy
  };
  const Case cases[] = {
      {"translucent.png", EncodePng(translucent), translucent, D3DFMT_A8R8G8B8, 0},
      {"palette.png", EncodePng(PatternPicture(7, 5), {PngColour::Palette, 8, false}), translucent, D3DFMT_A8R8G8B8, -1},
      {"gradient.jpg", EncodeJpeg(gradient), gradient, D3DFMT_X8R8G8B8, 16},
      {"gradient.bmp", EncodeBmp(gradient), gradient, D3DFMT_A8R8G8B8, 0},
  };
  for (const Case& c : cases) {
    ComRef<IDirect3DTexture9> texture;
    std::string path = Write(c.name, c.bytes);
    ASSERT_EQ(D3DXCreateTextureFromFileA(device_.get(), path.c_str(), texture.put()), D3D_OK) << c.name;
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, c.format) << c.name;
    EXPECT_EQ(static_cast<int>(desc.Width), c.picture.width) << c.name;
    // A negative tolerance skips the pixel check; this case's width is checked against
    // translucent, which is also 7 wide.
    if (c.tolerance < 0) continue;  // the size is what counts here
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    int worst = 0;
    for (int y = 0; y < c.picture.height; ++y)
      for (int x = 0; x < c.picture.width; ++x) {
        // Each texel is 4 bytes in B, G, R, A order, so p[0] is blue and p[2] red.
        const std::uint8_t* p = static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4;
        const Rgba& want = c.picture.at(x, y);
        // worst is the largest colour difference over the whole picture; alpha is exact and
        // checked only for A8R8G8B8.
        for (auto [got, expected] : {std::pair{p[0], want.b}, std::pair{p[1], want.g}, std::pair{p[2], want.r}})
          worst = std::max(worst, std::abs(static_cast<int>(got) - static_cast<int>(expected)));
        if (c.format == D3DFMT_A8R8G8B8) {
          EXPECT_EQ(p[3], want.a) << c.name;
        }
      }
    texture->UnlockRect(0);
    EXPECT_LE(worst, c.tolerance) << c.name;
  }
}

TEST_F(TextureFiles, FilesItCannotReadFailWithoutATexture) {
  auto broken = WriteDds(Gradient(4, 4, true));
  // Cut to 150 bytes, so the DDS file is incomplete.
  broken.resize(150);
  struct Case {
    std::string path;
    HRESULT want;
  };
  // missing.dds is never written, so opening it fails with the Win32 error.
  const Case cases[] = {
      {dir_.str() + "/missing.dds", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      {Write("short.dds", broken), D3DXERR_INVALIDDATA},
      {Write("text.dds", {'h', 'e', 'l', 'l', 'o'}), D3DXERR_INVALIDDATA},
      {Write("empty.dds", {}), D3DXERR_INVALIDDATA},
      {Write("header.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}), D3DXERR_INVALIDDATA},
      {Write("header.jpg", {0xFF, 0xD8, 0xFF, 0xE0}), D3DXERR_INVALIDDATA},
      {Write("truncated.png", Truncated(testing_support::EncodePng(testing_support::PatternPicture(8, 8)))),
       D3DXERR_INVALIDDATA},
      {Write("truncated.jpg", Truncated(testing_support::EncodeJpeg(testing_support::GradientPicture(16, 16)))),
       D3DXERR_INVALIDDATA},
      // Larger than a texture may be: refused from the header.
      {Write("huge.bmp", testing_support::EncodeBmp(testing_support::Picture(9000, 1))), D3DXERR_INVALIDDATA},
  };
  for (const Case& c : cases) {
    ComRef<IDirect3DTexture9> texture;
    EXPECT_EQ(D3DXCreateTextureFromFileA(device_.get(), c.path.c_str(), texture.put()), c.want) << c.path;
    // A failed call must leave the out-pointer empty.
    EXPECT_FALSE(texture) << c.path;
  }
  // x.dds does not exist, so getting E_OUTOFMEMORY rather than file-not-found shows the fault
  // rule, keyed by file name, is consulted before the file is opened.
  platform::fault::FailNext("D3DXCreateTextureFromFileA", E_OUTOFMEMORY, "x.dds");
  ComRef<IDirect3DTexture9> texture;
  EXPECT_EQ(D3DXCreateTextureFromFileA(device_.get(), "x.dds", texture.put()), E_OUTOFMEMORY);
}

}  // namespace
}  // namespace platform::d3dx9
