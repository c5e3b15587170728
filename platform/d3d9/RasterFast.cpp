// The fast render path. Each chunk of vertices is shaded and projected in one
// pass of the thread pool; a triangle that needs no clipping is set up
// from its vertices' projections, any other by the shared SetUpTriangle.
// Set-up runs on the pool in chunks, each binning its triangles into bands of
// rows; the bands are drawn in parallel, each visiting its triangles in
// submission order (RasterRows.cpp), and their covered pixels that pass the
// depth test queue up to be shaded in blocks, their colours written in queue
// order. A clear left pending on the target is done by each band just before
// it draws, while its rows are at hand. A draw that repeats the last one's
// set-up onto the same start (the next pass of a technique, the next frame of
// a still grid) queues the pixels that draw queued, as it kept them, rather
// than drawing its rows again; one whose vertex stage is decided as the last
// one's was (StageKey) takes the vertices it shaded. Every value is computed
// by the same operations as on the reference path, so every pixel gets the
// same bytes.
#if defined(__SSE2__)
#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <utility>

#include "platform/d3d9/PixelQueue.h"
#include "platform/d3d9/RasterFast.h"
#include "platform/d3d9/ThreadPool.h"
#include "platform/d3dx9/LaneIsa.h"

namespace platform::d3d9 {
namespace {

constexpr int kBandRows = 16;
constexpr int kSetupChunk = 512;
constexpr int kVertexChunk = 1024;

// What the set-up of an unclipped triangle reads of one vertex.
struct VertexRecord {
  ScreenVertex screen;
  bool finite;
  bool drawable;  // projected
  int outside;    // planes it is outside of
};

// One chunk of triangles set up: the triangles drawn, the corners clipping
// made, and the triangles' indices by band (those of band b are
// byBand[bandStart[b]] .. byBand[bandStart[b + 1] - 1], in submission order).
struct SetupChunk {
  std::vector<FastTriangle> triangles;
  std::deque<Corner> clipped;
  std::vector<std::uint32_t> bandStart;
  std::vector<std::uint32_t> byBand;
};

// What a draw's queued pixels depend on besides its set-up: where its colours
// go, and how the depth test and writes go, from a depth surface that the
// draw clears first (its earlier contents would count too).
struct RecordedAs {
  int varyings = 0;
  std::int32_t colourPitch = 0;
  std::uint32_t depthFill = 0;  // the depth fields are 0 for a draw without depth
  bool depthTest = false, depthWrite = false;
  DWORD depthFunc = 0;
  int depthWidth = 0, depthPitch = 0;
  bool operator==(const RecordedAs&) const = default;
};

// What a draw works in, kept from draw to draw by each thread that draws:
// new memory would be zeroed and its pages faulted in on every draw. The
// last draw's set-up is kept with what it was made from, and a draw that
// shades the same vertices (bit for bit), through the same viewport and
// culling, with the same triangles, onto a target of the same size (the next
// pass of a technique, the next frame of an effect whose grid stays still)
// draws the triangles set up before.
struct Scratch {
  std::vector<ClipVertex> vertices[2];  // this draw's and the last one's, by turns
  int last = 0;                          // which of them the last draw shaded
  std::vector<VertexRecord> records;
  std::vector<Corner> corners;
  std::vector<int> used;  // UsedVaryingFloats of each chunk of vertices
  std::vector<SetupChunk> chunks;
  // What decided the last draw's vertex stage, when it was known (`keyed`):
  // a draw that keeps the set-up with the same key shades nothing and takes
  // the vertices the last draw shaded.
  bool keyed = false;
  std::vector<std::uint8_t> keyState, keyVertices;
  // What the set-up was made from besides the vertices; none when !kept.
  bool kept = false;
  std::size_t vertexCount = 0;
  std::vector<Triangle> triangles;  // the first triangleCount
  std::size_t triangleCount = 0;
  D3DVIEWPORT9 viewport{};
  DWORD cull = 0;
  int width = 0, height = 0;
  // The pixels each band queued in a draw of the kept set-up, with its depth
  // rows after, when `recorded`: a draw of that set-up again onto the same
  // start (`recordedAs`) queues them again. Made by the third draw of a
  // set-up in a row, not earlier, as most set-ups are drawn once or twice
  // (a transition's grid follows its progress; a movie's frames may repeat).
  int keptInARow = 0;  // draws that kept the whole set-up of the one before
  std::vector<QueueRecord> queued;
  RecordMemory recordMemory;
  bool recorded = false;
  RecordedAs recordedAs;
};

// The room of a band's record for its pixels: 32 bytes for each pixel of the
// band, eight times the target's own bytes, enough for each pixel once and
// some more (each pixel takes QueueRecord::kInputBytes or kWeightBytes).
constexpr std::size_t kRecordBytesAPixel = 32;
// Targets whose records would take more are drawn every time (a 3840 x 2160
// target's take about 280 MB).
constexpr std::size_t kMaxRecordMemory = std::size_t{512} << 20;

bool SameBytes(const void* a, const void* b, std::size_t size) { return std::memcmp(a, b, size) == 0; }

// `v` with at least `n` elements, those beyond its former size new.
template <class T>
T* AtLeast(std::vector<T>& v, std::size_t n) {
  if (v.size() < n) v.resize(n);
  return v.data();
}

// The corner for one vertex of a triangle that SetUpTriangle made.
Corner CornerOf(const TriangleSetup& t, int i, int floats) {
  Corner c;
  c.z = t.z[i];
  c.q = t.q[i];
  std::copy_n(t.vq[i], floats, c.vq);
  return c;
}

// Rows y0 .. y1 - 1 of the target given the fills it asks for, and the
// depth surface's rows below the colour's with the last band; not the depth
// when `depthCopied`, whose rows the band takes whole from its record.
void FillBand(const RasterTarget& target, int y0, int y1, bool depthCopied) {
  if (target.colourFill) FillRows(*target.colour, y0, y1, *target.colourFill);
  if (!target.depthFill || depthCopied) return;
  if (y1 == target.colour->height()) y1 = target.depth->height();
  FillRows(*target.depth, y0, y1, *target.depthFill);
}

// The draw itself: the vertices, the triangles' set-up, then the bands.
void DrawBands(std::size_t vertexCount, const VertexStage& stage, const StageKey* key,
               std::span<const Triangle> triangles, RasterState state, const RasterTarget& target,
               const PixelProgram& program, int bands, bool& bandsStarted) {
  // Each chunk of vertices shaded, then each vertex projected, with its corner
  // (its varyings all taken: how many the draw interpolates is known only
  // when every vertex is shaded).
  thread_local Scratch scratch;
  // A chunk of vertices shaded as the last draw shaded it keeps its records
  // and corners. Until this draw's set-up is done, nothing is kept.
  const bool keep = std::exchange(scratch.kept, false) && scratch.vertexCount == vertexCount &&
                    SameBytes(&scratch.viewport, &state.viewport, sizeof state.viewport);
  const bool keyed = std::exchange(scratch.keyed, false);
  const bool sameStage = keep && key && keyed && scratch.keyState == key->state &&
                         scratch.keyVertices.size() == key->vertices.size() &&
                         SameBytes(scratch.keyVertices.data(), key->vertices.data(), key->vertices.size());
  const int current = sameStage ? scratch.last : 1 - scratch.last;
  const ClipVertex* previous = scratch.vertices[scratch.last].data();
  const std::span<ClipVertex> vertices(AtLeast(scratch.vertices[current], vertexCount), vertexCount);
  VertexRecord* records = AtLeast(scratch.records, vertexCount);
  Corner* corners = AtLeast(scratch.corners, vertexCount);
  const int vertexChunks = static_cast<int>((vertexCount + kVertexChunk - 1) / kVertexChunk);
  int* used = AtLeast(scratch.used, vertexChunks);
  std::atomic<bool> verticesKept{keep};
  const bool recorded = std::exchange(scratch.recorded, false);
  // (Nothing to shade when the stage is the last draw's: its vertices,
  // records and corners are as it left them.)
  if (!sameStage) ParallelFor(vertexChunks, [&](int chunk) {
    const std::size_t begin = static_cast<std::size_t>(chunk) * kVertexChunk;
    const std::size_t end = std::min(vertexCount, begin + kVertexChunk);
    stage(begin, end, vertices.data());
    if (keep && SameBytes(&vertices[begin], &previous[begin], (end - begin) * sizeof(ClipVertex))) return;
    verticesKept.store(false, std::memory_order_relaxed);
    used[chunk] = UsedVaryingFloats(vertices.subspan(begin, end - begin));
    for (std::size_t i = begin; i < end; ++i) {
      const ClipVertex& v = vertices[i];
      VertexRecord& r = records[i];
      r.finite = Finite(v.position);
      r.outside = r.finite ? OutsidePlanes(v.position) : 0;
      r.drawable = false;
      if (!r.finite || r.outside) continue;
      const float p[4] = {v.position.x, v.position.y, v.position.z, v.position.w};
      r.drawable = ProjectVertex(p, state.viewport, r.screen);
      if (!r.drawable) continue;
      Corner& c = corners[i];
      c.z = r.screen.z;
      c.q = r.screen.q;
      for (int k = 0; k < kMaxVaryings * 4; ++k) c.vq[k] = v.varyings[k] * r.screen.q;
    }
  });
  state.varyingFloats = vertexCount ? *std::max_element(used, used + vertexChunks) : 0;
  const int floats = state.varyingFloats;

  // A chunk of triangles kept as well, when everything else its set-up reads
  // is as it was, keeps its triangles and bins.
  const int width = target.colour->width(), height = target.colour->height();
  // (The varyings interpolated are the same when the vertices are.)
  const bool keepSetup = verticesKept.load() && scratch.triangleCount == triangles.size() &&
                         scratch.cull == state.cull && scratch.width == width && scratch.height == height;
  Triangle* keptTriangles = AtLeast(scratch.triangles, triangles.size());
  int setupChunks = static_cast<int>((triangles.size() + kSetupChunk - 1) / kSetupChunk);
  const std::span<SetupChunk> chunks(AtLeast(scratch.chunks, setupChunks), setupChunks);
  std::atomic<bool> setupKept{keepSetup};
  ParallelFor(setupChunks, [&](int c) {
    SetupChunk& chunk = chunks[c];
    auto begin = triangles.begin() + static_cast<std::ptrdiff_t>(c) * kSetupChunk;
    auto end = std::min(begin + kSetupChunk, triangles.end());
    Triangle* kept = keptTriangles + (begin - triangles.begin());
    const std::size_t bytes = static_cast<std::size_t>(end - begin) * sizeof(Triangle);
    if (keepSetup && SameBytes(kept, &*begin, bytes)) return;
    setupKept.store(false, std::memory_order_relaxed);
    std::memcpy(kept, &*begin, bytes);
    chunk.triangles.clear();
    chunk.clipped.clear();
    chunk.triangles.reserve(kSetupChunk);
    std::vector<TriangleSetup> clipped;
    for (auto it = begin; it != end; ++it) {
      const VertexRecord* r[3] = {&records[it->v[0]], &records[it->v[1]], &records[it->v[2]]};
      if (!r[0]->finite || !r[1]->finite || !r[2]->finite) continue;
      if (r[0]->outside | r[1]->outside | r[2]->outside) {
        clipped.clear();
        SetUpTriangle(vertices, *it, state, target, clipped);
        for (const TriangleSetup& s : clipped) {
          FastTriangle& t = chunk.triangles.emplace_back();
          static_cast<TriangleShape&>(t) = s;
          t.small = IsSmall(t);
          for (int i = 0; i < 3; ++i) t.corner[i] = &chunk.clipped.emplace_back(CornerOf(s, i, floats));
        }
        continue;
      }
      if (!r[0]->drawable || !r[1]->drawable || !r[2]->drawable) continue;
      bool swapped = false;
      FastTriangle& t = chunk.triangles.emplace_back();
      if (!ShapeTriangle(r[0]->screen, r[1]->screen, r[2]->screen, state, target, t, swapped)) {
        chunk.triangles.pop_back();
        continue;
      }
      t.small = IsSmall(t);
      t.corner[0] = &corners[it->v[0]];
      t.corner[1] = &corners[it->v[swapped ? 2 : 1]];
      t.corner[2] = &corners[it->v[swapped ? 1 : 2]];
    }
    // Bins by band: counts, their running sums, then the indices.
    chunk.bandStart.assign(bands + 1, 0);
    for (const FastTriangle& t : chunk.triangles)
      for (int b = t.minY / kBandRows; b <= t.maxY / kBandRows; ++b) ++chunk.bandStart[b + 1];
    for (int b = 0; b < bands; ++b) chunk.bandStart[b + 1] += chunk.bandStart[b];
    chunk.byBand.resize(chunk.bandStart[bands]);
    std::vector<std::uint32_t> next(chunk.bandStart.begin(), chunk.bandStart.end() - 1);
    for (std::uint32_t i = 0; i < chunk.triangles.size(); ++i)
      for (int b = chunk.triangles[i].minY / kBandRows; b <= chunk.triangles[i].maxY / kBandRows; ++b)
        chunk.byBand[next[b]++] = i;
  });

  scratch.last = current;
  scratch.vertexCount = vertexCount;
  scratch.triangleCount = triangles.size();
  scratch.viewport = state.viewport;
  scratch.cull = state.cull;
  scratch.width = width;
  scratch.height = height;
  scratch.kept = true;
  if (key && !sameStage) {
    scratch.keyState.assign(key->state.begin(), key->state.end());
    scratch.keyVertices.assign(key->vertices.begin(), key->vertices.end());
  }
  scratch.keyed = key != nullptr;

  const bool depth = target.depth && (state.depthTest || state.depthWrite);
  const DrawContext cx{state,
                       floats / 4,
                       target.colour->Row(0),
                       target.colour->pitch(),
                       depth ? target.depth->Row(0) : nullptr,
                       depth ? target.depth->pitch() : 0,
                       hlsl::CurrentLaneIsa() == hlsl::LaneIsa::Avx512};
  // A set-up kept, drawn onto the same start, queues the same pixels with the
  // same inputs and leaves the same depth as the last draw of it: the third
  // draw in a row records them, the next ones queue them again.
  RecordedAs as{cx.varyings, cx.colourPitch};
  if (depth) {
    as.depthFill = target.depthFill.value_or(0);
    as.depthTest = state.depthTest, as.depthWrite = state.depthWrite, as.depthFunc = state.depthFunc;
    as.depthWidth = target.depth->width(), as.depthPitch = target.depth->pitch();
  }
  scratch.keptInARow = setupKept.load() ? scratch.keptInARow + 1 : 0;
  const bool repeatable = setupKept.load() && (!depth || target.depthFill);
  const bool replay = repeatable && recorded && scratch.recordedAs == as;
  const std::size_t depthRowBytes = depth ? static_cast<std::size_t>(as.depthWidth) * 2 : 0;
  std::vector<QueueRecord>& queued = scratch.queued;
  bool record = repeatable && !replay && scratch.keptInARow >= 2;
  if (record) {
    // Each band's room: its pixels' weights, triangles and offsets, then its depth rows.
    const std::size_t pixelBytes = kRecordBytesAPixel * width * kBandRows;
    const std::size_t bandBytes = (pixelBytes + depthRowBytes * kBandRows + 63) / 64 * 64;
    std::uint8_t* memory =
        bandBytes * bands <= kMaxRecordMemory ? scratch.recordMemory.Reserve(bandBytes * bands) : nullptr;
    record = memory != nullptr;
    queued.resize(bands);
    for (int b = 0; record && b < bands; ++b) {
      QueueRecord& r = queued[b];
      std::uint8_t* room = memory + b * bandBytes;
      r.byWeights = cx.varyings > 1;
      r.limit = pixelBytes / (r.byWeights ? QueueRecord::kWeightBytes : QueueRecord::kInputBytes);
      r.values = reinterpret_cast<float*>(room);
      r.triangles = r.byWeights ? reinterpret_cast<const FastTriangle**>(room + r.limit * 16) : nullptr;
      r.offsets = reinterpret_cast<std::int32_t*>(room + r.limit * (r.byWeights ? 16 + sizeof(void*) : 16));
      r.depthRows = room + pixelBytes;
    }
  }
  bandsStarted = true;
  ParallelFor(bands, [&](int b) {
    const int y0 = b * kBandRows, y1 = std::min(y0 + kBandRows, height);
    const bool replayed = replay && queued[b].whole;
    FillBand(target, y0, y1, replayed && depth && target.depth->height() == target.colour->height());
    PixelQueue queue(program, *target.colour, cx.varyings);
    if (replayed) {
      // The depth first, so that it is the draw's whatever the pixels throw.
      for (int y = y0; depth && y < y1; ++y)
        std::memcpy(target.depth->Row(y), &queued[b].depthRows[(y - y0) * depthRowBytes], depthRowBytes);
      queue.Replay(queued[b], cx.varyings, cx.colourBits);
      return;
    }
    if (record) queue.RecordInto(queued[b], cx.colourBits);
    for (const SetupChunk& chunk : chunks)
      for (std::uint32_t i = chunk.bandStart[b]; i < chunk.bandStart[b + 1]; ++i)
        DrawTriangleRows(chunk.triangles[chunk.byBand[i]], y0, y0 + kBandRows, cx, queue);
    queue.Flush();
    if (record && depth && queued[b].whole) {
      for (int y = y0; y < y1; ++y)
        std::memcpy(&queued[b].depthRows[(y - y0) * depthRowBytes], target.depth->Row(y), depthRowBytes);
    }
  });
  if (record || replay) {
    scratch.recorded = true;
    scratch.recordedAs = as;
  }
}

}  // namespace

void RasterizeFast(std::size_t vertexCount, const VertexStage& stage, std::span<const Triangle> triangles,
                   RasterState state, const RasterTarget& target, const PixelProgram& program, const StageKey* key) {
  const int bands = (target.colour->height() + kBandRows - 1) / kBandRows;
  bool bandsStarted = false;
  try {
    DrawBands(vertexCount, stage, key, triangles, state, target, program, bands, bandsStarted);
  } catch (...) {
    // The fills asked for are done even by a draw that fails before its
    // bands (each band fills its rows first, whatever it throws).
    if (!bandsStarted) FillBand(target, 0, target.colour->height(), false);
    throw;
  }
}

}  // namespace platform::d3d9
#endif
