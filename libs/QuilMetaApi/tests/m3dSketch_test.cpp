// Sketches, their placement and cosmetic sketches: the part's sketches scaled and transformed
// against the expected trees, shape points that keep their place under a mirror, the sketch
// queries (extent, centre line ends, single circle, shortest shape) and the hooks to the sketch
// analyses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "m3dTestSupport.h"
#include "metaTestSupport.h"

namespace {

using matrix4 = matrixC4x4<double>;
using vec2 = vectorC2d<double>;
using vec3 = vectorC3d<double>;

// The static is loaded at the first call and shared by all tests of this program, so tests work on
// the copies that input() hands out rather than on the fixture's own trees.
const metaFixtureC& fixture() {
  static const metaFixtureC f("samples/m3d", "sketches.psx");
  return f;
}

std::string text(const mzComStringC& s) { return metaops::utf8(s); }
mzComStringC str(const char* s) { return mzComStringC(s); }

matrix4 mirror() { return fixtureMatrix(fixture(), "MIRROR"); }

// One fresh copy of the SKETCHES part per instance, so a test may change it freely. The order of
// the members matters: part is a non-owning handle (false) on tree, and items and draws are taken
// from part. Members are initialised in the order they are declared, so moving tree further down
// would leave the others reading an object that does not exist yet.
struct partS {
  metaObjectC tree = fixture().input("SKETCHES");
  m3dPartC part{tree.getThis(), false};
  m3dPartItemsC items = part.getItems();
  m3dCosmeticDrawsC draws = part.getCosmeticDraws();

