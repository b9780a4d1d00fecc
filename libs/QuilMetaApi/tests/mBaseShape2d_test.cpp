// The generic shape view: delegation to the class registered for the element name, the fallbacks,
// and the prototype's node restored after every delegated call.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "QuilMetaApi/mbase/mBaseArc2d.h"
#include "QuilMetaApi/mbase/mBaseCircle2d.h"
#include "QuilMetaApi/mbase/mBaseEllipse2d.h"
#include "QuilMetaApi/mbase/mBaseIntCrv2d.h"
#include "QuilMetaApi/mbase/mBaseLine2d.h"
#include "QuilMetaApi/mbase/mBasePoint2d.h"
#include "QuilMetaApi/metaClassRegistry.h"
#include "metaTestSupport.h"

namespace {

using vec2 = vectorC2d<double>;

// The static local is built on the first call and then shared by the tests below, so a change made
// to its own trees would be seen by whichever test runs next.
const metaFixtureC& fixture() {
  static const metaFixtureC f("shapes.psx");
  return f;
}

// A shape class whose length throws, registered under "THROWS"; and one under "NESTS" whose
// length asks the length of a "THROWS" element and of a "LINE" while it is pointed at its node.
class throwingShapeC : public mBaseShape2dC {
 public:
  double getLength() const override {
    // The node is recorded before the throw, because nothing after it runs. A test can then tell
    // that the override was reached on the element's node and not replaced by the zero fallback.
    seen = getThis();
    throw std::runtime_error("length failed");
  }
  // Mutable because getLength is const and still has to leave its observation behind.
  mutable metaTreePtrT seen = nullptr;
};

class nestingShapeC : public mBaseShape2dC {
 public:
  double getLength() const override {
    // The node is read on both sides of the nested call. Equal values show that delegating to
    // another prototype did not move this one. If the nested call throws, seenAfter and the return
    // are skipped and only the caller's restoring is left to check.
    seenBefore = getThis();
    double line = mBaseShape2dC(inner.getThis(), false).getLength();
    seenAfter = getThis();
    return line + 1;
  }
  // The element the nested call is asked about. The test sets it before the call and must empty it
  // afterwards, as the prototype outlives the test's trees.
  metaObjectC inner;
  mutable metaTreePtrT seenBefore = nullptr;
  mutable metaTreePtrT seenAfter = nullptr;
};

throwingShapeC& thrower() {
  static throwingShapeC p;
  // The comma expression turns a void call into an initializer, so registration happens once, on
  // the first call of this function. The registry is given the address of p, which is why p is
  // static too. Until some test has called this, "THROWS" has no class.
  static const bool registered = (registerPrototype(metaRegistry2dShapes, "THROWS", &p, 3), true);
  (void)registered;
  return p;
}
nestingShapeC& nester() {
  static nestingShapeC p;
  static const bool registered = (registerPrototype(metaRegistry2dShapes, "NESTS", &p, 3), true);
  (void)registered;
  return p;
}

// The prototype is a C, and C's element name is name.
template <class C>
bool isClass(mBaseShape2dC* prototype, const char* name) {
  // The cast alone would also accept a class derived from C. The second half checks the table row
  // itself: that the key of C spells the name the row gives.
  return dynamic_cast<C*>(prototype) != nullptr && C::getClassKey().toThirdForm() == name;
}

bool samePoints(const shapePointsT& points, std::initializer_list<vec2> expected) {
  // Comparing the counts first keeps the index k inside points during the loop. The order of the
  // points matters as well, since they are compared pairwise.
  if (points.count() != expected.size()) return false;
  uint32_t k = 0;
  for (const vec2& e : expected) {
    if (!points[k++].isEqual(e, 1e-12)) return false;
  }
  return true;
}

}  // namespace

