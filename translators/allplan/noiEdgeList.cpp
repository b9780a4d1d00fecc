#include "noiEdgeList.h"

#include <algorithm>

uint64_t noiEdgeListC::undirected(int32_t a, int32_t b) {
  const uint32_t lo = static_cast<uint32_t>(std::min(a, b));
  const uint32_t hi = static_cast<uint32_t>(std::max(a, b));
  return (uint64_t{lo} << 32) | hi;
}

void noiEdgeListC::reserve(size_t count) {
  edges_.reserve(count);
  positions_.reserve(count);
}

int32_t noiEdgeListC::findOrAdd(int32_t a, int32_t b) {
  const auto [it, added] = positions_.try_emplace(undirected(a, b), count());
  if (!added) return it->second;
  edges_.push_back({a, b});
  return -1;
}

int32_t noiEdgeListC::position(int32_t a, int32_t b) const {
  const auto it = positions_.find(undirected(a, b));
  return it == positions_.end() ? -1 : it->second;
}

void noiEdgeListC::order() {
  std::stable_sort(edges_.begin(), edges_.end(),
                   [](const noiEdgeS& x, const noiEdgeS& y) { return x.key() < y.key(); });
  for (int32_t p = 0; p < count(); ++p) positions_[undirected(edges_[p].first, edges_[p].second)] = p;
}
