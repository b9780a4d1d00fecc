// Mesh part documents: a part through changes of unit and transformations against expected
// files, single cases of the views and operations, and the forwarding of the document operations
// through the mesh class registry.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "QuilMetaApi/mesh/mMeshDocument.h"
#include "QuilMetaApi/mesh/mMeshLists.h"
#include "QuilMetaApi/mesh/mMeshPart.h"
#include "QuilMetaApi/mesh/mMeshPatch.h"
#include "QuilMetaApi/mesh/mMeshSize.h"
#include "QuilMetaApi/mesh/mMeshThread.h"
#include "QuilMetaApi/metaClassRegistry.h"
#include "meshTestSupport.h"
#include "metaTestSupport.h"

namespace {

using matrix4 = matrixC4x4<double>;
using vec3 = vectorC3d<double>;
using stateE = metaObjectVirtualDataBaseC::attrStateE;

// Loaded from disk on the first call and then shared by every later caller, so a test must not
// change the trees it holds. That is why a WITH box is copied before a case gets it.
const metaFixtureC& cases() {
  static const metaFixtureC f("samples/mesh", "cases.psx");
  return f;
}

const metaFixtureC& partFixture() {
  static const metaFixtureC f("samples/mesh", "part.psx");
  return f;
}

// Entry 0 scales x, so (1, 2, 3) goes to (-1, 2, 3). Unlike a move or a turn, this swaps left and
// right handedness, which turns the winding of a triangle around.
matrix4 mirrorX() {
  matrix4 m = matrix4::identity();
  m[0] = -1.0;
  return m;
}

// ---- the part through a chain of steps

TEST(mMeshPartC, FixturePartThroughUnitChangesAndTransformsEqualsEachExpectedFile) {
  // The document owns the tree and the part is only a view on the same node. The steps therefore
  // change the tree that is compared below, and the document must outlive the part.
  const metaObjectC doc = partFixture().input("PART");
  const mMeshPartC part(doc.getThis(), false);
  // The steps build on each other: each starts from the tree the one before left behind. An
  // expected file thus holds the sum of all steps so far, and moving or adding a step changes what
  // the later files must contain.
  const struct {
    const char* expected;
    std::function<void()> step;
  } steps[] = {
      {"UNIT", [&] { part.changeUnitBase(25.4, 0); }},
      // The part already has unit 25.4: nothing changes.
      {"UNIT", [&] { part.changeUnitBase(25.4, 0); }},
      // transf leaves the threads where they are.
      {"MOVE", [&] { part.transf(translation(10.0, -20.0, 5.0)); }},
      {"TURN",
       [&] {
         // Points and threads are turned by separate calls, so a rigid turn of the whole part
         // needs both. The quarter turn takes (1, 0, 0) to (0, 1, 0). The threads did not take
         // part in the move before it, so here they turn from their unmoved place.
         part.transf(quarterTurnZ());
         part.transfThreads(quarterTurnZ());
       }},
      {"MIRROR",
       [&] {
         part.transf(mirrorX());
         part.transfThreads(mirrorX());
       }},
  };
  for (const auto& s : steps) {
    s.step();
    EXPECT_TRUE(sameTree(doc.getThis(), partFixture().part("PART", s.expected))) << s.expected;
  }
}

// ---- single cases: each acts on the case's IN (and WITH) and must end with OUT

matrix4 scaleBy2Moved() {
  // Writing the diagonal leaves the translation entries alone, so the matrix scales first and then
  // moves: (1, 1, 1) goes to (2·1 + 10, 2, 2) = (12, 2, 2).
  matrix4 m = translation(10.0, 0.0, 0.0);
  m[0] = m[5] = m[10] = 2.0;
  return m;
}

// Each row gets its own input tree, changes it in place, and the loop then compares the whole tree
// with the expected one. A new row needs a case of the same name in cases.psx, and a name starting
// with ADD_ also needs a WITH part there.
TEST(mMeshPartC, SingleCasesEndWithTheExpectedTrees) {
  using actT = std::function<void(const metaObjectC& in, metaTreePtrT with)>;
  // The ADD_ cases add their WITH box, which must stay as it is.
  const actT addOther = [](const metaObjectC& in, metaTreePtrT with) {
    // Both sizes are views that own nothing: the sum is written into the input tree, and the copy
    // of WITH stays with the loop, which checks it afterwards.
    mMeshSizeC(in.getThis(), false).add(mMeshSizeC(with, false));
  };
  const struct {
    const char* name;
    actT act;
  } table[] = {
      {"UNIT_ZERO",
       [](const metaObjectC& in, metaTreePtrT) { mMeshPartC(in.getThis(), false).changeUnitBase(0.0, 0); }},
      {"UNIT_ONE",
       [](const metaObjectC& in, metaTreePtrT) { mMeshPartC(in.getThis(), false).changeUnitBase(1.0, 0); }},
      {"TWO_NUMBERS",
       [](const metaObjectC& in, metaTreePtrT) {
         const mMeshPartC part(in.getThis(), false);
         // Starts as the opposite of the expected answer, so a get that forgets to write the state
         // is noticed.
         stateE state = stateE::attrFound;
         EXPECT_EQ(part.getPoints().getItem(0).get(state), vec3());
         EXPECT_EQ(state, stateE::attrNotFound);
         // Even the identity goes through the whole transformation, so the expected tree shows
         // what happens to a point that cannot be read.
         part.transf(matrix4::identity());
       }},
      {"LIST_ITEMS",
       [](const metaObjectC& in, metaTreePtrT) {
         const mMeshPointNumbersC list(in.getThis(), false);
         // Indexes 1, 3 and -1 all answer 0, and only the state tells them apart: item 1 exists
         // and reads as 0, while 3 lies past the end and -1 before the start.
         const struct {
           int32_t index, value;
           stateE state;
         } items[] = {{0, 2, stateE::attrFound},
                      {1, 0, stateE::attrFound},
                      {2, 7, stateE::attrFound},
                      {3, 0, stateE::attrNotFound},
                      {-1, 0, stateE::attrNotFound}};
         for (const auto& item : items) {
           stateE state = stateE::attrNotFound;
           EXPECT_EQ(list.getItem(item.index, state), item.value) << item.index;
           EXPECT_EQ(state, item.state) << item.index;
         }
       }},
      {"FACE_NORMALS",
       [](const metaObjectC& in, metaTreePtrT) {
         const mMeshPatchesC patches = mMeshPartC(in.getThis(), false).getMeshPatches();
         // Inside a lambda a failed ASSERT only leaves the lambda. The items below are then not
         // touched, but the loop still compares the tree and goes on with the next case.
         ASSERT_EQ(patches.countItems(), 3);
         EXPECT_EQ(patches.getItem(0).getNormal(), vec3(0.0, 0.0, 1.0));
         // The reference normal points against the winding.
         EXPECT_EQ(patches.getItem(1).getNormal(), vec3(0.0, 0.0, -1.0));
         // A degenerate first triangle has no direction.
         EXPECT_EQ(patches.getItem(2).getNormal(), vec3());
       }},
      {"FLAT_NORMAL",
       [](const metaObjectC& in, metaTreePtrT) {
         // With entry 10 at zero, (x, y, z) goes to (x, y, 0). The matrix has no inverse, and a
         // direction along z shrinks to length zero, so it cannot be brought back to unit length.
         matrix4 flatten = matrix4::identity();
         flatten[10] = 0.0;
         mMeshPartC(in.getThis(), false).transf(flatten);
       }},
      {"THREAD_SCALE", [](const metaObjectC& in,
                          metaTreePtrT) { mMeshPartThreadC(in.getThis(), false).transf(scaleBy2Moved()); }},
      {"ADD_CORNERS", addOther},
      {"ADD_INTO_EMPTY", addOther},
      {"ADD_EMPTY_OTHER", addOther},
      {"OTHER_NAMES",
       [](const metaObjectC& in, metaTreePtrT) {
         const mMeshPartC part(in.getThis(), false);
         // Checked before the move, so that a list that is not found shows up here and not only as
         // a difference in the compared tree.
         EXPECT_EQ(part.getPoints().countItems(), 2);
         part.transf(translation(1.0, 1.0, 1.0));
       }},
      {"PLAIN_PART",
       [](const metaObjectC& in, metaTreePtrT) { mMeshDocC(in.getThis(), false).changeUnitBase(2.0, 0); }},
      {"PLAIN_UNREGISTERED",
       [](const metaObjectC& in, metaTreePtrT) {
         // The calls are made on the general document class, not on the part class, so what
         // happens depends on the prototype registered for the element's name. Both calls have to
         // return normally, and the expected tree records their joint effect.
         const mMeshDocC doc(in.getThis(), false);
         doc.changeUnitBase(2.0, 0);
         doc.transf(translation(1.0, 1.0, 1.0));
       }},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.name);
    const metaObjectC in = cases().input(c.name);
    metaTreePtrT with = nullptr;
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // the prefix.
    const bool hasWith = std::string(c.name).rfind("ADD_", 0) == 0;
    if (hasWith) {
      // A result of 0 means the copy succeeded. This ASSERT stands in the test body itself, so a
      // failure ends the test and the remaining cases do not run.
      ASSERT_EQ(store().copyNode(cases().part(c.name, "WITH"), &with), 0u);
    }
    // Takes over the copied node and releases it at the end of each round. In cases without a WITH
    // part the pointer is still null and there is nothing to own.
    const metaObjectC withOwner(with, true);
    c.act(in, with);
    EXPECT_TRUE(sameTree(in.getThis(), cases().expected(c.name)));
    if (hasWith) {
      // Compared with the fixture's untouched original, which shows an add that changes its
      // argument.
      EXPECT_TRUE(sameTree(with, cases().part(c.name, "WITH")));
    }
  }
}

