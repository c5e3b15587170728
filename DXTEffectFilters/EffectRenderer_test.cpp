// EffectRenderer: uploads, the uniforms each setter sets from its arguments,
// and the height map that displaces the grid.
#include "DXTEffectFilters/EffectRenderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DXTEffectFilters/testing/ShadeworkFixture.h"
#include "platform/gdiplus/gdiplus.h"
#include "tests/fixtures/PictureFiles.h"
#include "tests/support/TempDir.h"

namespace {

using namespace shadework_testing;
using platform::fault::FailNext;

// Every test initializes the renderer from this effect source, and the re-creation test passes it
// again.
constexpr std::uint16_t kEffectSource = 201;

class EffectRendererTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    Initialize(kEffectSource);
  }
  HRESULT Upload(const Frame& frame, int width, int height) {
    return renderer_.UploadFrame(frame.data(), width, height, std::addressof(renderer_.VideoTexture()),
                                 "videoTexture");
  }
  // Row `row` of the video texture, as 32-bit values.
  std::vector<std::uint32_t> TextureRow(int row, int width) {
    D3DLOCKED_RECT locked{};
    // Rows are addressed by the locked pitch, which may exceed width·4, and only the first width
    // values of the row are copied.
    EXPECT_EQ(renderer_.VideoTexture()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
    const auto* first = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(locked.pBits) +
                                                               static_cast<std::ptrdiff_t>(row) * locked.Pitch);
    std::vector<std::uint32_t> values(first, first + width);
    renderer_.VideoTexture()->UnlockRect(0);
    return values;
  }
  // The height-map displacements of the grid, by vertex.
  std::vector<GridVertex> Grid() {
    void* data = nullptr;
    // Copies every vertex of the mesh. The tests index the copy as rows of 129 vertices.
    EXPECT_EQ(renderer_.GridMesh()->LockVertexBuffer(0, &data), S_OK);
    const auto* v = static_cast<const GridVertex*>(data);
    std::vector<GridVertex> grid(v, v + renderer_.GridMesh()->GetNumVertices());
    renderer_.GridMesh()->UnlockVertexBuffer();
    return grid;
  }

  testing_support::TempDir dir_;
};

TEST_F(EffectRendererTest, TheVideoTextureIsReusedUntilTheSizeChanges) {
  const Frame small = GradientFrame(8, 6);
  ASSERT_EQ(Upload(small, 8, 6), S_OK);
  IDirect3DTexture9* first = renderer_.VideoTexture();
  ASSERT_EQ(Upload(small, 8, 6), S_OK);
  EXPECT_EQ(renderer_.VideoTexture().p, first);
  // Row 5 of the 8-wide frame starts at element 40, so the reused texture holds the second
  // upload's last row.
  EXPECT_EQ(TextureRow(5, 8), std::vector<std::uint32_t>(small.begin() + 40, small.end()));
  const Frame other = GradientFrame(10, 6);
  ASSERT_EQ(Upload(other, 10, 6), S_OK);
  D3DSURFACE_DESC desc{};
  renderer_.VideoTexture()->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 10u);
  // A failing lock keeps the texture that was made.
  FailNext("IDirect3DTexture9::LockRect", D3DERR_INVALIDCALL);
  // The lock failure comes back as the upload's result, and the texture made earlier stays in the
  // slot.
  EXPECT_EQ(Upload(small, 8, 6), D3DERR_INVALIDCALL);
  EXPECT_NE(renderer_.VideoTexture().p, nullptr);
}

