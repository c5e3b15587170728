// Drawing: primitive assembly, the vertex stage and the hand-over to the
// rasteriser.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/d3d9/Device.h"
#include "platform/d3d9/FixedFunction.h"
#include "platform/d3d9/Rasterizer.h"
#include "platform/d3d9/ThreadPool.h"

namespace platform::d3d9 {
namespace {

constexpr int kVertexChunk = 1024;

// The triangles of `count` primitives, their corners relative to the first vertex.
std::vector<Triangle> AssembleTriangles(D3DPRIMITIVETYPE type, UINT count) {
  std::vector<Triangle> triangles;
  triangles.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    switch (type) {
      case D3DPT_TRIANGLELIST:
        triangles.push_back({3 * i, 3 * i + 1, 3 * i + 2});
        break;
      case D3DPT_TRIANGLESTRIP:
        // Every other triangle of a strip is turned back to keep one winding.
        triangles.push_back(i % 2 == 0 ? Triangle{i, i + 1, i + 2} : Triangle{i + 1, i, i + 2});
        break;
      default:  // D3DPT_TRIANGLEFAN
        triangles.push_back({i + 1, i + 2, 0});
        break;
    }
  }
  return triangles;
}

// The varying floats that any vertex sets, in whole varyings of 4: trailing
// ones that are +0 in every vertex interpolate to +0 (weights are never
// negative), so they are left at +0 instead of being interpolated.
int UsedVaryingFloats(const std::vector<ClipVertex>& vertices) {
  int used = 0;
  for (const ClipVertex& v : vertices)
    for (int k = kMaxVaryings * 4 - 1; k >= used; --k) {
      std::uint32_t bits;
      std::memcpy(&bits, &v.varyings[k], sizeof bits);
      if (bits != 0) {
        used = k + 1;
        break;
      }
    }
  return (used + 3) / 4 * 4;
}

}  // namespace

STDMETHODIMP Device::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) {
  return Call("IDirect3DDevice9::DrawPrimitive", {}, [&] { return Args(PrimitiveType, StartVertex, PrimitiveCount); },
              [&] {
                std::lock_guard lock(mutex_);
                Require(PrimitiveType == D3DPT_TRIANGLELIST || PrimitiveType == D3DPT_TRIANGLESTRIP ||
                        PrimitiveType == D3DPT_TRIANGLEFAN);
                Require(PrimitiveCount > 0 && PrimitiveCount <= (1u << 24));
                Require(static_cast<bool>(stream_));
                auto layout = DecodeFvf(fvf_);
                Require(layout && streamStride_ >= layout->size);
                UINT vertices = PrimitiveType == D3DPT_TRIANGLELIST ? PrimitiveCount * 3 : PrimitiveCount + 2;
                auto bytes = stream_->bytes();
                std::uint64_t end = streamOffset_ + (std::uint64_t{StartVertex} + vertices - 1) * streamStride_ +
                                    layout->size;
                Require(end <= bytes.size());
                Draw(bytes.subspan(streamOffset_), *layout, streamStride_, StartVertex, vertices,
                     AssembleTriangles(PrimitiveType, PrimitiveCount));
                return D3D_OK;
              });
}

void Device::DrawIndexedTriangles(const VertexBuffer& vertices, DWORD fvf, std::span<const std::uint32_t> indices) {
  auto layout = DecodeFvf(fvf);
  Require(layout.has_value() && indices.size() % 3 == 0);
  if (indices.empty()) return;
  auto bytes = vertices.bytes();
  UINT count = static_cast<UINT>(bytes.size() / layout->size);
  Require(*std::max_element(indices.begin(), indices.end()) < count);
  std::vector<Triangle> triangles(indices.size() / 3);
  for (std::size_t i = 0; i < triangles.size(); ++i)
    triangles[i] = Triangle{indices[3 * i], indices[3 * i + 1], indices[3 * i + 2]};
  Draw(bytes, *layout, layout->size, 0, count, triangles);
}

void Device::Draw(std::span<const std::uint8_t> vertexBytes, const FvfLayout& layout, UINT stride, UINT firstVertex,
                  UINT vertexCount, std::span<const Triangle> triangles) {
  Require(inScene_);
  Image& colour = renderTarget_->image();
  bool depthTest = depth_ && renderStates_.zEnable != D3DZB_FALSE;
  if (depthTest)
    Require(depth_->image().width() >= colour.width() && depth_->image().height() >= colour.height());

  FixedPixelProgram fixedPixel(samplers_[0]);
  const PixelProgram& pixel = programs_.pixel ? *programs_.pixel : fixedPixel;
  // A texture being drawn into cannot be read by the same draw.
  for (const SamplerUnit* unit : pixel.SamplersRead()) Require(!unit || unit->image != &colour);

  std::shared_ptr<const VertexProgram> vertex = programs_.vertex;
  if (!vertex)
    vertex = std::make_shared<FixedVertexProgram>(world_, view_, projection_, texCoordIndex_[0],
                                                  renderStates_.lighting != FALSE);

  RenderPath path = CurrentRenderPath();
  for (SamplerUnit& unit : samplers_) unit.inlined = path == RenderPath::Fast;
  std::vector<ClipVertex> shaded(vertexCount);
  auto shadeChunk = [&](int chunk) {
    UINT begin = static_cast<UINT>(chunk) * kVertexChunk;
    UINT end = std::min<UINT>(begin + kVertexChunk, vertexCount);
    VertexInput in;
    VertexOutput out;
    for (UINT i = begin; i < end; ++i) {
      ReadVertex(layout, vertexBytes.data() + static_cast<std::size_t>(firstVertex + i) * stride, in);
      out = VertexOutput{};
      vertex->Run(in, out);
      shaded[i].position = out.Position;
      static_assert(sizeof shaded[i].varyings == sizeof out.TexCoord);
      std::memcpy(shaded[i].varyings, out.TexCoord, sizeof out.TexCoord);
    }
  };
  int chunks = static_cast<int>((vertexCount + kVertexChunk - 1) / kVertexChunk);
  if (path == RenderPath::Fast) {
    ParallelFor(chunks, shadeChunk);
  } else {
    for (int c = 0; c < chunks; ++c) shadeChunk(c);
  }

  RasterState state;
  state.varyingFloats = UsedVaryingFloats(shaded);
  state.viewport = viewport_;
  state.cull = renderStates_.cull;
  state.depthTest = depthTest;
  state.depthWrite = depthTest && renderStates_.zWrite != FALSE;
  state.depthFunc = renderStates_.zFunc;
  Rasterize(shaded, triangles, state, RasterTarget{&colour, depthTest ? &depth_->image() : nullptr}, pixel, path);
}

}  // namespace platform::d3d9