TEST(mMeshPartC, ClassKeyTestAndHeapFactory) {
  const metaObjectC part = metaObjectC::create(mzComStringC("MESHPART"), true);
  const metaObjectC other = metaObjectC::create(mzComStringC("MESHASM"), true);
  EXPECT_TRUE(mMeshPartC::isValidClass(part));
  EXPECT_FALSE(mMeshPartC::isValidClass(other));
  EXPECT_FALSE(mMeshPartC::isValidClass(mMeshPartC()));
  // The factory hands out a heap object that is not bound to a node yet, so it is not valid, and
  // the caller has to delete it.
  mMeshPartC* made = mMeshPartC::newObject();
  EXPECT_FALSE(made->isValidObj());
  delete made;
}

TEST(mMeshPartC, ValueAccessorsReadTheDocumentAndAddMissingElements) {
  const metaObjectC doc = partFixture().input("PART");
  const mMeshPartC part(doc.getThis(), false);
  stateE state = stateE::attrNotFound;
  // Compared as unsigned bits: 0xFF0000FF has its top bit set and would be -16776961 as a signed
  // 32-bit number.
  EXPECT_EQ(static_cast<uint32_t>(part.getColor(state)), 0xFF0000FFu);
  EXPECT_EQ(state, stateE::attrFound);
  EXPECT_EQ(part.getPartAttr().getClassificationInfo(state), mzComStringC("c1"));
  EXPECT_EQ(part.getEdgeInfo().getEdgePointIndexRound().getItem(1, state), 3);
  EXPECT_EQ(part.getThreads().countItems(), 2);
  EXPECT_DOUBLE_EQ(part.getThreads().getItem(1).getDiameter(state), 6.35);
  vec3 a, b;
  part.getPoints().getPointPair(a, b);
  EXPECT_EQ(b, vec3(25.4, 0.0, 0.0));
  const mMeshSizeC size = part.getMeshSize();
  EXPECT_EQ(size.getMaxPk(), vec3(25.4, 50.8, 76.2));

  const metaObjectC empty = metaObjectC::create(mzComStringC("MESHPART"), true);
  const mMeshPartC bare(empty.getThis(), false);
  EXPECT_EQ(bare.getColor(state), 0);
  EXPECT_EQ(state, stateE::attrNotFound);
  EXPECT_FALSE(bare.getMeshSize().hasMinPk());
  // Every call of getNormals makes a new view. The pair is written through one view and read back
  // through others, so the count of 2 proves that the missing list was added to the document
  // itself.
  bare.getNormals().setPointPair(vec3(1.0, 0.0, 0.0), vec3(0.0, 1.0, 0.0));
  EXPECT_EQ(bare.getNormals().countItems(), 2);
  EXPECT_EQ(bare.getNormals().pointAt(1), vec3(0.0, 1.0, 0.0));
}