TEST_F(EffectRendererTest, AFieldUploadWritesEachLineOfTheFieldTwice) {
  constexpr int kWidth = 720, kHeight = 480;
  Frame rows(static_cast<std::size_t>(kWidth) * kHeight);
  // Every pixel of row y carries y in its low bits, so the last pixel of a texture row shows which
  // source row filled it.
  for (int y = 0; y < kHeight; ++y)
    std::fill_n(rows.begin() + static_cast<std::ptrdiff_t>(y) * kWidth, kWidth, 0xFF000000u | static_cast<unsigned>(y));
  auto rowHolds = [&](int textureRow) { return TextureRow(textureRow, kWidth)[kWidth - 1] & 0xFFFFFF; };

  ASSERT_EQ(renderer_.UploadField(rows.data(), kWidth, kHeight, std::addressof(renderer_.VideoTexture()),
                                  "videoTexture", false),
            S_OK);
  // In the even field, rows 0 and 1 come from source row 0, and rows 478 and 479 from source row
  // 478.
  EXPECT_EQ(rowHolds(0), 0u);
  EXPECT_EQ(rowHolds(1), 0u);
  EXPECT_EQ(rowHolds(478), 478u);
  EXPECT_EQ(rowHolds(479), 478u);

  Frame other(rows.size(), 0xFFFFFFFF);
  ASSERT_EQ(Upload(other, kWidth, kHeight), S_OK);  // row 0 now holds 0xFFFFFF
  ASSERT_EQ(renderer_.UploadField(rows.data(), kWidth, kHeight, std::addressof(renderer_.VideoTexture()),
                                  "videoTexture", true),
            S_OK);
  EXPECT_EQ(rowHolds(0), 0xFFFFFFu) << "the odd field leaves row 0";
  // In the odd field, each odd source row fills its own row and the row below. Row 479 is the
  // single copy of source row 479.
  EXPECT_EQ(rowHolds(1), 1u);
  EXPECT_EQ(rowHolds(2), 1u);
  EXPECT_EQ(rowHolds(477), 477u);
  EXPECT_EQ(rowHolds(478), 477u);
  EXPECT_EQ(rowHolds(479), 479u);
}

TEST_F(EffectRendererTest, FlagFlutterBacksTheCameraAwayInTheMiddle) {
  struct Case {
    float progress, distance, flutter;
  };
  for (const Case& c : {Case{0.5f, 5.085f, 1}, Case{0, 3.585f, 0}, Case{1, 3.585f, 0}, Case{0.125f, 4.335f, 0.25f}}) {
    // Progress 0.5 gives s = 1 and a distance of 3.585 + 1.5 = 5.085. Progress 0 and 1 give s = 0
    // and 3.585. Progress 0.125 gives s = 0.5 and 4.335. Element (3, 2) of gWorldTransform carries
    // the distance here.
    ASSERT_EQ(renderer_.SetFlagFlutterParams(1.25f, c.progress), S_OK);
    EXPECT_FLOAT_EQ(Matrix("gWorldTransform")(3, 2), c.distance) << c.progress;
    EXPECT_FLOAT_EQ(Uniform("gFlutterParam"), c.flutter) << c.progress;
    EXPECT_EQ(Uniform("gFAR"), 1.25f);
  }
  EXPECT_TRUE(renderer_.UsesGridMesh());
}

TEST_F(EffectRendererTest, TheRippleRunsOutToTheSemiDiagonalOfTheFirstRipple) {
  // The semi-diagonal for aspect 1.5 and centre (0.5, −0.25), taken before any ripple is set.
  const float semiDiagonal = renderer_.SemiDiagonal(1.5f, 0.5f, -0.25f);
  struct Case {
    float progress, range, waveLength, amplitude, semiDiagonalRange;
  };
  // At progress 0 every factor has its start value and the semi-diagonal range is 0. At progress 1
  // the range reaches the full semi-diagonal.
  for (const Case& c : {Case{0, 0.65f, 10, 0.6f, 0}, Case{1, 0.35f, 15, 0.25f, semiDiagonal}}) {
    ASSERT_EQ(renderer_.SetRippleWaveParams(1.5f, c.progress, 0.5f, -0.25f), S_OK);
    EXPECT_FLOAT_EQ(Uniform("gRange"), c.range);
    EXPECT_FLOAT_EQ(Uniform("gWaveLengthFactor"), c.waveLength);
    EXPECT_FLOAT_EQ(Uniform("gAmplitudeFactor"), c.amplitude);
    EXPECT_FLOAT_EQ(Uniform("gSemiDiagonalRange"), c.semiDiagonalRange);
    EXPECT_EQ(Uniform("gCentrePointX"), 0.5f);
    EXPECT_EQ(Uniform("gCentrePointY"), -0.25f);
  }
  // Another ripple, elsewhere, keeps the first one's semi-diagonal.
  ASSERT_EQ(renderer_.SetManyRippleWavesParams(1.0f, 1.0f, -1, 1, 2, 1, 1, 1, 1, 1), S_OK);
  // The second call uses aspect 1, centre (−1, 1) and wave length 1, yet both uniforms still come
  // from the first ripple's semi-diagonal.
  EXPECT_FLOAT_EQ(Uniform("gSemiDiagonalRange"), semiDiagonal);
  EXPECT_FLOAT_EQ(Uniform("gWaveLengthInv"), 1 / semiDiagonal);
}

