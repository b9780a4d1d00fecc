// Feature patterns: scale and transform of the whole part against the expected trees (typed and
// dispatched), the lookups of the base feature, its sketch and the pattern of a feature, the plane
// tests at their bounds, the vector tests and snaps, and the base features of mirrors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dFeatBody.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "m3dTestSupport.h"
#include "metaTestSupport.h"

namespace {

using matrix4 = matrixC4x4<double>;
using vec3 = vectorC3d<double>;
using vec2 = vectorC2d<double>;

// The function-local static loads the sample on the first call and keeps it for the rest of the
// run, so the tests share one fixture and edit their own trees instead.
const metaFixtureC& fixture() {
  static const metaFixtureC f("samples/m3d", "patterns.psx");
  return f;
}

std::vector<std::string> texts(const m3dNameListT& names) { return nameTexts(names); }

struct partS : m3dFixturePartS {
  partS() : m3dFixturePartS(fixture(), "PATTERNS") {}
  m3dFeatPatternC pattern(const char* name) const { return m3dFeatPatternC(item(name).getThis(), false); }
};

matrix4 withMatrix(const char* name) { return fixtureMatrix(fixture(), name); }

TEST(m3dFeatPatternC, ScaleAndTransformGiveTheExpectedParts) {
  // The lambdas below capture nothing, so they convert to this plain function pointer; a case that
  // captures a local would not compile here.
  struct caseS {
    const char* name;
    void (*run)(const partS& p);
  };
  // Both SCALE2 rows must end in the same expected tree: the first calls scale on the item list
  // itself, the second goes through m3dGeomOpBaseC on the same node, so a difference between them
  // points at the dispatch.
  const caseS cases[] = {
      {"SCALE2", [](const partS& p) { EXPECT_EQ(p.items.scale(2.0), 1); }},
      {"SCALE2", [](const partS& p) { EXPECT_EQ(m3dGeomOpBaseC(p.items.getThis(), false).scale(2.0), 1); }},
      // The list's transform reaches the patterns through the geometric registry.
      {"TRANSFORM", [](const partS& p) { EXPECT_EQ(p.items.transform(withMatrix("TRANSFORM")), 1); }},
  };
  for (const caseS& c : cases) {
    // The part is built inside the loop because the cases edit it in place. With one part for the
    // whole loop, the second SCALE2 row would scale by 4 in total and miss its expected tree.
    const partS p;
    c.run(p);
    EXPECT_TRUE(sameTree(p.tree.getThis(), fixture().expected(c.name))) << c.name;
  }
  // A mirroring transform keeps the copies in place: typed and dispatched alike.
  for (int32_t typed = 0; typed < 2; ++typed) {
    // A new part per round again: mirroring the same pattern a second time would undo the first
    // mirror.
    const partS p;
    const m3dFeatPatternC pattern = p.pattern("P1");
    // The one name MIRROREDP1 selects both the matrix to apply and the tree that the pattern must
    // become.
    const matrix4 mirror = withMatrix("MIRROREDP1");
    EXPECT_EQ(typed ? pattern.transform(mirror) : m3dGeomOpBaseC(pattern.getThis(), false).transform(mirror),
              1);
    EXPECT_TRUE(sameTree(pattern.getThis(), fixture().expected("MIRROREDP1"))) << typed;
  }
}

TEST(m3dFeatPatternC, ScalingASketchWithoutPointsAddsEmptyPointsAndNoCentre) {
  const partS p;
  const m3dFeatPatternSketchC sketch = p.pattern("P2").getPatternSketch();
  EXPECT_FALSE(sketch.hasRotCenterPoint());
  // Scaling has a side effect on a sketch that lacks a points record: it creates one with no
  // items. The rotation centre is treated differently, as a missing one stays missing before and
  // after the call.
  EXPECT_EQ(sketch.scale(3.0), 1);
  EXPECT_FALSE(sketch.hasRotCenterPoint());
  EXPECT_TRUE(sketch.hasAttr(m3dFeatPatternSketchPointsC::getClassKey()));
  EXPECT_EQ(sketch.getSketchPoints().countItems(), 0);
}

TEST(m3dFeatPatternC, LookupsFindTheBaseFeatureItsSketchAndThePatternOfAFeature) {
  const partS p;
  // The handles are compared, not the contents, so the lookup has to return the very item in the
  // list and not an equal copy. The sketch is reached in two steps, from P1 to E1 and from E1 to
  // S1.
  EXPECT_EQ(p.pattern("P1").findBaseFeature().getThis(), p.item("E1").getThis());
  EXPECT_EQ(p.pattern("P1").findBaseSketch().getThis(), p.item("S1").getThis());
  // P3 names a base feature that is not among the items, so both lookups return a view without a
  // node. The same holds below for a pattern that has no node itself.
  EXPECT_FALSE(p.pattern("P3").findBaseFeature().isValidObj());
  EXPECT_FALSE(p.pattern("P3").findBaseSketch().isValidObj());
  EXPECT_FALSE(m3dFeatPatternC().findBaseFeature().isValidObj());

  // References: the base feature's name, "" when no item has it; typed and dispatched.
  struct caseS {
    const char* pattern;
    std::vector<std::string> names;
  };
  // P3 still reports one reference, an empty name, so callers that collect references must expect
  // "" in the list.
  for (const caseS& c : {caseS{"P1", {"E1"}}, caseS{"P3", {""}}}) {
    m3dNameListT typed;
    m3dNameListT dispatched;
    EXPECT_EQ(p.pattern(c.pattern).collectReferences(typed), 1);
    EXPECT_EQ(p.item(c.pattern).collectReferences(dispatched), 1);
    EXPECT_EQ(texts(typed), c.names) << c.pattern;
    EXPECT_EQ(texts(dispatched), c.names) << c.pattern;
  }
  // P1 and P2 share the base feature E1, which is what makes the lookups below a real test of
  // order: they must give P1, the earlier of the two.
  EXPECT_EQ(texts(p.items.findReferencingNames(mzComStringC("E1"))), (std::vector<std::string>{"P1", "P2"}));

  // The first pattern whose base feature is the feature; both names are one lookup.
  EXPECT_EQ(p.item("E1").findPatternOf().getThis(), p.item("P1").getThis());
  EXPECT_EQ(p.item("E1").findOwningPattern().getThis(), p.item("P1").getThis());
  EXPECT_EQ(p.item("E1").getPatternOf().getThis(), p.item("P1").getThis());
  // S1 is reached from P1 only through E1. Being the sketch of a base feature does not count as
  // being the base feature, so no pattern is found.
  EXPECT_FALSE(p.item("S1").findPatternOf().isValidObj());
  EXPECT_FALSE(m3dFeatGenC().findPatternOf().isValidObj());
  // Here E1 has a parent list but no pattern in it, so the search has to run off the end of the
  // list and give a view without a node.
  const metaObjectC empty = parseTree("ITEMS( BASE( NAME(\"E1\") ) )");
  EXPECT_FALSE(m3dFeatGenC(metaops::firstChild(empty.getThis()), false).findPatternOf().isValidObj());
}

// Plane tests --------------------------------------------------------------------------------------

// A frame with that normal (row 2) and origin (row 3).
matrix4 frameOf(const vec3& normal, const vec3& origin) {
  // Rows 0 and 1 keep the identity's axes, so with a normal such as (1, 0, 0) the frame is not
  // orthogonal. That does not matter here, because the expected results follow from the normal and
  // the origin alone.
  matrix4 frame = matrix4::identity();
  frame.setRow(2, normal);
  frame.setRow(3, origin);
  return frame;
}

// The in-plane test measures the point against the pattern's plane and needs no base sketch, which
// is why it still holds in the last two rows. The other three compare the two normals, and
// coplanar also needs the base origin to lie within 1e-8 of the pattern's plane: an offset of 3
// fails, 0.5e-8 passes.
TEST(m3dFeatPatternC, PlaneTestsAtTheirBounds) {
  struct caseS {
    const char* what;
    vec3 patternNormal;
    vec3 patternOrigin;
    vec3 baseNormal;
    vec3 baseOrigin;
    vec3 point;
    bool baseSketch;  // false: the base feature's "USED" names no item
    bool inPlane, perpendicular, parallel, coplanar;
  };
  const vec3 z(0, 0, 1);
  const vec3 o;
  // For the nearly parallel rows, the base normal (1, t, 0) has the cosine 1/sqrt(1 + t*t) with
  // (1, 0, 0), about 1 - t*t/2. With t = 1.4142e-5 the difference from 1 is about 0.99998e-10 and
  // passes; with t = 1.4143e-5 it is about 1.00012e-10 and fails. The normals are not unit
  // vectors, so the lengths have to be divided out.
  const caseS cases[] = {
      {"same plane", z, o, z, {5, 5, 0}, {1, 1, 0}, true, true, false, true, true},
      // Strict bounds: exactly 1e-8 away is out.
      {"opposite normals, offset",
       z,
       o,
       {0, 0, -1},
       {0, 0, 3},
       {0, 0, 1e-8},
       true,
       false,
       false,
       true,
       false},
      {"opposite normals, coplanar",
       z,
       o,
       {0, 0, -1},
       {0, 0, 0.5e-8},
       {0, 0, 0.99e-8},
       true,
       true,
       false,
       true,
       true},
      {"perpendicular", z, o, {1, 0, 0}, o, {0, 0, -1}, true, false, true, false, false},
      // |1 - |cos|| just below and just above 1e-10.
      {"nearly parallel", {1, 0, 0}, o, {1, 1.4142e-5, 0}, o, o, true, true, false, true, true},
      {"not quite parallel", {1, 0, 0}, o, {1, 1.4143e-5, 0}, o, o, true, true, false, false, false},
      // Zero normals answer false rather than comparing NaN or 0.
      {"zero pattern normal", o, o, z, o, o, true, false, false, false, false},
      {"zero base normal", z, o, o, o, o, true, true, false, false, false},
      {"no base sketch", z, o, z, o, o, false, true, false, false, false},
  };
  for (const caseS& c : cases) {
    // The items are sketch B at index 0, base feature E at 1 and the pattern at 2; the indices
    // below depend on this order. The pattern names E and E names its sketch, so writing X instead
    // of B breaks the second step of the lookup while B stays in the list.
    const metaObjectC tree =
        parseTree(std::string("ITEMS( SKETCH( NAME(\"B\") ) BASE( NAME(\"E\") USED(\"") +
                  (c.baseSketch ? "B" : "X") + "\") ) FEATPATTERN( FPBASEFEAT( NAME(\"E\") ) FPSKETCH ) )");
    const m3dPartItemsC items(tree.getThis(), false);
    m3dSketchC(items.getFeature(0).getThis(), false).setPlaneMatrix(frameOf(c.baseNormal, c.baseOrigin));
    const m3dFeatPatternC pattern(items.getFeature(2).getThis(), false);
    // FPSKETCH is parsed empty, so the pattern's plane comes from this call. It must be set before
    // the tests below, which read it.
    pattern.getPatternSketch().setPlaneMatrix(frameOf(c.patternNormal, c.patternOrigin));
    pattern.getBaseFeature().setPoint3d(c.point);
    EXPECT_EQ(pattern.isBasePointInSketchPlane(), c.inPlane) << c.what;
    EXPECT_EQ(pattern.isBaseSketchPerpendicular(), c.perpendicular) << c.what;
    EXPECT_EQ(pattern.isBaseSketchParallel(), c.parallel) << c.what;
    EXPECT_EQ(pattern.isBaseSketchCoplanar(), c.coplanar) << c.what;
  }
}

TEST(isParallel3d, VectorTestsAndSnaps) {
  // The second vector is the first times -2, so the cosine is -1: opposite directions count as
  // parallel.
  EXPECT_TRUE(isParallel3d({1, 2, 3}, {-2, -4, -6}));
  // A zero vector has no direction, and the answer is false rather than the result of a division
  // by zero length.
  EXPECT_FALSE(isParallel3d({0, 0, 0}, {1, 0, 0}));
  EXPECT_FALSE(isParallel3d({1, 0, 0}, {0, 1, 0}));
  EXPECT_TRUE(isPerpendicular3d({1, 0, 0}, {0, 5, 0}));
  // The bound is strict and tighter than the 1e-8 used for distances: the dot product here is
  // 1e-10 itself, which is out, while 0.99e-10 on the next line is in.
  EXPECT_FALSE(isPerpendicular3d({1, 0, 0}, {1e-10, 1, 0}));
  EXPECT_TRUE(isPerpendicular3d({1, 0, 0}, {0.99e-10, 1, 0}));
  // The normal is used as given.
  EXPECT_EQ(distancePointToPlane({1, 2, 3}, {0, 0, 1}, {0, 0, 2}), 4.0);
  // The arguments are point, plane origin and normal. The signed value is (-3 - 1) * 1 = -4, so
  // the result is its absolute value. In the check above, (3 - 1) * 2 = 4 shows that the length of
  // the normal scales the distance.
  EXPECT_EQ(distancePointToPlane({1, 2, -3}, {0, 0, 1}, {0, 0, 1}), 4.0);
  EXPECT_EQ(projectPointOnPlane({1, 2, 3}, {0, 0, 1}, {0, 0, 1}), vec3(1, 2, 1));
  // With the normal reversed the signed distance is (3 - 1) * -1 = -2, and taking -2 times (0, 0,
  // -1) away from the point again gives z = 1. The projection therefore needs the signed distance,
  // not the absolute one.
  EXPECT_EQ(projectPointOnPlane({1, 2, 3}, {5, 5, 1}, {0, 0, -1}), vec3(1, 2, 1));

  struct snapS {
    vec2 in;
    double tolerance;  // 0: the fixed form (1e-8)
    vec2 out;
  };
  // The components snap independently and the bound is strict: with tolerance 0.1, (0.05, -0.2)
  // becomes (0, -0.2), while (0.1, -0.1) sits exactly on the bound and is kept.
  const snapS snaps[] = {
      {{1e-9, 0.5}, 0, {0, 0.5}},     {{-1e-8, 2e-8}, 0, {-1e-8, 2e-8}}, {{-0.99e-8, 3}, 0, {0, 3}},
      {{0.05, -0.2}, 0.1, {0, -0.2}}, {{0.1, -0.1}, 0.1, {0.1, -0.1}},
  };
  for (const snapS& s : snaps) {
    // A tolerance of 0 in the table picks the overload without a tolerance, so a real tolerance of
    // zero cannot be tested through this table.
    const vec2 out = s.tolerance ? snapToZero2d(s.in, s.tolerance) : snapToZero2d(s.in);
    EXPECT_EQ(out.x, s.out.x);
    EXPECT_EQ(out.y, s.out.y);
  }
}

TEST(m3dFeatMirrorBaseFeatsC, ListsTheBaseFeatureRecordsOnly) {
  const metaObjectC tree = parseTree(
      "MIRROR( MIRRORPLANENAME(\"M\") FPBASEFEATS( FPBASEFEAT( NAME(\"A\") ) X FPBASEFEAT( NAME(\"B\") ) "
      "FPBASEFEAT ) )");
  const m3dFeatGenC mirror(tree.getThis(), false);
  EXPECT_EQ(metaops::utf8(mirror.getMirrorPlaneName()), "M");
  const m3dFeatMirrorBaseFeatsC bases = mirror.getMirrorBaseFeats();
  // The bare X between the records is neither counted nor given an index, so index 1 is B. The
  // record without a name does count, which makes three.
  ASSERT_EQ(bases.getBaseFeatCount(), 3);
  EXPECT_EQ(metaops::utf8(bases.getBaseFeat(0).getName()), "A");
  EXPECT_EQ(metaops::utf8(bases.getBaseFeat(1).getName()), "B");
  // The state starts as attrFound so that the attrNotFound below must have been written by
  // getName. An empty name alone would not tell a missing name from one stored as "".
  metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrFound;
  EXPECT_EQ(metaops::utf8(bases.getBaseFeat(2).getName(state)), "");
  EXPECT_EQ(state, metaObjectVirtualDataBaseC::attrNotFound);
  EXPECT_FALSE(bases.getBaseFeat(3).isValidObj());
}

}  // namespace
