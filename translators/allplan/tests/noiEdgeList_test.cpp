// The edge list of a polyhedron: lookup in both directions, the order by key with equal keys in
// the order of first addition, and for fewer than 18 edges the same order as a list re-sorted
// after every new edge by the Shell sort of the writer's description.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "allplan/noiEdgeList.h"

namespace {

using pairs = std::vector<std::pair<int32_t, int32_t>>;

pairs contents(const noiEdgeListC& edges) {
  pairs out;
  for (int32_t p = 0; p < edges.count(); ++p) out.emplace_back(edges.at(p).first, edges.at(p).second);
  return out;
}

// The description's list: append, then re-sort by key with its Shell sort (gaps 1, 4, 13, ...
// chosen from n / 9, strictly greater keys moved up).
void shellAppend(pairs& list, std::pair<int32_t, int32_t> edge) {
  list.push_back(edge);
  const int32_t n = static_cast<int32_t>(list.size());
  int32_t gap = 1;
  if (n / 9 >= 2) {
    gap = 4;
    while (gap < n / 9) gap = 3 * gap + 1;
  }
  const auto key = [](const std::pair<int32_t, int32_t>& e) { return e.first + e.second; };
  for (; gap > 0; gap /= 3) {
    for (int32_t i = gap; i < n; ++i) {
      const auto moving = list[i];
      int32_t j = i;
      for (; j >= gap && key(list[j - gap]) > key(moving); j -= gap) list[j] = list[j - gap];
      list[j] = moving;
    }
  }
}

bool contains(const pairs& list, std::pair<int32_t, int32_t> e) {
  for (const auto& x : list) {
    if (x == e || x == std::make_pair(e.second, e.first)) return true;
  }
  return false;
}

TEST(noiEdgeListC, TheFacesOfTheDescriptionGiveTheirEdgeOrders) {
  const struct {
    const char* name;
    std::vector<std::vector<int32_t>> faces;
    pairs ordered;
  } cases[] = {
      {"one triangle", {{0, 1, 2}}, {{0, 1}, {2, 0}, {1, 2}}},
      // (0, 2) is found as the stored (2, 0).
      {"shared edge", {{0, 1, 2}, {0, 2, 3}}, {{0, 1}, {2, 0}, {1, 2}, {3, 0}, {2, 3}}},
      // Keys 1, 3, 5, 3: the equal keys keep the order of first addition.
      {"equal keys", {{0, 1, 2, 3}}, {{0, 1}, {1, 2}, {3, 0}, {2, 3}}},
      {"one point", {{4}}, {{4, 4}}},
      {"no points", {{}}, {}},
  };
  for (const auto& c : cases) {
    noiEdgeListC edges;
    for (const auto& f : c.faces) {
      for (size_t i = 1; i <= f.size(); ++i) (void)findOrAddEdge(edges, f[i - 1], f[i % f.size()]);
    }
    edges.order();
    EXPECT_EQ(contents(edges), c.ordered) << c.name;
    for (int32_t p = 0; p < edges.count(); ++p) {
      EXPECT_EQ(edges.position(edges.at(p).first, edges.at(p).second), p) << c.name;
      EXPECT_EQ(edges.position(edges.at(p).second, edges.at(p).first), p) << c.name;
    }
  }
}

TEST(noiEdgeListC, FindOrAddAnswersTheCurrentPositionOrMinusOneAfterAdding) {
  noiEdgeListC edges;
  EXPECT_EQ(edges.findOrAdd(5, 1), -1);
  EXPECT_EQ(edges.findOrAdd(0, 2), -1);
  EXPECT_EQ(edges.findOrAdd(1, 5), 0);
  EXPECT_EQ(edges.position(7, 8), -1);
  edges.order();
  EXPECT_EQ(edges.findOrAdd(2, 0), 0);
  EXPECT_EQ(edges.findOrAdd(5, 1), 1);
  EXPECT_EQ(edges.count(), 2);
}

TEST(noiEdgeListC, BelowEighteenEdgesTheOrderIsTheShellSortedOneAndBeyondOnlyEqualKeysMayDiffer) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    const int32_t wanted = 1 + round % 40;
    std::uniform_int_distribution<int32_t> point(0, 12);
    noiEdgeListC edges;
    pairs reference;
    while (static_cast<int32_t>(reference.size()) < wanted) {
      const std::pair<int32_t, int32_t> e{point(random), point(random)};
      const bool known = contains(reference, e);
      EXPECT_EQ(edges.findOrAdd(e.first, e.second) == -1, !known);
      if (!known) shellAppend(reference, e);
    }
    edges.order();
    const pairs ordered = contents(edges);
    if (wanted < 18) {
      EXPECT_EQ(ordered, reference) << "round " << round;
      continue;
    }
    ASSERT_EQ(ordered.size(), reference.size());
    for (size_t p = 0; p < ordered.size(); ++p) {
      EXPECT_EQ(ordered[p].first + ordered[p].second, reference[p].first + reference[p].second);
      EXPECT_TRUE(contains(reference, ordered[p]));
    }
  }
}

}  // namespace