TEST_F(EffectRendererTest, ManyRippleWavesSetTheWavesOfTheSource) {
  ASSERT_EQ(renderer_.SetManyRippleWavesParams(1, 0.25f, 0, 0, 2, 1, 1, 1, 2, 3), S_OK);
  // With decay 1, frequency 1 and energy loss 3, the decay arrives as ln 2, the frequency as 2π
  // and the energy loss as 3·ln 2.
  EXPECT_FLOAT_EQ(Uniform("gSourceDecay"), 0.693147f);
  EXPECT_NEAR(Uniform("gSourceDecayLimit"), 0.5f, 1e-6);
  EXPECT_FLOAT_EQ(Uniform("gSourceFreq"), 6.2831855f);
  EXPECT_FLOAT_EQ(Uniform("gEnergyLoss"), 3 * 0.693147f);
  // Expected: 1 / (wave length 2 · √8), where √8 is the semi-diagonal for aspect 1 and centre (0,
  // 0) in this fresh fixture.
  EXPECT_FLOAT_EQ(Uniform("gWaveLengthInv"), 1 / (2 * std::sqrt(8.0f)));
  EXPECT_EQ(Uniform("gTime"), 0.25f);
  // Progress 0.25 brings the camera a full unit closer: 3.585 − 1 = 2.585.
  EXPECT_FLOAT_EQ(Matrix("gWorldTransform")(3, 2), 2.585f) << "a unit closer at a quarter";

  // The second field keeps the first field's camera and runs half a step later.
  platform::d3d9::StartCallLog();
  // Parity 0 against a first parity of 1 makes this the second field. The log must hold no
  // SetMatrix call, and time and progress both read 0.55.
  ASSERT_EQ(renderer_.SetManyRippleWavesFieldParams(1, 0.5f, 0, 0.1f, 1, 0, 0, 2, 1, 1, 1, 2, 3), S_OK);
  const auto log = platform::d3d9::TakeCallLog();
  EXPECT_THAT(log, ::testing::Not(::testing::Contains(::testing::StartsWith("ID3DXEffect::SetMatrix"))));
  EXPECT_FLOAT_EQ(Uniform("gTime"), 0.55f);
  EXPECT_FLOAT_EQ(Uniform("gProgress"), 0.55f);
  // Matching parities make this the first field, so time is the progress unchanged and the camera
  // moves to 3.585 − 1.3333·0.5.
  ASSERT_EQ(renderer_.SetManyRippleWavesFieldParams(1, 0.5f, 1, 0.1f, 1, 0, 0, 2, 1, 1, 1, 2, 3), S_OK);
  EXPECT_EQ(Uniform("gTime"), 0.5f);
  EXPECT_FLOAT_EQ(Matrix("gWorldTransform")(3, 2), 3.585f - 1.3333f * 0.5f);
}

TEST_F(EffectRendererTest, TheFilterSetterGivesTheTexelOffsetsAndARandomDraw) {
  ASSERT_EQ(renderer_.SetFilterParams(640, 480, 0.25f, 0.75f), S_OK);
  EXPECT_EQ(Uniform("gOffsetH"), 1.0f / 640);
  EXPECT_EQ(Uniform("gOffsetV"), 1.0f / 480);
  EXPECT_FLOAT_EQ(Uniform("gFAR"), 640.0f / 480);
  EXPECT_EQ(Uniform("gInpaintParam"), 0.75f);
  EXPECT_EQ(Uniform("gProgress"), 0.25f);
  const float random = Uniform("gRandom");
  EXPECT_GE(random, 0.0f);
  EXPECT_LE(random, 1.0f);
  // A failure of the gOffsetV upload alone turns the setter's whole result into that error.
  FailNext("ID3DXEffect::SetFloat", D3DERR_INVALIDCALL, "gOffsetV");
  EXPECT_EQ(renderer_.SetFilterParams(640, 480, 0.25f, 0.75f), D3DERR_INVALIDCALL);
}

