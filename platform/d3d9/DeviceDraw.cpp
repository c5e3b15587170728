// Drawing: primitive assembly, the vertex stage and the hand-over to the
// rasteriser.
#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/d3d9/Device.h"
#include "platform/d3d9/FixedFunction.h"
#include "platform/d3d9/Rasterizer.h"

namespace platform::d3d9 {
namespace {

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

void Device::DrawIndexedTriangles(const VertexBuffer& vertices, DWORD fvf, std::span<const Triangle> triangles,
                                  std::uint32_t highest) {
  auto layout = DecodeFvf(fvf);
  Require(layout.has_value());
  if (triangles.empty()) return;
  auto bytes = vertices.bytes();
  UINT count = static_cast<UINT>(bytes.size() / layout->size);
  Require(highest < count);
  Draw(bytes, *layout, layout->size, 0, count, triangles);
}

void Device::ReadInline(const PixelProgram& program) {
  for (const SamplerUnit* read : program.SamplersRead()) {
    auto unit = std::find_if(std::begin(samplers_), std::end(samplers_), [&](SamplerUnit& u) { return &u == read; });
    if (unit != std::end(samplers_) && unit->bits) unit->inlineReads = true;
  }
}

void Device::Draw(std::span<const std::uint8_t> vertexBytes, const FvfLayout& layout, UINT stride, UINT firstVertex,
                  UINT vertexCount, std::span<const Triangle> triangles) {
  Require(inScene_);
  Image& colour = renderTarget_->storedImage();  // a pending clear is taken or applied below
  bool depthTest = depth_ && renderStates_.zEnable != D3DZB_FALSE;
  Image* depth = depthTest ? &depth_->storedImage() : nullptr;
  if (depthTest) Require(depth->width() >= colour.width() && depth->height() >= colour.height());

  FixedPixelProgram fixedPixel(samplers_[0]);
  const PixelProgram& pixel = programs_.pixel ? *programs_.pixel : fixedPixel;
  // A texture being drawn into cannot be read by the same draw.
  for (const SamplerUnit* unit : pixel.SamplersRead()) Require(!unit || unit->image != &colour);

  std::shared_ptr<const VertexProgram> vertex = programs_.vertex;
  if (!vertex)
    vertex = std::make_shared<FixedVertexProgram>(world_, view_, projection_, texCoordIndex_[0],
                                                  renderStates_.lighting != FALSE);

  RenderPath path = CurrentRenderPath();
  for (SamplerUnit& unit : samplers_) {
    unit.inlineReads = false;
    if (unit.texture) unit.texture->Level(0).image();  // a clear left pending on a texture read applied
  }
  // On the fast path the pixel program reads the textures' bytes itself.
  if (path == RenderPath::Fast) ReadInline(pixel);
  // The vertices are shaded a block at a time and copied out after the block:
  // a program's result read back at once, while its stores are still in
  // flight, would stall every vertex.
  const VertexStage stage = [&](std::size_t begin, std::size_t end, ClipVertex* out) {
    constexpr std::size_t kBlock = 64;
    VertexInput in;
    VertexOutput shaded[kBlock];
    for (std::size_t first = begin; first < end; first += kBlock) {
      const std::size_t count = std::min(kBlock, end - first);
      for (std::size_t k = 0; k < count; ++k) {
        ReadVertex(layout, vertexBytes.data() + (first + k + firstVertex) * stride, in);
        shaded[k] = VertexOutput{};
        vertex->Run(in, shaded[k]);
      }
      for (std::size_t k = 0; k < count; ++k) {
        ClipVertex& v = out[first + k];
        v.position = shaded[k].Position;
        static_assert(sizeof v.varyings == sizeof shaded[k].TexCoord);
        std::memcpy(v.varyings, shaded[k].TexCoord, sizeof shaded[k].TexCoord);
      }
    }
  };

  RasterState state;
  state.viewport = viewport_;
  state.cull = renderStates_.cull;
  state.depthTest = depthTest;
  state.depthWrite = depthTest && renderStates_.zWrite != FALSE;
  state.depthFunc = renderStates_.zFunc;
  // A clear left pending on the target is done by the fast draw, band by band
  // (a pending depth clear only when the bands cover the depth surface).
  RasterTarget target{&colour, depth};
  if (path == RenderPath::Fast) {
    target.colourFill = renderTarget_->TakePendingFill();
    if (depth && depth->height() == colour.height()) target.depthFill = depth_->TakePendingFill();
  }
  renderTarget_->image();
  if (depth) depth_->image();
  // What decides the stage, when the program can tell: the fast path shades
  // the vertices again only when it changed.
  StageKey key;
  const bool keyed = path == RenderPath::Fast && vertexCount > 0 && vertex->StateKey(key.state);
  if (keyed) {
    static_assert(std::has_unique_object_representations_v<FvfLayout>, "a layout's bytes are its value");
    const auto* format = reinterpret_cast<const std::uint8_t*>(&layout);
    key.state.insert(key.state.end(), format, format + sizeof layout);
    const auto* strideBytes = reinterpret_cast<const std::uint8_t*>(&stride);
    key.state.insert(key.state.end(), strideBytes, strideBytes + sizeof stride);
    key.vertices = vertexBytes.subspan(std::size_t{firstVertex} * stride,
                                       std::size_t{vertexCount - 1} * stride + layout.size);
  }
  Rasterize(vertexCount, stage, triangles, state, target, pixel, path, keyed ? &key : nullptr);
}

}  // namespace platform::d3d9
