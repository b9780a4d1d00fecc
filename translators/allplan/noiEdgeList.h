// The edge list of one polyhedron: the undirected edges of its faces, each kept as the directed
// pair (first point number, second point number) it was first added with, ordered by the key
// first + second.
//
// Edges are added in the list's current order and found through a hash; order() then sorts the
// list once by ascending key, equal keys staying in the order in which they were first added (a
// stable order). A part thus costs O(n log n) in its edges. For fewer than 18 edges this is the
// order that re-sorting after every new edge by insertion gives; beyond, only the order among
// equal keys may differ from such a re-sorted list. Faces refer to the positions of the ordered
// list.
#pragma once

#include <QHash>

#include <cstddef>
#include <cstdint>
#include <vector>

struct noiEdgeS {
  int32_t first;
  int32_t second;
  int64_t key() const { return int64_t{first} + second; }
};

class noiEdgeListC {
 public:
  // Room for about count edges.
  void reserve(size_t count);

  // The position of the edge (a, b) or (b, a) in the current order, or -1 after appending (a, b).
  int32_t findOrAdd(int32_t a, int32_t b);
  // The position of the edge (a, b) or (b, a), -1 when it is not in the list.
  int32_t position(int32_t a, int32_t b) const;
  // Sorts the list by ascending key, equal keys in the order of their first addition.
  void order();

  int32_t count() const { return static_cast<int32_t>(edges_.size()); }
  const noiEdgeS& at(int32_t position) const { return edges_[static_cast<size_t>(position)]; }

 private:
  static quint64 undirected(int32_t a, int32_t b);

  std::vector<noiEdgeS> edges_;
  // The undirected key of every edge (smaller point number in the high half) and its position.
  QHash<quint64, int32_t> positions_;
};

// The operation under the name the writer's description gives it: findOrAdd.
inline int32_t findOrAddEdge(noiEdgeListC& edges, int32_t a, int32_t b) { return edges.findOrAdd(a, b); }