  // Wraps whatever item carries the name; the caller has to know that it is a sketch. The handle
  // does not own its node and is good as long as the partS lives.
  m3dSketchC sketch(const char* name) const {
    return m3dSketchC(items.findFeatureByName(str(name)).getThis(), false);
  }
  m3dFeatGenC feature(const char* name) const { return items.findFeatureByName(str(name)); }
  m3dCosSketchC cosmetic(const char* name) const { return draws.findCosSketch(str(name)); }
};

// The place in the part of every shape point of a sketch: the points of its loops, shape
// collections and centre line, each (u, v, 0, 1)·MAT.
std::vector<vec3> placedPoints(const m3dSketchBaseC& sketch) {
  std::vector<vec3> out;
  // The frame is read once for the whole sketch. The points are stored in the 2D coordinates of
  // the plane, so two calls can be compared across a transform that changes both the frame and the
  // coordinates.
  const matrix4 frame = sketch.getPlaneMatrix();
  const auto addPointsOf = [&](metaTreePtrT shape) {
    for (metaTreePtrT p = metaops::firstChild(shape); p; p = metaops::nextSibling(p)) {
      // A shape also holds children that are no points, such as the RAD of a circle; they have no
      // place in the part.
      if (keyOf(p) != "POINT") continue;
      out.push_back(Matrix4X4C::transformPoint(
          frame, mObjPoint2dC(p, false).get(metaObjectVirtualDataBaseC::ATTRVALUEREF)));
    }
  };
  for (metaTreePtrT child = metaops::firstChild(sketch.getThis()); child;
       child = metaops::nextSibling(child)) {
    const std::string key = keyOf(child);
    // The centre line holds its points directly, while loops and shape collections hold shapes
    // that hold the points, one level deeper. CENTER therefore has its own line, and the test
    // after it skips the nested walk for it.
    if (key == "CENTER") addPointsOf(child);
    if (key != "LOOP" && key != "SKETCHSHAPECOL" && key != "COSSHAPES") continue;
    for (metaTreePtrT shape = metaops::firstChild(child); shape; shape = metaops::nextSibling(shape))
      addPointsOf(shape);
  }
  return out;
}

// The whole part --------------------------------------------------------------------------------

TEST(m3dSketchC, ScaleAndTransformOfSketchesAndCosmeticSketchesGiveTheExpectedParts) {
  struct caseS {
    const char* name;
    void (*run)(const partS& p);
  };
  // Each expected tree is reached by two routes that must agree: the feature list and the cosmetic
  // sketches one after the other, and the part's own call over its children. That is why each name
  // stands here twice.
  const caseS cases[] = {
      {"SCALE2",
       [](const partS& p) {
         EXPECT_EQ(p.items.scale(2.0), 1);
         EXPECT_EQ(p.draws.scale(2.0), 1);
       }},
      {"SCALE2", [](const partS& p) { p.part.scaleChildren(2.0, mzComStringC()); }},
      {"MIRROR",
       [](const partS& p) {
         EXPECT_EQ(p.items.transform(mirror()), 1);
         EXPECT_EQ(p.draws.transform(mirror()), 1);
       }},
      {"MIRROR", [](const partS& p) { p.part.transformChildren(mirror(), mzComStringC()); }},
  };
  for (const caseS& c : cases) {
    // The run changes the tree in place, so each case needs a part of its own; with a shared one
    // the second SCALE2 would scale by 4 in all.
    const partS p;
    c.run(p);
    EXPECT_TRUE(sameTree(p.tree.getThis(), fixture().expected(c.name))) << c.name;
  }
}

TEST(m3dSketchC, UnderAMirrorEveryShapePointKeepsItsPlaceInThePart) {
  const partS p;
  // The handles point into the tree of p, so the same three read the old values here and the new
  // ones after the transform.
  std::vector<m3dSketchBaseC> sketches = {p.sketch("S1"), p.sketch("S2"), p.cosmetic("S1_COSMETIC")};
  const matrix4 m = mirror();
  std::vector<std::vector<vec3>> before;
  for (const m3dSketchBaseC& s : sketches) {
    // These are the expected values and have to be taken before the part is transformed.
    std::vector<vec3> points = placedPoints(s);
    // Where each point must be: its place in the part, then the mirror.
    for (vec3& point : points) point = m.transformPoint(point);
    before.push_back(points);
  }
  (void)p.items.transform(m);
  (void)p.draws.transform(m);
  for (size_t k = 0; k < sketches.size(); ++k) {
    const std::vector<vec3> after = placedPoints(sketches[k]);
    // The counts are checked before the points are indexed, and the check for an empty list keeps
    // a sketch without points from passing unnoticed.
    ASSERT_EQ(after.size(), before[k].size()) << k;
    ASSERT_FALSE(after.empty()) << k;
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_NEAR(after[i].x, before[k][i].x, 1e-9) << k << " point " << i;
      EXPECT_NEAR(after[i].y, before[k][i].y, 1e-9) << k << " point " << i;
      EXPECT_NEAR(after[i].z, before[k][i].z, 1e-9) << k << " point " << i;
    }
    // The frame has to stay right-handed. A mirror has a negative determinant, so a frame merely
    // multiplied by it would fail here; the flip has to go into the 2D coordinates of the shapes,
    // while the loop above makes sure that the points still land in the right place.
    EXPECT_GT(sketches[k].getPlaneMatrix().determinant3(), 0.0) << k;
  }
}

TEST(m3dSketchC, AScaleFactorOfZeroLeavesTheShapes) {
  const partS p;
  const m3dSketchC s1 = p.sketch("S1");
  // A deep copy, because getLoop hands out a handle on the live tree and comparing that with
  // itself would prove nothing.
  const metaObjectC loop = copyTree(s1.getLoop(0).getThis());
  (void)s1.scale(0.0);
  EXPECT_TRUE(sameTree(s1.getLoop(0).getThis(), loop.getThis()));
  // Both names of the loop scale serve: every shape of every loop.
  s1.getLoops().scaleItems(2.0);
  // Item 1 of the loop ends at (4, 2), the upper corner of the sketch's box, so doubling gives (8,
  // 4). The value also shows that the zero scale before it changed nothing.
  EXPECT_EQ(m3dLineC(s1.getLoop(0).getItemNode(1), false).getSecondPoint(), vec2(8, 4));
}

// Placement -------------------------------------------------------------------------------------

