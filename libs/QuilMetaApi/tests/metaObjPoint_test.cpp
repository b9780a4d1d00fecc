// Value lists, point and matrix views and the keyed point lists, over fixture elements.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "QuilMetaApi/mdoc/mDocClassifyList.h"
#include "QuilMetaApi/metaObjListVal.h"
#include "QuilMetaApi/metaObjPointList.h"
#include "metaTestSupport.h"

namespace {

using stateE = metaObjectVirtualDataBaseC::attrStateE;
const stateE found = stateE::attrFound;
const stateE missing = stateE::attrNotFound;

// The static local loads points.psx on the first call, and every later call answers the same
// object. Two tests below change the input of SET_POINTS and both expect the same result, so they
// rely on input() handing out an unchanged element each time.
const metaFixtureC& fixture() {
  static const metaFixtureC f("points.psx");
  return f;
}

// A 3x3 matrix that moves a 2D point: the offsets sit at flat indices 6 and 7, the first two
// entries of the last group of three, and the rest stays identity. With x = 10 and y = 20, m[6] is
// 10 and m[7] is 20.
matrixC3x3<double> moveBy(double x, double y) {
  matrixC3x3<double> m = matrixC3x3<double>::identity();
  m[6] = x;
  m[7] = y;
  return m;
}
matrixC4x4<double> moveBy(double x, double y, double z) {
  matrixC4x4<double> m = matrixC4x4<double>::identity();
  m.setTranslation({x, y, z});
  return m;
}

}  // namespace

// Each row reads one fixture element through the view for its dims. The count has to match
// exactly: POINT2 read as 3D and POINT3 read as 2D are both missing, as are MAT15 and MAT17 read
// as a 4x4 matrix.
TEST(metaObjPointC, GetReadsExactlyTheValuesOfItsShape) {
  struct caseS {
    const char* name;
    int dims;  // 2, 3 or 16
    stateE state;
    // The first component of the answer, checked for missing rows too: a missing point starts with
    // 0, but a missing matrix is the identity and starts with 1.
    double first;
  };
  const caseS cases[] = {
      {"POINT2", 2, found, 1.5},     {"POINT2", 3, missing, 0},      {"POINT3", 2, missing, 0},
      {"POINT3", 3, found, 1},       {"POINT_EMPTY", 2, missing, 0}, {"POINT_EMPTY", 3, missing, 0},
      {"POINT_STRING", 2, found, 0}, {"MAT16", 16, found, 1},        {"MAT15", 16, missing, 1},
      {"MAT17", 16, missing, 1},     {"MAT16", 3, missing, 0},
  };
  for (const caseS& c : cases) {
    const metaObjectC in = fixture().input(c.name);
    // The state starts as the opposite of the expected one, so a get that never writes it fails
    // the row. Likewise -99 is the expected first value of no row.
    stateE state = c.state == found ? missing : found;
    double first = -99;
    if (c.dims == 2) {
      const vectorC2d<double> p = metaObjPoint2dC(in.getThis(), false).get(state);
      first = p.x;
      if (state == missing) {
        EXPECT_EQ(p, vectorC2d<double>(0, 0)) << c.name;
      }
    } else if (c.dims == 3) {
      const vectorC3d<double> p = metaObjPoint3dC(in.getThis(), false).get(state);
      first = p.x;
      if (state == missing) {
        EXPECT_EQ(p, vectorC3d<double>()) << c.name;
      }
    } else {
      const matrixC4x4<double> m = metaObjMatrix4x4C(in.getThis(), false).get(state);
      first = m[0];
      if (state == missing) {
        // A missing matrix has to be the identity in all 16 entries, not just in the one compared
        // after the branches.
        for (int k = 0; k < 16; ++k) EXPECT_EQ(m[k], matrixC4x4<double>::identity()[k]) << c.name;
      } else {
        // MAT16 has 1 at index 0 just like the identity, so m[13] is the entry that tells a matrix
        // really read from the default.
        EXPECT_EQ(m[13], 20) << c.name;
      }
    }
    EXPECT_EQ(state, c.state) << c.name << " as " << c.dims;
    EXPECT_EQ(first, c.first) << c.name << " as " << c.dims;
    // Reading leaves the element as it was.
    EXPECT_TRUE(sameTree(in.getThis(), fixture().part(c.name, "IN"))) << c.name;
  }
}

