#pragma once
// Uniform reals in [0, 1) from a subtractive generator whose seeds come from
// the C runtime generator, so that one seed reproduces a whole construction.
//
// The generator's table is shared by every RandomSource of the module. Each
// source holds 50 seed slots, each made negative at construction (-rand()); the
// first draw on a negative slot re-seeds the shared table from it and makes
// the slot positive, so the first use of each slot starts the shared sequence
// afresh and later draws continue it. Not thread-safe: the construction draws
// on the host's thread.
#include <array>
#include <cstdint>

class RandomSource {
 public:
  // Draws the 50 seeds, slot 0 first: 50 calls of rand().
  RandomSource();

  // One draw of the shared sequence, re-seeding it first when `slot` is
  // negative or nothing has seeded it yet. A multiple of 1e-9 in [0, 1).
  static double Draw(std::int32_t& slot);
  // Draw on the slot that one rand() call picks.
  double Next();
  // a + Next() x (b - a).
  double Uniform(float a, float b);

 private:
  std::array<std::int32_t, 50> slots_;
};
