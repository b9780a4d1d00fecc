// Assemblies, members, member paths and mates: scale, transform, unit changes and the removal of
// negative members against the expected trees; collections, paths, placements in an assembly;
// mate values, references, connection points, alignment and groupings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dConnPoint.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dMate.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "m3dTestSupport.h"
#include "metaTestSupport.h"

namespace {

using matrix4 = matrixC4x4<double>;
using vec3 = vectorC3d<double>;

const metaFixtureC& fixture() {
  // Read once, at the first call, and shared by all tests. Tests edit what input returns, while
  // part and expected serve for comparison.
  static const metaFixtureC f("samples/m3d", "assembly.psx");
  return f;
}

// The fixture's root A with its sub-assemblies S (A's third member) and T (S's third member).
struct assemblyS {
  // The order of the fields matters: root is initialised from tree.getThis(), so tree must be
  // declared first. It owns the nodes, and root and the views returned below are valid just as
  // long as this object lives.
  metaObjectC tree = fixture().input("ASSEMBLY");
  m3dAsmC root{tree.getThis(), false};

  // Indexes count from 0, while member paths count from 1: member(2) is the member that a path
  // calls "3".
  m3dMemberC member(int32_t index) const { return root.getMembers().getItem(index); }
  m3dAsmC s() const { return member(2).getAssembly(); }
  m3dAsmC t() const { return s().getMembers().getItem(2).getAssembly(); }
  m3dMateC mate(int32_t index) const { return root.getMates().getMate(index); }
};

matrix4 translation(double x, double y, double z) {
  matrix4 m = matrix4::identity();
  // In the stored matrix the translation fills the last row, in keeping with row vectors
  // multiplied from the left.
  m.setTranslation({x, y, z});
  return m;
}

// The unit change as first designed: every collected document visited with the flag passed on.
void changeUnitBaseVisitingAgain(const m3dAsmC& assembly, double unit, bool recursive) {
  const m3dAsmDocPrefsC prefs = assembly.getAsmPrefs();
  // The old unit must be read before setUnitBase overwrites it, since the factor is old / unit.
  // Going from 1 to 2 gives 0.5, and a placement at 4 moves to 2.
  const double old = m3dDocumentC::storedUnitOf(prefs);
  // This test makes repeated visits harmless: a document reached again, through its parent's list
  // and through its own assembly's, already has the wanted unit and is not scaled twice.
  if (unit != old) {
    assembly.scalePlacements(old / unit);
    prefs.setUnitBase(unit);
  }
  if (!recursive) return;
  const m3dNodeListT documents = assembly.collectDocuments();
  for (uint32_t k = 0; k < documents.count(); ++k) {
    // collectDocuments lists the assembly itself first. Without this skip the function would call
    // itself on the same node without end.
    if (documents[k] == assembly.getThis()) continue;
    // Sub-assemblies take this same route again, while parts go through the document view, which
    // picks the operation for their kind.
    if (m3dAsmC::isValidClass(documents[k])) {
      changeUnitBaseVisitingAgain(m3dAsmC(documents[k], false), unit, recursive);
    } else {
      m3dDocumentC(documents[k], false).changeUnitBase(unit, recursive);
    }
  }
}

// Whole assemblies ---------------------------------------------------------------------------------

TEST(m3dAsmC, OperationsGiveTheExpectedAssemblies) {
  // One operation and the name of the tree it must give. A plain function pointer is enough,
  // because the lambdas capture nothing.
  struct caseS {
    const char* expected;  // "ASSEMBLY": unchanged
    void (*run)(const m3dAsmC& root);
  };
  // Cases that share an expected name reach the same result by different routes: the assembly
  // view, the generic document view and, for UNITREC, the helper that visits documents repeatedly.
  // A change to one route has to keep the others in step.
  const caseS cases[] = {
      {"SCALE2", [](const m3dAsmC& a) { EXPECT_EQ(a.scale(2.0), 1); }},
      {"SCALE2", [](const m3dAsmC& a) { EXPECT_EQ(m3dDocumentC(a.getThis(), false).scale(2.0), 1); }},
      {"ASSEMBLY", [](const m3dAsmC& a) { EXPECT_EQ(a.scale(1.0), 1); }},
      {"TRANSFORM",
       [](const m3dAsmC& a) { EXPECT_EQ(a.transform(fixtureMatrix(fixture(), "TRANSFORM")), 1); }},
      {"UNIT", [](const m3dAsmC& a) { a.changeUnitBase(25.4, false); }},
      {"UNITREC", [](const m3dAsmC& a) { a.changeUnitBase(25.4, true); }},
      {"UNITREC", [](const m3dAsmC& a) { m3dDocumentC(a.getThis(), false).changeUnitBase(25.4, true); }},
      {"UNITREC", [](const m3dAsmC& a) { changeUnitBaseVisitingAgain(a, 25.4, true); }},
      {"REMOVED", [](const m3dAsmC& a) { EXPECT_EQ(a.removeNegativeMembers(), 2); }},
  };
  for (const caseS& c : cases) {
    // Built anew for each case, since the operations edit the tree in place.
    const assemblyS a;
    c.run(a.root);
    const bool unchanged = std::string(c.expected) == "ASSEMBLY";
    const metaTreePtrT expected =
        unchanged ? fixture().part("ASSEMBLY", "IN") : fixture().expected(c.expected);
    EXPECT_TRUE(sameTreeWithin(a.tree.getThis(), expected, 1e-12)) << c.expected;
    // Only the unit changes are repeated: they set a state, so a second run must change nothing.
    // Scaling by 2 twice would give 4, so the other operations cannot be held to this.
    if (std::string(c.expected).starts_with("UNIT")) {
      // Once more: the units are the ones asked for.
      c.run(a.root);
      EXPECT_TRUE(sameTreeWithin(a.tree.getThis(), expected, 1e-12)) << c.expected << " again";
    }
  }
}

// Zero, negative, NaN and infinite units are refused before any scaling, at each depth, since the
// call is recursive. The comparison is exact because not even a rounding change is allowed.
TEST(m3dAsmC, UnitsThatAreNoPositiveFiniteNumbersChangeNothing) {
  for (const double unit : {0.0, -2.0, std::nan(""), 1.0 / 0.0}) {
    const assemblyS a;
    a.root.changeUnitBase(unit, true);
    EXPECT_TRUE(sameTree(a.tree.getThis(), fixture().part("ASSEMBLY", "IN"))) << unit;
  }
  // A stored unit that is none counts as 1.
  const metaObjectC tree = parseTree(
      "ASSEMBLY( ASMPREFS( UNITBASE(-3.0) ) MEMBER( MAT(1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 4.0 "
      "0.0 "
      "0.0 1.0) ) MATES )");
  const m3dAsmC assembly(tree.getThis(), false);
  assembly.changeUnitBase(2.0, false);
  // With the stored -3 read as 1 the factor is 1 / 2, which takes the x of 4 to 2. Using -3 itself
  // would have given -6.
  EXPECT_EQ(assembly.getMembers().getItem(0).getMatrix().getTranslation(), vec3(2, 0, 0));
  EXPECT_EQ(assembly.getAsmPrefs().getUnitBase(metaObjectVirtualDataBaseC::ATTRVALUEREF), 2.0);
}

TEST(m3dAsmC, RemovedNegativeMembersAreFreed) {
  const assemblyS a;
  // Both pointers are taken before the removal, as the members can no longer be reached through
  // the tree afterwards. One lies in the root and one in S, so the removal has to go down into
  // sub-assemblies.
  const metaTreePtrT n1 = a.member(3).getThis();
  const metaTreePtrT n2 = a.s().getMembers().getItem(1).getThis();
  EXPECT_EQ(a.root.removeNegativeMembers(), 2);
  EXPECT_FALSE(isLive(n1));
  EXPECT_FALSE(isLive(n2));
  // A second call finds nothing left and answers 0: the result is the number of members removed,
  // not a success flag.
  EXPECT_EQ(a.root.removeNegativeMembers(), 0);
  // An assembly view laid over a part finds no members to remove and answers 0.
  EXPECT_EQ(m3dAsmC(a.member(0).getPart()).removeNegativeMembers(), 0);
}

TEST(m3dAsmC, CollectionsAndResolvingWalkTheMembers) {
  const metaObjectC tree = parseTree(
      "ASSEMBLY( NAME(\"A\") MEMBER( PART( NAME(\"P1\") ) ) MEMBER( ASSEMBLY( NAME(\"S\") MEMBER( PART( "
      "NAME(\"P2\") ) ) ) ) MEMBER( NAME(\"empty\") ) )");
  const m3dAsmC assembly(tree.getThis(), false);
  const auto names = [](const m3dNodeListT& list) {
    std::vector<std::string> out;
    for (uint32_t k = 0; k < list.count(); ++k) {
      out.push_back(
          metaops::utf8(m3dDocumentC(list[k], false).getName(metaObjectVirtualDataBaseC::ATTRVALUEREF)));
    }
    return out;
  };
  // The walk takes a document first and then what lies below it, in member order, so S comes
  // before its part P2. The member that holds no document adds nothing to the list.
  EXPECT_EQ(names(assembly.collectDocuments()), (std::vector<std::string>{"A", "P1", "S", "P2"}));
  // The same walk with the assemblies left out; the order of the parts stays.
  EXPECT_EQ(names(assembly.collectParts()), (std::vector<std::string>{"P1", "P2"}));
  EXPECT_EQ(names(m3dDocumentC(tree.getThis(), false).collectParts()),
            (std::vector<std::string>{"P1", "P2"}));

  // Resolving without the flag does nothing at any depth.
  const metaObjectC bodies = parseTree(
      "ASSEMBLY( MEMBER( PART( ITEMS( SWEEP( SWEEPSKLIST(\"a\" \"b\" \"c\") ) ) ) ) MEMBER( ASSEMBLY( "
      "MEMBER( PART( "
      "ITEMS( SWEEP( SWEEPSKLIST(\"a\" \"b\" \"c\") ) ) ) ) ) ) )");
  const metaObjectC before = copyTree(bodies.getThis());
  const m3dAsmC outer(bodies.getThis(), false);
  // With the flag off the calls must not touch the tree at all, hence the comparison with a copy
  // taken beforehand.
  outer.resolveSweeps(false);
  outer.resolvePatterns(false);
  EXPECT_TRUE(sameTree(bodies.getThis(), before.getThis()));
  outer.resolveSweeps(true);
  const m3dPartC inner(outer.getMembers().getItem(1).getAssembly().getMembers().getItem(0).getPart());
  // The one sweep with a list of three entries has become two items. The part checked here lies in
  // the sub-assembly and the one below hangs directly on the outer one, so both depths are
  // covered.
  EXPECT_EQ(inner.getItems().countItems(), 2);
  EXPECT_EQ(outer.getMembers().getItem(0).getPart().getItems().countItems(), 2);
}

// Members and paths --------------------------------------------------------------------------------

TEST(memberPath, ResolveNamesMembersFromTheRootLevelLast) {
  struct caseS {
    const char* path;
    int32_t root;  // root member index, -1: empty result
    int32_t inS;   // index in S, -1: the root member itself
    int32_t inT;   // index in T, -1: the S member itself
  };
  // Paths count from 1 and are read from the right: in "2@3@3" the last 3 is A's third member S,
  // the next 3 is S's third member T, and 2 is T's second member. A path fails as a whole when an
  // index is 0, negative, too large or no number, or when it goes down through a member that holds
  // a part, as "2@1" does.
  const caseS cases[] = {
      {"3", 2, -1, -1},  {"1@3", 2, 0, -1},  {"3@3", 2, 2, -1}, {"2@3@3", 2, 2, 1},
      {"0", -1, 0, 0},   {"x", -1, 0, 0},    {"", -1, 0, 0},    {"5", -1, 0, 0},
      {"4@3", -1, 0, 0}, {"1@-1", -1, 0, 0}, {"2@1", -1, 0, 0}, {"1@2@1", -1, 0, 0},
  };
  for (const caseS& c : cases) {
    const assemblyS a;
    memberPath path{mzComStringC(c.path)};
    const m3dMemberC found = path.resolve(a.root);
    metaTreePtrT expected = nullptr;
    if (c.root >= 0) {
      // The expected member is found by indexing the members directly, independently of the path
      // code.
      m3dMemberC m = a.member(c.root);
      if (c.inS >= 0) m = m.getAssembly().getMembers().getItem(c.inS);
      if (c.inT >= 0) m = m.getAssembly().getMembers().getItem(c.inT);
      expected = m.getThis();
    }
    EXPECT_EQ(found.getThis(), expected) << c.path;
    // Nothing is created on the way, also where a member holds a part.
    EXPECT_TRUE(sameTree(a.tree.getThis(), fixture().part("ASSEMBLY", "IN"))) << c.path;
    EXPECT_FALSE(a.member(0).isInAssembly()) << c.path;
    // Resolving consumes the path from its end; reset brings back the full text, so the same
    // object can be resolved again.
    path.reset();
    EXPECT_EQ(metaops::utf8(path.getRest()), c.path);
  }
}

// Build and resolve must be inverse to each other: the built text is the expected one, and
// resolving it from the same root leads back to the same node.
TEST(memberPath, BuildThenResolveGivesTheMemberAtEveryDepth) {
  const assemblyS a;
  struct caseS {
    m3dMemberC member;
    const char* path;
  };
  const caseS cases[] = {
      {a.member(0), "1"},
      {a.member(3), "4"},
      {a.s().getMembers().getItem(1), "2@3"},
      {a.s().getMembers().getItem(2), "3@3"},
      {a.t().getMembers().getItem(1), "2@3@3"},
  };
  for (const caseS& c : cases) {
    memberPath path;
    ASSERT_TRUE(path.build(a.root, c.member)) << c.path;
    EXPECT_TRUE(path == mzComStringC(c.path)) << metaops::utf8(path.getPath());
    // The length counts characters and not levels: "2@3@3" has length 5.
    EXPECT_EQ(path.length(), static_cast<int32_t>(std::string(c.path).size()));
    EXPECT_EQ(path.resolve(a.root).getThis(), c.member.getThis()) << c.path;
    EXPECT_TRUE(memberPath::create(c.member, a.root) == mzComStringC(c.path));
  }
  // From S, T's second member is "2@3"; from T a member of S is not reachable.
  memberPath fromS;
  // Paths are relative to the assembly they are built from. The member is "2@3@3" seen from A, but
  // "2@3" seen from S.
  EXPECT_TRUE(fromS.build(a.s(), a.t().getMembers().getItem(1)));
  EXPECT_TRUE(fromS == mzComStringC("2@3"));
  memberPath fromT;
  // Paths lead downwards only, so a member of the enclosing S cannot be named from T. A failed
  // build leaves the path empty, so no half-built text can be mistaken for a result.
  EXPECT_FALSE(fromT.build(a.t(), a.s().getMembers().getItem(0)));
  EXPECT_EQ(fromT.length(), 0);
  EXPECT_FALSE(fromT.build(m3dAsmC(a.member(0).getPart()), a.member(0)));
  EXPECT_FALSE(fromT.build(a.root, m3dMemberC()));

  memberPath pop{mzComStringC("12@x@3")};
  // Indexes come off the right end one at a time. The "x" is consumed as well and answers 0, which
  // is no valid index, and the 12 shows that several digits are read as one number.
  EXPECT_EQ(pop.popIndex(), 3);
  EXPECT_EQ(pop.popIndex(), 0);
  EXPECT_EQ(pop.popIndex(), 12);
  EXPECT_EQ(pop.restLength(), 0);
}

TEST(m3dMemberC, MatrixInAssemblyAppliesTheMembersFrameThenItsParents) {
  const assemblyS a;
  // T sits in S turned a quarter about z, so the order of the products shows.
  const m3dMemberC holderOfT = a.s().getMembers().getItem(2);
  const matrix4 turn = fixtureMatrix(fixture(), "TRANSFORM");
  // Set before any placement is read. T's frame in S is now a real turn, and with plain
  // translations the order of the products would make no difference.
  holderOfT.getMatrixItem().set(turn);
  const m3dMemberC p4 = a.t().getMembers().getItem(1);
  matrix4 placed;
  ASSERT_TRUE(p4.getMatrixInAssembly(a.root, placed));
  // P4's frame, then T's placement in S, then S's placement in A.
  const matrix4 expected =
      matrix4::applyThen(matrix4::applyThen(translation(0, 2, 0), turn), a.member(2).getMatrix());
  EXPECT_TRUE(isSamePoint3d(placed.getTranslation(), expected.getTranslation(), 1e-12));
  for (int32_t r = 0; r < 3; ++r) EXPECT_TRUE(isSamePoint3d(placed.getRow(r), expected.getRow(r), 1e-12));
  // The reversed product must give another point; otherwise the checks above could pass with the
  // wrong order.
  EXPECT_FALSE(isSamePoint3d(
      placed.getTranslation(),
      matrix4::applyThen(a.member(2).getMatrix(), matrix4::applyThen(turn, translation(0, 2, 0)))
          .getTranslation(),
      1e-9));
  // A direct member: its own frame. In S: the two inner frames.
  ASSERT_TRUE(a.member(1).getMatrixInAssembly(a.root, placed));
  // The second member is turned half about x, which points its z axis to -z, and stands at z = 5.
  // For a direct member of the root no parent frame is added.
  EXPECT_EQ(placed.getRow(2), vec3(0, 0, -1));
  EXPECT_EQ(placed.getTranslation(), vec3(0, 0, 5));
  ASSERT_TRUE(p4.getMatrixInAssembly(a.s(), placed));
  EXPECT_TRUE(isSamePoint3d(placed.getTranslation(),
                            matrix4::applyThen(translation(0, 2, 0), turn).getTranslation(), 1e-12));
  // A member of another assembly, and no member at all.
  const assemblyS other;
  // The other assembly has the same content but different nodes. Membership goes by node, so a
  // member is not found in a tree that merely looks alike.
  EXPECT_FALSE(other.member(0).getMatrixInAssembly(a.root, placed));
  EXPECT_FALSE(m3dMemberC().getMatrixInAssembly(a.root, placed));
}

TEST(m3dMemberC, ParentsRootsAndNegativeParts) {
  const assemblyS a;
  const m3dMemberC inT = a.t().getMembers().getItem(0);
  EXPECT_EQ(inT.getParentAssembly().getThis(), a.t().getThis());
  // indexOfMember looks at the direct members of one list: inT is at 0 in T's list and at -1 in
  // the root's, although it lies in the root further down.
  EXPECT_EQ(inT.getParentMembers().indexOfMember(inT), 0);
  EXPECT_EQ(a.root.getMembers().indexOfMember(inT), -1);
  EXPECT_EQ(a.root.getMembers().getAssembly().getThis(), a.root.getThis());
  EXPECT_EQ(m3dMemberAsmC(a.t().getThis(), false).getParentMember().getThis(),
            a.s().getMembers().getItem(2).getThis());
  EXPECT_EQ(inT.getPart().getRootAssembly().getThis(), a.root.getThis());
  // The climb to the root ends at the topmost node, so a root answers itself, and so does a part
  // that lies in no assembly.
  EXPECT_EQ(a.root.getRootAssembly().getThis(), a.root.getThis());
  const metaObjectC free = parseTree("PART( NAME(\"free\") )");
  EXPECT_EQ(m3dPartC(free.getThis(), false).getRootAssembly().getThis(), free.getThis());

  struct caseS {
    const char* part;
    bool negative;
    const char* after;
  };
  // Just the unquoted, upper-case NEG makes a part negative; lower case or a quoted string does
  // not. Asking a part without MTYP answers false but adds an empty MTYP to it, so the question is
  // not free of side effects.
  const caseS cases[] = {{"PART( MTYP(NEG) )", true, nullptr},
                         {"PART( MTYP(neg) )", false, nullptr},
                         {"PART( MTYP(\"NEG\") )", false, nullptr},
                         {"PART", false, "PART( MTYP )"}};
  for (const caseS& c : cases) {
    const metaObjectC tree = parseTree(c.part);
    EXPECT_EQ(m3dPartC(tree.getThis(), false).isNegative(), c.negative) << c.part;
    // A null in after means the tree must equal its input.
    EXPECT_TRUE(sameTree(tree.getThis(), parseTree(c.after ? c.after : c.part).getThis())) << c.part;
  }
  // A member is negative when the part it holds is; a member holding an assembly is not.
  EXPECT_FALSE(a.member(0).isNegative());
  EXPECT_FALSE(a.member(2).isNegative());
  EXPECT_TRUE(a.s().getMembers().getItem(1).isNegative());
}

// Mates --------------------------------------------------------------------------------------------

TEST(m3dMateC, TransZScalesItsValuesAndOtherKindsStay) {
  struct caseS {
    const char* in;
    const char* out;
  };
  // Once VALUE is present, it and the limits are scaled and FREEVAL stays: 10 becomes 20, the
  // limit 1 becomes 2, and 3 remains. Without VALUE the free value is scaled instead, 3 to 6. A
  // TRANSZ without values gains none, and mates of other kinds keep theirs.
  const caseS cases[] = {
      {"TRANSZ( VALUE(10.0) FREEVAL(3.0) MINVAL(1.0) )", "TRANSZ( VALUE(20.0) FREEVAL(3.0) MINVAL(2.0) )"},
      {"TRANSZ( FREEVAL(3.0) MAXVAL(4.0) )", "TRANSZ( FREEVAL(6.0) MAXVAL(8.0) )"},
      {"TRANSZ", "TRANSZ"},
      {"ROTATEZ( VALUE(10.0) FREEVAL(3.0) MINVAL(1.0) )", "ROTATEZ( VALUE(10.0) FREEVAL(3.0) MINVAL(1.0) )"},
      {"SWIVEL( VALUE(10.0) )", "SWIVEL( VALUE(10.0) )"},
  };
  for (const caseS& c : cases) {
    const metaObjectC mates = parseTree(std::string("MATES( ") + c.in + " )");
    // Scaling runs on the container, which dispatches by the mate's name. The answer is 1 even
    // when no value was changed.
    EXPECT_EQ(m3dMatesC(mates.getThis(), false).scale(2.0), 1);
    EXPECT_TRUE(sameTree(metaops::firstChild(mates.getThis()), parseTree(c.out).getThis())) << c.in;
  }
  const metaObjectC mate = parseTree("TRANSZ( VALUE(10.0) )");
  const m3dMateC view(mate.getThis(), false);
  metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrFound;
  // A missing limit reads as 0, so 0 alone cannot be told from a stored 0; the state or
  // hasMaxValue decides. The read must also not make the limit count as present.
  EXPECT_EQ(view.getMaxValue(state), 0.0);
  EXPECT_EQ(state, metaObjectVirtualDataBaseC::attrNotFound);
  EXPECT_FALSE(view.hasMaxValue());
  view.setMaxValue(7.0);
  EXPECT_TRUE(view.hasMaxValue());
  EXPECT_EQ(view.getMaxValue(), 7.0);
  EXPECT_TRUE(view.hasValue());
  EXPECT_FALSE(view.hasFreeValue());
  EXPECT_FALSE(view.hasMinValue());
}

TEST(m3dMateMembersC, ReferencesSplitAtTheirFirstAt) {
  struct caseS {
    const char* members;
    bool ok;
    const char* path1;
    const char* path2;
    const char* name1;
    const char* name2;
  };
  // A reference is a point name, an @ and a member path. "B@2@1" is cut at its first @ into "B"
  // and "2@1", since a path may contain further ones. Both references are needed: when one is
  // missing or has no @, or the node's name is wrong, all outputs stay empty, even those for a
  // reference that is well formed.
  const caseS cases[] = {
      {"MEMBER(\"A@1\" \"B@2@1\")", true, "1", "2@1", "A", "B"},
      {"MEMBER(\"A\" \"B@2\")", false, "", "", "", ""},
      {"MEMBER(\"A@1\")", false, "", "", "", ""},
      {"MEMBERS(\"A@1\" \"B@2\")", false, "", "", "", ""},
  };
  for (const caseS& c : cases) {
    const metaObjectC tree = parseTree(c.members);
    const m3dMateMembersC members(tree.getThis(), false);
    memberPath paths[2];
    mzComStringC names[2];
    EXPECT_EQ(members.getMemberPaths(paths[0], paths[1]), c.ok) << c.members;
    EXPECT_EQ(members.getConnPointNames(names[0], names[1]), c.ok) << c.members;
    EXPECT_TRUE(paths[0] == mzComStringC(c.path1)) << c.members;
    EXPECT_TRUE(paths[1] == mzComStringC(c.path2)) << c.members;
    EXPECT_EQ(metaops::utf8(names[0]), c.name1);
    EXPECT_EQ(metaops::utf8(names[1]), c.name2);
  }
  const metaObjectC tree = parseTree("MEMBER(\"x\")");
  const m3dMateMembersC members(tree.getThis(), false);
  // Joins name and path with an @ and replaces the content, so the single entry "x" is gone and
  // exactly two references remain.
  EXPECT_EQ(
      members.setMemberRefs(mzComStringC("A"), mzComStringC("1"), mzComStringC("B"), mzComStringC("2@1")), 1);
  EXPECT_TRUE(sameTree(tree.getThis(), parseTree("MEMBER(\"A@1\" \"B@2@1\")").getThis()));
}

TEST(m3dMateC, ConnectWritesReferencesOnlyForPartsWithThePoints) {
  struct caseS {
    int32_t first;
    const char* firstName;
    int32_t second;
    const char* secondName;
    int32_t result;
  };
  // Both members must hold a part that has a point of the given name. If one fails, connect
  // answers 0 and writes neither reference.
  const caseS cases[] = {
      {0, "A", 1, "B", 1},
      {0, "A", 2, "B", 0},   // the second member holds an assembly
      {0, "Q", 1, "B", 0},   // no such point
      {0, "A", -1, "B", 0},  // -1: the first member of S, which lies in A one level down
  };
  for (const caseS& c : cases) {
    const assemblyS a;
    // The new mate is added to the root's own mates, because connect builds the member paths from
    // the assembly the mate lies in.
    const m3dMateC mate(a.root.getMates().addAttr(mzComStringC("TRANSZ")), false);
    // Copied after the mate was added, so the comparison shows just what connect itself did.
    const metaObjectC before = copyTree(a.tree.getThis());
    const m3dMemberC second = c.second < 0 ? a.s().getMembers().getItem(0) : a.member(c.second);
    const int32_t result =
        mate.connect(a.member(c.first), mzComStringC(c.firstName), second, mzComStringC(c.secondName));
    if (c.second < 0) {
      // S's member lies in A at any depth: it is "1@3".
      EXPECT_EQ(result, 1);
      EXPECT_TRUE(sameTree(mate.getThis(), parseTree("TRANSZ( MEMBER(\"A@1\" \"B@1@3\") )").getThis()));
      continue;
    }
    EXPECT_EQ(result, c.result) << c.firstName << c.second;
    if (c.result) {
      EXPECT_TRUE(sameTree(mate.getThis(), parseTree("TRANSZ( MEMBER(\"A@1\" \"B@2\") )").getThis()));
    } else {
      EXPECT_TRUE(sameTree(a.tree.getThis(), before.getThis())) << c.firstName << c.second;
    }
  }
  // A mate outside an assembly.
  const metaObjectC loose = parseTree("MATES( TRANSZ )");
  const assemblyS a;
  // This mate's container hangs in no assembly, so there is no root to build paths from and the
  // answer is 0, though both members and their points exist.
  EXPECT_EQ(m3dMateC(metaops::firstChild(loose.getThis()), false)
                .connect(a.member(0), mzComStringC("A"), a.member(1), mzComStringC("B")),
            0);
}

TEST(m3dMateC, ConnectionPointsAndAlignment) {
  const assemblyS a;
  const m3dMateC mate = a.mate(0);
  m3dConnPointC points[2];
  // Asserted because the checks below compare the nodes these calls fill in.
  ASSERT_TRUE(mate.resolveConnPoints(points[0], points[1]));
  EXPECT_EQ(points[0].getThis(),
            a.member(0).getPart().getConnections().findConnPoint(mzComStringC("A")).getThis());
  EXPECT_EQ(points[1].getThis(),
            a.member(1).getPart().getConnections().findConnPoint(mzComStringC("B")).getThis());
  m3dMemberC members[2];
  EXPECT_TRUE(mate.resolveMembers(members[0], members[1]));
  EXPECT_TRUE(mate.getMembers(members[0], members[1]));
  EXPECT_EQ(members[1].getThis(), a.member(1).getThis());

  // Names no point has: true, views without node. A second member holding an assembly: false.
  const m3dMateC unknown(a.root.getMates().addAttr(mzComStringC("TRANSZ")), false);
  (void)unknown.getMateMembers().setMembers(mzComStringC("Q@1"), mzComStringC("R@2"));
  // True means that both members hold parts, not that the points exist; callers have to test each
  // point with isValidObj.
  EXPECT_TRUE(unknown.resolveConnPoints(points[0], points[1]));
  EXPECT_FALSE(points[0].isValidObj());
  EXPECT_FALSE(points[1].isValidObj());
  (void)unknown.getMateMembers().setMembers(mzComStringC("A@1"), mzComStringC("A@3"));
  // Here the second path leads to a member holding an assembly, which has no points of its own to
  // search, so the whole call fails.
  EXPECT_FALSE(unknown.resolveConnPoints(points[0], points[1]));

  // A placement for the second member, the reference to its point, and the alignment that follows
  // from them.
  struct caseS {
    const char* what;
    matrix4 second;  // the second member's placement
    const char* reference;
    int32_t alignment;
  };
  matrix4 quarter = matrix4::identity();
  quarter.setRotation({1, 0, 0}, 90);
  // Exactly perpendicular: the rotation above leaves a cosine of 6e-17, not 0.
  matrix4 exactQuarter = matrix4::identity();
  // Sends y to z and z to -y, the same quarter turn about x as above but with exact zeros, so the
  // cosine between the axes is truly 0.
  exactQuarter.setRow(1, {0, 0, 1});
  exactQuarter.setRow(2, {0, -1, 0});
  // The answer is 1 when the axes point against each other, 2 otherwise and 0 when a member cannot
  // be resolved. Perpendicular axes give 2 whether their cosine is 6e-17 or exactly 0, so a zero
  // must not fall on the side of 1.
  const caseS cases[] = {
      {"turned half about x: against each other", a.member(1).getMatrix(), "B@2", 1},
      {"equal axes", translation(0, 0, 5), "B@2", 2},
      {"perpendicular axes", quarter, "B@2", 2},
      {"exactly perpendicular axes: not against each other", exactQuarter, "B@2", 2},
      {"the second member cannot be resolved", translation(0, 0, 5), "B@9", 0},
  };
  for (const caseS& c : cases) {
    const assemblyS fresh;
    // The placement must be set before the alignment is asked for, as the answer depends on where
    // the member stands and not on the point alone.
    fresh.member(1).getMatrixItem().set(c.second);
    const m3dMateC m = fresh.mate(0);
    (void)m.getMateMembers().setMembers(mzComStringC("A@1"), mzComStringC(c.reference));
    EXPECT_EQ(m.getAlignment(), c.alignment) << c.what;
    EXPECT_EQ(m.getDirection(), c.alignment) << c.what;
  }
}

// Turns groups into positions in the container, counted from 1 and kept in group order, so they
// can be compared as plain lists. Mates are matched by node; one that is not in the container
// leaves no number and shows up as a shorter group.
std::vector<std::vector<int32_t>> groupIndexes(const m3dMatesC& mates, const mateGroupList& groups) {
  std::vector<std::vector<int32_t>> out;
  for (uint32_t g = 0; g < groups.count(); ++g) {
    out.emplace_back();
    for (uint32_t k = 0; k < groups[g].count(); ++k) {
      for (int32_t i = 0; i < mates.countItems(); ++i) {
        if (mates.getMate(i).getThis() == groups[g][k].getThis()) out.back().push_back(i + 1);
      }
    }
  }
  return out;
}

TEST(m3dMatesC, GroupsByConnectionAndBySecondMember) {
  const assemblyS a;
  const metaObjectC mates = parseTree(
      "MATES( TRANSZ( MEMBER(\"A@1\" \"B@2\") ) ROTATEZ( MEMBER(\"A@1\" \"B@2\") ) TRANSZ( MEMBER(\"B@2\" "
      "\"A@1\") ) "
      "TRANSZ( MEMBER(\"A@1\" \"A@2\") ) )");
  (void)a.root.delAttr(mzComStringC("MATES"));
  (void)a.root.appendAttr(metaObjectC(mates.getThis(), false).dup(1, 0));
  // Fetched after the old MATES was deleted and the copy appended, so this view refers to the new
  // mates.
  const m3dMatesC container = a.root.getMates();
  // Connections are equal when both references agree in the same order. Mates 1 and 2 share "A@1"
  // and "B@2"; mate 3 has them swapped and mate 4 names another point of the second member, so
  // each stands alone.
  EXPECT_EQ(groupIndexes(container, container.groupMatesByConnection()),
            (std::vector<std::vector<int32_t>>{{1, 2}, {3}, {4}}));
  // Here just the path of the second reference counts, not the point name: the paths are "2", "2",
  // "1" and "2", which puts mate 4 with the first two.
  EXPECT_EQ(groupIndexes(container, container.groupMatesBySecondMember()),
            (std::vector<std::vector<int32_t>>{{1, 2, 4}, {3}}));
  EXPECT_EQ(groupIndexes(container, mateGroupList{}), (std::vector<std::vector<int32_t>>{}));
  // Mates 1, 2 and 4 have the first path "1", and mate 3 alone has it as its second path.
  EXPECT_EQ(container.findMatesByFirstMember(mzComStringC("1")).count(), 3u);
  EXPECT_EQ(container.findMatesBySecondMember(mzComStringC("1")).count(), 1u);
  EXPECT_EQ(container.getAssembly().getThis(), a.root.getThis());

  // Second paths "2", "3", "2".
  const metaObjectC second = parseTree(
      "ASSEMBLY( MATES( TRANSZ( MEMBER(\"A@1\" \"B@2\") ) TRANSZ( MEMBER(\"A@1\" \"B@3\") ) TRANSZ( "
      "MEMBER(\"A@1\" "
      "\"B@2\") ) ) )");
  const m3dMatesC bySecond = m3dAsmC(second.getThis(), false).getMates();
  // Equal members need not be adjacent: mates 1 and 3 come together across mate 2. Groups appear
  // in the order of their first mate.
  EXPECT_EQ(groupIndexes(bySecond, bySecond.groupMatesBySecondMember()),
            (std::vector<std::vector<int32_t>>{{1, 3}, {2}}));

  // No mates: every grouping is empty.
  const metaObjectC bare = parseTree("ASSEMBLY");
  EXPECT_EQ(m3dAsmC(bare.getThis(), false).getMates().groupMatesByConnection().count(), 0u);
  EXPECT_EQ(m3dAsmC(bare.getThis(), false).getMates().groupMatesBySecondMember().count(), 0u);
}

}  // namespace
