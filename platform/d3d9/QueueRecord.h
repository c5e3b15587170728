#pragma once
// What the fast render path keeps of the pixels one band of a draw queued,
// for a next draw of the same set-up onto the same start, which queues the
// same pixels with the same inputs.
#include <cstddef>
#include <cstdint>

namespace platform::d3d9 {

struct FastTriangle;

// One band's pixels in queue order: each one's colour offset from the
// target's first row and either its inputs (a draw of one varying or none)
// or its triangle and the barycentric weights and 1/q its varyings were
// interpolated with, from which they are made again by the same operations
// (more varyings, whose inputs would take more room); then the band's depth
// rows after the draw. The room is RecordMemory's.
struct QueueRecord {
  // Bytes a pixel takes: its inputs, or its weights and triangle; its offset.
  static constexpr std::size_t kInputBytes = 16 + sizeof(std::int32_t);
  static constexpr std::size_t kWeightBytes = 16 + sizeof(void*) + sizeof(std::int32_t);
  bool byWeights = false;
  float* values = nullptr;  // each pixel's varying or weights (b0, b1, b2, 1/q), 16-byte aligned
  const FastTriangle** triangles = nullptr;  // byWeights
  std::int32_t* offsets = nullptr;
  std::uint8_t* depthRows = nullptr;
  std::size_t count = 0, limit = 0;
  bool whole = false;  // every pixel the band queued, within the limit
};

// Memory mapped on its own for the records. Held in the heap, they would
// move where the surfaces that a multi-pass effect makes and releases every
// frame fall, and so whether their pages go back to the system and are
// faulted in again on the next frame. Pages are taken as they are written.
class RecordMemory {
 public:
  RecordMemory() = default;
  RecordMemory(const RecordMemory&) = delete;
  RecordMemory& operator=(const RecordMemory&) = delete;
  ~RecordMemory();

  // At least `size` bytes, those held before included (their contents are
  // lost when it has to grow); null when no memory is to be had.
  std::uint8_t* Reserve(std::size_t size);

 private:
  std::uint8_t* bytes_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace platform::d3d9