TEST(mMeshPartEdgeInfoC, FixedAndRoundEdgesAreTheTwoEdgeListsUnderTheirOtherNames) {
  const metaObjectC doc = partFixture().input("PART");
  const mMeshPartEdgeInfoC edges = mMeshPartC(doc.getThis(), false).getEdgeInfo();
  // Node pointers are compared, not contents, so two equal but separate lists would fail.
  EXPECT_EQ(edges.getFixedEdges().getThis(), edges.getEdgePointIndexFixed().getThis());
  EXPECT_EQ(edges.getRoundEdges().getThis(), edges.getEdgePointIndexRound().getThis());
  EXPECT_EQ(keyOf(edges.getFixedEdges().getThis()), "MEPIF");
  EXPECT_EQ(keyOf(edges.getRoundEdges().getThis()), "MEPIR");
  // Missing lists are added empty, once.
  const metaObjectC bare = metaObjectC::create(mzComStringC("MESHPARTEI"), true);
  const mMeshPartEdgeInfoC none(bare.getThis(), false);
  EXPECT_EQ(none.getFixedEdges().countItems(), 0);
  // The first call adds the missing list and the second must find it again. A second addition
  // would also show in the tree comparison below as one more MEPIR.
  EXPECT_EQ(none.getRoundEdges().getThis(), none.getEdgePointIndexRound().getThis());
  EXPECT_TRUE(sameTree(bare.getThis(), parseTree("MESHPARTEI( MEPIF() MEPIR() )").getThis()));
}

