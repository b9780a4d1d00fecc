// Model operations when the memory for their lists runs out (the page allocation limit of
// pageMem.h): each reports failure as its contract says and leaves the tree as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "QuilMetaApi/m3d/m3dDetailLevel.h"
#include "QuilMetaApi/m3d/m3dDrilling.h"
#include "QuilMetaApi/m3d/m3dMate.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/mbase/mBaseIntCrv2d.h"
#include "QuilMetaApi/pageMem.h"
#include "metaTestSupport.h"

namespace {

// Loaded at the first call and shared by all runs; the const reference keeps a case from replacing
// it for the others.
const metaFixtureC& drillings() {
  static const metaFixtureC f("samples/m3d", "drillings.psx");
  return f;
}

mzComStringC str(const char* text) { return mzComStringC(text); }

// Called while the case table is built, before any allocation limit is set, so these additions use
// up none of a run's allowance. EXPECT is used because gtest's ASSERT macros cannot stand in a
// function that returns a value.
pageMemC<mzComStringC, 8> nameList(std::initializer_list<const char*> texts) {
  pageMemC<mzComStringC, 8> names;
  for (const char* text : texts) EXPECT_TRUE(names.add(str(text)));
  return names;
}

// One operation with its two trees and two answers. The trees come from functions, so they are
// built when the case runs, not with the table.
struct caseS {
  const char* what;
  // The tree before and after a successful run.
  std::function<metaObjectC()> before;
  std::function<metaObjectC()> after;
  // Runs the operation on a copy of the tree before; its answer.
  std::function<int32_t(metaTreePtrT root)> run;
  int32_t done;
  int32_t failed;
};

// The returned function keeps the pointer and not a copy of the text, so source must outlive it,
// as string literals do.
std::function<metaObjectC()> text(const char* source) {
  return [source] { return parseTree(source); };
}

}  // namespace

// Each case runs with 0, 1, 2, ... page allocations allowed until it succeeds; every run before
// must answer the failure result and leave the whole tree as it was.
TEST(pageMemExhausted, OperationsReportFailureAndLeaveTheTreeAsItWas) {
  const caseS cases[] = {
      {"a mate's member references grow to two", text("MEMBER(\"A@1\")"), text("MEMBER(\"B@2\" \"C@3\")"),
       [](metaTreePtrT root) { return m3dMateMembersC(root, false).setMembers(str("B@2"), str("C@3")); }, 1,
       0},
      {"an exclude list over two pages is rewritten",
       text("PARTLOD( PARTLODENTS( PARTLODENT( NAME(\"1\") "
            "PARTLODEXCFEATLST(\"a\" \"b\" \"c\" \"d\" \"e\" \"f\" \"g\" \"h\" \"i\" \"j\") ) ) )"),
       text("PARTLOD( PARTLODENTS( PARTLODENT( NAME(\"1\") "
            "PARTLODEXCFEATLST(\"a\" \"b\" \"c\" \"d\" \"e\" \"f\" \"g\" \"h\" \"X\" \"Y\" \"j\") ) ) )"),
       [names = nameList({"X", "Y"})](metaTreePtrT root) {
         // The ninth of ten names, "i", gives way to X and Y at its place, so "j" moves back and
         // the list has eleven. The bool becomes 1 or 0 to fit the common answer type.
         return m3dPartDetailLevelC(root, false).replaceExcludedFeature(str("i"), names) ? 1 : 0;
       },
       1, 0},
      {"a staircase curve becomes ten lines (their codes fill two pages)",
       text("T( ICRV2D( POINT(0.0 0.0) POINT(1.0 0.0) POINT(1.0 1.0) POINT(2.0 1.0) POINT(2.0 2.0) POINT(3.0 "
            "2.0) "
            "POINT(3.0 3.0) POINT(4.0 3.0) POINT(4.0 4.0) POINT(5.0 4.0) POINT(5.0 5.0) ) SHAPES )"),
       text("T( ICRV2D( POINT(0.0 0.0) POINT(1.0 0.0) POINT(1.0 1.0) POINT(2.0 1.0) POINT(2.0 2.0) POINT(3.0 "
            "2.0) "
            "POINT(3.0 3.0) POINT(4.0 3.0) POINT(4.0 4.0) POINT(5.0 4.0) POINT(5.0 5.0) ) SHAPES( "
            "LINE( POINT(0.0 0.0) POINT(1.0 0.0) ) LINE( POINT(1.0 0.0) POINT(1.0 1.0) ) "
            "LINE( POINT(1.0 1.0) POINT(2.0 1.0) ) LINE( POINT(2.0 1.0) POINT(2.0 2.0) ) "
            "LINE( POINT(2.0 2.0) POINT(3.0 2.0) ) LINE( POINT(3.0 2.0) POINT(3.0 3.0) ) "
            "LINE( POINT(3.0 3.0) POINT(4.0 3.0) ) LINE( POINT(4.0 3.0) POINT(4.0 4.0) ) "
            "LINE( POINT(4.0 4.0) POINT(5.0 4.0) ) LINE( POINT(5.0 4.0) POINT(5.0 5.0) ) ) )"),
       [](metaTreePtrT root) {
         const metaObjectC tree(root, false);
         const metaObjectC target(tree.findAttr(str("SHAPES")), false);
         // Eleven points give ten segments, and the answer counts the lines made. Curve and target
         // lie in the same tree, so comparing the root also shows that the curve is unchanged.
         return mBaseIntCrv2dC(tree.findAttr(str("ICRV2D")), false).convertToShapes(0.01, target);
       },
       10, 0},
      {"a drilling is replaced by its sketch and body", [] { return drillings().input("DRILLINGS"); },
       [] { return copyTree(drillings().expected("DRILLINGS")); },
       [](metaTreePtrT root) {
         // The lookup of D1 runs under the limit as well, not just resolve.
         const m3dPartItemsC items = m3dPartC(root, false).getItems();
         return m3dFeatDrillingC(items.findFeatureByName(str("D1")).getThis(), false).resolve();
       },
       1, 0},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.what);
    const metaObjectC before = c.before();
    const metaObjectC after = c.after();
    int64_t allowed = 0;
    for (;; ++allowed) {
      // Ends a loop that would otherwise run forever. ASSERT leaves the whole test, so later cases
      // are not run.
      ASSERT_LT(allowed, 100) << "the operation never succeeds";
      // Copied before the limit is set, so each run starts from an untouched tree and the copy
      // costs it nothing.
      const metaObjectC tree = copyTree(before.getThis());
      int32_t answer = 0;
      {
        // The limit holds only to the end of this block; the tree comparisons below run without
        // it.
        const pagemem::allocationLimitC limit(allowed);
        answer = c.run(tree.getThis());
      }
      // Both the answer and the tree must be right to stop. An operation needing two allocations
      // fails at 0 and 1 and stops at 2; one that answers success with a wrong tree falls through
      // to the checks below and is reported.
      if (answer == c.done && sameTree(tree.getThis(), after.getThis())) break;
      EXPECT_EQ(answer, c.failed) << allowed << " allowed";
      EXPECT_TRUE(sameTree(tree.getThis(), before.getThis())) << allowed << " allowed";
    }
    // Success at 0 would mean that the failure path was never run and the case proves nothing.
    EXPECT_GT(allowed, 0) << "the operation needs no page";
  }
}