TEST_F(EffectRendererTest, AHeightMapDisplacesTheGridByBrightness) {
  // White left half, black right half; turned by 180 degrees the grid's left
  // columns carry the picture's right half.
  testing_support::Picture picture(16, 16, {0, 0, 0, 255});
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) picture.at(x, y) = {255, 255, 255, 255};
  const auto file = dir_.path() / "relief.png";
  testing_support::WritePng(file, picture);

  // ApplyHeightMap does nothing unless a map is pending, so each application first raises the
  // flag.
  renderer_.RaiseHeightMapPending();
  // White has brightness 765, and 765·0.33333334 rounds to 255, so the displacement is −(255 −
  // 0)·0.5/255 = −0.5. Black gives −0, which compares equal to 0.
  ASSERT_EQ(renderer_.ApplyHeightMap(file.string(), 0.5f, 0, 255), S_OK);
  EXPECT_FALSE(renderer_.HeightMapPending());
  EXPECT_EQ(Uniform("gMaxWarpHeight"), 0.5f);
  const auto grid = Grid();
  // Column 64, where the halves meet, is not checked. Column 128 lies outside the bitmap and
  // repeats column 127, which is white.
  for (int j = 0; j < 128; j += 16) {
    for (int i = 0; i <= 56; i += 8) EXPECT_EQ(grid[j * 129 + i].u1, 0.0f) << i << "," << j << ": black";
    for (int i = 72; i <= 128; i += 8) EXPECT_NEAR(grid[j * 129 + i].u1, -0.5f, 1e-6) << i << "," << j << ": white";
  }
  // The last row lies outside the bitmap: it repeats the last colour read.
  EXPECT_NEAR(grid[128 * 129].u1, -0.5f, 1e-6);
  // Flat away from the edge, tilted over it.
  EXPECT_EQ(grid[64 * 129 + 20].nz, 1.0f);
  // Column 64 sits on the step from black to white, so its normal leans away from straight up.
  EXPECT_LT(grid[64 * 129 + 64].nz, 0.99f);
  EXPECT_EQ(grid[0].nz, 1.0f) << "border vertices keep their normals";

  // Nothing happens without a pending map or without a name.
  ASSERT_EQ(renderer_.ApplyHeightMap(file.string(), 2.0f, 0, 255), S_OK);
  EXPECT_EQ(Uniform("gMaxWarpHeight"), 0.5f);
  renderer_.RaiseHeightMapPending();
  // An empty name returns at once and leaves the pending flag raised.
  ASSERT_EQ(renderer_.ApplyHeightMap("", 2.0f, 0, 255), S_OK);
  EXPECT_EQ(Uniform("gMaxWarpHeight"), 0.5f);
  EXPECT_TRUE(renderer_.HeightMapPending());
}

// The displacements the plain way: the picture drawn as the renderer draws it
// into a bitmap of the grid's size, read pixel by pixel with
// GdipBitmapGetPixel (the last column and row of vertices, outside it, repeat
// the last colour read), each brightness scaled on its own.
std::vector<float> ReferenceDisplacements(const std::string& file, int columns, int rows, float z, float minPoint,
                                          float maxPoint) {
  using namespace Gdiplus;
  std::vector<float> heights;
  GpBitmap* image = nullptr;
  GpBitmap* target = nullptr;
  GpGraphics* graphics = nullptr;
  GdipCreateBitmapFromFile(std::u16string(file.begin(), file.end()).c_str(), &image);
  // With stride 0 and no buffer, GDI+ keeps the pixels itself, and they are read back only through
  // GdipBitmapGetPixel.
  EXPECT_EQ(GdipCreateBitmapFromScan0(columns, rows, 0, PixelFormat32bppARGB, nullptr, &target), Ok);
  EXPECT_EQ(GdipGetImageGraphicsContext(target, &graphics), Ok);
  UINT width = 0, height = 0;
  if (image) {
    GdipGetImageWidth(image, &width);
    GdipGetImageHeight(image, &height);
  }
  if (width > 0 && height > 0) {
    GdipScaleWorldTransform(graphics, static_cast<REAL>(columns) / static_cast<REAL>(width),
                            static_cast<REAL>(rows) / static_cast<REAL>(height), MatrixOrderPrepend);
    GdipTranslateWorldTransform(graphics, static_cast<REAL>(-(columns / 2)), static_cast<REAL>(-(rows / 2)),
                                MatrixOrderAppend);
    GdipRotateWorldTransform(graphics, 180.0f, MatrixOrderAppend);
    GdipTranslateWorldTransform(graphics, static_cast<REAL>(columns / 2), static_cast<REAL>(rows / 2),
                                MatrixOrderAppend);
    EXPECT_EQ(GdipDrawImageI(graphics, image, 0, 0), Ok);
  }
  ARGB colour = 0xFF000000;
  for (int j = 0; j <= rows; ++j) {
    for (int i = 0; i <= columns; ++i) {
      ARGB read = 0;
      // Reading column `columns` or row `rows` fails, so colour keeps the last pixel read; that is
      // how the vertices outside the bitmap repeat it.
      if (GdipBitmapGetPixel(target, i, j, &read) == Ok) colour = read;
      const float range = maxPoint - minPoint;
      const float sum = static_cast<float>(((colour >> 16) & 0xFF) + ((colour >> 8) & 0xFF) + (colour & 0xFF));
      // Computed per pixel with the renderer's constant and order of operations, so the
      // bit-for-bit comparison below can hold.
      const float d = -((sum * 0.33333334f - minPoint) * z / range);
      heights.push_back(std::isfinite(range) && range != 0.0f && std::isfinite(d) ? d : 0.0f);
    }
  }
  GdipDeleteGraphics(graphics);
  GdipDisposeImage(target);
  if (image) GdipDisposeImage(image);
  return heights;
}