// ---- forwarding through the mesh class registry

// Records the node it is bound to; can throw or forward once more to another document.
class probePartC : public mMeshPartC {
 public:
  // Mutable because transf is const but has to log. Each entry is the node the probe was bound to
  // at that moment.
  mutable std::vector<metaTreePtrT> seen;
  bool throwing = false;
  metaTreePtrT nested = nullptr;

  void transf(const matrixC4x4<double>& matrix) const override {
    seen.push_back(getThis());
    if (throwing) throw std::runtime_error("store failure");
    if (nested) {
      const metaTreePtrT inner = nested;
      // Cleared before the inner call, because that call arrives at this same probe object and
      // would otherwise forward again without end. The cast is allowed since the probe itself is
      // not a const object.
      const_cast<probePartC*>(this)->nested = nullptr;
      mMeshDocC(inner, false).transf(matrix);
      // Logged a second time after the inner call, to show which node the probe is bound to once
      // that call has returned.
      seen.push_back(getThis());
    }
  }
};

TEST(mMeshDocC, LibraryRegistersThePartPrototype) {
  // The cast also checks the type: a prototype of another class under this name would give null,
  // just like a missing one.
  EXPECT_NE(dynamic_cast<mMeshPartC*>(mMeshDocC::findPrototype(mzComStringC("MESHPART"))), nullptr);
  EXPECT_EQ(mMeshDocC::findPrototype(mzComStringC("MESHBLOB")), nullptr);
}

TEST(mMeshDocC, ForwardedCallsRebindThePrototypeAlsoWhenNestedOrThrowing) {
  registryOverlayC overlay(metaRegistryMesh);
  probePartC probe;
  // An equal or lower level would leave an earlier prototype of the name in place, so the probe's
  // level must be above that of any still registered.
  registerPrototypeUtf8(metaRegistryMesh, "MESHPART", &probe, 5);
  const metaObjectC outer = metaObjectC::create(mzComStringC("MESHPART"), true);
  const metaObjectC inner = metaObjectC::create(mzComStringC("MESHPART"), true);

  probe.nested = inner.getThis();
  mMeshDocC(outer.getThis(), false).transf(matrix4::identity());
  // The outer call logs its node, the nested one logs the inner node, and the third entry must be
  // the outer node again. A forward that simply unbound the prototype when done would leave null
  // there.
  const std::vector<metaTreePtrT> order = {outer.getThis(), inner.getThis(), outer.getThis()};
  EXPECT_EQ(probe.seen, order);
  EXPECT_EQ(probe.getThis(), nullptr);

  // The nested pointer was used up by the first call, so this one goes straight to the throw. The
  // probe must be unbound afterwards all the same, so the restoring has to happen while the
  // exception passes through.
  probe.throwing = true;
  EXPECT_THROW(mMeshDocC(outer.getThis(), false).transf(matrix4::identity()), std::runtime_error);
  EXPECT_EQ(probe.getThis(), nullptr);
}

}  // namespace