// A default-constructed view has no node. The state is set to found before both reads, so the
// missing state afterwards must come from get itself.
TEST(metaObjPointC, AViewWithoutNodeReadsAsMissingAndIgnoresWrites) {
  stateE state = found;
  EXPECT_EQ(metaObjPoint2dC().get(state), vectorC2d<double>());
  EXPECT_EQ(state, missing);
  state = found;
  // Index 5 is the second diagonal entry of a 4x4 matrix (1 * 4 + 1), so the value 1 shows the
  // identity default.
  EXPECT_EQ(metaObjMatrix4x4C().get(state)[5], 1);
  EXPECT_EQ(state, missing);
  EXPECT_TRUE(metaObjListValContainerT<double>().getItems().isEmpty());
  const double v[2] = {1, 2};
  // These two writes have no expectation of their own; the test only needs them to return without
  // a node to write to.
  metaObjPoint2dC().setValues(v, 2);
  metaObjPoint2dC().scale(2);
  EXPECT_EQ(metaObjListPoint2dContainerC().getPoints().count(), 0u);
}

TEST(metaObjListValContainerT, GetItemsReadsEveryChildAndIntegersTruncate) {
  const metaObjectC in = fixture().input("POINT_STRING");
  const vectorC<double> values = metaObjListValContainerT<double>(in.getThis(), false).getItems();
  ASSERT_EQ(values.count(), 2u);
  // count() is the number of values read, here 2, while getSize() answers 16 for the same list, so
  // a loop over the values has to stop at count().
  EXPECT_EQ(values.getSize(), 16u);
  EXPECT_EQ(values[0], 0.0);  // a string is no number
  EXPECT_EQ(values[1], 2.0);
  const metaObjectC point = fixture().input("POINT2");
  // The same element that reads 1.5 as its first double gives 1 here: the fraction is dropped, not
  // rounded to 2.
  const vectorC<int32_t> ints = metaObjListValContainerT<int32_t>(point.getThis(), false).getItems();
  ASSERT_EQ(ints.count(), 2u);
  EXPECT_EQ(ints[0], 1);
  EXPECT_EQ(ints[1], -2);
}

