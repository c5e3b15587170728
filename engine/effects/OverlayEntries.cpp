/*
 * Builds the plain, three-digit-named entries and fills a sequencer's middle list with repeated
 * passes whose order carries over from one pass to the next.
 */
#include "engine/effects/OverlayEntries.h"

#include <cstdio>
#include <numeric>
#include <vector>

#include "timeline/ProbabilisticShuffle.h"

std::string OverlayName(std::int32_t number) {
  char name[16];
  std::snprintf(name, sizeof name, "%03d", number);
  return name;
}

SequenceEntry PlainEntry(std::string name) { return SequenceEntry(std::move(name), 1.0f, 0.0f, 0.0f); }

void AddShuffledMiddlePasses(MooSequencer& sequencer, std::int32_t first, std::int32_t count, std::int32_t passes) {
  // A negative count gives an empty order, so the passes add nothing.
  std::vector<std::int32_t> order(static_cast<std::size_t>(count > 0 ? count : 0));
  std::iota(order.begin(), order.end(), 0);
  for (std::int32_t pass = 0; pass < passes; ++pass) {
    // Shuffling `order` onto itself makes each pass start from the one before.
    ProbabilisticShuffle(order, order, 0.0f);
    for (const std::int32_t m : order) sequencer.AddMiddle(PlainEntry(OverlayName(first + m)));
  }
}