TEST(m3dSketchOnC, PlaneAndFacePlacementsAnswerTheirOwnValuesAndCreateNothingElse) {
  const partS p;
  const m3dSketchOnC onPlane = p.sketch("S1").getSketchOn();
  const m3dSketchOnC onFace = p.sketch("S2").getSketchOn();
  EXPECT_TRUE(onPlane.isOnPlane());
  EXPECT_FALSE(onPlane.isOnFace());
  EXPECT_EQ(text(onPlane.getPlaneName()), "Plane XY");
  EXPECT_TRUE(onFace.isOnFace());
  EXPECT_EQ(onFace.getFacePoint(), vec3(5, 1, 0));
  EXPECT_EQ(onFace.getFaceDirection(), vec3(1, 0, 0));
  // A face placement names the feature that owns the face, here E1. The references of S2 further
  // down come from this name.
  EXPECT_EQ(text(onFace.getFaceParam().getName()), "E1");

  // The other kind reads empty and leaves the placement as it is.
  const metaObjectC planeBefore = copyTree(onPlane.getThis());
  // Both copies are taken before the mismatched reads, so that a getter which adds the missing
  // PLANE or FACE entry while reading shows up as a changed tree.
  const metaObjectC faceBefore = copyTree(onFace.getThis());
  EXPECT_EQ(onPlane.getFacePoint(), vec3());
  EXPECT_EQ(onPlane.getFaceDirection(), vec3());
  EXPECT_EQ(text(onFace.getPlaneName()), "");
  EXPECT_TRUE(sameTree(onPlane.getThis(), planeBefore.getThis()));
  EXPECT_TRUE(sameTree(onFace.getThis(), faceBefore.getThis()));

  // Naming a plane drops the face.
  onFace.setPlaneName(str("Plane XY"));
  // The whole placement is compared and not just the plane's name, so any remainder of the face
  // would show.
  EXPECT_TRUE(sameTree(onFace.getThis(), parseTree("SKETCHON( PLANE(\"Plane XY\") )").getThis()));
  // An object without a node has to take the call quietly; there is nothing to compare afterwards,
  // the test just has to get past this line.
  m3dSketchOnC().setPlaneName(str("x"));
}

TEST(m3dSketchC, ReferencesNameThePlaneOrTheFacesFeature) {
  const partS p;
  struct caseS {
    const char* sketch;
    std::vector<std::string> names;
  };
  // S1 lies on a plane and refers to it by name; S2 lies on a face and refers to the feature E1
  // that the face belongs to.
  const caseS cases[] = {{"S1", {"Plane XY"}}, {"S2", {"E1"}}};
  for (const caseS& c : cases) {
    m3dNameListT names;
    // Reached generically, through the feature registry.
    EXPECT_EQ(p.feature(c.sketch).collectReferences(names), 1);
    std::vector<std::string> got;
    for (uint32_t k = 0; k < names.count(); ++k) got.push_back(text(names[k]));
    EXPECT_EQ(got, c.names) << c.sketch;
  }
  // The feature list's reverse lookup sees the sketches' references.
  const m3dNameListT referring = p.items.findReferencingNames(str("E1"));
  // S2 is the sole item that refers to E1, so exactly one name comes back.
  ASSERT_EQ(referring.count(), 1u);
  EXPECT_EQ(text(referring[0]), "S2");

  // Without a placement nothing is named and none is created.
  const metaObjectC bare = parseTree("SKETCH( NAME(\"s\") )");
  m3dNameListT names;
  // The result is 1 even though no name was collected, so the return value does not tell whether
  // there are references; the list does.
  EXPECT_EQ(m3dSketchC(bare.getThis(), false).collectReferences(names), 1);
  EXPECT_TRUE(names.isEmpty());
  EXPECT_TRUE(sameTree(bare.getThis(), parseTree("SKETCH( NAME(\"s\") )").getThis()));
}

// Cosmetic sketches -------------------------------------------------------------------------------

