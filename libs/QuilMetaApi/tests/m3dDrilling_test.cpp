// Drilling features: the elements and their keys, inversion, scale and transform against the
// expected trees (typed and dispatched), unit vectors under rotations and zero vectors under any
// matrix, the thread annotation of the history, and the resolution into sketch and body, also of
// histories that cannot be built.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dDrilling.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "m3dLogSupport.h"
#include "m3dTestSupport.h"
#include "metaTestSupport.h"

namespace {

using matrix4 = matrixC4x4<double>;
using vec3 = vectorC3d<double>;
using stateE = metaObjectVirtualDataBaseC::attrStateE;

// Exercises a drilling as a view on a tree node, through its typed methods and through generic
// views that have to find the drilling's own behaviour from the node. Tests on a whole part build
// a new one for each case, change the drilling in place and compare the node or the whole part
// with an expected tree. The others parse a small tree written in the test, where missing or odd
// elements are easier to see. Comparing trees also catches elements that a call adds or leaves
// behind.
const metaFixtureC& fixture() {
  static const metaFixtureC f("samples/m3d", "drillings.psx");
  return f;
}

// Gives a case a part of its own, with the tree and the items coming from the base. The operations
// under test write into the tree, so sharing one part would let one case change the start of the
// next.
struct partS : m3dFixturePartS {
  partS() : m3dFixturePartS(fixture(), "DRILLINGS") {}
  // Wraps the node of the named item instead of copying it, so whatever is called on the result
  // changes this part's tree. "D1" is the drilling that the fixture's expected trees are about.
  m3dFeatDrillingC drilling(const char* name = "D1") const {
    return m3dFeatDrillingC(item(name).getThis(), false);
  }
};

matrix4 withMatrix(const char* name) { return fixtureMatrix(fixture(), name); }

// False as soon as one component is NaN or infinite, which is what a division by zero inside a
// transform would leave behind.
bool isFinite(const vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Elements ---------------------------------------------------------------------------------------

TEST(m3dFeatDrillingC, EachValueHasItsOwnKeyAndReadsAsZeroWhenMissing) {
  using getT = double (m3dFeatDrillingC::*)(stateE&) const;
  using setT = void (m3dFeatDrillingC::*)(double) const;
  // Ties a key to the getter and setter that belong to it. Member pointers let one loop run the
  // same checks over the whole table, so a new value needs just one more row.
  struct caseS {
    const char* key;
    getT get;
    setT set;
  };
  const caseS cases[] = {
      {"DIAMETER", &m3dFeatDrillingC::getDiameter, &m3dFeatDrillingC::setDiameter},
      {"DEPTH", &m3dFeatDrillingC::getDepth, &m3dFeatDrillingC::setDepth},
      {"COUNTERBOREDIAMETER", &m3dFeatDrillingC::getCounterboreDiameter,
       &m3dFeatDrillingC::setCounterboreDiameter},
      {"COUNTERBOREDEPTH", &m3dFeatDrillingC::getCounterboreDepth, &m3dFeatDrillingC::setCounterboreDepth},
      {"COUNTERSINKDEPTH", &m3dFeatDrillingC::getCountersinkDepth, &m3dFeatDrillingC::setCountersinkDepth},
      {"COUNTERSINKANGLE", &m3dFeatDrillingC::getCountersinkAngle, &m3dFeatDrillingC::setCountersinkAngle},
      {"ENDCOUNTERBOREDIAMETER", &m3dFeatDrillingC::getEndCounterboreDiameter,
       &m3dFeatDrillingC::setEndCounterboreDiameter},
      {"ENDCOUNTERBOREDEPTH", &m3dFeatDrillingC::getEndCounterboreDepth,
       &m3dFeatDrillingC::setEndCounterboreDepth},
      {"ENDCOUNTERSINKDEPTH", &m3dFeatDrillingC::getEndCountersinkDepth,
       &m3dFeatDrillingC::setEndCountersinkDepth},
      {"ENDCOUNTERSINKANGLE", &m3dFeatDrillingC::getEndCountersinkAngle,
       &m3dFeatDrillingC::setEndCountersinkAngle},
  };
  const metaObjectC tree = parseTree("DRILLING( NAME(\"D\") )");
  const m3dFeatDrillingC drilling(tree.getThis(), false);
  // Steps of 1 give each row a value of its own: "DIAMETER" gets 1.5, "DEPTH" 2.5, and the tenth
  // row, "ENDCOUNTERSINKANGLE", 10.5.
  double value = 1.5;
  for (const caseS& c : cases) {
    // Set to the opposite of what is expected, so a getter that leaves the state alone fails.
    stateE state = stateE::attrFound;
    EXPECT_EQ((drilling.*c.get)(state), 0.0) << c.key;
    EXPECT_EQ(state, stateE::attrNotFound) << c.key;
    // The getter is const but still adds the key to the tree. After a read, the presence of the
    // key no longer tells whether a value was ever set.
    EXPECT_TRUE(drilling.hasAttr(mzComStringC(c.key))) << c.key << " is created by reading";
    (drilling.*c.set)(value);
    // Reads the element by its key, past the getter. A getter and setter that shared the same
    // wrong key would agree with each other and pass the next check alone.
    EXPECT_EQ(metaObjDoubleC(drilling.findAttr(mzComStringC(c.key)), false).get(state), value) << c.key;
    EXPECT_EQ((drilling.*c.get)(state), value) << c.key;
    EXPECT_EQ(state, stateE::attrFound) << c.key;
    value += 1;
  }
  // Every value went to an element of its own.
  value = 1.5;
  // Runs after the last setter on purpose: if two rows shared an element, the earlier one would
  // now read the value of the later one.
  for (const caseS& c : cases) {
    EXPECT_EQ((drilling.*c.get)(metaObjectVirtualDataBaseC::ATTRVALUEREF), value) << c.key;
    value += 1;
  }

  stateE state = stateE::attrFound;
  EXPECT_EQ(drilling.getInverted(state), 0);
  EXPECT_EQ(state, stateE::attrNotFound);
  drilling.setInverted(1);
  EXPECT_EQ(metaObjIntC(drilling.findAttr(mzComStringC("INVERTED")), false).get(state), 1);

  // The points read (0, 0, 0) unless they hold three numbers, and are written as three.
  EXPECT_EQ(drilling.getStartPoint(), vec3());
  drilling.setStartPoint(vec3(1, 2, 3));
  drilling.setDirection(vec3(0, 0, 1));
  drilling.setOrientation(vec3(1, 0, 0));
  EXPECT_EQ(mObjPoint3dC(drilling.findAttr(mzComStringC("STARTPOINT")), false).get(state), vec3(1, 2, 3));
  EXPECT_EQ(mObjPoint3dC(drilling.findAttr(mzComStringC("DIRECTION")), false).get(state), vec3(0, 0, 1));
  EXPECT_EQ(mObjPoint3dC(drilling.findAttr(mzComStringC("ORIENTATION")), false).get(state), vec3(1, 0, 0));
  const double two[2] = {1, 2};
  // Two numbers do not make a point, so the start reads (0, 0, 0) and not (1, 2, 0).
  drilling.getStartPointObj().setValues(two, 2);
  EXPECT_EQ(drilling.getStartPoint(), vec3());

  // The order matters here: hasHistory looks without creating, while getHistory adds the missing
  // element. With getHistory called first, this check would fail.
  EXPECT_FALSE(drilling.hasHistory());
  EXPECT_TRUE(m3dFeatDrillingHistoryC::isValidClass(drilling.getHistory()));
  EXPECT_TRUE(drilling.hasHistory());
  EXPECT_TRUE(m3dFeatDrillingC::isValidClass(drilling));
}

// Inversion, scale and transform -----------------------------------------------------------------

TEST(m3dFeatDrillingC, InvertTurnsTheDrillingEndForEndAndTwiceRestoresEveryValue) {
  const partS p;
  const m3dFeatDrillingC drilling = p.drilling();
  // Taken before the first inversion, because invert writes into the very node that the drilling
  // views.
  const metaObjectC before = copyTree(drilling.getThis());
  drilling.invert();
  EXPECT_TRUE(sameTree(drilling.getThis(), fixture().expected("INVERTED")));
  drilling.invert();
  EXPECT_TRUE(sameTree(drilling.getThis(), before.getThis()));

  // A drilling without "INVERTED" counts as not inverted.
  const metaObjectC bare = parseTree("DRILLING( DEPTH(4.0) STARTPOINT(1.0 0.0 0.0) DIRECTION(1.0 0.0 0.0) )");
  const m3dFeatDrillingC plain(bare.getThis(), false);
  // The start moves to the far end of the hole: from x = 1 by the depth 4 along (1, 0, 0) to x =
  // 5. The missing "INVERTED" is written as 1.
  plain.invert();
  EXPECT_EQ(plain.getInverted(), 1);
  EXPECT_EQ(plain.getStartPoint(), vec3(5, 0, 0));
}

TEST(m3dFeatDrillingC, ScaleAndTransformGiveTheExpectedDrillings) {
  // The name selects the expected tree. The call takes the generic base type, so the same lambda
  // serves a typed drilling and a plain view.
  struct caseS {
    const char* name;
    std::function<int32_t(const m3dGeomOpBaseC&)> run;
  };
  const caseS cases[] = {
      // Lengths double, angles, vectors and "INVERTED" stay, the history scales.
      {"SCALE2", [](const m3dGeomOpBaseC& d) { return d.scale(2.0); }},
      // The start and the orientation turn, the direction along the axis stays.
      {"QUARTER", [](const m3dGeomOpBaseC& d) { return d.transform(withMatrix("QUARTER")); }},
      // Only the start and the history's frame move.
      {"SHIFT", [](const m3dGeomOpBaseC& d) { return d.transform(withMatrix("SHIFT")); }},
  };
  for (const caseS& c : cases) {
    // Pass 1 hands over the drilling itself, pass 0 a generic view on its node. The part is built
    // inside this loop because the operations write in place: a second scaling of the same
    // drilling would give four times the lengths.
    for (int32_t typed = 0; typed < 2; ++typed) {
      const partS p;
      const m3dFeatDrillingC drilling = p.drilling();
      // The generic view reaches the drilling through the geometric registry.
      EXPECT_EQ(typed ? c.run(drilling) : c.run(m3dGeomOpBaseC(drilling.getThis(), false)), 1) << c.name;
      EXPECT_TRUE(sameTree(drilling.getThis(), fixture().expected(c.name))) << c.name << " typed " << typed;
    }
  }
}

TEST(m3dFeatDrillingC, TransformKeepsDirectionsOfLengthOne) {
  struct caseS {
    const char* why;
    matrix4 matrix;
    vec3 start;  // where (10, 5, 0) goes
  };
  matrix4 turn;
  turn.setRotation(vec3(1, 1, 1), 30);
  turn.setTranslation(vec3(1, 2, 3));
  matrix4 twice = matrix4::identity();
  // The three axis entries become 2 and entry [3][3] stays 1. A unit direction that was
  // transformed but not brought back to length 1 would come out with length 2, which the checks
  // below catch.
  for (int32_t k = 0; k < 3; ++k) twice.at(k, k) = 2;
  const caseS cases[] = {
      {"a rotation about (1, 1, 1) and a shift", turn, turn.transformPoint(vec3(10, 5, 0))},
      {"a uniform scaling by 2", twice, vec3(20, 10, 0)}};
  for (const caseS& c : cases) {
    const partS p;
    const m3dFeatDrillingC drilling = p.drilling();
    EXPECT_EQ(drilling.transform(c.matrix), 1) << c.why;
    EXPECT_NEAR(drilling.getDirection().length(), 1.0, 1e-12) << c.why;
    EXPECT_NEAR(drilling.getOrientation().length(), 1.0, 1e-12) << c.why;
    // The direction follows the axis: the image of (0, 0, 1), brought to length 1.
    matrix4 block = c.matrix;
    // A direction must not move with the shift, so only the turning and scaling part is applied.
    // For the scaling by 2, the axis becomes (0, 0, 2) with length 2, and the expected direction
    // is (0, 0, 1).
    block.setTranslation(vec3());
    const vec3 axis = block.transformPoint(vec3(0, 0, 1));
    const vec3 expected = axis.scaled(1 / axis.length());
    EXPECT_NEAR((drilling.getDirection() - expected).length(), 0.0, 1e-12) << c.why;
    EXPECT_NEAR((drilling.getStartPoint() - c.start).length(), 0.0, 1e-12) << c.why;
    // Element [3][3] is 1: the lengths stay.
    EXPECT_EQ(drilling.getDepth(), 20.0) << c.why;
    // This holds for the scaling by 2 as well: the start goes from (10, 5, 0) to (20, 10, 0), but
    // depth and diameter keep their values. Changing the lengths is the work of scale, as in
    // "SCALE2".
    EXPECT_EQ(drilling.getDiameter(), 5.0) << c.why;
  }
}

TEST(m3dFeatDrillingC, ZeroVectorsStayZeroUnderAnyTransform) {
  struct caseS {
    const char* why;
    const char* drilling;
    matrix4 matrix;
  };
  matrix4 turn;
  turn.setRotation(vec3(0, 0, 1), 45);
  // Sends even unit vectors to length 0. Bringing such a result to length 1 would divide by zero,
  // so the transform has to leave it at zero instead.
  const matrix4 flat = matrix4::zero();
  const caseS cases[] = {
      {"zero vectors, turned", "DRILLING( DIRECTION(0.0 0.0 0.0) ORIENTATION(0.0 0.0 0.0) )", turn},
      {"missing vectors, turned", "DRILLING( NAME(\"D\") )", turn},
      {"unit vectors, flattened to zero", "DRILLING( DIRECTION(0.0 0.0 1.0) ORIENTATION(1.0 0.0 0.0) )",
       flat},
  };
  for (const caseS& c : cases) {
    const metaObjectC tree = parseTree(c.drilling);
    const m3dFeatDrillingC drilling(tree.getThis(), false);
    EXPECT_EQ(drilling.transform(c.matrix), 1) << c.why;
    EXPECT_EQ(drilling.getDirection(), vec3()) << c.why;
    EXPECT_EQ(drilling.getOrientation(), vec3()) << c.why;
    // Asks just for finite numbers, since the start has no single expected value across these
    // matrices; its exact place is checked in the tests above.
    EXPECT_TRUE(isFinite(drilling.getStartPoint())) << c.why;
  }
}

// Thread annotation -------------------------------------------------------------------------------

TEST(m3dFeatDrillingC, ThreadAnnotationSetIsTheOneSetHoldingTheOnlyThread) {
  // The texts are nested from the inside out. One holds a single thread in a set, the other two
  // threads in the same set, so the cases can tell two threads on different bodies from two on one
  // body.
  const std::string thread =
      "ANNOTATIONTHREAD( ANNOTATIONTHREADSPEC( ANNOTATIONCYLTHREADSPEC( THLEN(10.0) ) ) )";
  const std::string threaded = "ANNOTATIONSETS( ANNOTATIONSETTHREAD( " + thread + " ) )";
  const std::string twice = "ANNOTATIONSETS( ANNOTATIONSETTHREAD( " + thread + " " + thread + " ) )";
  struct caseS {
    const char* why;
    std::string history;
    int32_t holder;  // the index of the history item whose set is answered, -1 for none
  };
  const caseS cases[] = {
      {"one threaded cut", "HISTORY( SKETCH( NAME(\"S\") ) CUT( NAME(\"C\") " + threaded + " ) )", 1},
      {"one threaded base among plain cuts",
       "HISTORY( CUT( NAME(\"C\") ) BASE( NAME(\"B\") " + threaded + " ) CUT( NAME(\"C2\") ) )", 1},
      {"two threaded cuts",
       "HISTORY( CUT( NAME(\"C\") " + threaded + " ) CUT( NAME(\"C2\") " + threaded + " ) )", -1},
      {"one cut with two threads", "HISTORY( CUT( NAME(\"C\") " + twice + " ) )", -1},
      {"a threaded sketch does not count", "HISTORY( SKETCH( NAME(\"S\") " + threaded + " ) )", -1},
      {"no thread", "HISTORY( SKETCH( NAME(\"S\") ) CUT( NAME(\"C\") ) )", -1},
  };
  for (const caseS& c : cases) {
    const metaObjectC tree = parseTree("DRILLING( NAME(\"D\") " + c.history + " )");
    const m3dFeatDrillingC drilling(tree.getThis(), false);
    const m3dAnnotationSetThreadC set = drilling.buildThreadAnnotationSet();
    if (c.holder < 0) {
      // With no thread on a body, or more than one, the answer is an invalid set and not the first
      // match.
      EXPECT_FALSE(set.isValidObj()) << c.why;
      continue;
    }
    // The index counts the history's items from 0 with sketches included: in the first case the
    // sketch is 0 and the threaded cut is 1.
    const m3dFeatGenC holder = drilling.getHistory().getFeature(c.holder);
    // Compares nodes, not contents: in spite of the method's name, the answer is the set that
    // already stands in the history, so a change made through it reaches the drilling.
    EXPECT_EQ(set.getThis(), holder.getThreadAnnotationSet().getThis()) << c.why;
    EXPECT_EQ(set.countItems(), 1) << c.why;
  }
  // Without a history: no set, and nothing is created.
  const metaObjectC bare = parseTree("DRILLING( NAME(\"D\") )");
  EXPECT_FALSE(m3dFeatDrillingC(bare.getThis(), false).buildThreadAnnotationSet().isValidObj());
  // Since getHistory adds a missing "HISTORY", a search that called it without asking hasHistory
  // first would leave an empty element behind and fail here.
  EXPECT_TRUE(sameTree(bare.getThis(), parseTree("DRILLING( NAME(\"D\") )").getThis()));
}

// Resolution ---------------------------------------------------------------------------------------

TEST(m3dFeatDrillingC, ResolvePutsSketchAndBodyInItsPlaceForPatternAndDetailLevel) {
  // The call gets the whole part, because resolving by class starts from the item list while the
  // other two ways start from the drilling's node.
  struct caseS {
    const char* how;
    std::function<int32_t(const partS&)> run;
  };
  const caseS cases[] = {
      {"typed", [](const partS& p) { return p.drilling().resolve(); }},
      {"through the feature registry",
       [](const partS& p) { return m3dFeatGenC(p.drilling().getThis(), false).resolve(); }},
      {"through resolveByClass",
       [](const partS& p) {
         // The list names the classes to resolve; with just this key, the call is aimed at the
         // drillings of the part.
         m3dNameListT keys;
         EXPECT_TRUE(keys.add(mzComStringC("DRILLING")));
         return p.items.resolveByClass(0, keys);
       }},
  };
  for (const caseS& c : cases) {
    const partS p;
    EXPECT_EQ(c.run(p), 1) << c.how;
    // Compares the whole part, so the position of the new sketch and body among the other items
    // counts, as does the drilling being gone.
    EXPECT_TRUE(sameTree(p.tree.getThis(), fixture().expected("DRILLINGS"))) << c.how;
  }
}

TEST(m3dFeatDrillingC, UnbuildableHistoryRemovesTheDrillingAndSaysSo) {
  struct caseS {
    const char* why;
    const char* history;  // replaces D1's history; null removes it
  };
  const caseS cases[] = {
      {"no history", nullptr},
      {"an empty history", "HISTORY"},
      {"a sketch alone", "HISTORY( SKETCH( NAME(\"HS\") ) )"},
      {"body and sketch swapped", "HISTORY( CUT( NAME(\"HC\") ) SKETCH( NAME(\"HS\") ) )"},
      {"a plane for the body", "HISTORY( SKETCH( NAME(\"HS\") ) PLANE( NAME(\"HC\") ) )"},
  };
  for (const caseS& c : cases) {
    // Set up before resolve is called, so that the message is caught. If the log is not ready the
    // test ends, since a missing message would then prove nothing.
    m3dMessageLogC log;
    ASSERT_TRUE(log.ready());
    const partS p;
    const m3dFeatDrillingC drilling = p.drilling();
    (void)drilling.removeAttrsOfClass(mzComStringC("HISTORY"));
    if (c.history) {
      const metaObjectC history = parseTree(c.history);
      (void)drilling.insertAttr(nullptr, nullptr, history.getThis(), 1);
    }
    // Expected: the part as it is with D1 gone, nothing else changed.
    const metaObjectC expected = copyTree(p.tree.getThis());
    // The copy was taken after the history had been replaced, so it differs from the tested part
    // just by the removal of D1. A sketch or body left over from a failed attempt would show up as
    // a difference.
    const m3dPartItemsC expectedItems = m3dPartC(expected.getThis(), false).getItems();
    (void)metaObjectC(expectedItems.findFeatureByName(mzComStringC("D1")).getThis(), false).unlink(true);

    // The answer is 1 even though no sketch or body was built. A caller learns of the failure from
    // the removed drilling and the log, not from the returned value.
    EXPECT_EQ(m3dFeatGenC(drilling.getThis(), false).resolve(), 1) << c.why;
    EXPECT_TRUE(sameTree(p.tree.getThis(), expected.getThis())) << c.why;
    // The whole list is compared, so the message must come exactly once. It speaks of items 0 and
    // 1 because the order counts: a history with a body first and a sketch second is refused like
    // an empty one.
    EXPECT_EQ(log.messages("m3dDrilling.cpp"),
              std::vector<std::string>{
                  "DRILLING \"D1\" removed: its HISTORY holds no SKETCH and body feature as items 0 and 1"})
        << c.why;
  }

  // The walk goes on: a later (earlier in the list) drilling still resolves.
  const partS p;
  // D0 has an empty history and so cannot be built. It must vanish without stopping the walk,
  // which is why the final tree is the same one that is expected when D1 stands alone.
  const metaObjectC broken = parseTree("DRILLING( NAME(\"D0\") HISTORY )");
  (void)p.items.insertFeature(metaObjectC(broken.getThis(), false).dup(1, 0), nullptr,
                              p.drilling().getThis());
  m3dNameListT keys;
  EXPECT_TRUE(keys.add(mzComStringC("DRILLING")));
  // Gives 1 with two drillings in the list, just as with one in the test above, so the answer is
  // no count of the drillings met.
  EXPECT_EQ(p.items.resolveByClass(0, keys), 1);
  EXPECT_TRUE(sameTree(p.tree.getThis(), fixture().expected("DRILLINGS")));
}

TEST(m3dFeatDrillingC, DrillingInNoListIsLeftAsItIs) {
  const partS p;
  // The copy stands outside the part's item list, so there is no place for a sketch and body to
  // go. Its history is the one that resolves in the part; what is missing here is the list around
  // it.
  const metaObjectC loose = copyTree(p.drilling().getThis());
  const metaObjectC before = copyTree(loose.getThis());
  // Still answers 1, but unlike a drilling with an unbuildable history in a part, this one is kept
  // with its history unchanged.
  EXPECT_EQ(m3dFeatDrillingC(loose.getThis(), false).resolve(), 1);
  EXPECT_TRUE(sameTree(loose.getThis(), before.getThis()));
}

}  // namespace