TEST(mBaseShape2dC, RegistersTheBaseShapeClassesUnderTheirElementNames) {
  const struct {
    const char* name;
    // Each row carries its own instantiation of isClass, so one loop can check a different class
    // per name.
    bool (*is)(mBaseShape2dC*, const char*);
  } cases[] = {
      {"CIRCLE", isClass<mBaseCircle2dC>},   {"LINE", isClass<mBaseLine2dC>},
      {"ARC", isClass<mBaseArc2dC>},         {"ICRV2D", isClass<mBaseIntCrv2dC>},
      {"ELLIPSE", isClass<mBaseEllipse2dC>}, {"ELLIPSEARC", isClass<mBaseEllipseArc2dC>},
      {"SPOINT", isClass<mBasePoint2dC>},
  };
  for (const auto& c : cases) {
    mBaseShape2dC* prototype = mBaseShape2dC::findPrototype(c.name);
    // ASSERT ends the test here, as the lines below dereference the prototype.
    ASSERT_NE(prototype, nullptr) << c.name;
    EXPECT_TRUE(c.is(prototype, c.name)) << c.name;
    EXPECT_FALSE(prototype->isValidObj()) << c.name;
  }
  // The lookup is case sensitive: "LINE" is found above, "line" is not.
  EXPECT_EQ(mBaseShape2dC::findPrototype("line"), nullptr);
  EXPECT_EQ(mBaseShape2dC::findPrototype(""), nullptr);
  // Another class of the same level does not replace the line.
  static mBaseLine2dC sameLevel;
  // The offered objects are static because the registry gets their addresses and may outlive this
  // test.
  registerPrototype(metaRegistry2dShapes, "LINE", &sameLevel, 3);
  EXPECT_NE(mBaseShape2dC::findPrototype("LINE"), &sameLevel);
  static mBaseEllipse2dC sameEllipse;
  // The same rule is tried at level 4, where the line used 3. The entry that was there first has
  // to stay.
  registerPrototype(metaRegistry2dShapes, "ELLIPSE", &sameEllipse, 4);
  EXPECT_NE(mBaseShape2dC::findPrototype("ELLIPSE"), &sameEllipse);
}

TEST(mBaseShape2dC, AGenericViewAnswersThroughTheRegisteredClass) {
  const metaObjectC line = fixture().input("LINE34");
  const mBaseShape2dC shape(line.getThis(), false);
  // The line runs from (0, 0) to (3, 4), so its length is the root of 9 + 16, which is 5.
  EXPECT_DOUBLE_EQ(shape.getLength(), 5);
  vec2 lo;
  vec2 hi;
  EXPECT_EQ(shape.getExtent(lo, hi), 1);
  EXPECT_EQ(lo, vec2(0, 0));
  EXPECT_EQ(hi, vec2(3, 4));
  shapePointsT points;
  EXPECT_EQ(shape.getPoints(points, 0), 2);
  EXPECT_TRUE(samePoints(points, {{0, 0}, {3, 4}}));
  vec2 start;
  vec2 end;
  // reverse is callable on a const view but changes the element underneath. It has to come after
  // the checks that expect (0, 0) first; from here on the start is (3, 4).
  EXPECT_EQ(shape.reverse(), 1);
  EXPECT_EQ(shape.getEndPoints(start, end), 1);
  EXPECT_EQ(start, vec2(3, 4));
  EXPECT_EQ(end, vec2(0, 0));
  // The prototype is back on no node.
  EXPECT_FALSE(mBaseShape2dC::findPrototype("LINE")->isValidObj());
}

TEST(mBaseShape2dC, AnUnknownElementTakesTheFallbacks) {
  const metaObjectC foo = fixture().input("UNKNOWN");
  const metaObjectC target = metaObjectC::create("TARGET", true);
  // An element name without a class and a view on no node at all must give the same answers.
  for (metaTreePtrT node : {foo.getThis(), metaTreePtrT{nullptr}}) {
    const mBaseShape2dC shape(node, false);
    EXPECT_EQ(shape.getLength(), 0.0);
    matrixC3x3<double> m = matrixC3x3<double>::identity();
    // One changed entry makes the matrix differ from the identity, so the 0 below is the answer to
    // a transformation that would have an effect.
    m[6] = 1;
    EXPECT_EQ(shape.transf(m), 0);
    // scale is the exception among these fallbacks: it answers 1 although the tree stays as it
    // was, which the comparison after the loop confirms.
    EXPECT_EQ(shape.scale(2), 1);
    shapePointsT points;
    // The point already in the list shows that a failing getPoints neither clears the list nor
    // adds to it.
    EXPECT_TRUE((points.add({7, 7})));
    EXPECT_EQ(shape.getPoints(points, 0), 0);
    EXPECT_TRUE(samePoints(points, {{7, 7}}));
    // The value (9, 9) marks the outputs as untouched. Both calls below get the same variables, so
    // lo still holding it shows that neither wrote there.
    vec2 lo(9, 9);
    vec2 hi(9, 9);
    EXPECT_EQ(shape.getExtent(lo, hi), 0);
    EXPECT_EQ(shape.getEndPoints(lo, hi), 0);
    EXPECT_EQ(lo, vec2(9, 9));
    EXPECT_EQ(shape.setEndPoints({1, 1}, {2, 2}), 0);
    EXPECT_EQ(shape.reverse(), 0);
    EXPECT_EQ(shape.collectInto(0, 1, target), 0);
  }
  EXPECT_TRUE(sameTree(foo.getThis(), fixture().part("UNKNOWN", "IN")));
  EXPECT_EQ(target.getAttrCount(), 0);
}