TEST(m3dCosmeticDrawsC, CosmeticSketchesAreFoundByTheirSketchsNameAndPrefix) {
  const partS p;
  struct caseS {
    const char* prefix;
    std::vector<std::string> names;
  };
  // The prefix has to be the whole part of the name before the underscore. S1 finds S1_COSMETIC
  // and S1_x but not S10_COSMETIC, and S finds nothing although each of the three names begins
  // with it. Case counts, and an empty prefix matches nothing instead of everything.
  const caseS cases[] = {
      {"S1", {"S1_COSMETIC", "S1_x"}}, {"S10", {"S10_COSMETIC"}}, {"S", {}}, {"s1", {}}, {"", {}}};
  for (const caseS& c : cases) {
    m3dCosSketchListT found;
    p.draws.collectCosSketchesByPrefix(str(c.prefix), found);
    std::vector<std::string> got;
    for (uint32_t k = 0; k < found.count(); ++k)
      got.push_back(text(found[k].getName(metaObjectVirtualDataBaseC::ATTRVALUEREF)));
    EXPECT_EQ(got, c.names) << c.prefix;
  }
  // With two candidates the single lookup gives S1_COSMETIC. Comparing getThis() checks that it is
  // the same node and not an equal copy.
  EXPECT_EQ(p.part.getCosmeticSketch(p.sketch("S1")).getThis(), p.cosmetic("S1_COSMETIC").getThis());
  EXPECT_EQ(p.part.getCosmeticSketches(p.sketch("S1")).count(), 2u);
  EXPECT_FALSE(p.part.getCosmeticSketch(p.sketch("S2")).isValidObj());
  // Only a sketch feature has cosmetic sketches.
  EXPECT_FALSE(p.part.getCosmeticSketch(p.feature("E1")).isValidObj());
  EXPECT_TRUE(p.part.getCosmeticSketches(p.feature("E1")).isEmpty());
  EXPECT_FALSE(p.draws.findCosSketch(str("S1_cosmetic")).isValidObj());

  EXPECT_EQ(p.draws.getCosSketchCount(), 3);
  pageMemC<int32_t, 8> indexes;
  // The 9 is there to be thrown away: three indexes afterwards mean that the list was emptied
  // first, as appending would give four.
  EXPECT_TRUE(indexes.add(9));
  EXPECT_EQ(p.draws.collectCosSketches(indexes), 3);
  ASSERT_EQ(indexes.count(), 3u);
  EXPECT_EQ(indexes[2], 2);
  // The way up has to end at the same nodes that the way down started from.
  EXPECT_EQ(p.draws.getParentPart().getThis(), p.part.getThis());
  EXPECT_EQ(p.cosmetic("S1_x").getCosmeticDraws().getThis(), p.draws.getThis());

  const m3dCosSketchRetC handed(p.cosmetic("S1_x").getThis(), false);
  handed.setOwnerPartNr(4);
  // Read back through the attribute itself and a new handle, so the number is known to be stored
  // in the tree and not just in the object that set it.
  EXPECT_EQ(metaObjIntC(handed.findAttr(str("COSSKETCHOWNERPARTNR")), false).getOrZero(), 4);
}

// Sketch queries ----------------------------------------------------------------------------------

TEST(m3dSketchBaseC, BoundingBoxIsTheExtentOfTheLoopsOnly) {
  const partS p;
  vec2 lo;
  vec2 hi;
  // The centre line of S1 runs from (0, 0) to (0, 10). The box starts at x = 1 and ends at y = 2,
  // so that line has not entered it.
  ASSERT_TRUE(p.sketch("S1").getBoundingBox(lo, hi));
  EXPECT_EQ(lo, vec2(1, 0));
  EXPECT_EQ(hi, vec2(4, 2));
  ASSERT_TRUE(p.sketch("S2").getBoundingBox(lo, hi));
  // S2 is made of a circle and arcs, whose extents are computed with rounding, hence the
  // tolerance; the corners of S1 compare exactly.
  EXPECT_NEAR(lo.x, -1, 1e-9);
  EXPECT_NEAR(lo.y, -1, 1e-9);
  EXPECT_NEAR(hi.x, 3.5, 1e-9);
  EXPECT_NEAR(hi.y, 4.5, 1e-9);

  struct caseS {
    const char* sketch;
    bool found;
  };
  // A loop without shapes has no extent: it neither widens the box nor makes one.
  const caseS cases[] = {
      {"SKETCH( CENTER( POINT(0 0) POINT(9 9) ) SKETCHSHAPECOL( LINE( POINT(0 0) POINT(9 9) ) ) )", false},
      {"SKETCH( LOOP )", false},
      {"SKETCH( LOOP LOOP( LINE( POINT(1 1) POINT(2 3) ) ) )", true},
  };
  for (const caseS& c : cases) {
    const metaObjectC tree = parseTree(c.sketch);
    // Start values that no case produces: when nothing is found they have to come back unchanged,
    // so callers may keep a default in them.
    vec2 a(7, 7);
    vec2 b(8, 8);
    EXPECT_EQ(m3dSketchBaseC(tree.getThis(), false).getBoundingBox(a, b), c.found) << c.sketch;
    EXPECT_EQ(a, c.found ? vec2(1, 1) : vec2(7, 7)) << c.sketch;
    EXPECT_EQ(b, c.found ? vec2(2, 3) : vec2(8, 8)) << c.sketch;
  }
}

