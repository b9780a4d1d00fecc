// The mate solver under the names the SolidWorks builders call it by: the orientation of two
// connection points placed in their assembly, and the mates grouped by the members and points they
// join, over assembly fixtures.
#include <gtest/gtest.h>

#include <string>

#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dMate.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "metaTestSupport.h"

namespace {

const metaFixtureC& fixture() {
  static const metaFixtureC f("mateSolver.psx");
  return f;
}

// The mate of the container whose NAME is name.
m3dMateC mateNamed(const m3dMatesC& mates, const char* name) {
  for (int32_t k = 0; k < mates.countItems(); ++k) {
    const m3dMateC mate = mates.getMate(k);
    if (mate.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF) == mzComStringC(name)) return mate;
  }
  ADD_FAILURE() << "no mate " << name;
  return m3dMateC();
}

TEST(meta3dMateSolver, CompareConnPointAxesPlacesBothPointsInTheAssembly) {
  const metaObjectC tree = fixture().input("ORIENT");
  const m3dMatesC mates = m3dAsmC(tree.getThis(), false).getMates();
  const meta3dMateSolver solver(mates);
  const struct {
    const char* mate;
    int32_t axes;
  } cases[] = {
      {"opposed", 1},
      {"aligned", 2},
      {"perpendicular", 2},
      {"point turned back", 2},
      {"nested member opposed", 1},
      {"no such member", 0},
      {"no such point", 0},
      {"member holds an assembly", 0},
      {"no references", 0},
  };
  for (const auto& c : cases) {
    const m3dMateC mate = mateNamed(mates, c.mate);
    EXPECT_EQ(solver.compareConnPointAxes(mate), c.axes) << c.mate;
    EXPECT_EQ(solver.compareConnPointAxes(mate), solver.getMateOrientation(mate)) << c.mate;
    EXPECT_EQ(solver.getConnPointOrientation(mate), c.axes) << c.mate;
  }
}

TEST(meta3dMateSolver, CreateMatesGroupsByMemberReferencesAndPointNamesInTheirOrder) {
  const metaObjectC tree = fixture().input("GROUPS");
  const m3dMatesC mates = m3dAsmC(tree.getThis(), false).getMates();
  const meta3dMateSolver solver(mates);
  mateGroupList groups;
  solver.createMates(groups);
  const metaObjectC result = metaObjectC::create(mzComStringC("GROUPS"), true);
  for (uint32_t g = 0; g < groups.count(); ++g) {
    const metaObjectC group(result.addAttr(mzComStringC("GROUP")), false);
    for (uint32_t k = 0; k < groups[g].count(); ++k)
      (void)group.insertAttr(nullptr, nullptr, groups[g][k].getThis(), 1);
  }
  EXPECT_TRUE(sameTree(result.getThis(), fixture().expected("GROUPS")));

  // An assembly without mates gives no groups; groups handed in are replaced.
  const metaObjectC bare = parseTree("ASSEMBLY( NAME(\"bare\") )");
  meta3dMateSolver(m3dAsmC(bare.getThis(), false).getMates()).createMates(groups);
  EXPECT_EQ(groups.count(), 0u);
}

}  // namespace
