#include "noiEdgeList.h"

#include <algorithm>

uint64_t noiEdgeListC::undirected(int32_t a, int32_t b) {
  const uint32_t lo = static_cast<uint32_t>(std::min(a, b));
  const uint32_t hi = static_cast<uint32_t>(std::max(a, b));
  return (uint64_t{lo} << 32) | hi;
}

size_t noiEdgeListC::slotOf(uint64_t key) const {
  const size_t mask = keys_.size() - 1;
  // A 64-bit mix, so that the keys of neighbouring points spread over the table.
  uint64_t h = key * 0x9E3779B97F4A7C15ull;
  size_t slot = static_cast<size_t>(h ^ (h >> 29)) & mask;
  while (keys_[slot] != kEmpty && keys_[slot] != key) slot = (slot + 1) & mask;
  return slot;
}

void noiEdgeListC::grow(size_t edges) {
  size_t slots = 16;
  while (slots < 2 * edges) slots *= 2;
  if (slots <= keys_.size()) return;
  keys_.assign(slots, kEmpty);
  positions_.assign(slots, -1);
  for (int32_t p = 0; p < count(); ++p) {
    const uint64_t key = undirected(edges_[p].first, edges_[p].second);
    const size_t slot = slotOf(key);
    keys_[slot] = key;
    positions_[slot] = p;
  }
}

void noiEdgeListC::reserve(size_t count) {
  edges_.reserve(count);
  grow(count);
}

int32_t noiEdgeListC::findOrAdd(int32_t a, int32_t b) {
  if (keys_.empty() || 2 * (edges_.size() + 1) > keys_.size()) grow(edges_.size() + 1);
  const uint64_t key = undirected(a, b);
  const size_t slot = slotOf(key);
  if (keys_[slot] == key) return positions_[slot];
  keys_[slot] = key;
  positions_[slot] = count();
  edges_.push_back({a, b});
  return -1;
}

int32_t noiEdgeListC::position(int32_t a, int32_t b) const {
  if (keys_.empty()) return -1;
  const size_t slot = slotOf(undirected(a, b));
  return keys_[slot] == kEmpty ? -1 : positions_[slot];
}

void noiEdgeListC::order() {
  std::stable_sort(edges_.begin(), edges_.end(),
                   [](const noiEdgeS& x, const noiEdgeS& y) { return x.key() < y.key(); });
  for (int32_t p = 0; p < count(); ++p) positions_[slotOf(undirected(edges_[p].first, edges_[p].second))] = p;
}
