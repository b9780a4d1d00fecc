/*
 * Keeps an edge vector and a hash from undirected point pair to vector index in step, so that
 * finding an edge needs no search through the vector.
 */
#include "noiEdgeList.h"

#include <algorithm>

quint64 noiEdgeListC::undirected(int32_t a, int32_t b) {
  // The edges (5, 2) and (2, 5) both give 2 in the high half and 5 in the low half.
  const quint32 lo = static_cast<quint32>(std::min(a, b));
  const quint32 hi = static_cast<quint32>(std::max(a, b));
  return (quint64{lo} << 32) | hi;
}

void noiEdgeListC::reserve(size_t count) {
  edges_.reserve(count);
  positions_.reserve(static_cast<int>(std::min<size_t>(count, INT32_MAX)));
}

int32_t noiEdgeListC::findOrAdd(int32_t a, int32_t b) {
  const auto it = positions_.constFind(undirected(a, b));
  if (it != positions_.constEnd()) return it.value();
  // count() is the index of the new edge only as long as it is read before the push_back.
  positions_.insert(undirected(a, b), count());
  edges_.push_back({a, b});
  return -1;
}

int32_t noiEdgeListC::position(int32_t a, int32_t b) const { return positions_.value(undirected(a, b), -1); }

void noiEdgeListC::order() {
  std::stable_sort(edges_.begin(), edges_.end(),
                   [](const noiEdgeS& x, const noiEdgeS& y) { return x.key() < y.key(); });
  // Sorting moves the edges, so every stored position is renewed: (0,1), (1,2), (2,0) have the
  // keys 1, 3, 2, and (1,2) moves from position 1 to 2.
  for (int32_t p = 0; p < count(); ++p) positions_[undirected(edges_[p].first, edges_[p].second)] = p;
}