TEST(m3dSketchBaseC, LineEndPointsAreTheCentreLinesIn2dAndInThePart) {
  const partS p;
  vec2 a;
  vec2 b;
  vec3 a3;
  vec3 b3;
  ASSERT_EQ(p.sketch("S1").getLineEndPoints(a, b), 1);
  EXPECT_EQ(a, vec2(0, 0));
  EXPECT_EQ(b, vec2(0, 10));
  ASSERT_EQ(p.sketch("S1").getLineEndPoints3d(a3, b3), 1);
  // The frame of S1 has its origin at (1, 2, 3), so (0, 0) lands there and (0, 10) lands ten
  // further along y, at (1, 12, 3).
  EXPECT_EQ(a3, vec3(1, 2, 3));
  EXPECT_EQ(b3, vec3(1, 12, 3));
  vec3 alias3;
  vec3 aliasEnd3;
  ASSERT_EQ(p.sketch("S1").getLineEndPoints(alias3, aliasEnd3), 1) << "the 3D form by its builder name";
  EXPECT_EQ(alias3, a3);
  EXPECT_EQ(aliasEnd3, b3);

  // A turned frame: (u, v) lies at u·x axis + v·y axis + origin.
  const metaObjectC turned =
      parseTree("SKETCH( MAT(0 1 0 0 -1 0 0 0 0 0 1 0 5 0 0 1) CENTER( POINT(2 0) POINT(2 3) ) )");
  ASSERT_EQ(m3dSketchBaseC(turned.getThis(), false).getLineEndPoints3d(a3, b3), 1);
  // The rows of MAT are the x axis (0, 1, 0), the y axis (-1, 0, 0), the normal and the origin (5,
  // 0, 0). (2, 0) gives 2·(0, 1, 0) + (5, 0, 0) = (5, 2, 0), and (2, 3) adds 3·(-1, 0, 0), which
  // gives (2, 2, 0).
  EXPECT_EQ(a3, vec3(5, 2, 0));
  EXPECT_EQ(b3, vec3(2, 2, 0));

  // Without a centre line: 0, the outputs as they were, and nothing created.
  const metaObjectC before = copyTree(p.sketch("S2").getThis());
  vec2 keep(7, 7);
  vec3 keep3(7, 7, 7);
  EXPECT_EQ(p.sketch("S2").getLineEndPoints(keep, keep), 0);
  EXPECT_EQ(p.sketch("S2").getLineEndPoints3d(keep3, keep3), 0);
  EXPECT_EQ(p.sketch("S2").getLineEndPoints(keep3, keep3), 0);
  EXPECT_EQ(keep, vec2(7, 7));
  EXPECT_EQ(keep3, vec3(7, 7, 7));
  EXPECT_TRUE(sameTree(p.sketch("S2").getThis(), before.getThis()));
}

