// pageMemC: stable element addresses, insert and remove, copies, geometric page table growth.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "QuilMetaApi/pageMem.h"

TEST(pageMemC, ElementsKeepTheirAddressesWhileTheArrayGrows) {
  pageMemC<int, 8> a;
  ASSERT_TRUE(a.add(7));
  const int* first = &a[0];
  for (int k = 1; k < 1000; ++k) ASSERT_TRUE(a.add(k));
  EXPECT_EQ(&a[0], first);
  EXPECT_EQ(a.count(), 1000u);
  EXPECT_EQ(a.pageCount(), 125u);
  EXPECT_EQ(a[0], 7);
  EXPECT_EQ(a[999], 999);
  // The page past the last element holds defaults: new pages are zero-filled.
  ASSERT_TRUE(a.grow());
  EXPECT_EQ(a.pageCount(), 126u);
  EXPECT_EQ(a.count(), 1000u);
  ASSERT_TRUE(a.add(5));
  EXPECT_EQ(a.pageCount(), 126u);
}

// Each case inserts or removes at a position of 0..9 and must give the listed order.
TEST(pageMemC, InsertAndRemoveMoveTheFollowingElements) {
  struct caseS {
    bool insert;
    uint32_t position;
    bool done;
    std::vector<int> result;
  };
  const caseS cases[] = {
      {true, 0, true, {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {true, 8, true, {0, 1, 2, 3, 4, 5, 6, 7, -1, 8, 9}},  // across a page boundary
      {true, 10, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1}},
      {true, 11, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {false, 0, true, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {false, 7, true, {0, 1, 2, 3, 4, 5, 6, 8, 9}},
      {false, 9, true, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {false, 10, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(std::to_string(c.insert) + " at " + std::to_string(c.position));
    pageMemC<std::string, 4> a;
    for (int k = 0; k < 10; ++k) ASSERT_TRUE(a.add(std::to_string(k)));
    pageMemC<std::string, 4> b = a;
    EXPECT_EQ(c.insert ? a.insert(c.position, "-1") : a.remove(c.position), c.done);
    EXPECT_EQ(c.insert ? b.insertAt(c.position, "-1") : b.removeAt(c.position), c.done);
    std::vector<std::string> expected;
    for (int v : c.result) expected.push_back(std::to_string(v));
    for (const pageMemC<std::string, 4>* list : {&a, &b}) {
      std::vector<std::string> got;
      for (uint32_t k = 0; k < list->count(); ++k) got.push_back((*list)[k]);
      EXPECT_EQ(got, expected);
    }
  }
}

TEST(pageMemC, CopiesHaveTheirOwnPages) {
  pageMemC<std::string, 2> a;
  for (const char* s : {"a", "b", "c"}) ASSERT_TRUE(a.add(s));
  pageMemC<std::string, 2> b(a);
  b[0] = "x";
  EXPECT_EQ(a[0], "a");
  EXPECT_NE(&a[1], &b[1]);
  pageMemC<std::string, 2> c;
  ASSERT_TRUE(c.add("old"));
  c = b;
  EXPECT_EQ(c.count(), 3u);
  EXPECT_EQ(c[0], "x");
  EXPECT_EQ(c[2], "c");
  const auto& same = c;
  c = same;
  EXPECT_EQ(c.count(), 3u);
}

TEST(pageMemC, RemoveAllKeepsThePagesAndClearFreesThem) {
  pageMemC<std::string, 2> a;
  for (const char* s : {"a", "b", "c"}) ASSERT_TRUE(a.add(s));
  const std::string* second = &a[1];
  a.removeAll();
  EXPECT_EQ(a.count(), 0u);
  EXPECT_EQ(a.pageCount(), 2u);
  ASSERT_TRUE(a.add("d"));
  ASSERT_TRUE(a.add("e"));
  EXPECT_EQ(&a[1], second);
  EXPECT_EQ(a[1], "e");
  a.clear();
  EXPECT_EQ(a.count(), 0u);
  EXPECT_EQ(a.pageCount(), 0u);
  EXPECT_EQ(a.tableBytes(), 0u);
}

// Adding one page at a time, the table is reallocated about log2(pages) times, not once a page.
TEST(pageMemC, ThePageTableGrowsGeometrically) {
  pageMemC<int, 1> a;
  std::set<size_t> tableSizes;
  for (int k = 0; k < 100000; ++k) {
    ASSERT_TRUE(a.add(k));
    tableSizes.insert(a.tableBytes());
    ASSERT_GE(a.tableBytes(), a.pageCount() * sizeof(int*));
  }
  EXPECT_LE(tableSizes.size(), 20u);
  EXPECT_LE(a.tableBytes(), 2 * a.pageCount() * sizeof(int*));
}

// Each case fills an array, then lets it allocate `allowed` more blocks (pages and page tables)
// while adding or inserting one more element: it must answer false and keep its elements.
TEST(pageMemC, WithoutMemoryAddAndInsertAnswerFalseAndChangeNothing) {
  struct caseS {
    const char* what;
    int filled;
    int64_t allowed;
  };
  const caseS cases[] = {
      {"no table and no page yet", 0, 0},
      {"the table but no page", 0, 1},
      {"the last page is full", 2, 0},
      {"the table is full: it grows, the page does not come", 8, 1},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool insert : {false, true}) {
      pageMemC<std::string, 2> a;  // four table entries at first
      for (int k = 0; k < c.filled; ++k) ASSERT_TRUE(a.add(std::to_string(k)));
      {
        const pagemem::allocationLimitC limit(c.allowed);
        EXPECT_FALSE(insert ? a.insert(0, "new") : a.add("new"));
      }
      ASSERT_EQ(a.count(), static_cast<uint32_t>(c.filled));
      for (int k = 0; k < c.filled; ++k) EXPECT_EQ(a[static_cast<uint32_t>(k)], std::to_string(k));
      // With memory again the array goes on.
      EXPECT_TRUE(a.add("later"));
      EXPECT_EQ(a[a.count() - 1], "later");
    }
  }
}

TEST(pageMemC, ACopyWithoutMemoryIsEmpty) {
  pageMemC<std::string, 2> a;
  for (const char* s : {"a", "b", "c"}) ASSERT_TRUE(a.add(s));
  const pagemem::allocationLimitC limit(2);  // the table and one page of the two
  const pageMemC<std::string, 2> b(a);
  EXPECT_TRUE(b.isEmpty());
  EXPECT_EQ(b.pageCount(), 0u);
  EXPECT_EQ(a.count(), 3u);
}

// An element whose constructor throws at a set construction: the page being built is destroyed
// element by element and the array stays as it was.
namespace {
struct fragileS {
  static inline int constructed = 0;
  static inline int destroyed = 0;
  static inline int failAt = -1;
  fragileS() {
    if (constructed == failAt) throw std::runtime_error("refused");
    ++constructed;
  }
  fragileS(const fragileS&) { ++constructed; }
  fragileS& operator=(const fragileS&) = default;
  ~fragileS() { ++destroyed; }
};
}  // namespace

TEST(pageMemC, AThrowingConstructorDestroysThePartlyBuiltPage) {
  {
    pageMemC<fragileS, 8> a;
    fragileS::constructed = fragileS::destroyed = 0;
    fragileS::failAt = 3;  // the fourth element of the first page
    EXPECT_THROW((void)a.grow(), std::runtime_error);
    EXPECT_EQ(fragileS::constructed, 3);
    EXPECT_EQ(fragileS::destroyed, 3);
    EXPECT_EQ(a.pageCount(), 0u);
    fragileS::failAt = -1;
    EXPECT_TRUE(a.grow());
    EXPECT_EQ(a.pageCount(), 1u);
  }
  EXPECT_EQ(fragileS::constructed, fragileS::destroyed);
}
