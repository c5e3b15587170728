/*
 * A subtractive generator with a table shared by every RandomSource, re-seeded whenever a draw
 * comes in on a negative slot. Draw advances two indices 31 apart around the table and stores
 * their wrapped difference, which is also the output in billionths.
 */
#include "timeline/RandomSource.h"

#include <cstdlib>

namespace {

constexpr std::int32_t kModulus = 1000000000;
constexpr std::int32_t kSeed = 161803398;

// The subtractive generator's state, one per module. The table is used from
// index 1 to 55.
struct SubtractiveState {
  std::array<std::int32_t, 56> table{};
  std::int32_t next = 0;
  std::int32_t nextPlus31 = 31;
  std::int32_t initialised = 0;
};

SubtractiveState& State() {
  static SubtractiveState state;
  return state;
}

// The difference of two values in [0, kModulus) lies in (-kModulus, kModulus), so one addition
// brings it back into range.
std::int32_t Wrapped(std::int32_t value) { return value < 0 ? value + kModulus : value; }

void Seed(SubtractiveState& s, std::int32_t slot) {
  s.initialised = 1;
  const auto magnitude = static_cast<std::uint32_t>(slot < 0 ? -static_cast<std::int64_t>(slot) : slot);
  std::int32_t mj = static_cast<std::int32_t>((static_cast<std::uint32_t>(kSeed) - magnitude) % kModulus);
  s.table[55] = mj;
  std::int32_t mk = 1;
  for (int i = 1; i <= 54; ++i) {
    // 21 is coprime to 55, so i = 1..54 visits every index but 55 exactly once, in scattered
    // order.
    const int ii = (21 * i) % 55;
    s.table[ii] = mk;
    mk = Wrapped(mj - mk);
    mj = s.table[ii];
  }
  // Four passes mix the table before the first output.
  for (int pass = 0; pass < 4; ++pass)
    for (int i = 1; i <= 55; ++i) s.table[i] = Wrapped(s.table[i] - s.table[1 + (i + 30) % 55]);
  s.next = 0;
  s.nextPlus31 = 31;
}

}  // namespace

RandomSource::RandomSource() {
  for (auto& slot : slots_) slot = -std::rand();
}

double RandomSource::Draw(std::int32_t& slot) {
  SubtractiveState& s = State();
  if (slot < 0 || s.initialised == 0) {
    Seed(s, slot);
    slot = 31;  // positive: this slot never re-seeds again
  }
  // Both indices run from 1 to 55 and wrap past 55; they are 31 apart after seeding.
  if (++s.next == 56) s.next = 1;
  if (++s.nextPlus31 == 56) s.nextPlus31 = 1;
  const std::int32_t mj = Wrapped(s.table[s.next] - s.table[s.nextPlus31]);
  s.table[s.next] = mj;
  return mj * 1e-9;
}

double RandomSource::Next() { return Draw(slots_[static_cast<std::size_t>(std::rand() % 50)]); }

double RandomSource::Uniform(float a, float b) {
  const double draw = Next();
  return a + draw * (b - a);
}