// Each row changes its own input element, and the whole tree is then compared with the expected
// part of the same name, so a stray change beside the intended one also fails. The views are
// temporaries made on getThis(); their edits land in the node and are still visible through the
// element once the view is gone.
TEST(metaObjListValContainerT, WritesAndScalesInPlace) {
  const std::function<void(const metaObjectC&)> none;
  const struct {
    const char* name;
    std::function<void(const metaObjectC&)> change;
  } cases[] = {
      {"SET_IN_PLACE",
       [](const metaObjectC& e) {
         metaObjPoint2dC(e.getThis(), false).set({3, 4});
       }},
      {"SET_REPLACES",
       [](const metaObjectC& e) {
         metaObjPoint2dC(e.getThis(), false).set({3, 4});
       }},
      {"SET_ON_EMPTY",
       [](const metaObjectC& e) {
         metaObjPoint2dC(e.getThis(), false).set({3, 4});
       }},
      {"SET_3D",
       [](const metaObjectC& e) {
         metaObjPoint3dC(e.getThis(), false).set({1, 2, 3});
       }},
      {"SCALE_LIST", [](const metaObjectC& e) { metaObjPoint2dC(e.getThis(), false).scale(2); }},
      {"SCALE_KEEPS_OTHERS", [](const metaObjectC& e) { metaObjPoint2dC(e.getThis(), false).scale(2); }},
      {"SCALE_TRANSLATION",
       [](const metaObjectC& e) { mObjMatrix4x4C(e.getThis(), false).scaleTranslation(10); }},
      {"SCALE_TRANSLATION_SHORT",
       [](const metaObjectC& e) { mObjMatrix4x4C(e.getThis(), false).scaleTranslation(10); }},
      {"TRANSF2D",
       [](const metaObjectC& e) { metaObjListPoint2dContainerC(e.getThis(), false).transf(moveBy(10, 20)); }},
      {"SCALE2D", [](const metaObjectC& e) { metaObjListPoint2dContainerC(e.getThis(), false).scale(2); }},
      {"ADD_POINT",
       [](const metaObjectC& e) {
         metaObjListPoint2dContainerC(e.getThis(), false).addPoint({1, 2});
       }},
      {"POINT_OBJ_APPENDS",
       [](const metaObjectC& e) {
         // Asking for a point object can change the tree, which is why this getter stands among
         // the writes: index 2 must answer a valid object, and the expected tree shows what the
         // call left behind.
         EXPECT_TRUE(metaObjListPoint2dContainerC(e.getThis(), false).getPointObj(2).isValidObj());
       }},
      {"TRANSF3D",
       [](const metaObjectC& e) {
         metaObjListPoint3dContainerC(e.getThis(), false).transf(moveBy(10, 20, 30));
       }},
      {"SCALE3D", [](const metaObjectC& e) { metaObjListPoint3dContainerC(e.getThis(), false).scale(2); }},
      {"SET_POINTS",
       [](const metaObjectC& e) {
         pageMemC<vectorC3d<double>> points;
         // The extra parentheses are needed because the preprocessor splits macro arguments at
         // commas inside braces; without them EXPECT_TRUE would receive three arguments.
         EXPECT_TRUE((points.add({1, 2, 3})));
         EXPECT_TRUE((points.add({4, 5, 6})));
         const metaObjListPoint3dContainerC list(e.getThis(), false);
         // setPoints answers the list it was called on, not a copy, so the addresses are compared.
         EXPECT_EQ(&list.setPoints(points), &list);
       }},
      {"SET_NO_POINTS",
       [](const metaObjectC& e) {
         const metaObjListPoint3dContainerC list(e.getThis(), false);
         const vectorC3d<double> one(1, 2, 3);
         // Four ways of giving no usable points: an empty list, a count of 0, a negative count and
         // a null array with a count of 1. They run on one element, and the tree is compared once
         // after the last.
         list.setPoints(pageMemC<vectorC3d<double>>());
         list.setPoints(&one, 0);
         list.setPoints(&one, -1);
         list.setPoints(nullptr, 1);
       }},
  };
  for (const auto& c : cases) {
    const metaObjectC element = fixture().input(c.name);
    c.change(element);
    EXPECT_TRUE(sameTree(element.getThis(), fixture().expected(c.name))) << c.name;
  }
}

// The pointer-and-count form has to build the same tree as the pageMemC form in the table above,
// so it shares that row's fixture.
TEST(metaObjListPoint3dContainerC, SetPointsArrayFormAppendsInOrder) {
  const metaObjectC element = fixture().input("SET_POINTS");
  const vectorC3d<double> points[] = {{1, 2, 3}, {4, 5, 6}};
  metaObjListPoint3dContainerC(element.getThis(), false).setPoints(points, 2);
  EXPECT_TRUE(sameTree(element.getThis(), fixture().expected("SET_POINTS")));
}

// The two ways of reading the list number its entries differently. getPoints gives one entry for
// each of the three children, whatever their key, while countItems and getItem see only two. So
// points[2] and getItem(1) are the same point (3, 4), and an index from one must not be used with
// the other.
TEST(metaObjListPoint2dContainerC, GetPointsReadsEveryChildWhileCountItemsCountsPointEntries) {
  const struct {
    const char* name;
    // What getPoints makes of the middle child, which countItems leaves out: (0, 0) in one list,
    // (5, 6) in the other.
    vectorC2d<double> middle;
  } cases[] = {{"LIST2D", {0, 0}}, {"LIST2D_FOO_POINT", {5, 6}}};
  for (const auto& c : cases) {
    const metaObjectC element = fixture().input(c.name);
    const metaObjListPoint2dContainerC list(element.getThis(), false);
    const pageMemC<vectorC2d<double>> points = list.getPoints();
    ASSERT_EQ(points.count(), 3u) << c.name;
    EXPECT_EQ(points[0], vectorC2d<double>(1, 2));
    EXPECT_EQ(points[1], c.middle) << c.name;
    EXPECT_EQ(points[2], vectorC2d<double>(3, 4));
    EXPECT_EQ(list.countItems(), 2);
    // ATTRVALUEREF is passed where the found state is written; this test compares only the value.
    EXPECT_EQ(list.getItem(1).get(metaObjectVirtualDataBaseC::ATTRVALUEREF), vectorC2d<double>(3, 4));
    EXPECT_EQ(list.getLastItem().get(metaObjectVirtualDataBaseC::ATTRVALUEREF), vectorC2d<double>(3, 4));
    EXPECT_FALSE(list.getItem(2).isValidObj());
  }
}