TEST_F(EffectRendererTest, HeightMapDisplacementsAreThePixelsReadOneByOne) {
  // Noise in every channel, in pictures smaller, larger and as large as the
  // grid, with points inside and outside the brightness range.
  std::uint32_t seed = 12345;
  // A linear congruential generator with a fixed seed, so every run draws the same noise.
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  struct Case {
    int width, height;
    float z, minPoint, maxPoint;
  };
  // The cases are a picture smaller than the grid, one of the grid's size, a larger one with
  // negative height and reversed points (range −255), and a range of 1 that scales brightness into
  // large values.
  for (const Case& c : {Case{16, 9, 0.5f, 0, 255}, Case{128, 128, 1.5f, 40, 200}, Case{301, 77, -2.0f, 255, 0},
                        Case{3, 200, 0.25f, 100, 101}}) {
    testing_support::Picture picture(c.width, c.height, {0, 0, 0, 255});
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const std::uint32_t v = next();
        // Alpha is 255 when bit 7 of the draw is set and otherwise its low byte, which is then
        // below 128, so translucent pixels are mixed in.
        picture.at(x, y) = {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v & 0x80 ? 255 : v)};
      }
    const auto file = dir_.path() / "relief.png";
    testing_support::WritePng(file, picture);
    renderer_.RaiseHeightMapPending();
    ASSERT_EQ(renderer_.ApplyHeightMap(file.string(), c.z, c.minPoint, c.maxPoint), S_OK);
    const std::vector<float> expected = ReferenceDisplacements(file.string(), renderer_.GridColumns(),
                                                               renderer_.GridRows(), c.z, c.minPoint, c.maxPoint);
    // More than 50 distinct displacements show that the picture was drawn and not left blank.
    ASSERT_GT(std::set<float>(expected.begin(), expected.end()).size(), 50u) << "the noise was drawn";
    const auto grid = Grid();
    ASSERT_EQ(grid.size(), expected.size());
    // Bit patterns are compared, so −0 against +0 or any rounding difference between the table and
    // the direct formula fails.
    for (std::size_t n = 0; n < grid.size(); ++n)
      ASSERT_EQ(std::bit_cast<std::uint32_t>(grid[n].u1), std::bit_cast<std::uint32_t>(expected[n]))
          << c.width << "x" << c.height << ", vertex " << n << ": " << grid[n].u1 << " vs " << expected[n];
  }
}

