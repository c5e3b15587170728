#pragma once
// Shuffles the elements at positions low..high of a list so that none ends more
// than `reach` positions from where it started, drawing with the C runtime
// generator: for each position in turn, one of the positions whose exchange
// keeps both elements within reach of their homes (itself included) is picked
// with rand() and the two are exchanged.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace constr {

template <class T>
void LocalShuffle(std::vector<T>& list, std::int64_t reach, std::int64_t low, std::int64_t high) {
  if (low >= high || reach <= 0) return;
  // home[p]: the position the element now at p started from.
  std::vector<std::int64_t> home(list.size());
  for (std::size_t p = 0; p < home.size(); ++p) home[p] = static_cast<std::int64_t>(p);
  std::vector<std::int64_t> candidates;
  for (std::int64_t i = low; i <= high; ++i) {
    // A candidate b must lie within reach of the home of the element at i;
    // only that window is searched, in ascending order.
    const std::int64_t from = std::max(low, home[static_cast<std::size_t>(i)] - reach);
    const std::int64_t to = std::min(high, home[static_cast<std::size_t>(i)] + reach);
    candidates.clear();
    for (std::int64_t b = from; b <= to; ++b) {
      const std::int64_t distance = home[static_cast<std::size_t>(b)] - i;
      if (distance <= reach && distance >= -reach) candidates.push_back(b);
    }
    const std::int64_t pick = candidates[static_cast<std::size_t>(std::rand()) % candidates.size()];
    std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(pick)]);
    std::swap(home[static_cast<std::size_t>(i)], home[static_cast<std::size_t>(pick)]);
  }
}

}  // namespace constr
