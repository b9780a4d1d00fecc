// References and CRC elements through save, load, copy and unlink, and the node index behind them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "QuilMetaApi/metaNodeIndex.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaObjectCRC.h"
#include "QuilMetaApi/metaObjectRef.h"
#include "metaTestSupport.h"

namespace {

// The prototypes register when the library loads; a test of the hook machinery may have freed the
// registries since, so each test here registers what is missing for its duration.
class refHooksTest : public ::testing::Test {
 protected:
  // An optional is filled only where findPrototype finds nothing, so a prototype already in the
  // registry is not added a second time.
  refHooksTest() {
    if (!findPrototype(metaRegistryCustomStorage, "MOREF"))
      storage_.emplace(metaObjectRefC::registerStoragePrototype{});
    if (!findPrototype(metaRegistryCustomStorage, "MOCRC")) crc_.emplace(metaObjectCRCC::registerPrototype{});
    if (!findPrototype(metaRegistryCustomCopy, "MOREF"))
      copy_.emplace(metaObjectRefC::registerCopyPrototype{});
    if (!findPrototype(metaRegistryCustomOperation, "MOREF")) {
      operation_.emplace(metaObjectRefC::registerOperationPrototype{});
    }
  }

  metaFixtureC fixture_{"refs.psx"};

 private:
  // Members are destroyed in reverse order of declaration, so whatever was registered here is gone
  // before fixture_ is.
  std::optional<metaObjectRefC> storage_;
  std::optional<metaObjectCRCC> crc_;
  std::optional<metaObjectRefC> copy_;
  std::optional<metaObjectRefC> operation_;
};

// The element at a path of child element names below node ("A/R/MOREF").
metaTreePtrT at(metaTreePtrT node, const std::string& path) {
  // "A/R/MOREF" gives "A" with from moving to 2, then "R" with from at 4, then "MOREF", which has
  // no slash after it and ends the loop. A lookup that yields null also ends it, and null is
  // returned. An empty path does not mean the node itself: it searches for a child named "".
  size_t from = 0;
  while (node && from <= path.size()) {
    const size_t slash = path.find('/', from);
    const std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    node = metaObjectC(node, false).findAttr(mzComStringC(name.c_str()));
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  return node;
}

// The nr-th (0-based) element of that name below node, depth first.
metaTreePtrT nthBelow(metaTreePtrT node, const std::string& name, int32_t& nr) {
  for (metaTreePtrT c = metaops::firstChild(node); c; c = metaops::nextSibling(c)) {
    // nr is shared by the whole recursion and drops by one only at a matching name. With nr 1 the
    // first match leaves 0 and the second is returned. An element is tested before its own
    // descendants, and the starting node is not tested at all.
    if (keyOf(c) == name && nr-- == 0) return c;
    if (metaTreePtrT found = nthBelow(c, name, nr)) return found;
  }
  return nullptr;
}
metaTreePtrT nthRef(metaTreePtrT node, int32_t nr) { return nthBelow(node, "MOREF", nr); }

metaObjectRefC ref(metaTreePtrT node) { return metaObjectRefC(node, false); }

// The text saving writes, read back without load passes (the stored form itself).
metaObjectC storedForm(const metaObjectC& tree) {
  return metaObjectC::createFromString(tree.toText(), true, 0);
}

metaObjectC savedAndLoaded(const metaObjectC& tree) {
  // The load pass turns stored positions back into handles, which storedForm leaves as numbers.
  return metaObjectC::createFromString(tree.toText(), true, 1);
}

}  // namespace

TEST_F(refHooksTest, SavingWritesPositions) {
  struct rowS {
    const char* name;
    const char* target;  // path below the root; "" the root; nullptr none
  };
  const rowS rows[] = {{"ROOT_REF", ""}, {"NO_TARGET", nullptr}, {"THIRD", "PART/NAME"}};
  for (const rowS& r : rows) {
    SCOPED_TRACE(r.name);
    metaObjectC tree = fixture_.input(r.name);
    metaObjectRefC reference = ref(nthRef(tree, 0));
    if (r.target) reference.setTarget(*r.target ? at(tree, r.target) : tree.getThis());
    const metaObjectC stored = storedForm(tree);
    EXPECT_TRUE(sameTree(stored, fixture_.expected(r.name)));
    // The live tree keeps its handle, as wide as a handle.
    EXPECT_EQ(reference.getTargetPtr().getSize(), r.target ? 8 : 0);
  }
}

TEST_F(refHooksTest, LoadingFindsTheSameNode) {
  metaObjectC tree = fixture_.input("THIRD");
  ref(nthRef(tree, 0)).setTarget(at(tree, "PART/NAME"));
  const metaObjectC loaded = savedAndLoaded(tree);
  ASSERT_TRUE(loaded.isValidObj());
  const metaObjectRefC reference = ref(nthRef(loaded, 0));
  EXPECT_EQ(reference.resolveTarget(true), at(loaded, "PART/NAME"));
  EXPECT_EQ(reference.getTargetPtr().getSize(), 8);
  // Saved again, the loaded tree gives the same text.
  EXPECT_TRUE(sameTree(storedForm(loaded), fixture_.expected("THIRD")));
}

TEST_F(refHooksTest, CopiesKeepReferencesInsideTheCopy) {
  metaObjectC tree = fixture_.input("COPY");
  // Both references name A's T: the one under A lies in the same subtree as its target, the one
  // under B does not.
  const metaTreePtrT target = at(tree, "A/T");
  ref(at(tree, "A/R/MOREF")).setTarget(target);
  ref(at(tree, "B/R/MOREF")).setTarget(target);

  metaObjectC both(metaObjectC(at(tree, "A"), false).dup(1, 1), true);
  EXPECT_TRUE(sameTree(metaObjectC(at(both, "T"), false), target));
  EXPECT_EQ(ref(at(both, "R/MOREF")).resolveTarget(true), at(both, "T"));

  metaObjectC onlyRef(metaObjectC(at(tree, "B"), false).dup(1, 1), true);
  // B's copy holds no T, so its reference has no counterpart to move to and ends up empty instead
  // of pointing back into the source.
  EXPECT_EQ(ref(at(onlyRef, "R/MOREF")).resolveTarget(false), nullptr);
  // The source keeps its references.
  EXPECT_EQ(ref(at(tree, "B/R/MOREF")).resolveTarget(true), target);
}

TEST_F(refHooksTest, UnlinkClearsReferencesThatLoseOneEnd) {
  struct rowS {
    const char* cut;
    bool keepsB;  // B's reference to A's T
    bool keepsC;  // C's reference to C's T
  };
  // A reference survives when both its ends are inside the cut part or both are outside. Cutting A
  // takes T from B's reference and cutting B takes the reference from T, so both clear it; C
  // carries its reference and target along, and D holds neither end.
  const rowS rows[] = {{"A", false, true}, {"B", false, true}, {"C", true, true}, {"D", true, true}};
  for (const rowS& r : rows) {
    SCOPED_TRACE(r.cut);
    metaObjectC tree = fixture_.input("UNLINK");
    const metaObjectRefC b = ref(at(tree, "B/R/MOREF"));
    const metaObjectRefC c = ref(at(tree, "C/R/MOREF"));
    b.setTarget(at(tree, "A/T"));
    c.setTarget(at(tree, "C/T"));
    // Read before the cut, because afterwards a path from the tree's root no longer reaches a
    // target inside the cut part.
    const metaTreePtrT bTarget = b.resolveTarget(false);
    const metaTreePtrT cTarget = c.resolveTarget(false);
    metaObjectC cut(at(tree, r.cut), false);
    ASSERT_EQ(cut.unlink(true), 1);
    // cut owns the detached node after unlink(true) and lives until the end of the pass, so b and
    // c can still be read even when their elements were cut.
    EXPECT_EQ(b.resolveTarget(false), r.keepsB ? bTarget : nullptr);
    EXPECT_EQ(c.resolveTarget(false), r.keepsC ? cTarget : nullptr);
  }
}

TEST_F(refHooksTest, UnlinkClearsAValueTheStoreRefuses) {
  metaObjectC tree = fixture_.input("UNLINK");
  const metaObjectRefC b = ref(at(tree, "B/R/MOREF"));
  metaTreePtrT gone = nullptr;
  ASSERT_EQ(store().newKeyNode("GONE", &gone), 0u);
  b.setTarget(gone);
  metaops::release(gone);
  // With true the released handle is refused; with false the stored value comes back unchecked,
  // which shows that b still holds one.
  EXPECT_EQ(b.resolveTarget(true), nullptr);
  ASSERT_NE(b.resolveTarget(false), nullptr);
  // D contains neither end of b, so the clearing below comes from the dead handle and not from a
  // separated pair.
  metaObjectC cut(at(tree, "D"), false);
  ASSERT_EQ(cut.unlink(true), 1);
  EXPECT_EQ(b.resolveTarget(false), nullptr);
  EXPECT_EQ(b.getTargetId(), 0);
}

TEST_F(refHooksTest, SavingASubtreeCountsTheFollowingSiblingsOnly) {
  metaObjectC tree = fixture_.input("SUBTREE");
  const metaTreePtrT p1 = at(tree, "P1");
  ref(nthRef(p1, 0)).setTarget(at(tree, "P2/X"));
  // The first target lies in a sibling after P1, the second is the root above it; neither is part
  // of what gets saved.
  ref(nthRef(p1, 1)).setTarget(tree.getThis());
  const metaObjectC part(p1, false);
  const metaObjectC stored = storedForm(part);
  int32_t nodes = 0;
  metaNodeIndexC index;
  index.setRoot(stored);
  index.rebuild(true);
  nodes = static_cast<int32_t>(index.count());
  // Positions in the part run from 1 to nodes, so a larger number can match none of them; the
  // reference to the root above the part is stored as 0.
  EXPECT_GT(ref(nthRef(stored, 0)).getTargetId(), nodes);
  EXPECT_EQ(ref(nthRef(stored, 1)).getTargetId(), 0);
  const metaObjectC loaded = savedAndLoaded(part);
  EXPECT_EQ(ref(nthRef(loaded, 0)).resolveTarget(false), nullptr);
  EXPECT_EQ(ref(nthRef(loaded, 1)).resolveTarget(false), nullptr);
}

TEST_F(refHooksTest, CrcIgnoresNumbersButNotTexts) {
  metaObjectC tree = fixture_.input("CRC");
  const metaObjectCRCC crc(at(tree, "MOCRC"), false);
  EXPECT_FALSE(crc.hasRef());
  (void)tree.toText();
  EXPECT_TRUE(crc.checkCrc());
  EXPECT_FALSE(crc.hasRef());
  metaTreeCrcC fresh;
  // The tree now contains the stored value itself, so equality also shows that the value does not
  // feed back into the sum.
  EXPECT_EQ(static_cast<uint32_t>(crc.getCrcValue()), fresh.compute(tree));

  metaObjIntC(at(tree, "LEN"), false).set(13);
  metaObjDoubleC(at(tree, "SUB/V"), false).set(-7.25);
  EXPECT_TRUE(crc.checkCrc());
  metaObjStrC(at(tree, "SUB/W"), false).set("v");
  EXPECT_FALSE(crc.checkCrc());
  metaObjStrC(at(tree, "SUB/W"), false).set("w");
  EXPECT_TRUE(crc.checkCrc());
  (void)metaObjectC(at(tree, "SUB"), false).addAttr("NEW");
  EXPECT_FALSE(crc.checkCrc());

  // The stored form carries the value the live tree got.
  const metaObjectC stored = storedForm(tree);
  // Saving recomputed the value with NEW included, which is why the check that failed above holds
  // again below.
  EXPECT_EQ(metaObjectCRCC(at(stored, "MOCRC"), false).getCrcValue(), crc.getCrcValue());
  EXPECT_TRUE(crc.checkCrc());
  EXPECT_TRUE(metaObjectCRCC(at(savedAndLoaded(tree), "MOCRC"), false).checkCrc());
}

TEST_F(refHooksTest, CrcOfAReferencedNode) {
  metaObjectC tree = fixture_.input("CRC_REF");
  const metaObjectCRCC crc(at(tree, "B/MOCRC"), false);
  ASSERT_TRUE(crc.hasRef());
  crc.getRef().setTarget(at(tree, "A"));
  (void)tree.toText();
  EXPECT_TRUE(crc.checkCrc());
  metaTreeCrcC ofA;
  // With a reference set, the sum covers the referenced A and not the parent B, so a new element
  // in B leaves it valid.
  EXPECT_EQ(static_cast<uint32_t>(crc.getCrcValue()), ofA.compute(at(tree, "A")));
  (void)metaObjectC(at(tree, "B"), false).addAttr("ELSEWHERE");
  EXPECT_TRUE(crc.checkCrc());
  // Loaded again, the reference names the loaded A and the value still holds.
  const metaObjectC loaded = savedAndLoaded(tree);
  EXPECT_TRUE(metaObjectCRCC(at(loaded, "B/MOCRC"), false).checkCrc());
  EXPECT_EQ(metaObjectCRCC(at(loaded, "B/MOCRC"), false).getRef().resolveTarget(true), at(loaded, "A"));
  metaObjStrC(at(tree, "A/NAME"), false).set("b");
  EXPECT_FALSE(crc.checkCrc());
  // Without a subject nothing is written.
  metaObjectCRCC alone(metaObjectC::create("MOCRC", true), -1);
  EXPECT_EQ(alone.savePrepare(alone), 0);
  EXPECT_FALSE(alone.checkCrc());
}

TEST_F(refHooksTest, NodeIndexPositionsAndTags) {
  metaObjectC tree = fixture_.input("COPY");
  metaNodeIndexC index;
  EXPECT_EQ(index.nodeAt(1, false), nullptr);
  index.setRoot(tree);
  EXPECT_EQ(index.nodeAt(1, false), tree.getThis());
  // Positions count depth first from 1 at the root, so A is 2 and its child T is 3.
  EXPECT_EQ(index.nodeAt(2, false), at(tree, "A"));
  EXPECT_EQ(index.nodeAt(3, false), at(tree, "A/T"));
  EXPECT_EQ(index.nodeAt(0, false), nullptr);
  EXPECT_EQ(index.nodeAt(-1, false), nullptr);
  EXPECT_EQ(index.nodeAt(static_cast<int32_t>(index.count()) + 1, false), nullptr);
  for (int32_t p = 1; p <= static_cast<int32_t>(index.count()); ++p) {
    EXPECT_EQ(index.positionOf(index.nodeAt(p, false), false), p);
  }
  EXPECT_EQ(index.positionOf(nullptr, false), 0);
  // A node of the fixture's own tree is not in the indexed one, however alike the two are, and
  // gets 0.
  EXPECT_EQ(index.positionOf(fixture_.part("COPY", "IN"), false), 0);

  // Kept until forced, even when the tree changes.
  const metaTreePtrT b = at(tree, "B");
  ASSERT_EQ(store().setTag(b, 77), 0u);
  // With false the index built before the tag was set is used; true rebuilds it first and then
  // finds 77.
  EXPECT_EQ(index.findByTag(77, false), nullptr);
  EXPECT_EQ(index.findByTag(77, true), b);
  EXPECT_EQ(index.findByTag(78, false), nullptr);
}

TEST_F(refHooksTest, EachThreadHasItsOwnIndexAndRoot) {
  metaNodeIndexC* mine = &metaCurrentNodeIndex();
  EXPECT_EQ(&metaCurrentNodeIndex(), mine);
  // A non-null root here would show up in the other thread if the two shared one.
  metaCurrentRoot() = fixture_.part("COPY", "IN");
  metaNodeIndexC* theirs = nullptr;
  metaTreePtrT theirRoot = fixture_.part("COPY", "IN");
  std::thread([&] {
    theirs = &metaCurrentNodeIndex();
    theirRoot = metaCurrentRoot();
  }).join();
  EXPECT_NE(theirs, mine);
  EXPECT_EQ(theirRoot, nullptr);
  // A later thread purges the ended one's entry and still gets a fresh value.
  metaTreePtrT laterRoot = fixture_.part("COPY", "IN");
  std::thread([&] { laterRoot = metaCurrentRoot(); }).join();
  EXPECT_EQ(laterRoot, nullptr);
  // The fixture's nodes go with the test, so the root must not keep pointing at one of them.
  metaCurrentRoot() = nullptr;
}