// Unlike the 2D list, getPoints here skips children of another key. The child at index 1 is not a
// POINT3D, as the next test shows, so points[1] comes from a later child. A POINT3D with the wrong
// number of values still keeps its place as a default point, which leaves count and countItems
// both at 3.
TEST(metaObjListPoint3dContainerC, GetPointsTakesOnlyPoint3dChildren) {
  const metaObjectC element = fixture().input("LIST3D");
  const mObjPoints3dC list(element.getThis(), false);
  const pageMemC<vectorC3d<double>> points = list.getPoints();
  ASSERT_EQ(points.count(), 3u);
  EXPECT_EQ(points[0], vectorC3d<double>(1, 2, 3));
  EXPECT_EQ(points[1], vectorC3d<double>());  // two numbers read as missing
  EXPECT_EQ(points[2], vectorC3d<double>(6, 7, 8));
  EXPECT_EQ(list.countItems(), 3);
  EXPECT_TRUE(list.getItem(0).isValidClass());
  EXPECT_EQ(mObjPoints3dC::getClassKey().toThirdForm(), "POINTS3D");
}

TEST(mObjPoint3dC, IsValidClassAnswersForKeyNodesNamedPoint3d) {
  const metaObjectC element = fixture().input("LIST3D");
  metaTreePtrT first = element.getAttrAt(0);
  metaTreePtrT bar = element.getAttrAt(1);
  // The first child of a point is one of its values and not a key node, so the class check must
  // answer false for it.
  metaTreePtrT number = metaops::firstChild(first);
  EXPECT_TRUE(mObjPoint3dC::isValidClass(first));
  EXPECT_FALSE(mObjPoint3dC::isValidClass(bar));
  EXPECT_FALSE(mObjPoint3dC::isValidClass(number));
  EXPECT_FALSE(mObjPoint3dC::isValidClass(nullptr));
  EXPECT_FALSE(mObjPoint3dC().isValidClass());
  // The key comparison is case-sensitive: a key node named point3d is not a POINT3D.
  const metaObjectC lower = metaObjectC::create("point3d", true);
  EXPECT_FALSE(mObjPoint3dC::isValidClass(lower.getThis()));
}

TEST(metaObjKeyContainerTemplateC, ClassificationListsAndElementKeys) {
  const struct {
    mzComStringC key;
    const char* text;
  } keys[] = {
      {mObjPoint2dC::getClassKey(), "POINT"},
      {mObjPoint3dC::getClassKey(), "POINT3D"},
      {mObjVec3dC::getClassKey(), "VEC3D"},
      {mObjMatrix4x4C::getClassKey(), "MAT"},
      {mDocClassifyVarListC::getClassKey(), "DOCCLASSIFYVARLIST"},
      {mDocClassifyIdListC::getClassKey(), "DOCCLASSIFYIDLIST"},
  };
  for (const auto& k : keys) EXPECT_EQ(k.key.toThirdForm(), k.text);
  const metaObjectC vars = metaObjectC::create(mDocClassifyVarListC::getClassKey(), true);
  const mDocClassifyVarListC list(vars.getThis(), false);
  (void)list.addItem();
  (void)vars.addAttr("OTHER");
  (void)list.addItem();
  // The OTHER child added between the two items is not counted, so the answer is 2 although three
  // children were added.
  EXPECT_EQ(list.countItems(), 2);
  EXPECT_EQ(keyOf(list.getLastItem().getThis()), "DOCCLASSIFYVARINFO");
  const metaObjectC ids = metaObjectC::create(mDocClassifyIdListC::getClassKey(), true);
  EXPECT_EQ(keyOf(mDocClassifyIdListC(ids.getThis(), false).addItem().getThis()), "DOCCLASSIFYIDINFO");
}
