/*
 * Checks DecodeFvf offsets and ReadVertex defaults on vertices whose floats are numbered. Each
 * expected value is the float's position in the vertex, so a part read from the wrong offset shows
 * a wrong number. Records are prefilled with -1, so a default that is left unwritten shows too.
 */
#include "platform/d3d9/Fvf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace platform::d3d9 {
namespace {

// Floats 1, 2, 3, ... in the vertex's bytes, with the diffuse colour (when
// there is one) at its offset.
std::vector<std::uint8_t> Numbered(const FvfLayout& layout, DWORD diffuse) {
  // The float at byte offset o holds o/4 + 1.
  std::vector<std::uint8_t> bytes(layout.size);
  for (UINT i = 0; i < layout.size / 4; ++i) {
    const float v = static_cast<float>(i + 1);
    std::memcpy(&bytes[4 * i], &v, 4);
  }
  // The colour dword replaces the numbered float in its slot.
  if (layout.diffuse >= 0) std::memcpy(&bytes[static_cast<std::size_t>(layout.diffuse)], &diffuse, 4);
  return bytes;
}

// set -1 labels the diffuse check.
void ExpectFloat4(const hlsl::float4& got, hlsl::float4 want, int set) {
  EXPECT_EQ(got.x, want.x) << "set " << set;
  EXPECT_EQ(got.y, want.y) << "set " << set;
  EXPECT_EQ(got.z, want.z) << "set " << set;
  EXPECT_EQ(got.w, want.w) << "set " << set;
}

// Every part read from its place, and every missing part left at its default
// even when the record held other values before.
TEST(Fvf, ReadsEachPartAndDefaultsTheRest) {
  struct Case {
    DWORD fvf;
    hlsl::float3 normal;
    hlsl::float4 diffuse;
    std::vector<hlsl::float4> sets;  // the rest are (0, 0, 0, 1)
  };
  const float k = 1.0f / 255.0f;
  // In the third case, diffuse sits at 12 in place of float 4. The sets follow with sizes 1, 3, 4
  // and 2, giving 5; 6 to 8; 9 to 12; and 13 and 14. In the fourth case, diffuse and specular take
  // floats 7 and 8. Set 0 uses its default size of 2 (9, 10), and set 1 has 4 floats (11 to 14).
  const Case cases[] = {
      {D3DFVF_XYZ, {0, 0, 0}, {1, 1, 1, 1}, {}},
      {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, {4, 5, 6}, {1, 1, 1, 1}, {{7, 8, 0, 1}}},
      {D3DFVF_XYZ | D3DFVF_DIFFUSE | (4u << D3DFVF_TEXCOUNT_SHIFT) | D3DFVF_TEXCOORDSIZE1(0) | D3DFVF_TEXCOORDSIZE3(1) |
           D3DFVF_TEXCOORDSIZE4(2) | D3DFVF_TEXCOORDSIZE2(3),
       {0, 0, 0},
       {0x33 * k, 0x22 * k, 0x11 * k, 0x44 * k},
       {{5, 0, 0, 1}, {6, 7, 8, 1}, {9, 10, 11, 12}, {13, 14, 0, 1}}},
      {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE4(1),
       {4, 5, 6},
       {0x33 * k, 0x22 * k, 0x11 * k, 0x44 * k},
       {{9, 10, 0, 1}, {11, 12, 13, 14}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fvf);
    auto layout = DecodeFvf(c.fvf);
    ASSERT_TRUE(layout.has_value());
    // The colour's expected channels are the bytes of 0x44332211 read as ARGB.
    const auto bytes = Numbered(*layout, 0x44332211);
    VertexInput in;
    // Values of -1 show any default that ReadVertex fails to write.
    in.Normal = {-1, -1, -1};
    in.Diffuse = {-1, -1, -1, -1};
    for (auto& set : in.TexCoord) set = {-1, -1, -1, -1};
    ReadVertex(*layout, bytes.data(), in);
    EXPECT_EQ(in.Position.x, 1);
    EXPECT_EQ(in.Position.y, 2);
    EXPECT_EQ(in.Position.z, 3);
    EXPECT_EQ(in.Normal.x, c.normal.x);
    EXPECT_EQ(in.Normal.y, c.normal.y);
    EXPECT_EQ(in.Normal.z, c.normal.z);
    ExpectFloat4(in.Diffuse, c.diffuse, -1);
    for (int i = 0; i < kMaxTexCoordSets; ++i)
      ExpectFloat4(in.TexCoord[i], i < static_cast<int>(c.sets.size()) ? c.sets[static_cast<std::size_t>(i)]
                                                                       : hlsl::float4{0, 0, 0, 1},
                   i);
  }
}

}  // namespace
}  // namespace platform::d3d9