TEST(m3dSketchBaseC, SingleCircleIsOneCircleOrTwoArcsAboutOneCentre) {
  struct caseS {
    const char* sketch;
    bool single;
    vec2 centre;
    double radius;
  };
  // What is refused matters as much as what is found: two concentric loops, the same circle twice
  // in one loop, a lone half arc, and an arc closed by its chord are all no single circle.
  const caseS cases[] = {
      {"SKETCH( LOOP( CIRCLE( POINT(2 3) RAD(1.5) ) ) )", true, {2, 3}, 1.5},
      {"SKETCH( LOOP( ARC( POINT(3 0) POINT(0 3) POINT(-3 0) ) ARC( POINT(-3 0) POINT(0 -3) POINT(3 0) ) ) )",
       true,
       {0, 0},
       3},
      // Centres 5e-7 apart are one centre; 2e-6 apart are two.
      {"SKETCH( LOOP( ARC( POINT(1 0) POINT(0 1) POINT(-1 0) ) ARC( POINT(-0.9999995 0) POINT(0.0000005 -1) "
       "POINT(1.0000005 0) ) ) )",
       true,
       {0, 0},
       1},
      {"SKETCH( LOOP( ARC( POINT(1 0) POINT(0 1) POINT(-1 0) ) ARC( POINT(-0.999998 0) POINT(0.000002 -1) "
       "POINT(1.000002 0) ) ) )",
       false,
       {},
       0},
      {"SKETCH( LOOP( CIRCLE( POINT(2 3) RAD(1.5) ) ) LOOP( CIRCLE( POINT(2 3) RAD(1.0) ) ) )", false, {}, 0},
      {"SKETCH( LOOP( CIRCLE( POINT(2 3) RAD(1.5) ) CIRCLE( POINT(2 3) RAD(1.5) ) ) )", false, {}, 0},
      {"SKETCH( LOOP( ARC( POINT(1 0) POINT(0 1) POINT(-1 0) ) ) )", false, {}, 0},
      {"SKETCH( LOOP( ARC( POINT(1 0) POINT(0 1) POINT(-1 0) ) LINE( POINT(-1 0) POINT(1 0) ) ) )",
       false,
       {},
       0},
      {"SKETCH( LOOP( LINE( POINT(0 0) POINT(1 0) ) ) )", false, {}, 0},
      {"SKETCH", false, {}, 0},
  };
  for (const caseS& c : cases) {
    const metaObjectC tree = parseTree(c.sketch);
    const m3dSketchBaseC sketch(tree.getThis(), false);
    vec2 centre(7, 7);
    double radius = 7;
    EXPECT_EQ(sketch.isSingleCircle(&centre, &radius), c.single) << c.sketch;
    if (c.single) {
      // For the arcs whose centres lie 5e-7 apart this tolerance admits the first arc's centre
      // alone; the mean, 2.5e-7 away, would already fail.
      EXPECT_NEAR(centre.x, c.centre.x, 1e-9) << c.sketch;
      EXPECT_NEAR(centre.y, c.centre.y, 1e-9) << c.sketch;
      EXPECT_NEAR(radius, c.radius, 1e-9) << c.sketch;
    } else {
      EXPECT_EQ(centre, vec2(7, 7)) << c.sketch;
      EXPECT_EQ(radius, 7) << c.sketch;
    }
    // Both outputs are optional, and leaving them out must not change the answer.
    EXPECT_EQ(sketch.isSingleCircle(nullptr, nullptr), c.single) << c.sketch;
  }
}

