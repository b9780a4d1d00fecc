// Connection points, annotations, annotation sets and thread records: the operations on a
// whole part against the expected trees, the lookups, the generic views, and the search of
// annotations by classification reference.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dConnPoint.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "metaTestSupport.h"

namespace {

using matrix4 = matrixC4x4<double>;
using vector3 = vectorC3d<double>;
using stateE = metaObjectVirtualDataBaseC::attrStateE;

// Loads the samples on first use and shares them with all tests here. The tests change the trees
// they get from input() and ask again for each case, so they rely on each call giving a fresh
// tree.
const metaFixtureC& fixture() {
  static const metaFixtureC f("samples/m3d", "connAnnotations.psx");
  return f;
}

// A case name selects both the matrix, stored as the WITH part of the case, and the expected tree,
// so the two can't drift apart in the tests.
matrix4 matrixOf(const std::string& caseName) {
  return mObjMatrix4x4C(fixture().part(caseName, "WITH"), false)
      .get(metaObjectVirtualDataBaseC::ATTRVALUEREF);
}

// Used as a snapshot for a later comparison, so it has to be taken before the operation under test
// runs on the node.
metaObjectC copyOf(metaTreePtrT node) { return metaObjectC(metaObjectC(node, false).dup(1, 0), true); }

// The part ------------------------------------------------------------------------------------------

struct partCaseS {
  // Selects the expected tree and, for the transforms, also the matrix; it is handed on to run for
  // that purpose.
  const char* name;
  // Runs the operation on the part; a second form reaches the same through the typed getters.
  void (*run)(const m3dPartC& part, const std::string& caseName);
};

// The case name goes unused, since the factor is fixed at 2.0 to fit SCALE2. The parameter is
// there so that the function matches the signature of run.
void scaleEveryChild(const m3dPartC& part, const std::string&) { part.scaleChildren(2.0, mzComStringC()); }
// Scales the two containers one by one and requires a 1 from each, which the route over the
// children does not check. A failed EXPECT here still lets the tree comparison in the caller run.
void scaleTyped(const m3dPartC& part, const std::string&) {
  EXPECT_EQ(part.getConnections().scale(2.0), 1);
  EXPECT_EQ(part.getAnnotationSets().scale(2.0), 1);
}
void transformEveryChild(const m3dPartC& part, const std::string& caseName) {
  part.transformChildren(matrixOf(caseName), mzComStringC());
}
// The counterpart of transformEveryChild: the connections and the annotation sets are moved
// separately, and the result is held against the same expected tree.
void transformTyped(const m3dPartC& part, const std::string& caseName) {
  EXPECT_EQ(part.getConnections().transform(matrixOf(caseName)), 1);
  EXPECT_EQ(part.getAnnotationSets().transform(matrixOf(caseName)), 1);
}

TEST(m3dPartC, ScaleAndTransformOfConnectionsAndAnnotationSetsGiveTheExpectedParts) {
  const partCaseS cases[] = {
      {"SCALE2", scaleEveryChild},     {"SCALE2", scaleTyped},          {"TRANSLATE", transformEveryChild},
      {"TRANSLATE", transformTyped},   {"ROTATE", transformEveryChild}, {"ROTATE", transformTyped},
      {"MIRROR", transformEveryChild}, {"MIRROR", transformTyped},
  };
  for (const partCaseS& c : cases) {
    // Fetched anew in each round because run changes the tree in place; reusing it would scale or
    // move the part a second time.
    const metaObjectC in = fixture().input("CONN_ANNOT");
    const m3dPartC part(in.getThis(), false);
    c.run(part, c.name);
    EXPECT_TRUE(sameTree(in.getThis(), fixture().expected(c.name))) << c.name;

    // Every frame stays right-handed, the mirrored ones through their negated Y axis.
    const m3dConnectionsC connections = part.getConnections();
    for (int32_t k = 0; k < connections.getConnPointCount(); ++k) {
      // A mirror alone turns the determinant negative: diag(-1, 1, 1) gives -1. With the Y axis
      // negated as well, diag(-1, -1, 1) gives +1, and the frame is right-handed again.
      EXPECT_GT(connections.getConnPoint(k).getMatrix().determinant3(), 0.0) << c.name << " point " << k;
    }
    // The cylindrical and the conic thread record with equal values end equal.
    const m3dAnnotationSetC threads =
        part.getAnnotationSets().getAnnotationSet(mzComStringC("ANNOTATIONSETTHREAD"));
    bool found = false;
    const m3dAnnotationThreadC cylinder(threads.getAnnotation(0, found), -1);
    const m3dAnnotationThreadC conic(threads.getAnnotation(1, found), -1);
    int32_t equal = 0;
    // compareTrees returns a status, 0 for success, and delivers the verdict through equal. The
    // comparison starts below the two records because the records themselves have different
    // element names, cylindrical and conic.
    ASSERT_EQ(store().compareTrees(metaops::firstChild(cylinder.getThreadSpecification().getThis()),
                                   metaops::firstChild(conic.getThreadSpecification().getThis()), 0, &equal),
              0u);
    // equal was set to 0 beforehand, so the 1 can only come from the comparison itself.
    EXPECT_EQ(equal, 1) << c.name;
  }
}

// Connection points ---------------------------------------------------------------------------------

TEST(m3dConnectionsC, FindsThePointOfANameAndCountsOnlyConnectionPoints) {
  const metaObjectC in = fixture().input("CONN_ANNOT");
  const m3dConnectionsC connections = m3dPartC(in.getThis(), false).getConnections();
  ASSERT_EQ(connections.getConnPointCount(), 3);
  // The element between the two "cp" points does not shift the index: point 1 is the second "cp".
  EXPECT_EQ(connections.getConnPoint(1).getMatrix().getTranslation(), vector3(1, 2, 3));
  // The points have the indexes 0 to 2, so 3 is the first one past the end, and it gives an
  // invalid view instead of failing.
  EXPECT_FALSE(connections.getConnPoint(3).isValid());

  struct findCaseS {
    const char* name;
    int32_t index;  // -1: not found
  };
  // Two points are called "cp" and the first one wins, hence index 0. The lookup respects case, so
  // "CP" and "Cp" find nothing.
  const findCaseS cases[] = {{"cp", 0}, {"bare", 2}, {"CP", -1}, {"Cp", -1}, {"missing", -1}, {"", -1}};
  for (const findCaseS& c : cases) {
    const m3dConnPointC point = connections.findConnPoint(mzComStringC(c.name));
    if (c.index < 0) {
      EXPECT_FALSE(point.isValid()) << c.name;
      EXPECT_FALSE(point.isValidObj()) << c.name;
    } else {
      EXPECT_TRUE(point.isValid()) << c.name;
      // Comparing nodes shows that the lookup returns the point in the part itself and not one
      // with equal content, so changes made through the view reach the part.
      EXPECT_EQ(point.getThis(), connections.getConnPoint(c.index).getThis()) << c.name;
    }
  }
}

TEST(m3dConnPointC, OwningConnectionsAreTheNearestConnectElementOrNone) {
  const metaObjectC in = fixture().input("CONN_ANNOT");
  const m3dConnectionsC connections = m3dPartC(in.getThis(), false).getConnections();
  EXPECT_EQ(connections.getConnPoint(2).getOwningConnections().getThis(), connections.getThis());

  // A point created on its own has no parent. It is valid as a point, but the search upwards ends
  // without a CONNECT element and yields a view without a node.
  const metaObjectC loose = metaObjectC::create(m3dConnPointC::getClassKey(), true);
  const m3dConnPointC point(loose.getThis(), false);
  EXPECT_TRUE(point.isValid());
  EXPECT_FALSE(point.getOwningConnections().isValidObj());
  EXPECT_FALSE(m3dConnPointC().getOwningConnections().isValidObj());
}

TEST(m3dConnPointC, SetMatrixWritesTheFrameRowByRow) {
  const metaObjectC loose = metaObjectC::create(m3dConnPointC::getClassKey(), true);
  const m3dConnPointC point(loose.getThis(), false);
  // A quarter turn about Z plus a move: the rows are the X axis (0, 1, 0), the Y axis (-1, 0, 0),
  // the Z axis (0, 0, 1) and the origin (10, 0, 5). A transposed write would show, since the
  // matrix is not symmetric.
  const double values[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 0, 5, 1};
  point.setMatrix(values);
  const matrix4 frame = point.getMatrix();
  for (int32_t k = 0; k < 16; ++k) EXPECT_EQ(frame[k], values[k]) << k;
  point.setName(mzComStringC("a"));
  // Starts as not found so that the check below proves that getName reports its state.
  stateE state = stateE::attrNotFound;
  EXPECT_EQ(metaops::utf8(point.getName(state)), "a");
  EXPECT_EQ(state, stateE::attrFound);
}

// Generic views and the set container -------------------------------------------------------------

TEST(m3dAnnotationC, GenericViewsOverUnregisteredNamesOrWithoutNodeAnswerZeroAndChangeNothing) {
  const matrix4 move = matrixOf("TRANSLATE");
  for (const char* name : {"UNREGISTERED_ANNOTATION", "UNREGISTERED_SET"}) {
    const metaObjectC in = fixture().input(name);
    // The snapshot is taken before the four calls, so one comparison at the end covers them all.
    const metaObjectC before = copyOf(in.getThis());
    // The 0 means that nothing handled the element. Views whose class is known answer 1 even when
    // there is little to scale, as the tests further down show.
    EXPECT_EQ(m3dAnnotationC(in.getThis(), false).scale(2.0), 0) << name;
    EXPECT_EQ(m3dAnnotationC(in.getThis(), false).transform(move), 0) << name;
    EXPECT_EQ(m3dAnnotationSetC(in.getThis(), false).scale(2.0), 0) << name;
    EXPECT_EQ(m3dAnnotationSetC(in.getThis(), false).transform(move), 0) << name;
    EXPECT_TRUE(sameTree(in.getThis(), before.getThis())) << name;
  }
  // The same answer is required of views without a node, so callers may scale or transform the
  // result of a failed lookup without testing it first.
  EXPECT_EQ(m3dAnnotationC().scale(2.0), 0);
  EXPECT_EQ(m3dAnnotationC().transform(move), 0);
  EXPECT_EQ(m3dAnnotationSetC().scale(2.0), 0);
  EXPECT_EQ(m3dAnnotationSetC().transform(move), 0);
}

TEST(m3dAnnotationSetC, GetAnnotationPastTheLastChildIsEmptyAndNotFound) {
  const metaObjectC in = fixture().input("THREE");
  const m3dAnnotationSetC set(in.getThis(), false);
  ASSERT_EQ(set.countItems(), 3);
  for (int32_t index : {0, 2, 3, 4}) {
    // found starts as the opposite of the expected answer: false for 0 and 2, true for 3 and 4. A
    // getAnnotation that left it untouched would fail in each round.
    bool found = index >= 3;
    const m3dAnnotationC annotation = set.getAnnotation(index, found);
    EXPECT_EQ(found, index < 3) << index;
    EXPECT_EQ(annotation.isValidObj(), index < 3) << index;
  }
}

TEST(m3dAnnotationSetsC, GetAnnotationSetCreatesAMissingSetOnce) {
  const metaObjectC part = metaObjectC::create(m3dPartC::getClassKey(), true);
  const m3dAnnotationSetsC sets = m3dPartC(part.getThis(), false).getAnnotationSets();
  // Asking the empty part for its annotation sets has already added the element, so this getter
  // changes the tree even when it is only used for reading.
  EXPECT_EQ(part.getAttrCount(), 1);
  EXPECT_TRUE(m3dAnnotationSetsC::isValidClass(sets));
  ASSERT_EQ(sets.countItems(), 0);
  const mzComStringC key("ANNOTATIONSETTHREAD");
  const m3dAnnotationSetC created = sets.getAnnotationSet(key);
  EXPECT_EQ(sets.countItems(), 1);
  EXPECT_TRUE(m3dAnnotationSetThreadC::isValidClass(created));
  // The second request must return the node made by the first. A getter that created a new set
  // each time would scatter the annotations over several sets with the same key.
  EXPECT_EQ(sets.getAnnotationSet(key).getThis(), created.getThis());
  EXPECT_EQ(sets.countItems(), 1);
  // Its prototype scales it as a thread set.
  EXPECT_EQ(created.scale(2.0), 1);
}

// Annotations and thread records -------------------------------------------------------------

TEST(m3dAnnotationFaceC, TransformWithoutPointStoresTheTranslationAndScaleAddsAnEmptyPoint) {
  const metaObjectC node = metaObjectC::create(m3dAnnotationFaceC::getClassKey(), true);
  const m3dAnnotationFaceC face(node.getThis(), false);
  // Scaling comes first, while there is no point yet. It answers 1 and leaves an empty point
  // element behind, which is the state that the transform below starts from.
  EXPECT_EQ(face.scale(2.0), 1);
  ASSERT_TRUE(face.hasAttr(mObjPoint3dC::getClassKey()));
  EXPECT_EQ(face.getPoint3d().countItems(), 0);
  EXPECT_EQ(face.transform(matrixOf("TRANSLATE")), 1);
  stateE state = stateE::attrNotFound;
  // A point without values counts as the origin, so the translation (10, 20, 30) itself is what
  // gets stored.
  EXPECT_EQ(face.getPoint3d().get(state), vector3(10, 20, 30));
  EXPECT_EQ(state, stateE::attrFound);
}

TEST(m3dAnnotationThreadSpecificationC, TransformCarriesTheAxisDirectionWithTheMatrixUnnormalised) {
  struct transformCaseS {
    const char* name;
    matrix4 matrix;
    vector3 start;
    vector3 direction;
  };
  matrix4 doubling = matrix4::identity();
  // Entries 0, 5 and 10 are the diagonal of the 3x3 part of the row-wise matrix; the last entry
  // stays 1, so this is a plain scaling by 2.
  doubling[0] = doubling[5] = doubling[10] = 2.0;
  matrix4 turnX;
  // The angle is in degrees. The turn takes Y to Z and Z to -Y, so the start point (1, 2, 3)
  // becomes (1, -3, 2) and the direction (0, 0, 1) becomes (0, -1, 0).
  turnX.setRotation(vector3(1, 0, 0), 90.0);
  // The direction takes only the 3x3 part of the matrix: a translation leaves it at (0, 0, 1), and
  // the doubling stretches it to length 2. Code that needs a unit vector after a transform has to
  // normalise it itself.
  const transformCaseS cases[] = {
      {"translation", matrixOf("TRANSLATE"), {11, 22, 33}, {0, 0, 1}},
      {"quarter turn about X", turnX, {1, -3, 2}, {0, -1, 0}},
      {"doubling", doubling, {2, 4, 6}, {0, 0, 2}},
  };
  for (const transformCaseS& c : cases) {
    const metaObjectC node =
        metaObjectC::create(m3dAnnotationCylinderThreadSpecificationC::getClassKey(), true);
    const m3dAnnotationThreadSpecificationC threadSpec(node.getThis(), false);
    threadSpec.setAxisStartPoint(1, 2, 3);
    threadSpec.setAxisDirection(0, 0, 1);
    EXPECT_EQ(threadSpec.transform(c.matrix), 1) << c.name;
    // Compared with a tolerance, since the sine and cosine behind the quarter turn need not come
    // out as exact 0 and 1.
    EXPECT_TRUE(isSamePoint3d(threadSpec.getAxisStartPoint(), c.start, 1e-12)) << c.name;
    EXPECT_TRUE(isSamePoint3d(threadSpec.getAxisDirection(), c.direction, 1e-12)) << c.name;
    // All six points exist with three values afterwards.
    EXPECT_EQ(threadSpec.getFeatureDiameterEndPointObj().countItems(), 3) << c.name;
  }
}

TEST(m3dAnnotationThreadSpecificationContainerC, WithoutChildGivesAViewWithoutNodeAndDefaults) {
  const metaObjectC node =
      metaObjectC::create(m3dAnnotationThreadSpecificationContainerC::getClassKey(), true);
  const m3dAnnotationThreadSpecificationContainerC container(node.getThis(), false);
  const m3dAnnotationThreadSpecificationC threadSpec = container.getThreadSpecification();
  EXPECT_FALSE(threadSpec.isValidObj());
  // Starts as found, the reverse of the expected answer, so the getter has to reset it even though
  // the view has no node.
  stateE state = stateE::attrFound;
  EXPECT_EQ(threadSpec.getThreadLength(state), 0.0);
  EXPECT_EQ(state, stateE::attrNotFound);
  EXPECT_EQ(threadSpec.getAxisDirection(), vector3());
  EXPECT_EQ(container.scale(2.0), 1);
  EXPECT_EQ(container.transform(matrixOf("TRANSLATE")), 1);
  // Unlike the face annotation, which gains an empty point when scaled, the container stays empty
  // after both calls although each answered 1.
  EXPECT_EQ(container.getAttrCount(), 0);

  // A thread annotation without thread record adds the empty container and answers 1.
  const metaObjectC thread = metaObjectC::create(m3dAnnotationThreadC::getClassKey(), true);
  EXPECT_EQ(m3dAnnotationThreadC(thread.getThis(), false).scale(2.0), 1);
  EXPECT_TRUE(thread.hasAttr(m3dAnnotationThreadSpecificationContainerC::getClassKey()));
}

TEST(m3dAnnotationThreadSpecificationC, AccessorsReadWhatTheSettersWrite) {
  const metaObjectC node = metaObjectC::create(m3dAnnotationConicThreadSpecificationC::getClassKey(), true);
  const m3dAnnotationThreadSpecificationC threadSpec(node.getThis(), false);
  stateE state = stateE::attrFound;
  // Read before anything is set: the 0.0 is only a default, and the state is what tells it from a
  // stored zero.
  EXPECT_EQ(threadSpec.getThreadPitch(state), 0.0);
  EXPECT_EQ(state, stateE::attrNotFound);
  threadSpec.setThreadLength(10);
  threadSpec.setThreadDiameter(8);
  threadSpec.setThreadFeatureDiameter(6.8);
  threadSpec.setThreadPitch(1.25);
  // The four points have different X values, 1 to 4, so a setter or getter that reached for the
  // wrong point would be noticed.
  threadSpec.setDiameterStartPoint(1, 0, 0);
  threadSpec.setDiameterEndPoint(2, 0, 0);
  threadSpec.setFeatureDiameterStartPoint(3, 0, 0);
  threadSpec.setFeatureDiameterEndPoint(4, 0, 0);
  EXPECT_EQ(threadSpec.getThreadLength(state), 10.0);
  EXPECT_EQ(state, stateE::attrFound);
  EXPECT_EQ(threadSpec.getThreadDiameter(state), 8.0);
  EXPECT_EQ(threadSpec.getThreadFeatureDiameter(state), 6.8);
  EXPECT_EQ(threadSpec.getThreadPitch(state), 1.25);
  EXPECT_EQ(threadSpec.getDiameterStartPoint(), vector3(1, 0, 0));
  EXPECT_EQ(threadSpec.getDiameterEndPoint(), vector3(2, 0, 0));
  EXPECT_EQ(threadSpec.getFeatureDiameterStartPoint(), vector3(3, 0, 0));
  EXPECT_EQ(threadSpec.getFeatureDiameterEndPoint(), vector3(4, 0, 0));
  EXPECT_TRUE(
      m3dAnnotationThreadFeatureDiameterEndPointC::isValidClass(threadSpec.getFeatureDiameterEndPointObj()));
}

// The search by classification reference ----------------------------------------------------------

std::vector<int32_t> positionsOf(const m3dAnnotationSetC& set, const m3dAnnotationListT& found) {
  std::vector<int32_t> positions;
  // Turns the found annotations into their zero-based places in the set and keeps the order of the
  // answer. The expected lists therefore fix the order of the hits as well as their number.
  for (uint32_t k = 0; k < found.count(); ++k) positions.push_back(set.indexOfItem(found[k].getThis()));
  return positions;
}

mDocClassifyIdInfoC recordOf() { return mDocClassifyIdInfoC(fixture().part("THREE", "WITH"), false); }

// A record of its own with the given ids, owned by the view.
mDocClassifyIdInfoC ownRecord(const char* classId, const char* instId) {
  const metaObjectC made = metaObjectC::create(mDocClassifyIdInfoC::getClassKey(), true);
  // The new record has no ids yet; getSafeAttr supplies the missing element so that there is
  // something for set to write to.
  metaObjStrC(made.getSafeAttr(mzComStringC("CLASSID")), false).set(mzComStringC(classId));
  metaObjStrC(made.getSafeAttr(mzComStringC("INSTID")), false).set(mzComStringC(instId));
  return mDocClassifyIdInfoC(made, -1);
}

TEST(m3dAnnotationSetC, FindsTheSecondOfThreeAnnotations) {
  const metaObjectC in = fixture().input("THREE");
  const m3dAnnotationSetC set(in.getThis(), false);
  EXPECT_EQ(positionsOf(set, set.findAnnotationsByClassRef(mzComStringC("Screw"), recordOf())),
            std::vector<int32_t>{1});
  // Asked again, the kept references answer the same.
  EXPECT_EQ(positionsOf(set, set.findAnnotationsByClassRef(mzComStringC("Screw"), recordOf())),
            std::vector<int32_t>{1});
}

TEST(m3dAnnotationSetC, ClassRefSearchMatchesExactTextsOnlyAndSkipsTextsThatDoNotRead) {
  const metaObjectC in = fixture().input("CLASSREF");
  const m3dAnnotationSetC set(in.getThis(), false);
  struct queryCaseS {
    const char* className;
    const char* classId;
    const char* instId;
    std::vector<int32_t> positions;
  };
  // Most rows change one part of the triple at a time: "Nut", "C2", "I2" and the lower-case
  // "screw" each lead to a different annotation, so class name, class id and instance id all have
  // to match exactly. Positions 1 and 11 share one reference and are both returned.
  const queryCaseS cases[] = {
      {"Screw", "C1", "I1", {1, 11}}, {"Nut", "C1", "I1", {0}},   {"Screw", "C2", "I1", {3}},
      {"Screw", "C1", "I2", {4}},     {"screw", "C1", "I1", {5}}, {"Screw", "C1", "I6", {6}},
      {"Bolt", "C1", "I1", {}},       {"", "", "", {}},
  };
  for (const queryCaseS& c : cases) {
    // All rows query the same set one after another, so references kept from an earlier query must
    // not leak into the answer for other ids.
    EXPECT_EQ(positionsOf(set, set.findAnnotationsByClassRef(mzComStringC(c.className),
                                                             ownRecord(c.classId, c.instId))),
              c.positions)
        << c.className << " " << c.classId << " " << c.instId;
  }
  // The annotation without "FACD" got an empty one.
  bool found = false;
  EXPECT_TRUE(metaObjectC(set.getAnnotation(10, found).getThis(), false).hasAttr(mzComStringC("FACD")));
  EXPECT_TRUE(m3dAnnotationSetC().findAnnotationsByClassRef(mzComStringC("Screw"), recordOf()).isEmpty());
}

// The text of THREE's matching reference with a tail that keeps it readable.
std::string matchingText() {
  // Reads from a tree of its own, so edits that a test makes to its set do not change this text.
  // It comes out through getFaceId, and the tests write it back under "FACD".
  metaObjectC in = fixture().input("THREE");
  bool found = false;
  const m3dAnnotationC second = m3dAnnotationSetC(in.getThis(), false).getAnnotation(1, found);
  return metaops::utf8(second.getFaceId(metaObjectVirtualDataBaseC::ATTRVALUEREF));
}

TEST(m3dAnnotationSetC, ClassRefTextsBeyondTheBoundsCountAsNoMatch) {
  const std::string match = matchingText();
  // The longest text still accepted. The subtraction in the padding cases is unsigned, so the
  // sample text has to be shorter than this.
  const auto bound = static_cast<size_t>(m3dAnnotationSetC::kMaxClassRefText);
  auto nested = [&](int32_t depth) {
    // Depth 2, for example, gives X(X(1)): as many opening as closing brackets, so the text is
    // well formed and only its depth can be the reason for a mismatch.
    std::string inner;
    for (int32_t k = 0; k < depth; ++k) inner += "X(";
    inner += "1";
    for (int32_t k = 0; k < depth; ++k) inner += ")";
    // Drops the last character, taken to be the closing bracket of the reference, puts the nested
    // element in as a further entry and closes the text again. The parts that the search compares
    // stay as they were.
    return match.substr(0, match.size() - 1) + " " + inner + " )";
  };
  struct boundCaseS {
    const char* name;
    std::string text;
    bool matches;
  };
  // The length bound is inclusive, and the reader's depth limit lies between 900 and 1200 levels.
  // A level costs three characters, so 1200 levels add about 3600; the last row tests depth only
  // as long as that stays below the length bound.
  const boundCaseS cases[] = {
      {"at the length bound", match + std::string(bound - match.size(), ' '), true},
      {"one past the length bound", match + std::string(bound + 1 - match.size(), ' '), false},
      {"nested within the reader's depth", nested(900), true},
      {"nested beyond the reader's depth", nested(1200), false},
  };
  for (const boundCaseS& c : cases) {
    // A new set with a single annotation for each case, so the number of hits is 1 or 0 and
    // nothing kept from the previous case can take part.
    const metaObjectC set = metaObjectC::create(mzComStringC("ANNOTATIONSETFACE"), true);
    const metaObjectC annotation(set.addAttr(m3dAnnotationFaceC::getClassKey()), false);
    metaObjStrC(annotation.getSafeAttr(mzComStringC("FACD")), false).set(metaops::fromUtf8(c.text));
    const m3dAnnotationListT found =
        m3dAnnotationSetC(set.getThis(), false).findAnnotationsByClassRef(mzComStringC("Screw"), recordOf());
    EXPECT_EQ(found.count(), c.matches ? 1u : 0u) << c.name;
  }
}

TEST(m3dAnnotationSetC, AnEditedClassRefIsSeenByTheNextQuery) {
  const metaObjectC in = fixture().input("THREE");
  const m3dAnnotationSetC set(in.getThis(), false);
  const mzComStringC screw("Screw");
  // Besides checking the start, this first query makes the set keep its references, so the edits
  // below meet kept data that is out of date.
  ASSERT_EQ(positionsOf(set, set.findAnnotationsByClassRef(screw, recordOf())), std::vector<int32_t>{1});

  // The third annotation now refers to class id "C1" as well.
  std::string text = matchingText();
  bool found = false;
  const metaObjectC third(set.getAnnotation(2, found).getThis(), false);
  // Written straight into the annotation's element and not through the set, which therefore gets
  // no notice and has to detect the changed text by itself at the next query.
  metaObjStrC(third.getSafeAttr(mzComStringC("FACD")), false).set(metaops::fromUtf8(text));
  EXPECT_EQ(positionsOf(set, set.findAnnotationsByClassRef(screw, recordOf())), (std::vector<int32_t>{1, 2}));

  // The second one's instance id changes.
  const metaObjectC second(set.getAnnotation(1, found).getThis(), false);
  // The 4 is the length of "I1" with its quotes. If the text did not contain it, find would return
  // npos and replace would throw std::out_of_range.
  text.replace(text.find("\"I1\""), 4, "\"I9\"");
  metaObjStrC(second.getSafeAttr(mzComStringC("FACD")), false).set(metaops::fromUtf8(text));
  EXPECT_EQ(positionsOf(set, set.findAnnotationsByClassRef(screw, recordOf())), std::vector<int32_t>{2});
  // The second annotation has not dropped out; it is found under its new instance id, so its
  // reference was read again and not merely discarded.
  EXPECT_EQ(positionsOf(set, set.findAnnotationsByClassRef(screw, ownRecord("C1", "I9"))),
            std::vector<int32_t>{1});

  // A removed annotation is gone from the answer.
  EXPECT_TRUE(set.delItem(2));
  EXPECT_TRUE(positionsOf(set, set.findAnnotationsByClassRef(screw, recordOf())).empty());
}

}  // namespace
