// The 3D view base: accessor pattern, class tests, held documents, the placement matrix, the
// child walk, geometric dispatch with overriding prototypes, and owning copies.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dBaseObj.h"
#include "QuilMetaApi/m3d/m3dDocAttr.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dMate.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/m3d/m3dToolDocument.h"
#include "QuilMetaApi/metaClassRegistry.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "metaTestSupport.h"

namespace {

using matrix4 = matrixC4x4<double>;
using stateE = metaObjectVirtualDataBaseC::attrStateE;

// The one fixture is built on the first call and shared by all tests. Several tests edit a tree
// from input() and later ask for the same name again, so they rely on input() handing out a tree
// without the earlier edits.
const metaFixtureC& fixture() {
  static const metaFixtureC f("samples/m3d", "base.psx");
  return f;
}

// The offsets go into elements 12 to 14, the fourth group of four. translation(1, 2, 3) is thus
// the identity with m[12] = 1, m[13] = 2, m[14] = 3, and m[15] stays 1.
matrix4 translation(double x, double y, double z) {
  matrix4 m = matrix4::identity();
  m[12] = x;
  m[13] = y;
  m[14] = z;
  return m;
}

// Compares exactly, without a tolerance. That suits the callers, which expect an untouched
// identity and not a computed matrix close to it.
bool isIdentity(const matrix4& m) {
  const matrix4 id = matrix4::identity();
  for (int32_t i = 0; i < 16; ++i) {
    if (m[i] != id[i]) return false;
  }
  return true;
}

std::string text(const mzComStringC& s) { return metaops::utf8(s); }

// One accessor read on a fixture's IN tree.
struct accessorCaseS {
  // Picks both the input tree and the expected tree in the fixture, and labels failures.
  const char* name;
  // Reads the accessor on the case's tree, answers the value as text.
  std::string (*read)(const metaObjectC& in, stateE& state);
  // Numbers are compared as std::to_string text, which has six decimals: 0.001 becomes "0.001000".
  // A difference below that precision would go unnoticed.
  std::string value;
  stateE state;
};

// The views in these readers borrow the node (false), so the tree stays with the caller's object
// and can still be compared after the read.
std::string memberName(const metaObjectC& in, stateE& state) {
  return text(m3dMemberC(in.getThis(), false).getName(state));
}
std::string partUnit(const metaObjectC& in, stateE& state) {
  return std::to_string(m3dPartC(in.getThis(), false).getPartPrefs().getUnitBase(state));
}
std::string asmClassInfo(const metaObjectC& in, stateE& state) {
  return text(m3dAsmAttrC(in.getThis(), false).getClassificationInfo(state));
}

TEST(m3dGeomOpBaseC, AccessorsCreateMissingElementsAndReadDefaultsForOtherKinds) {
  const accessorCaseS cases[] = {
      {"NAME_MISSING", memberName, "", stateE::attrNotFound},
      {"NAME_WRONG_KIND", memberName, "", stateE::attrNotFound},
      {"NAME_RIGHT", memberName, "m1", stateE::attrFound},
      {"UNIT_MISSING", partUnit, std::to_string(0.0), stateE::attrNotFound},
      {"UNIT_WRONG_KIND", partUnit, std::to_string(0.0), stateE::attrNotFound},
      {"UNIT_RIGHT", partUnit, std::to_string(0.001), stateE::attrFound},
      {"CLASSINFO_MISSING", asmClassInfo, "", stateE::attrNotFound},
      {"CLASSINFO_RIGHT", asmClassInfo, "c1", stateE::attrFound},
  };
  for (const accessorCaseS& c : cases) {
    const metaObjectC in = fixture().input(c.name);
    // The second read finds what the first created and answers the same.
    for (int pass = 0; pass < 2; ++pass) {
      // Starts as attrFound so that an accessor which forgets to set the state fails the
      // attrNotFound cases.
      stateE state = stateE::attrFound;
      EXPECT_EQ(c.read(in, state), c.value) << c.name << " pass " << pass;
      EXPECT_EQ(state, c.state) << c.name << " pass " << pass;
      // Checked after each pass: the first shows what the read created, the second that reading
      // again adds nothing more.
      EXPECT_TRUE(sameTree(in.getThis(), fixture().expected(c.name))) << c.name << " pass " << pass;
    }
  }
}

TEST(m3dGeomOpBaseC, EmptyViewsAnswerDefaultsAndChangeNothing) {
  const m3dGeomOpBaseC empty;
  // Preset to the opposite of the expected answer, so the check below proves that getName writes
  // the state even without a node.
  stateE state = stateE::attrFound;
  EXPECT_EQ(text(empty.getName(state)), "");
  EXPECT_EQ(state, stateE::attrNotFound);
  EXPECT_EQ(empty.scale(2.0), 0);
  EXPECT_FALSE(empty.getDocument().isValidObj());
  EXPECT_FALSE(empty.getPart().isValidObj());
  EXPECT_TRUE(isIdentity(empty.getMatrix()));
  // This call and the next have no result to check; the test only asks that they return normally
  // on a view without a node.
  empty.scaleMatrix(2.0);
  empty.setDocument(nullptr, 1);
  EXPECT_EQ(m3dPartC::isValidClass(empty), 0);
}

TEST(m3dPartC, ClassTestComparesTheWholeNameWithCase) {
  const metaObjectC in = fixture().input("CLASSES");
  // Only the first child counts as a part. The loop below expects the fourth, at index 3, to be
  // the only assembly.
  const int32_t expected[] = {1, 0, 0, 0, 0, 0};
  int32_t i = 0;
  for (metaTreePtrT child = metaops::firstChild(in.getThis()); child;
       child = metaops::nextSibling(child), ++i) {
    // Ends the test before expected[i] could be read past its six entries if the fixture gains a
    // child.
    ASSERT_LT(i, 6);
    EXPECT_EQ(m3dPartC::isValidClass(child), expected[i]) << canon(child);
    EXPECT_EQ(m3dPartC::isValidClass(metaObjectC(child, false)), expected[i]) << canon(child);
    // Node names carry no inheritance: a part is not a document or an assembly by its test.
    EXPECT_EQ(m3dAsmC::isValidClass(child), i == 3 ? 1 : 0) << canon(child);
  }
  // Catches a walk that stops early; with no children the loop would otherwise pass without
  // checking anything.
  EXPECT_EQ(i, 6);
}

TEST(m3dGeomOpBaseC, HeldDocumentIsThePartBeforeTheAssemblyAndIsNeverCreated) {
  const metaObjectC both = fixture().input("DOC_BOTH");
  const m3dMemberC member(both.getThis(), false);
  // Both kinds of document are present, so this fixes the precedence: getDocument answers the
  // part, while isInPart and isInAssembly below each report their own kind as present.
  EXPECT_EQ(keyOf(member.getDocument().getThis()), "PART");
  EXPECT_EQ(text(member.getDocumentName()), "p");
  EXPECT_EQ(member.isInPart(), 1);
  EXPECT_EQ(member.isInAssembly(), 1);

  const metaObjectC none = fixture().input("DOC_NONE");
  const m3dMemberC bare(none.getThis(), false);
  EXPECT_FALSE(bare.getDocument().isValidObj());
  EXPECT_EQ(text(bare.getDocumentName()), "");
  EXPECT_EQ(bare.isInPart(), 0);
  EXPECT_TRUE(sameTree(none.getThis(), fixture().expected("DOC_NONE")));
}

TEST(m3dGeomOpBaseC, SetDocumentReplacesTheHeldDocument) {
  for (int32_t copy : {0, 1}) {
    const metaObjectC in = fixture().input("SETDOC_REPLACE");
    metaObjectC given = metaObjectC::create(mzComStringC(""), true);
    // The part is duplicated and handed to an owning view, so the fixture's own node is never
    // given away. With copy 1 this view still owns the duplicate after setDocument.
    given.ovrThis(metaObjectC(fixture().part("SETDOC_REPLACE", "WITH"), false).dup(1, 1), true);
    // With copy 0 the tree takes the node over: the view must no longer release it.
    if (!copy) (void)given.unlink(false);
    m3dMemberC(in.getThis(), false).setDocument(given.getThis(), copy);
    EXPECT_TRUE(sameTree(in.getThis(), fixture().expected("SETDOC_REPLACE"))) << "copy " << copy;
  }
}

TEST(m3dGeomOpBaseC, SetDocumentWithANodeInsideTheReleasedDocument) {
  // The document itself, without a copy: the tree stays as it is.
  {
    const metaObjectC in = fixture().input("SETDOC_REPLACE");
    const m3dMemberC member(in.getThis(), false);
    // dup returns a bare node that no view owns here, hence the explicit release at the end of the
    // block.
    const metaTreePtrT before = metaObjectC(in.getThis(), false).dup(1, 0);
    // The new document is also the one being replaced. Releasing the old one first would destroy
    // the node about to be stored.
    member.setDocument(member.getDocument().getThis(), 0);
    EXPECT_TRUE(sameTree(in.getThis(), before));
    EXPECT_TRUE(isLive(member.getDocument().getThis()));
    metaops::release(before);
  }
  // A node below it, with a copy: the copy is taken before the release.
  {
    const metaObjectC in = fixture().input("SETDOC_INSIDE");
    const m3dMemberC member(in.getThis(), false);
    const m3dToolDocumentsC tools(member.getPart().findAttr(m3dToolDocumentsC::getClassKey()), false);
    // This part sits in the first tool document of the member's held part, so releasing the held
    // part would release it too.
    const metaTreePtrT inner = tools.getItem(0).getPart().getThis();
    // A null node would turn the next call into a different case from the one tested.
    ASSERT_NE(inner, nullptr);
    member.setDocument(inner, 1);
    EXPECT_TRUE(sameTree(in.getThis(), fixture().expected("SETDOC_INSIDE")));
  }
  // The same node without a copy: left alone.
  {
    const metaObjectC in = fixture().input("SETDOC_INSIDE");
    const metaTreePtrT before = metaObjectC(in.getThis(), false).dup(1, 0);
    const m3dMemberC member(in.getThis(), false);
    const m3dToolDocumentsC tools(member.getPart().findAttr(m3dToolDocumentsC::getClassKey()), false);
    member.setDocument(tools.getItem(0).getPart().getThis(), 0);
    EXPECT_TRUE(sameTree(in.getThis(), before));
    metaops::release(before);
  }
}

TEST(m3dGeomOpBaseC, MatrixIsTheIdentityUnlessSixteenNumbers) {
  const metaObjectC twelve = fixture().input("MAT12");
  EXPECT_TRUE(isIdentity(m3dMemberC(twelve.getThis(), false).getMatrix()));
  const metaObjectC missing = fixture().input("MAT_MISSING");
  EXPECT_TRUE(isIdentity(m3dMemberC(missing.getThis(), false).getMatrix()));
  EXPECT_TRUE(sameTree(missing.getThis(), fixture().expected("MAT_MISSING")));
}

TEST(m3dGeomOpBaseC, MatrixOperationsWriteSixteenNumbers) {
  struct caseS {
    const char* name;
    void (*run)(const m3dGeomOpBaseC& view);
  };
  // The order case matters because matrix products do not commute. If a stored matrix doubles
  // lengths, moving by 5 before it gives an offset of 10, moving after it gives 5.
  const caseS cases[] = {
      {"SCALE_MAT", [](const m3dGeomOpBaseC& v) { v.scaleMatrix(2.0); }},
      {"SCALE_MAT_MISSING", [](const m3dGeomOpBaseC& v) { v.scaleMatrix(2.0); }},
      {"TRANSFORM_MAT", [](const m3dGeomOpBaseC& v) { v.transformMatrix(translation(1, 2, 3)); }},
      {"TRANSFORM_MAT_ORDER", [](const m3dGeomOpBaseC& v) { v.transformMatrix(translation(5, 0, 0)); }},
  };
  for (const caseS& c : cases) {
    const metaObjectC in = fixture().input(c.name);
    c.run(m3dMemberC(in.getThis(), false));
    EXPECT_TRUE(sameTree(in.getThis(), fixture().expected(c.name))) << c.name;
  }
}

TEST(m3dGeomOpBaseC, PlainViewOverABoundingBoxScalesItAndAKindWithoutPrototypeAnswersZero) {
  const metaObjectC box = fixture().input("CHILDREN");
  const m3dGeomOpBaseC first(metaops::firstChild(box.getThis()), false);
  // The answer 1 comes from the prototype found for the node's class, although the view itself is
  // of the plain base type. The mate below has none and answers 0.
  EXPECT_EQ(first.scale(2.0), 1);

  const metaObjectC mate = fixture().input("ROTATEZ");
  EXPECT_EQ(m3dGeomOpBaseC(mate.getThis(), false).scale(2.0), 0);
  EXPECT_EQ(m3dMateC(mate.getThis(), false).transform(translation(1, 0, 0)), 0);
  EXPECT_TRUE(sameTree(mate.getThis(), fixture().expected("ROTATEZ")));
}

TEST(m3dGeomOpBaseC, ChildWalkOffersOnlyTheChildrenOfTheClassGiven) {
  const metaObjectC in = fixture().input("CHILDREN");
  const m3dGeomOpBaseC parent(in.getThis(), false);
  parent.scaleChildren(2.0, mzComStringC("BBOX3D"));
  EXPECT_TRUE(sameTree(in.getThis(), fixture().expected("CHILDREN")));
  // "OTHER" has no prototype: scaling every child changes nothing but the boxes.
  const metaObjectC all = fixture().input("CHILDREN");
  m3dGeomOpBaseC(all.getThis(), false).scaleChildren(2.0, mzComStringC());
  EXPECT_TRUE(sameTree(all.getThis(), fixture().expected("CHILDREN")));

  const metaObjectC moved = fixture().input("CHILDREN_TRANSFORM");
  m3dGeomOpBaseC(moved.getThis(), false).transformChildren(translation(5, 0, 0), mzComStringC());
  EXPECT_TRUE(sameTree(moved.getThis(), fixture().expected("CHILDREN_TRANSFORM")));
}

// A bounding-box class of another module: it counts its calls and may throw.
class probeBoxC : public m3dBoundingBoxC {
 public:
  int32_t scale(double factor) const override {
    // Notes the node the probe views during the call, which lets a test tell it from the node
    // viewed before and after.
    seen = getThis();
    // Counted before the throw, so failed calls are included.
    ++calls;
    if (factor < 0) throw std::runtime_error("negative factor");
    // Differs from the 0 and 1 answered elsewhere, so a 7 can only come from this override.
    return 7;
  }
  mutable metaTreePtrT seen = nullptr;
  mutable int32_t calls = 0;
};

TEST(m3dGeomOpBaseC, HigherLevelPrototypeTakesOverAndViewsItsNodeAgainAfterwards) {
  // The registration below stores the address of a local probe, and the next test expects the
  // usual prototype again, so it must not outlast this test.
  registryOverlayC overlay(metaRegistry3dObjects);
  probeBoxC probe;
  metaObjectC own = metaObjectC::create(mzComStringC("OWN"), true);
  // Gives the probe a node of its own, borrowed from own, so that its return after dispatch can be
  // checked.
  probe.ovrThis(own.getThis(), false);
  // Level 5 outranks the prototype already registered; the next test shows that level 4 only ties
  // with it.
  registerPrototype(metaRegistry3dObjects, mzComStringC("BBOX3D"), &probe, 5);

  const metaObjectC in = fixture().input("CHILDREN");
  const m3dGeomOpBaseC box(metaops::firstChild(in.getThis()), false);
  EXPECT_EQ(box.scale(2.0), 7);
  EXPECT_EQ(probe.seen, box.getThis());
  EXPECT_EQ(probe.getThis(), own.getThis());

  // The probe must get its own node back even when the dispatched call leaves by an exception. The
  // count of 2 covers this call and the one with 2.0.
  EXPECT_THROW((void)box.scale(-1.0), std::runtime_error);
  EXPECT_EQ(probe.calls, 2);
  EXPECT_EQ(probe.getThis(), own.getThis());
  // Called on the prototype itself, the base form does not forward to itself.
  EXPECT_EQ(probe.m3dGeomOpBaseC::scale(2.0), 0);
}

TEST(m3dGeomOpBaseC, EqualLevelRegistrationKeepsTheFirstPrototype) {
  registryOverlayC overlay(metaRegistry3dObjects);
  probeBoxC probe;
  registerPrototype(metaRegistry3dObjects, mzComStringC("BBOX3D"), &probe, 4);
  const metaObjectC in = fixture().input("CHILDREN");
  EXPECT_EQ(m3dGeomOpBaseC(metaops::firstChild(in.getThis()), false).scale(2.0), 1);
  EXPECT_EQ(probe.calls, 0);
  // A null cast alone could also mean that no prototype was found; the answer 1 above rules that
  // out.
  EXPECT_EQ(dynamic_cast<probeBoxC*>(m3dGeomOpBaseC::findPrototype(mzComStringC("BBOX3D"))), nullptr);
}

TEST(m3dGeomOpBaseC, OwningCopiesAreIndependentDeepCopies) {
  const metaObjectC source = fixture().input("NAME_RIGHT");
  // The duplicate belongs to owner (true), so source and owner release separate trees.
  const m3dMemberC owner(metaObjectC(source.getThis(), false).dup(1, 0), true);
  m3dMemberC copy(owner);
  ASSERT_NE(copy.getThis(), owner.getThis());
  copy.setName(mzComStringC("changed"));
  // ATTRVALUEREF fills the state argument where the test has no use for the state.
  EXPECT_EQ(text(owner.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF)), "m1");
  EXPECT_EQ(text(copy.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF)), "changed");
  // Assignment from an owning view makes another deep copy; a borrowing copy shares the node.
  m3dDocumentC assigned;
  assigned = m3dDocumentC(copy, -1);
  EXPECT_NE(assigned.getThis(), copy.getThis());
  // Borrows from owner and so must not outlive it; being declared later, it is destroyed first.
  const m3dMemberC borrowed(owner.getThis(), false);
  const m3dMemberC shared(borrowed);
  EXPECT_EQ(shared.getThis(), owner.getThis());
}

}  // namespace