TEST(m3dSketchBaseC, ShortestShapeOverLoopsSketchesAndTheFeatureList) {
  const partS p;
  m3dShapeBaseC shortest;
  // S1's loop: 3, 2, 3, 2; the first 2 wins. Its arc of length pi is no loop shape.
  EXPECT_EQ(p.sketch("S1").getShortestShape(shortest), 2.0);
  // Items 1 and 3 are both 2 long; the handle has to stand on the earlier one, so an equal length
  // does not replace a shape already found.
  EXPECT_EQ(shortest.getThis(), p.sketch("S1").getLoop(0).getItemNode(1));
  // S2: the circle (3 pi), then two arcs of pi each in the second loop.
  EXPECT_DOUBLE_EQ(p.sketch("S2").getShortestShape(shortest), M_PI);
  EXPECT_EQ(shortest.getThis(), p.sketch("S2").getLoop(1).getItemNode(0));
  // Over the whole list the 2 of S1 beats the pi of S2, and the shape handed out is again S1's own
  // node.
  EXPECT_EQ(p.items.getShortestSketchShape(shortest), 2.0);
  EXPECT_EQ(shortest.getThis(), p.sketch("S1").getLoop(0).getItemNode(1));
  EXPECT_EQ(p.part.getShortestSketchShape(shortest), 2.0);

  struct caseS {
    const char* tree;
    double length;
    bool found;
  };
  const caseS cases[] = {
      {"ITEMS", 0, false},
      {"ITEMS( PLANE( TYP(XY) ) )", 1e8, false},
      {"ITEMS( SKETCH( LOOP ) )", 1e8, false},
      {"ITEMS( SKETCH( LOOP( LINE( POINT(0 0) POINT(300000000 0) ) ) ) )", 1e8, false},
      {"ITEMS( SKETCH( LOOP( CIRCLE( POINT(0 0) RAD(2) ) ) ) SKETCH( LOOP( LINE( POINT(0 0) POINT(3 4) ) ) ) "
       ")",
       5, true},
  };
  for (const caseS& c : cases) {
    const metaObjectC tree = parseTree(c.tree);
    // The output starts on a node of its own, so any move away from it shows that a shape was
    // handed out, and staying there that the search left it alone.
    const metaObjectC sentinel = parseTree("LINE");
    m3dShapeBaseC out(sentinel.getThis(), false);
    EXPECT_EQ(m3dPartItemsC(tree.getThis(), false).getShortestSketchShape(out), c.length) << c.tree;
    EXPECT_EQ(out.getThis() != sentinel.getThis(), c.found) << c.tree;
  }
}

// The hooks to the sketch analyses ----------------------------------------------------------------

// Records what it is handed; a profile per evaluation, one more than the loop's shapes per loop.
class fakeAnalysisC : public m3dSketchAnalysisI {
 public:
  // Adds to the list without emptying it. Emptying is the caller's part, and the tests below would
  // notice if it were left out.
  void evaluateSketch(const m3dSketchBaseC& sketch, m3dSketchProfileListT& profiles) override {
    evaluated.push_back(text(sketch.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF)));
    m3dSketchProfileS profile;
    profile.length = 42;
    EXPECT_TRUE(profiles.add(profile));
  }
  int32_t simplifyLoop(const m3dLoopC& loop, double length) override {
    lengths.push_back(length);
    // One more than the number of shapes, so that a sum of these results cannot be mistaken for a
    // plain count of shapes, and a loop without shapes would still count.
    return loop.countItems() + 1;
  }

  std::vector<std::string> evaluated;
  std::vector<double> lengths;
};

class sketchAnalysisTest : public ::testing::Test {
 protected:
  // The analysis is a global hook. The fake is a member and outlives TearDown, which puts the
  // previous analysis back before the fake is destroyed.
  void SetUp() override { previous = m3dSetSketchAnalysis(&fake); }
  void TearDown() override { (void)m3dSetSketchAnalysis(previous); }

  fakeAnalysisC fake;
  m3dSketchAnalysisI* previous = nullptr;
};

