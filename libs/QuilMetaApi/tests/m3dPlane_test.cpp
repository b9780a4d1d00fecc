// Planes: the default planes, offset and absolute planes made from them, scale and transform of
// each kind, and the parameter lists of offset and rotated planes.
#include <gtest/gtest.h>

#include <string>

#include "QuilMetaApi/m3d/m3dPlane.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "metaTestSupport.h"

namespace {

using matrix4 = matrixC4x4<double>;

// Loaded once on first use and then shared, so the tests take matrices and expected trees from it
// and build or parse the planes they change.
const metaFixtureC& fixture() {
  static const metaFixtureC f("samples/m3d", "features.psx");
  return f;
}

std::string text(const mzComStringC& s) { return metaops::utf8(s); }
mzComStringC str(const char* s) { return mzComStringC(s); }

matrix4 withMatrix(const char* caseName) {
  return mObjMatrix4x4C(fixture().part(caseName, "WITH"), false)
      .get(metaObjectVirtualDataBaseC::ATTRVALUEREF);
}

TEST(m3dBasicPlaneC, CreateSetsUpTheDefaultPlaneOfTheKind) {
  struct caseS {
    const char* kind;
    const char* expected;
  };
  // The kind is matched by exact case: "xy" gives the same bare plane as an empty kind, and
  // neither is reported as an error.
  const caseS cases[] = {
      {"XY", "PLANE_XY"}, {"ZX", "PLANE_ZX"}, {"YZ", "PLANE_YZ"}, {"xy", "PLANE_BARE"}, {"", "PLANE_BARE"}};
  for (const caseS& c : cases) {
    const m3dBasicPlaneC plane = m3dBasicPlaneC::create(str(c.kind), true);
    EXPECT_TRUE(sameTree(plane.getThis(), fixture().expected(c.expected))) << c.kind;
    // The new plane belongs to no list yet, so putting it into a part is a separate step for the
    // caller.
    EXPECT_EQ(metaops::parentOf(plane.getThis()), nullptr);
  }
  // Every default frame is right-handed: the normal is x times y.
  for (const char* kind : {"XY", "ZX", "YZ"}) {
    const matrix4 frame = m3dBasicPlaneC::create(str(kind), true).getPlaneMatrix();
    EXPECT_EQ(frame.getRow(0).cross(frame.getRow(1)), frame.getRow(2)) << kind;
  }
}

TEST(m3dOffsetPlaneC, CreateMovesTheReferenceFrameAlongItsNormal) {
  const m3dBasicPlaneC xy = m3dBasicPlaneC::create(str("XY"), true);
  const m3dOffsetPlaneC low = m3dOffsetPlaneC::create(xy, str("Low"), true, 5.0, true);
  EXPECT_TRUE(sameTree(low.getThis(), fixture().expected("PLANE_OFFSET_FLIPPED")));
  // The flip reverses the direction of the move: the XY plane starts at the origin with normal (0,
  // 0, 1), and 5.0 along the reversed normal ends at z = -5. The parameters keep the flag and the
  // positive 5.0 apart, so the sign must not be folded into the stored offset.
  EXPECT_EQ(low.getPlaneMatrix().getTranslation(), vectorC3d<double>(0, 0, -5));
  bool flip = false;
  double offset = 0;
  mzComStringC reference;
  ASSERT_TRUE(low.getParams(flip, offset, reference));
  EXPECT_TRUE(flip);
  EXPECT_EQ(offset, 5.0);
  // The plane refers to its reference by name, not by node.
  EXPECT_EQ(text(reference), "Plane XY");
  EXPECT_TRUE(low.isOffsetPlane());

  // A second reference with another normal and no flip shows that the move follows the reference's
  // own frame and not a fixed Z axis.
  const m3dBasicPlaneC yz = m3dBasicPlaneC::create(str("YZ"), true);
  EXPECT_TRUE(sameTree(m3dOffsetPlaneC::create(yz, str("Side"), false, 2.0, true).getThis(),
                       fixture().expected("PLANE_OFFSET_YZ")));

  // A reference that is no plane gives a view without node.
  const metaObjectC sketch = parseTree("SKETCH( NAME(\"s\") )");
  EXPECT_FALSE(
      m3dOffsetPlaneC::create(m3dPlaneC(sketch.getThis(), false), str("x"), false, 1.0, true).isValidObj());
  EXPECT_FALSE(m3dOffsetPlaneC::create(m3dPlaneC(), str("x"), false, 1.0, true).isValidObj());
}

TEST(m3dAbsPlaneC, CreateWritesNameMatrixAndKindInThisOrder) {
  const m3dAbsPlaneC plane = m3dAbsPlaneC::create(str("Free"), withMatrix("PLANE_ABS"), true);
  EXPECT_TRUE(sameTree(plane.getThis(), fixture().expected("PLANE_ABS")));
  EXPECT_TRUE(plane.isAbsPlane());
  EXPECT_FALSE(plane.isOffsetPlane());
  EXPECT_FALSE(plane.isRotPlane());
}

// With a factor of 2 the origin (1, 2, 3) becomes (2, 4, 6) while the axis rows keep their length,
// because a scaled axis would no longer be a unit vector.
TEST(m3dPlaneC, ScaleMovesTheOriginAndTheOffsetOnly) {
  struct caseS {
    const char* in;
    const char* out;
  };
  // The offset goes from 2.5 to 5.0 only in a plane of kind OFF_TO_PLANE. An ABS_PLANE may still
  // carry a parameter list, since transform changes the kind and leaves the list behind, and scale
  // must not touch that one. The frame is written back even where the input had none, as in the
  // last row.
  const caseS cases[] = {
      {"PLANE( TYP(OFF_TO_PLANE) MAT(1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1) PARAM(1 2.5 \"Plane XY\") )",
       "PLANE( TYP(OFF_TO_PLANE) MAT(1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 2.0 4.0 6.0 1.0) "
       "PARAM(1 5.0 \"Plane XY\") )"},
      {"PLANE( TYP(ABS_PLANE) MAT(0 1 0 0 -1 0 0 0 0 0 1 0 1 2 3 1) PARAM(1 2.5 \"Plane XY\") )",
       "PLANE( TYP(ABS_PLANE) MAT(0.0 1.0 0.0 0.0 -1.0 0.0 0.0 0.0 0.0 0.0 1.0 0.0 2.0 4.0 6.0 1.0) "
       "PARAM(1 2.5 \"Plane XY\") )"},
      // A parameter list that does not read is left as it is.
      {"PLANE( TYP(OFF_TO_PLANE) MAT(1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1) PARAM(1 2.5 \"Plane XY\" 4) )",
       "PLANE( TYP(OFF_TO_PLANE) MAT(1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 2.0 4.0 6.0 1.0) "
       "PARAM(1 2.5 \"Plane XY\" 4) )"},
      // A missing frame reads as the identity.
      {"PLANE( TYP(XY) )",
       "PLANE( TYP(XY) MAT(1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0) )"},
  };
  for (const caseS& c : cases) {
    const metaObjectC tree = parseTree(c.in);
    EXPECT_EQ(m3dPlaneC(tree.getThis(), false).scale(2.0), 1) << c.in;
    EXPECT_TRUE(sameTree(tree.getThis(), parseTree(c.out).getThis())) << c.in;
  }
  // Scaling a view without a node reports 1, unlike transform, which reports 0 for the same view
  // at the end of the next test.
  EXPECT_EQ(m3dPlaneC().scale(2.0), 1);
}

TEST(m3dPlaneC, TransformKeepsOnlyTheFrameAndKeepsItRightHanded) {
  // The identity changes the kind alone.
  const metaObjectC offset =
      parseTree("PLANE( TYP(OFF_TO_PLANE) MAT(1 0 0 0 0 1 0 0 0 0 1 0 0 0 5 1) PARAM(0 5.0 \"Plane XY\") )");
  // Even a transform that moves nothing turns an offset plane into an absolute one. The old
  // parameter list stays in the node, so code that wants the offset must look at the kind first.
  EXPECT_EQ(m3dPlaneC(offset.getThis(), false).transform(matrix4::identity()), 1);
  EXPECT_TRUE(sameTree(offset.getThis(),
                       parseTree("PLANE( TYP(ABS_PLANE) MAT(1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 "
                                 "1.0 0.0 0.0 0.0 5.0 1.0) PARAM(0 5.0 \"Plane XY\") )")
                           .getThis()));

  // The frame first, then a quarter turn about Z: no mirror, so the y axis is not negated.
  matrix4 turn;
  turn.setRotation({0, 0, 1}, 90.0);
  const m3dBasicPlaneC zx = m3dBasicPlaneC::create(str("ZX"), true);
  // This has to be computed before the transform, which overwrites the frame of zx. Swapping the
  // two factors would turn about Z first and give another frame.
  const matrix4 expected = matrix4::applyThen(zx.getPlaneMatrix(), turn);
  EXPECT_EQ(zx.transform(turn), 1);
  const matrix4 frame = zx.getPlaneMatrix();
  // The comparison allows a small error because the sine and cosine of a quarter turn are not
  // exact in floating point.
  for (int32_t k = 0; k < 16; ++k) EXPECT_NEAR(frame[k], expected[k], 1e-12) << k;

  // A mirror in Z negates the y axis of the mirrored frame.
  matrix4 mirrorZ = matrix4::identity();
  // Element 10 is row 2, column 2 (2 * 4 + 2), so the matrix maps z to -z and leaves x and y
  // alone.
  mirrorZ[10] = -1;
  const m3dBasicPlaneC xy = m3dBasicPlaneC::create(str("XY"), true);
  EXPECT_EQ(xy.transform(mirrorZ), 1);
  // Mirroring alone gives the rows (1, 0, 0), (0, 1, 0) and (0, 0, -1), where x times y is (0, 0,
  // 1), the opposite of the normal. Negating y gives (1, 0, 0) times (0, -1, 0) = (0, 0, -1),
  // which matches again. The normal keeps its mirrored direction; y is the axis that gives way.
  EXPECT_EQ(xy.getPlaneMatrix().getRow(0), vectorC3d<double>(1, 0, 0));
  EXPECT_EQ(xy.getPlaneMatrix().getRow(1), vectorC3d<double>(0, -1, 0));
  EXPECT_EQ(xy.getPlaneMatrix().getRow(2), vectorC3d<double>(0, 0, -1));
  EXPECT_TRUE(xy.isAbsPlane());

  EXPECT_EQ(m3dPlaneC().transform(matrix4::identity()), 0);
}

TEST(m3dPlaneParams, ListsThatDoNotHoldTheirThreeItemsReadAsFailure) {
  struct caseS {
    const char* param;
    bool rotation;  // read as a rotation list, else as an offset list
    bool ok;
  };
  // The two readers differ in strictness. An offset list must have exactly three items, so a
  // fourth one fails, while a rotation list ignores what follows its axis. Quoting matters as
  // well: the reference must be a string, the axis a bare token and the angle a number, where 30
  // is as good as 30.0.
  const caseS cases[] = {
      {"PARAM(0 5.0 \"Plane XY\")", false, true},
      {"PARAM(2 5.0 \"Plane XY\")", false, true},
      {"PARAM(0 5.0 \"Plane XY\" 1)", false, false},
      {"PARAM(0 5.0)", false, false},
      {"PARAM", false, false},
      {"PARAM(30.0 \"Plane YZ\" PA_X)", true, true},
      {"PARAM(30 \"Plane YZ\" PA_Y)", true, true},
      {"PARAM(30.0 \"Plane YZ\" PA_Z extra)", true, true},
      {"PARAM(30.0 \"Plane YZ\" PA_Q)", true, false},
      {"PARAM(30.0 \"Plane YZ\" \"PA_X\")", true, false},
      {"PARAM(\"30\" \"Plane YZ\" PA_X)", true, false},
      {"PARAM(30.0 PA_X PA_X)", true, false},
      {"PARAM(30.0 \"Plane YZ\")", true, false},
  };
  for (const caseS& c : cases) {
    const metaObjectC tree = parseTree(c.param);
    if (c.rotation) {
      double angle = -1;
      // The starting value shows that a failed read leaves the caller's reference as it was. The
      // angle and the axis are not checked after a failure, so nothing here promises the same for
      // them.
      mzComStringC reference(str("unchanged"));
      int32_t axis = -1;
      EXPECT_EQ(m3dRotPlaneParamC(tree.getThis(), false).get(angle, reference, axis), c.ok) << c.param;
      EXPECT_EQ(text(reference), c.ok ? "Plane YZ" : "unchanged") << c.param;
    } else {
      bool flip = false;
      double offset = -1;
      mzComStringC reference(str("unchanged"));
      EXPECT_EQ(m3dOffsetPlaneParamC(tree.getThis(), false).get(flip, offset, reference), c.ok) << c.param;
      EXPECT_EQ(text(reference), c.ok ? "Plane XY" : "unchanged") << c.param;
      if (c.ok) {
        // The expected flag is taken from the text of the case: a list starting with 0 means no
        // flip, and another number, such as the 2 in the second row, means flip.
        EXPECT_EQ(flip, std::string(c.param).find("(0 ") == std::string::npos) << c.param;
      }
    }
  }
}

TEST(m3dPlaneParams, SetWritesTheItemsAndReadsBack) {
  // The plane starts with a list of four numbers that does not read as a rotation, so set has to
  // replace the old items rather than append to them or patch some of them.
  const metaObjectC rotated = parseTree("PLANE( TYP(ROT_TO_PLANE) PARAM(1 2 3 4) )");
  const m3dRotPlaneC plane(rotated.getThis(), false);
  // The same plane is used for the three axes, so from the second round on, set also has to
  // replace a list that it wrote itself.
  for (int32_t axis = 0; axis < 3; ++axis) {
    plane.getParam().set(45.0, str("Plane XY"), axis);
    double angle = 0;
    mzComStringC reference;
    // Starting at -1 keeps a read that leaves the axis alone from passing as axis 0.
    int32_t read = -1;
    ASSERT_TRUE(plane.getParams(angle, reference, read));
    EXPECT_EQ(angle, 45.0);
    EXPECT_EQ(text(reference), "Plane XY");
    EXPECT_EQ(read, axis);
  }
  // An axis outside 0 to 2 writes a token that reads as failure.
  plane.getParam().set(45.0, str("Plane XY"), 3);
  double angle = 0;
  mzComStringC reference;
  int32_t axis = 0;
  EXPECT_FALSE(plane.getParams(angle, reference, axis));
  // The list still has its three items, so the failed read above comes from the axis token and not
  // from the length of the list.
  EXPECT_EQ(plane.getParam().countItems(), 3);

  const metaObjectC offset = parseTree("PLANE( TYP(XY) )");
  const m3dOffsetPlaneC offsetPlane(offset.getThis(), false);
  // Setting the parameters also changes the kind from XY to OFF_TO_PLANE and creates the missing
  // list. It writes no frame: the expected tree has no MAT, so a caller that needs the frame to
  // match the new offset must set it separately.
  offsetPlane.setParams(true, 1.5, str("Plane ZX"));
  EXPECT_TRUE(sameTree(offset.getThis(),
                       parseTree("PLANE( TYP(OFF_TO_PLANE) PARAM(1 1.5 \"Plane ZX\") )").getThis()));
  // On a view without a node there is nothing to compare afterwards; the call just has to return.
  m3dOffsetPlaneParamC().set(true, 1.0, str("x"));
}

}  // namespace
