// metaObjEnumC: walking a sibling chain, and the repair after the current node was removed.
#include <gtest/gtest.h>

#include <string>

#include "QuilMetaApi/metaObjEnum.h"
#include "QuilMetaApi/metaObject.h"
#include "metaTestSupport.h"

TEST(metaObjEnumC, WalksTheChainBothWaysAndStaysAtItsEnds) {
  metaFixtureC fixture("trees.psx");
  metaObjectC list = fixture.input("CHAIN");
  metaObjEnumC e = list.getAttrEnum();
  std::string walked;
  for (bool more = e.isValid(); more; more = e.next()) walked += keyOf(e);
  EXPECT_EQ(walked, "ABCD");
  EXPECT_EQ(keyOf(e.getCurrent()), "D");
  EXPECT_FALSE(e.next());
  EXPECT_EQ(keyOf(e), "D");
  EXPECT_FALSE(e.hasNext());
  EXPECT_TRUE(e.prev());
  EXPECT_EQ(keyOf(e), "C");
  EXPECT_EQ(e.countFromCurrent(), 2);
  EXPECT_EQ(e.countAll(), 4);
  EXPECT_TRUE(e.isValidClass("C"));
  EXPECT_FALSE(e.isValidClass("c"));
  e.toFirst();
  EXPECT_EQ(keyOf(e), "A");
  EXPECT_FALSE(e.prev());
  EXPECT_EQ(keyOf(e), "A");
  e.toLast();
  EXPECT_EQ(keyOf(e), "D");
  metaObjEnumC copy(e);
  EXPECT_EQ(copy.getCurrent(), e.getCurrent());
  metaObjEnumC assigned;
  EXPECT_FALSE(assigned.isValid());
  EXPECT_EQ(assigned.countAll(), 0);
  assigned = e;
  EXPECT_EQ(assigned.getCurrent(), e.getCurrent());
  EXPECT_FALSE(metaObjectC().getAttrEnum().isValid());
}

// The enumerator stands on one node of A, B, C, D; that node is released through another handle;
// next and prev then answer the neighbours the removed node had.
TEST(metaObjEnumC, ContinuesAfterItsCurrentNodeWasRemoved) {
  struct caseS {
    int32_t position;
    bool nextMoves;
    const char* afterNext;
    const char* afterPrev;
  };
  const caseS cases[] = {
      {1, true, "C", "A"},
      {2, true, "D", "B"},
      {3, false, "C", "C"},  // the last one: next has nowhere to go and stays on its predecessor
  };
  metaFixtureC fixture("trees.psx");
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.position);
    metaObjectC forward = fixture.input("CHAIN");
    metaObjEnumC e(forward.getAttrAt(c.position));
    EXPECT_TRUE(forward.delAttrAt(c.position));
    EXPECT_TRUE(e.isValid());
    EXPECT_EQ(e.next(), c.nextMoves);
    EXPECT_EQ(keyOf(e), c.afterNext);

    metaObjectC backward = fixture.input("CHAIN");
    metaObjEnumC b(backward.getAttrAt(c.position));
    EXPECT_TRUE(backward.delAttrAt(c.position));
    EXPECT_TRUE(b.prev());
    EXPECT_EQ(keyOf(b), c.afterPrev);
  }
}

// A caller that appends children positions an enumerator on the content's last node first; next
// then reaches exactly the new children.
TEST(metaObjEnumC, ToLastBeforeAppendingReachesTheNewChildren) {
  metaFixtureC fixture("trees.psx");
  metaObjectC list = fixture.input("CHAIN");
  metaObjEnumC e = list.getAttrEnum();
  e.toLast();
  (void)list.addAttr("E");
  (void)list.addAttr("F");
  std::string reached;
  while (e.next()) reached += keyOf(e);
  EXPECT_EQ(reached, "EF");
}