TEST(mBaseShape2dC, ShapesWithoutTheirOwnLengthAnswerZero) {
  for (const char* name : {"ELLIPSE", "ELLIPSEARC", "ICRV2D"}) {
    const metaObjectC element = fixture().input(name);
    // These names do have registered classes, so a length of 0 does not tell a caller that the
    // element is unknown.
    EXPECT_EQ(mBaseShape2dC(element.getThis(), false).getLength(), 0.0) << name;
  }
}

TEST(mBaseShape2dC, EndPointsOfClosedShapesAndPoints) {
  const metaObjectC circle = fixture().input("CIRCLE");
  vec2 start;
  vec2 end;
  // A closed shape reports success with one point for both ends, here (3.5, 3).
  EXPECT_EQ(mBaseShape2dC(circle.getThis(), false).getEndPoints(start, end), 1);
  EXPECT_TRUE(start.isEqual({3.5, 3}, 1e-12));
  EXPECT_TRUE(end.isEqual({3.5, 3}, 1e-12));
  const metaObjectC point = fixture().input("SPOINT");
  EXPECT_EQ(mBaseShape2dC(point.getThis(), false).getEndPoints(start, end), 1);
  EXPECT_EQ(start, vec2(4, 5));
  EXPECT_EQ(end, vec2(4, 5));
  for (const char* name : {"CIRCLE", "ELLIPSE", "ELLIPSEARC", "SPOINT"}) {
    const metaObjectC element = fixture().input(name);
    const mBaseShape2dC shape(element.getThis(), false);
    // Reading the end points works for these shapes, but setting or reversing them is refused with
    // 0 and must leave the element unchanged.
    EXPECT_EQ(shape.setEndPoints({1, 1}, {2, 2}), 0) << name;
    EXPECT_EQ(shape.reverse(), 0) << name;
    EXPECT_TRUE(sameTree(element.getThis(), fixture().part(name, "IN"))) << name;
  }
}

TEST(mBaseShape2dC, ThePrototypeGetsItsNodeBackWhenTheDelegatedCallThrows) {
  throwingShapeC& prototype = thrower();
  const metaObjectC own = metaObjectC::create("OWN", true);
  // Putting the prototype on a node of its own first separates restoring the previous node from
  // merely resetting to none. The second round below covers the start from no node.
  prototype.ovrThis(own.getThis(), false);
  const metaObjectC element = fixture().input("THROWS");
  EXPECT_THROW((void)mBaseShape2dC(element.getThis(), false).getLength(), std::runtime_error);
  EXPECT_EQ(prototype.seen, element.getThis());
  EXPECT_EQ(prototype.getThis(), own.getThis());
  // This also takes the static prototype off a node that goes away with the test.
  prototype.ovrThis(nullptr, false);
  EXPECT_THROW((void)mBaseShape2dC(element.getThis(), false).getLength(), std::runtime_error);
  EXPECT_FALSE(prototype.isValidObj());
}

TEST(mBaseShape2dC, NestedDelegationRestoresEachPrototype) {
  nestingShapeC& prototype = nester();
  const metaObjectC line = fixture().input("LINE34");
  prototype.inner = metaObjectC(line.getThis(), false);
  const metaObjectC element = fixture().input("NESTS");
  // The nested line answers 5 and the class adds 1, which gives 6.
  EXPECT_DOUBLE_EQ(mBaseShape2dC(element.getThis(), false).getLength(), 6);
  EXPECT_EQ(prototype.seenBefore, element.getThis());
  EXPECT_EQ(prototype.seenAfter, element.getThis());
  EXPECT_FALSE(prototype.isValidObj());
  // A nested call that throws leaves both prototypes as they were.
  const metaObjectC throwing = fixture().input("THROWS");
  prototype.inner = metaObjectC(throwing.getThis(), false);
  // Called for its registration, so that "THROWS" has its class even when this test runs alone.
  thrower();
  EXPECT_THROW((void)mBaseShape2dC(element.getThis(), false).getLength(), std::runtime_error);
  EXPECT_FALSE(prototype.isValidObj());
  EXPECT_FALSE(thrower().isValidObj());
  // The static prototype must not keep pointing at an element that is released when the test ends.
  prototype.inner = metaObjectC();
}