TEST_F(EffectRendererTest, HeightMapPointsThatGiveNoScaleLeaveTheGridFlat) {
  testing_support::Picture picture(4, 4, {200, 100, 50, 255});
  const auto file = dir_.path() / "relief.png";
  testing_support::WritePng(file, picture);
  struct Case {
    const char* what;
    std::string file;
    float z, minPoint, maxPoint;
  };
  // Equal points give range 0, and a NaN point a range that is not finite; both are caught before
  // scaling. An infinite height makes each displacement infinite, which is written as 0. An
  // unopenable file leaves the target transparent black, which gives −0.
  for (const Case& c : {Case{"equal points", file.string(), 0.5f, 80, 80},
                        Case{"a NaN point", file.string(), 0.5f, NAN, 255},
                        Case{"an infinite height", file.string(), INFINITY, 0, 255},
                        Case{"a file that cannot be opened", (dir_.path() / "none.png").string(), 0.5f, 0, 255}}) {
    renderer_.RaiseHeightMapPending();
    ASSERT_EQ(renderer_.ApplyHeightMap(c.file, c.z, c.minPoint, c.maxPoint), S_OK) << c.what;
    for (const GridVertex& v : Grid()) {
      ASSERT_EQ(v.u1, 0.0f) << c.what;
      ASSERT_EQ(v.nz, 1.0f) << c.what;
    }
  }
}

TEST_F(EffectRendererTest, AHeightMapThatFailsStaysPending) {
  testing_support::WritePng(dir_.path() / "relief.png", testing_support::Picture(4, 4, {255, 255, 255, 255}));
  const std::string file = (dir_.path() / "relief.png").string();
  // The vertex-buffer lock, the target bitmap's creation and the drawing each fail once in turn.
  // The GDI+ calls fail with status 3, which is not Ok.
  for (const char* call : {"ID3DXMesh::LockVertexBuffer", "GdipCreateBitmapFromScan0", "GdipDrawImageI"}) {
    FailNext(call, std::string_view(call).find("Gdip") == 0 ? 3 : D3DERR_INVALIDCALL);
    renderer_.RaiseHeightMapPending();
    EXPECT_EQ(renderer_.ApplyHeightMap(file, 0.5f, 0, 255), E_FAIL) << call;
    // The flag lowered before the load is raised again by the failure, so the next frame retries.
    EXPECT_TRUE(renderer_.HeightMapPending()) << call;
  }
  // The flag is not raised here because it is still up from the last failure. This call loads the
  // white picture, and the centre vertex reaches −0.5.
  EXPECT_EQ(renderer_.ApplyHeightMap(file, 0.5f, 0, 255), S_OK);
  EXPECT_NEAR(Grid()[129 * 64 + 64].u1, -0.5f, 1e-6);
}

TEST_F(EffectRendererTest, AHeightMapNeedsTheDeviceAndTheEffect) {
  testing_support::WritePng(dir_.path() / "relief.png", testing_support::Picture(4, 4, {255, 255, 255, 255}));
  const std::string file = (dir_.path() / "relief.png").string();
  struct Case {
    const char* what;
    const char* failingStep;  // of the re-creation; none leaves the renderer released
  };
  for (const Case& c : {Case{"a released renderer", nullptr},
                        Case{"a device without the grid and the effect", "D3DXCreateMeshFVF"}}) {
    renderer_.ReleaseResources();
    renderer_.ReleaseDeviceAndEffect(false);
    EXPECT_FALSE(renderer_.ShadersUsable()) << c.what;
    if (c.failingStep) {
      FailNext(c.failingStep, E_OUTOFMEMORY);
      // A re-creation that fails at the mesh leaves a device and usable shaders but no effect.
      ASSERT_EQ(renderer_.Initialize(kEffectSource, false), E_OUTOFMEMORY) << c.what;
      ASSERT_TRUE(renderer_.ShadersUsable() && renderer_.Device() && !renderer_.Effect()) << c.what;
    }
    renderer_.RaiseHeightMapPending();
    // ApplyHeightMap refuses before it lowers the flag, so the map stays pending in both cases.
    EXPECT_EQ(renderer_.ApplyHeightMap(file, 0.5f, 0, 255), E_FAIL) << c.what;
    EXPECT_TRUE(renderer_.HeightMapPending()) << c.what;
  }
  renderer_.ReleaseResources();
  renderer_.ReleaseDeviceAndEffect(false);
  Initialize(kEffectSource);
  // The flag is still raised from the last case, so the re-created renderer applies the map at
  // once.
  EXPECT_EQ(renderer_.ApplyHeightMap(file, 0.5f, 0, 255), S_OK);
  EXPECT_EQ(Uniform("gMaxWarpHeight"), 0.5f);
  EXPECT_FALSE(renderer_.HeightMapPending());
}

}  // namespace
