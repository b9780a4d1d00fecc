// Attribute and preference blocks of parts and assemblies, and the bounding box.
#include <gtest/gtest.h>

#include <string>

#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dDocAttr.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "metaTestSupport.h"

namespace {

using matrix4 = matrixC4x4<double>;

// Checks that attribute, preference and bounding box blocks act as views on a metadata tree and
// write their changes into the nodes they were built over. A test takes an input tree by case
// name, builds a typed view on its node, calls it, and compares the same tree with the expected
// one, so side effects count as much as returned values. The fixture is loaded on the first call
// and shared by the tests after that.
const metaFixtureC& fixture() {
  static const metaFixtureC f("samples/m3d", "attributes.psx");
  return f;
}

TEST(m3dDocAttrC, BuiltOverANodeTheBlockCarriesItsChecksumElementAndCopiesAddNothing) {
  const metaObjectC bare = fixture().input("ATTR_CRC");
  // Building the view is the step under test: no method is called on it before the tree is
  // compared.
  const m3dPartAttrC attributes(bare.getThis(), false);
  EXPECT_TRUE(sameTree(bare.getThis(), fixture().expected("ATTR_CRC")));
  const m3dPartAttrC copy(attributes);
  // The copy and the generic view must refer to the same node. The repeated comparison would fail
  // if either constructor added the element a second time.
  const m3dDocAttrC generic(attributes, -1);
  EXPECT_EQ(copy.getThis(), bare.getThis());
  EXPECT_EQ(generic.getThis(), bare.getThis());
  EXPECT_TRUE(sameTree(bare.getThis(), fixture().expected("ATTR_CRC")));

  const metaObjectC present = fixture().input("ATTR_CRC_PRESENT");
  const m3dAsmAttrC other(present.getThis(), false);
  EXPECT_TRUE(sameTree(present.getThis(), fixture().expected("ATTR_CRC_PRESENT")));
  EXPECT_FALSE(m3dDocAttrC().isValidObj());
}

TEST(m3dPartC, BlocksAreCreatedWhenReached) {
  const metaObjectC part = fixture().input("PART_ATTR");
  // The getter alone creates the block. Its key is checked first, then the whole part, so a block
  // in the wrong place or an extra element fails too.
  EXPECT_EQ(keyOf(m3dPartC(part.getThis(), false).getPartAttr().getThis()), "PARTATTR");
  EXPECT_TRUE(sameTree(part.getThis(), fixture().expected("PART_ATTR")));
}

TEST(m3dPartC, NamePrefixesInListOrder) {
  const metaObjectC part = fixture().input("PREFIXES");
  const pageMemC<mzComStringC, 8> prefixes = m3dPartC(part.getThis(), false).getDocNamePrefixes();
  // A wrong count ends the test here, which keeps the indexing below inside the list.
  ASSERT_EQ(prefixes.count(), 3u);
  EXPECT_EQ(metaops::utf8(prefixes[0]), "ZKT_");
  EXPECT_EQ(metaops::utf8(prefixes[1]), "A");
  // An empty prefix counts as an entry and is not dropped.
  EXPECT_EQ(metaops::utf8(prefixes[2]), "");

  const metaObjectC assembly = fixture().input("ASM_PREFIXES");
  EXPECT_EQ(m3dAsmC(assembly.getThis(), false).getDocNamePrefixes().count(), 0u);
  EXPECT_TRUE(sameTree(assembly.getThis(), fixture().expected("ASM_PREFIXES")));
}

TEST(m3dDocAttrC, BlocksAreToldApartByTheirClassKeys) {
  const metaObjectC list = fixture().input("BLOCKS");
  // Rows: the children in order; columns: part attributes, assembly attributes, part
  // preferences, assembly preferences, bounding box.
  const int32_t expected[5][5] = {
      {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}};
  int32_t row = 0;
  for (metaTreePtrT child = metaops::firstChild(list.getThis()); child;
       child = metaops::nextSibling(child), ++row) {
    // A sixth child would index past the table, so the test stops before that.
    ASSERT_LT(row, 5);
    const metaObjectC view(child, false);
    const int32_t actual[5] = {m3dPartAttrC::isValidClass(view), m3dAsmAttrC::isValidClass(view),
                               m3dPartDocPrefsC::isValidClass(view), m3dAsmDocPrefsC::isValidClass(view),
                               m3dBoundingBoxC::isValidClass(view)};
    for (int32_t column = 0; column < 5; ++column)
      EXPECT_EQ(actual[column], expected[row][column]) << canon(child);
  }
  // The loop would also pass with too few children, so the count is checked at the end.
  EXPECT_EQ(row, 5);
}

TEST(m3dBoundingBoxC, ScaleAndTransformCornerPoints) {
  matrix4 move = matrix4::identity();
  move[12] = 5;
  struct caseS {
    const char* name;
    bool transform;
  };
  const caseS cases[] = {{"BOX_SCALE", false}, {"BOX_SCALE_ODD", false}, {"BOX_SCALE_NOPOINTS", false},
                         {"BOX_MOVE", true},   {"BOX_MOVE_ODD", true},   {"BOX_MOVE_NOPOINTS", true}};
  for (const caseS& c : cases) {
    const metaObjectC in = fixture().input(c.name);
    const m3dBoundingBoxC box(in.getThis(), false);
    // The answer is 1 in each case, so only the tree comparison shows what was changed.
    EXPECT_EQ(c.transform ? box.transform(move) : box.scale(2.0), 1) << c.name;
    EXPECT_TRUE(sameTree(in.getThis(), fixture().expected(c.name))) << c.name;
  }
  // A default-built box has no points, yet both operations still answer 1. A caller cannot take 1
  // as proof that something was changed.
  const m3dBoundingBoxC empty;
  EXPECT_EQ(empty.scale(2.0), 1);
  EXPECT_EQ(empty.transform(move), 1);
  EXPECT_EQ(empty.hasPoints(), 0);
}

TEST(m3dDocumentC, BoundingBoxOfADocumentScalesThroughAPlainView) {
  const metaObjectC part = fixture().input("DOC_BOX");
  const m3dBoundingBoxC box = m3dDocumentC(part.getThis(), false).getBoundingBox();
  // The box is scaled through a generic view on its node and the part is then compared, so the box
  // must be a view into the part and not a detached copy.
  EXPECT_EQ(m3dGeomOpBaseC(box.getThis(), false).scale(3.0), 1);
  EXPECT_TRUE(sameTree(part.getThis(), fixture().expected("DOC_BOX")));
}

TEST(m3dPartDocPrefsC, UnitIsWrittenWhereItIsMissing) {
  const metaObjectC part = fixture().input("PART_ATTR");
  const m3dPartDocPrefsC prefs = m3dPartC(part.getThis(), false).getPartPrefs();
  // Starts as found, so that the not-found state below can come only from the call.
  metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrFound;
  EXPECT_EQ(prefs.getUnitBase(state), 0.0);
  EXPECT_EQ(state, metaObjectVirtualDataBaseC::attrNotFound);
  prefs.setUnitBase(0.001);
  EXPECT_EQ(prefs.getUnitBase(state), 0.001);
  EXPECT_EQ(state, metaObjectVirtualDataBaseC::attrFound);
  // A new view of the part, through the general getter, reads the same 0.001: the value lives in
  // the tree, and both getters lead to the same block.
  EXPECT_EQ(m3dPartC(part.getThis(), false).getDocPrefs().getUnitBase(state), 0.001);
}

}  // namespace