TEST_F(sketchAnalysisTest, EvaluateUsedSketchHandsOverTheCosmeticSketchOfTheUsedSketch) {
  const partS p;
  m3dSketchProfileListT profiles;
  p.feature("E1").evaluateUsedSketch(profiles);
  // S1 also has S1_x, but it is S1_COSMETIC alone that is handed over.
  EXPECT_EQ(fake.evaluated, (std::vector<std::string>{"S1_COSMETIC"}));
  ASSERT_EQ(profiles.count(), 1u);
  EXPECT_EQ(profiles[0].length, 42);

  // No cosmetic sketch, no sketch of that name, no sketch at all, no part: an empty list, also
  // when it held profiles before, and the analysis is not asked.
  struct caseS {
    const char* feature;
    const char* used;  // null: as it is
  };
  // The last row shows that the name of a cosmetic sketch does not serve as the name of a used
  // sketch: the lookup goes through the features.
  const caseS cases[] = {{"E2", nullptr}, {"E1", "S9"}, {"E1", "Plane XY"}, {"E1", "S1_COSMETIC"}};
  for (const caseS& c : cases) {
    // setUsed changes the tree, so each case starts from an untouched part.
    const partS q;
    if (c.used) q.feature(c.feature).setUsed(str(c.used));
    fake.evaluated.clear();
    EXPECT_TRUE(profiles.add(m3dSketchProfileS()));
    q.feature(c.feature).evaluateUsedSketch(profiles);
    EXPECT_TRUE(profiles.isEmpty()) << c.feature << " " << (c.used ? c.used : "");
    EXPECT_TRUE(fake.evaluated.empty()) << c.feature;
  }
  // The names match as they do in the real part, but the items hang under a LIST. Without a part
  // around them the cosmetic sketch beside them must not be found.
  const metaObjectC loose = parseTree(
      "LIST( ITEMS( SKETCH( NAME(\"S1\") ) BASE( USED(\"S1\") ) ) COSDRAW( COSSKETCH( NAME(\"S1_COSMETIC\") "
      ") ) )");
  const m3dPartItemsC items(metaops::firstChild(loose.getThis()), false);
  items.getFeature(1).evaluateUsedSketch(profiles);
  EXPECT_TRUE(profiles.isEmpty());

  // Only a cosmetic sketch is evaluated directly.
  p.feature("E1").evaluateCosmeticSketch(m3dCosSketchC(p.sketch("S1").getThis(), false), profiles);
  EXPECT_TRUE(profiles.isEmpty());
  p.feature("E1").evaluateCosmeticSketch(p.cosmetic("S1_x"), profiles);
  EXPECT_EQ(profiles.count(), 1u);
}

TEST_F(sketchAnalysisTest, SimplifySketchLoopsAddsTheCountsOfEveryLoopOfEverySketch) {
  const partS p;
  // S1: one loop of 4 shapes (5); S2: loops of 1 and 2 shapes (2 + 3).
  EXPECT_EQ(p.items.simplifySketchLoops(0.5), 10);
  // One entry per loop, one for S1 and two for S2, each with the length passed on unchanged.
  EXPECT_EQ(fake.lengths, (std::vector<double>{0.5, 0.5, 0.5}));
  EXPECT_EQ(p.part.simplifySketchLoops(0.5), 10);
  EXPECT_EQ(p.sketch("S2").simplifyLoops(0.25), 5);
  EXPECT_EQ(m3dPartItemsC(parseTree("ITEMS").getThis(), false).simplifySketchLoops(0.5), 0);
}

TEST(m3dSketchAnalysis, WithoutAnAnalysisEvaluationsAreEmptyAndCountsZero) {
  // The library installs its analysis while it starts; it is taken away for this test.
  struct withoutAnalysisS {
    m3dSketchAnalysisI* previous = m3dSetSketchAnalysis(nullptr);
    // Restoring in a destructor also covers the ASSERT lines below, which leave the test early;
    // otherwise later tests would run without an analysis.
    ~withoutAnalysisS() { (void)m3dSetSketchAnalysis(previous); }
  } without;
  ASSERT_NE(without.previous, nullptr);
  ASSERT_EQ(m3dGetSketchAnalysis(), nullptr);
  const partS p;
  m3dSketchProfileListT profiles;
  // A profile from before must go even when no analysis is there to refill the list.
  EXPECT_TRUE(profiles.add(m3dSketchProfileS()));
  p.feature("E1").evaluateUsedSketch(profiles);
  EXPECT_TRUE(profiles.isEmpty());
  p.feature("E1").evaluateCosmeticSketch(p.cosmetic("S1_COSMETIC"), profiles);
  EXPECT_TRUE(profiles.isEmpty());
  EXPECT_EQ(p.items.simplifySketchLoops(0.5), 0);
}

}  // namespace
