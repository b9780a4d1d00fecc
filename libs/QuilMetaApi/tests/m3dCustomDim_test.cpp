// Custom dimensions: renaming connection point references through the registry (the whole text
// compared, nothing created, unregistered kinds untouched) and resolving point references to
// connection points of the document or of members, or to points given directly.
#include <gtest/gtest.h>

#include <string>

#include "QuilMetaApi/m3d/m3dCustomDim.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "metaTestSupport.h"

namespace {

using vec2 = vectorC2d<double>;
using matrix4 = matrixC4x4<double>;

const metaFixtureC& fixture() {
  static const metaFixtureC f("samples/m3d", "customDims.psx");
  return f;
}

TEST(m3dCustomDimBaseC, RenameRewritesEveryPointThatNamesTheWholeReference) {
  const metaObjectC tree = fixture().input("RENAME");
  for (metaTreePtrT dim = metaops::firstChild(tree.getThis()); dim; dim = metaops::nextSibling(dim)) {
    m3dCustomDimBaseC(dim, false).renameConnectionPoint(mzComStringC("1@c"), mzComStringC("2@d"));
  }
  // "LINEAR" has no prototype, the one-point dimension gains no "PNT2".
  EXPECT_TRUE(sameTree(tree.getThis(), fixture().expected("RENAME")));
}

// The reference "CONPNT" reference (none when null) and "POINT" (none when null) of one point.
metaObjectC pointRef(const char* reference, const char* point) {
  std::string text = "PNT1(";
  if (reference) text += std::string(" CONPNT(\"") + reference + "\")";
  if (point) text += std::string(" POINT(") + point + ")";
  return parseTree(text + " )");
}

TEST(m3dCustomDimPointRefC, ResolvePointFindsConnectionPointsOrTakesThePoint) {
  struct caseS {
    const char* why;
    const char* document;  // the fixture case
    const char* reference;
    const char* point;
    bool resolved;
    vec2 expected;
  };
  const caseS cases[] = {
      {"a connection point of the part", "PART", "cp", nullptr, true, {5, 6}},
      {"a connection point of the first member", "MODEL", "1@cp", nullptr, true, {105, 6}},
      {"a missing connection point does not fall back", "PART", "cq", "1.0 2.0", false, {-1, -1}},
      {"a member out of range", "MODEL", "3@cp", nullptr, false, {-1, -1}},
      {"a member holding an assembly", "MODEL", "2@cp", nullptr, false, {-1, -1}},
      {"a point given directly", "PART", nullptr, "1.0 2.0", true, {1, 2}},
      {"a point of three values", "PART", nullptr, "1.0 2.0 3.0", true, {0, 0}},
      {"neither", "PART", nullptr, nullptr, false, {-1, -1}},
  };
  for (const caseS& c : cases) {
    const metaObjectC document = fixture().input(c.document);
    const metaObjectC point = pointRef(c.reference, c.point);
    vec2 out(-1, -1);
    EXPECT_EQ(m3dCustomDimPointRefC(point.getThis(), false)
                  .resolvePoint(m3dDocumentC(document.getThis(), false), matrix4::identity(), out),
              c.resolved)
        << c.why;
    EXPECT_EQ(out.x, c.expected.x) << c.why;
    EXPECT_EQ(out.y, c.expected.y) << c.why;
  }
}

TEST(m3dCustomDimPointRefC, ResolvePointCreatesNoPartInAMemberHoldingAnAssembly) {
  const metaObjectC document = fixture().input("MODEL");
  const metaObjectC before = copyTree(document.getThis());
  const metaObjectC point = pointRef("2@cp", nullptr);
  vec2 out;
  EXPECT_FALSE(m3dCustomDimPointRefC(point.getThis(), false)
                   .resolvePoint(m3dDocumentC(document.getThis(), false), matrix4::identity(), out));
  EXPECT_TRUE(sameTree(document.getThis(), before.getThis()));

  // A part without "CONNECT": false, and the lookup leaves an empty "CONNECT".
  const metaObjectC bare = parseTree("PART( NAME(\"p\") )");
  EXPECT_FALSE(m3dCustomDimPointRefC(point.getThis(), false)
                   .resolvePoint(m3dDocumentC(bare.getThis(), false), matrix4::identity(), out));
  const metaObjectC named = pointRef("cp", nullptr);
  EXPECT_FALSE(m3dCustomDimPointRefC(named.getThis(), false)
                   .resolvePoint(m3dDocumentC(bare.getThis(), false), matrix4::identity(), out));
  EXPECT_TRUE(bare.hasAttr(mzComStringC("CONNECT")));
  EXPECT_EQ(metaObjectC(bare.findAttr(mzComStringC("CONNECT")), false).getAttrCount(), 0);

  // The view applies last.
  const metaObjectC part = fixture().input("PART");
  matrix4 view = matrix4::identity();
  view.setTranslation(vectorC3d<double>(0, 0, 0));
  view.setRow(0, vectorC3d<double>(0, 1, 0));
  view.setRow(1, vectorC3d<double>(-1, 0, 0));
  EXPECT_TRUE(m3dCustomDimPointRefC(named.getThis(), false)
                  .resolvePoint(m3dDocumentC(part.getThis(), false), view, out));
  EXPECT_EQ(out.x, -6.0);
  EXPECT_EQ(out.y, 5.0);
}

}  // namespace
