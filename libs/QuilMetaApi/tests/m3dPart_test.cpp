// Parts and tool documents: scale, transform and unit changes of a whole part against the expected
// trees, the document operations through the document registry (nested through tool documents),
// document numbers, detail levels and part expressions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dDetailLevel.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/m3d/m3dToolDocument.h"
#include "QuilMetaApi/metaClassRegistry.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "m3dTestSupport.h"
#include "metaTestSupport.h"

namespace {

using matrix4 = matrixC4x4<double>;
using nameListT = pageMemC<mzComStringC, 8>;

// Checks operations on whole parts, mostly by running one on a parsed tree and comparing the tree
// with an expected one. Operations are called on the part class and also on a plain document view
// of the same node, which has to find the right class in a global registry by the element name.
// Some tests register recording classes there to see which children are reached, in what order and
// with what factor. The later tests cover single helpers of a part: detail levels, exclusion lists
// and expression references.
const metaFixtureC& fixture() {
  static const metaFixtureC f("samples/m3d", "part.psx");
  return f;
}

// The tests change the part in place, so loops over cases build a new one for each case and no
// change carries over to the next.
struct partS : m3dFixturePartS {
  partS() : m3dFixturePartS(fixture(), "PART") {}
  m3dPartC tool(int32_t index) const {
    return m3dPartC(part.getToolDocuments().getItem(index).getDocument());
  }
};

// A failed add is reported as a test failure, but the list goes on with the names that follow.
nameListT names(std::initializer_list<const char*> list) {
  nameListT out;
  for (const char* name : list) EXPECT_TRUE(out.add(mzComStringC(name)));
  return out;
}

// Whole parts -------------------------------------------------------------------------------------

TEST(m3dPartC, ScaleTransformAndUnitChangesGiveTheExpectedParts) {
  struct caseS {
    const char* expected;
    // A plain function pointer, so the lambdas below cannot capture anything and get the fixture
    // through its function.
    void (*run)(const m3dPartC& part);
  };
  const caseS cases[] = {
      {"SCALE2", [](const m3dPartC& p) { EXPECT_EQ(p.scale(2.0), 1); }},
      // A plain document view reaches the part through the geometric registry.
      {"SCALE2", [](const m3dPartC& p) { EXPECT_EQ(m3dDocumentC(p.getThis(), false).scale(2.0), 1); }},
      // Scaling by 1 changes nothing.
      {"PART", [](const m3dPartC& p) { EXPECT_EQ(p.scale(1.0), 1); }},
      {"TRANSFORM",
       [](const m3dPartC& p) { EXPECT_EQ(p.transform(fixtureMatrix(fixture(), "TRANSFORM")), 1); }},
      {"UNIT", [](const m3dPartC& p) { p.changeUnitBase(25.4, false); }},
      {"UNITREC", [](const m3dPartC& p) { p.changeUnitBase(25.4, true); }},
      // Through the document registry.
      {"UNITREC", [](const m3dPartC& p) { m3dDocumentC(p.getThis(), false).changeUnitBase(25.4, true); }},
  };
  for (const caseS& c : cases) {
    const partS p;
    c.run(p.part);
    // "PART" stands for no change and is compared with the input itself, since it has no expected
    // tree of its own.
    const metaTreePtrT expected =
        std::string(c.expected) == "PART" ? fixture().part("PART", "IN") : fixture().expected(c.expected);
    // Scaled and transformed numbers carry rounding errors, so they are compared within 1e-12
    // rather than exactly.
    EXPECT_TRUE(sameTreeWithin(p.tree.getThis(), expected, 1e-12)) << c.expected;
    // The unit is now the one asked for: a second change to it changes nothing.
    p.part.changeUnitBase(25.4, true);
    // Only the unit cases are compared again, because for the others the call above was the first
    // change of unit. In the case "UNIT" the second call is recursive where the first was not, and
    // still the whole tree has to stay as it was.
    if (std::string(c.expected).starts_with("UNIT")) {
      EXPECT_TRUE(sameTreeWithin(p.tree.getThis(), expected, 1e-12)) << c.expected << " twice";
    }
  }
}

// A geometric class of another module that records the factors it is scaled by.
class recordingGeomC : public m3dGeomOpBaseC {
 public:
  // Answers 1, the result the other scale calls in these tests give on success, and leaves its
  // node alone, so the tree stays comparable.
  int32_t scale(double factor) const override {
    factors.push_back(factor);
    return 1;
  }
  // Mutable because scale is const and still has to record its calls.
  mutable std::vector<double> factors;
};

TEST(m3dPartC, ScaleByOneLeavesTheContentsButReachesToolDocumentsAndBox) {
  registryOverlayC overlay(metaRegistry3dObjects);
  recordingGeomC tools;
  recordingGeomC box;
  recordingGeomC items;
  // The registry gets the addresses of these local objects, so they have to outlive every call
  // made through it. From here on a dispatch on these three element names reaches the recorders
  // instead of the real classes.
  registerPrototype(metaRegistry3dObjects, mzComStringC("TOOLDOCS"), &tools, 9);
  registerPrototype(metaRegistry3dObjects, mzComStringC("BBOX3D"), &box, 9);
  registerPrototype(metaRegistry3dObjects, mzComStringC("ITEMS"), &items, 9);
  const partS p;
  const m3dDocumentC document(p.part.getThis(), false);
  // A factor of 1 is no reason to return early: the tool documents and the box are still called
  // with 1.0, and only the items are passed over.
  EXPECT_EQ(document.scale(1.0), 1);
  EXPECT_EQ(tools.factors, std::vector<double>{1.0});
  EXPECT_EQ(box.factors, std::vector<double>{1.0});
  EXPECT_TRUE(items.factors.empty());
  EXPECT_TRUE(sameTree(p.tree.getThis(), fixture().part("PART", "IN")));
  // A unit change passes neither the box nor, without recursion, the tool documents.
  document.changeUnitBase(2.0, false);
  // The factor is the old unit divided by the new one. The part counts as unit 1 here, so changing
  // to 2 gives 1 / 2 = 0.5, and the sizes below show that nothing was added for the tool documents
  // or the box.
  EXPECT_EQ(items.factors, std::vector<double>{0.5});
  EXPECT_EQ(tools.factors.size(), 1u);
  EXPECT_EQ(box.factors.size(), 1u);
}

TEST(m3dPartC, UnitsThatAreNoPositiveFiniteNumbers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // A new unit that is no unit changes nothing at all.
  for (const double unit : {0.0, -1.0, -25.4, nan, inf, -inf}) {
    // A comparison with NaN is false, so a check for values up to zero would let NaN through, and
    // infinity is positive; both need a test of their own. The call is recursive, so nested
    // documents are covered too.
    const partS p;
    p.part.changeUnitBase(unit, true);
    EXPECT_TRUE(sameTree(p.tree.getThis(), fixture().part("PART", "IN"))) << unit;
  }
  // A stored unit that is none counts as 1: changing to 2 halves the length.
  struct storedS {
    const char* prefs;
    double length;
  };
  // The length starts at 10 and is multiplied by the stored unit over the new one: 10 * 4 / 2 =
  // 20. Where the stored unit is zero, negative, not finite, a string, empty or absent it counts
  // as 1, giving 10 * 1 / 2 = 5.
  const storedS stored[] = {{"PARTPREFS( UNITBASE(4.0) )", 20.0},
                            {"PARTPREFS( UNITBASE(0.0) )", 5.0},
                            {"PARTPREFS( UNITBASE(-1.0) )", 5.0},
                            {"PARTPREFS( UNITBASE(#NAN) )", 5.0},
                            {"PARTPREFS( UNITBASE(#INF) )", 5.0},
                            {"PARTPREFS( UNITBASE(\"x\") )", 5.0},
                            {"PARTPREFS", 5.0},
                            {"PARTPREFS( UNITBASE )", 5.0}};
  for (const storedS& s : stored) {
    const metaObjectC tree =
        parseTree(std::string("PART( ") + s.prefs + " ITEMS( BASE( TYP(EXTRUDE) PARAM(10.0 0.0 0.0) ) ) )");
    const m3dPartC part(tree.getThis(), false);
    part.changeUnitBase(2.0, false);
    const m3dFeatGenC body = part.getItems().getFeature(0);
    // Both 20 and 5 are exact in a double, so plain equality is enough.
    EXPECT_EQ(body.getParamValue().getOrZero(), s.length) << s.prefs;
    // The new unit is stored even where the old value was unusable, so the next change starts from
    // a valid one.
    EXPECT_EQ(part.getPartPrefs().getUnitBase(metaObjectVirtualDataBaseC::ATTRVALUEREF), 2.0) << s.prefs;
  }
}

// Document operations ------------------------------------------------------------------------------

TEST(m3dDocumentC, APlainViewAnswersEverySlotThroughTheRegistry) {
  const partS p;
  // The view has the general document type, so what it answers about parts can only come from the
  // class registered for the element name "PART".
  const m3dDocumentC document(p.part.getThis(), false);
  const m3dNodeListT parts = document.collectParts();
  const m3dNodeListT documents = document.collectDocuments();
  // The entries are indexed below, so the counts have to hold first. The part itself is the single
  // entry of both lists.
  ASSERT_EQ(parts.count(), 1u);
  ASSERT_EQ(documents.count(), 1u);
  EXPECT_EQ(parts[0], p.part.getThis());
  EXPECT_EQ(documents[0], p.part.getThis());
  EXPECT_EQ(document.getDocumentAttr().getThis(), p.part.getPartAttr().getThis());
  EXPECT_EQ(document.getDocAttr().getThis(), p.part.getPartAttr().getThis());
  EXPECT_EQ(document.getDocPrefs().getThis(), p.part.getPartPrefs().getThis());
  EXPECT_EQ(m3dPartC(document).isValidClass(), 1);
  // Goes from a child up to the part that holds it; an items object without a node gives an
  // invalid part and no failure.
  EXPECT_EQ(m3dPartC::ofChild(p.items).getThis(), p.part.getThis());
  EXPECT_FALSE(m3dPartC::ofChild(m3dPartItemsC()).isValidObj());

  // An element name nobody registered: an empty document.
  const metaObjectC thing = parseTree("THING( NAME(\"t\") PARTPREFS( UNITBASE(1.0) ) )");
  const metaObjectC before = copyTree(thing.getThis());
  const m3dDocumentC unknown(thing.getThis(), false);
  EXPECT_EQ(unknown.collectParts().count(), 0u);
  EXPECT_EQ(unknown.collectDocuments().count(), 0u);
  EXPECT_EQ(unknown.scale(2.0), 0);
  EXPECT_EQ(unknown.transform(matrix4::identity()), 0);
  unknown.changeUnitBase(2.0, true);
  unknown.resolvePatterns(true);
  unknown.resolveBodies(true);
  unknown.resolveSweeps(true);
  EXPECT_FALSE(unknown.getDocumentAttr().isValidObj());
  EXPECT_FALSE(unknown.getDocPrefs().isValidObj());
  EXPECT_EQ(m3dPartC(unknown).isValidClass(), 0);
  EXPECT_TRUE(sameTree(thing.getThis(), before.getThis()));
}

TEST(m3dDocumentC, DocumentNumbersAndAssignment) {
  const metaObjectC tree = parseTree("PART( NAME(\"p\") )");
  const m3dDocumentC part(tree.getThis(), false);
  // A search for 0 finds the unnumbered part and leaves an empty number behind.
  EXPECT_EQ(part.findDocumentByNumber(0), tree.getThis());
  EXPECT_TRUE(sameTree(tree.getThis(), parseTree("PART( NAME(\"p\") DOCNR )").getThis()));
  // The argument is the first number to give out and the result is the last one given. One
  // document numbered from 5 returns 5; a view without a document gives out none and returns 4,
  // one less than the start.
  EXPECT_EQ(part.numberDocuments(5), 5);
  EXPECT_EQ(part.getDocNumber(), 5);
  EXPECT_EQ(part.findDocumentByNumber(5), tree.getThis());
  // The part now has the number 5, so it no longer matches 0.
  EXPECT_EQ(part.findDocumentByNumber(0), nullptr);
  EXPECT_EQ(m3dDocumentC().numberDocuments(5), 4);

  m3dDocumentC other;
  other.assignFrom(part);
  EXPECT_EQ(other.getNodeHandle(), tree.getThis());
  // Assigning moves the view to another node or to none. It does not free the node the view had,
  // which the last check confirms.
  other.assignFrom(m3dDocumentC());
  EXPECT_FALSE(other.isValidObj());
  EXPECT_TRUE(isLive(tree.getThis()));
}

TEST(m3dDocumentContainerC, ScaleAndTransformMoveTheDocumentAndThePlacement) {
  // A member holding a part: the part first, then the placement; twelve numbers read as the
  // identity.
  const metaObjectC tree = parseTree(
      "MEMBER( MAT(1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0) PART( ITEMS CONNECT COSDRAW "
      "ANNOTATIONSETS PARTCONSTITEMS TOOLDOCS BBOX3D( POINTS3D( POINT3D(1.0 1.0 1.0) ) ) ) )");
  const m3dMemberC member(tree.getThis(), false);
  EXPECT_EQ(member.scale(2.0), 1);
  EXPECT_EQ(member.getMatrix().getTranslation(), vectorC3d<double>());
  // The placement came with twelve numbers and is written back as a full matrix of sixteen.
  EXPECT_EQ(member.getMatrixItem().countItems(), 16);
  matrix4 moved = matrix4::identity();
  moved.setTranslation({1, 2, 3});
  EXPECT_EQ(member.transform(moved), 1);
  EXPECT_EQ(member.getMatrix().getTranslation(), vectorC3d<double>(1, 2, 3));
  // The first child of the box is the point list and the first child of that is the corner. It
  // went from (1,1,1) by the factor 2 to (2,2,2) and then by the shift (1,2,3) to (3,4,5), so the
  // contents moved as well as the placement.
  const mObjPoint3dC corner(
      metaops::firstChild(metaops::firstChild(member.getPart().getBoundingBox().getThis())), false);
  EXPECT_EQ(corner.get(metaObjectVirtualDataBaseC::ATTRVALUEREF), vectorC3d<double>(3, 4, 5));

  // A tool document has no placement and answers its document's result; without one, 0.
  const metaObjectC none = parseTree("TOOLDOC( NAME(\"n\") )");
  EXPECT_EQ(m3dToolDocumentC(none.getThis(), false).scale(2.0), 0);
  EXPECT_EQ(m3dToolDocumentC(none.getThis(), false).transform(moved), 0);
  EXPECT_TRUE(sameTree(none.getThis(), parseTree("TOOLDOC( NAME(\"n\") )").getThis()));
}

// Resolving through tool documents -----------------------------------------------------------------

// A part with a both-sides extrusion E<depth> on sketch S, a sweep over three sections, and, below
// depth 0, one tool document holding the next part and one holding nothing.
std::string resolvePart(int32_t depth) {
  const std::string n = std::to_string(depth);
  std::string text =
      "PART( NAME(\"p" + n +
      "\") ITEMS( PLANE( NAME(\"Plane XY\") TYP(XY) ) "
      "SKETCH( NAME(\"S\") MAT(1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0) "
      "SKETCHON( PLANE(\"Plane XY\") ) ) BASE( NAME(\"E" +
      n + "\") TYP(EXTRUDE) USED(\"S\") PARAM(10.0 0.0 1.0) ) SWEEP( SWEEPSKLIST(\"a\" \"b\" \"c\") ) )";
  // Each level embeds the text of the next, so depth 2 gives three parts with the extrusions E2,
  // E1 and E0 from the outside in. The empty tool document at each level checks that resolving
  // copes with one that holds no part.
  if (depth > 0) text += " TOOLDOCS( TOOLDOC( " + resolvePart(depth - 1) + " ) TOOLDOC( NAME(\"none\") ) )";
  return text + " )";
}

// The parts from the outside in: the part, its first tool document's part, and so on.
std::vector<m3dPartC> nestedParts(const m3dPartC& outer) {
  std::vector<m3dPartC> parts{outer};
  // The innermost part is written without TOOLDOCS, which ends the loop. Item 0 is the tool
  // document that holds a part; the empty one comes second.
  while (parts.back().hasAttr(mzComStringC("TOOLDOCS"))) {
    parts.push_back(m3dPartC(parts.back().getToolDocuments().getItem(0).getDocument()));
  }
  return parts;
}

TEST(m3dPartC, ResolvingReachesToolDocumentsOnlyWhenRecursive) {
  const m3dDocumentC* prototype = m3dDocumentC::findPrototype(mzComStringC("PART"));
  ASSERT_NE(prototype, nullptr);
  // The nested elements are all PART, so one shared prototype serves every level and is bound to
  // an inner node while an outer call is still running. Its own node is noted here to show at the
  // end that each binding was undone.
  const metaTreePtrT own = prototype->getThis();
  for (const bool recursive : {false, true}) {
    const metaObjectC tree = parseTree(resolvePart(2));
    const m3dDocumentC document(tree.getThis(), false);
    document.resolveBodies(recursive);
    document.resolveSweeps(recursive);
    const std::vector<m3dPartC> parts = nestedParts(m3dPartC(document));
    ASSERT_EQ(parts.size(), 3u);
    for (size_t level = 0; level < parts.size(); ++level) {
      // The outermost part is resolved in any case, the nested ones only in the recursive run.
      const bool reached = level == 0 || recursive;
      const m3dPartItemsC items = parts[level].getItems();
      const std::string body = "E" + std::to_string(2 - level);
      // The both-sides extrusion starts with axis kind 2 and has 0 once it is resolved, so 2 marks
      // a part that was not reached.
      EXPECT_EQ(items.findFeatureByName(mzComStringC(body.c_str())).getParamAxisKind(), reached ? 0 : 2)
          << recursive << " " << level;
      // Resolving turns the one sweep over the three sections a, b and c into two sweeps.
      EXPECT_EQ(items.countItemsOfClass(mzComStringC("SWEEP")), reached ? 2 : 1) << recursive << " " << level;
    }
    // Every nested dispatch gave the prototype its node back.
    EXPECT_EQ(prototype->getThis(), own);
  }
}

// A pattern class of another module that records the patterns it resolves, by "NAME".
class recordingPatternC : public m3dFeatPatternC {
 public:
  int32_t resolve() const override {
    // Only the name is kept. The prototype is bound to a pattern just for the duration of the
    // call, so its node would tell nothing afterwards.
    seen.push_back(metaops::utf8(getName(ATTRVALUEREF)));
    return 0;
  }
  mutable std::vector<std::string> seen;
};

TEST(m3dPartItemsC, ResolvePatternsVisitsEveryPatternFromTheLast) {
  registryOverlayC overlay(metaRegistry3dFeatures);
  recordingPatternC probe;
  registerPrototype(metaRegistry3dFeatures, mzComStringC("FEATPATTERN"), &probe, 9);
  // "b" is a BASE between the two patterns and must not be visited; "d" lies in a tool document
  // and is due only in the recursive call.
  const metaObjectC tree = parseTree(
      "PART( ITEMS( FEATPATTERN( NAME(\"a\") ) BASE( NAME(\"b\") ) FEATPATTERN( NAME(\"c\") ) ) TOOLDOCS( "
      "TOOLDOC( "
      "PART( ITEMS( FEATPATTERN( NAME(\"d\") ) ) ) ) ) )");
  const m3dPartC part(tree.getThis(), false);
  part.resolvePatterns(false);
  // Results (0 here) are ignored: the walk goes on.
  EXPECT_EQ(probe.seen, (std::vector<std::string>{"c", "a"}));
  probe.seen.clear();
  m3dDocumentC(part.getThis(), false).resolvePatterns(true);
  // The part's own patterns come first, from the last to the first, and those of the tool
  // documents follow.
  EXPECT_EQ(probe.seen, (std::vector<std::string>{"c", "a", "d"}));
}

// Detail levels ------------------------------------------------------------------------------------

TEST(m3dPartDetailLevelC, ReplaceExcludedFeatureRewritesTheLastOccurrenceInEveryEntry) {
  const metaObjectC tree = parseTree(
      "PARTLOD( PARTLODENTS( PARTLODENT( NAME(\"1\") PARTLODEXCFEATLST(\"A\" \"B\" \"A\") ) PARTLODENT( "
      "NAME(\"2\") PARTLODEXCFEATLST(\"B\") ) PARTLODENT( NAME(\"3\") PARTLODEXCFEATLST(\"A\") ) ) )");
  const m3dPartDetailLevelC levels(tree.getThis(), false);
  // Reads the list from the tree at each call, so it shows the state after the latest replacement.
  const auto list = [&](int32_t k) {
    return nameTexts(levels.getEntries().getEntry(k).getExcludeFeatureList().getItems());
  };
  // In "A B A" only the last A gives way to X and Y, so the first one stays and the result is "A B
  // X Y". The second entry has no A and keeps its list.
  levels.replaceExcludedFeature(mzComStringC("A"), names({"X", "Y"}));
  EXPECT_EQ(list(0), (std::vector<std::string>{"A", "B", "X", "Y"}));
  EXPECT_EQ(list(1), (std::vector<std::string>{"B"}));
  EXPECT_EQ(list(2), (std::vector<std::string>{"X", "Y"}));
  // An empty replacement simply removes the name, and an entry whose only name it was keeps an
  // empty list.
  levels.replaceExcludedFeature(mzComStringC("B"), nameListT());
  EXPECT_EQ(list(0), (std::vector<std::string>{"A", "X", "Y"}));
  EXPECT_EQ(list(1), (std::vector<std::string>{}));
  EXPECT_EQ(nameTexts(levels.getEntryNames()), (std::vector<std::string>{"1", "2", "3"}));
}

TEST(m3dPartDetailLevelC, FindEntryAnswersTheFirstOfThatNameExactly) {
  const metaObjectC tree = parseTree(
      "PARTLOD( PARTLODENTS( PARTLODENT( NAME(\"a\") ) PARTLODENT( NAME(\"b\") ) PARTLODENT( NAME(\"a\") ) ) "
      ")");
  const m3dPartDetailLevelC levels(tree.getThis(), false);
  // Two entries are named "a", so the nodes are compared: equal names could not tell the first
  // from the third.
  EXPECT_EQ(levels.findEntry(mzComStringC("a")).getThis(), levels.getEntries().getEntry(0).getThis());
  EXPECT_EQ(levels.findEntry(mzComStringC("b")).getThis(), levels.getEntries().getEntry(1).getThis());
  EXPECT_FALSE(levels.findEntry(mzComStringC("A")).isValidObj());
  EXPECT_EQ(levels.getEntries().getEntryCount(), 3);
}

TEST(m3dPartC, ApplyDetailLevelUnlinksAndFreesTheExcludedFeatures) {
  const partS p;
  // Copied before the level is applied, so the expected tree can be made by removing the same
  // nodes by hand.
  const metaObjectC expected = copyTree(p.tree.getThis());
  {
    // The level leaves out S1 (with its cosmetic sketches "S1_…", not "S10_…") and E1; "NOPE" is
    // no feature.
    const m3dPartC part(expected.getThis(), false);
    for (const char* name : {"S1", "E1"})
      (void)part.getItems().findFeatureByName(mzComStringC(name)).unlink(true);
    const m3dCosmeticDrawsC draws = part.getCosmeticDraws();
    for (const char* name : {"S1_COSMETIC", "S1_x"})
      (void)draws.findCosSketch(mzComStringC(name)).unlink(true);
  }
  // The nodes are noted beforehand because they cannot be looked up once they are unlinked.
  // Afterwards the pointers are only handed to isLive and must not be used in any other way.
  const metaTreePtrT sketch = p.item("S1").getThis();
  const metaTreePtrT cosmetic = p.part.getCosmeticDraws().findCosSketch(mzComStringC("S1_x")).getThis();
  // An unknown level name answers 0 and removes nothing.
  EXPECT_EQ(p.part.applyDetailLevel(mzComStringC("nope")), 0);
  EXPECT_TRUE(sameTree(p.tree.getThis(), fixture().part("PART", "IN")));
  EXPECT_EQ(p.part.applyDetailLevel(mzComStringC("L1")), 1);
  EXPECT_TRUE(sameTree(p.tree.getThis(), expected.getThis()));
  EXPECT_FALSE(isLive(sketch));
  EXPECT_FALSE(isLive(cosmetic));
}

TEST(m3dPartDetailLevelEntryC, GeomRepContentHoldsOneNode) {
  const metaObjectC tree = parseTree("PARTLODENT( NAME(\"a\") )");
  const m3dPartDetailLevelEntryC entry(tree.getThis(), false);
  // A missing content reads as null and leaves no empty child behind, unlike the document number
  // above, where the search creates one.
  EXPECT_EQ(entry.getGeomRepContent(), nullptr);
  EXPECT_TRUE(sameTree(tree.getThis(), parseTree("PARTLODENT( NAME(\"a\") )").getThis()));
  // Taken over.
  const metaTreePtrT first = parseTree("X( Y )").dup(1, 0);
  // With true the entry takes the node itself and no copy, so the caller must not free it or put
  // it elsewhere; the getter then answers the very same pointer.
  entry.setGeomRepContent(first, true);
  EXPECT_EQ(entry.getGeomRepContent(), first);
  // Copied: the caller keeps its node.
  const metaObjectC second = parseTree("Z");
  // Setting new content frees the old one, here the node taken over before, so a pointer kept to
  // it is dead from this call on.
  entry.setGeomRepContent(second.getThis(), false);
  EXPECT_FALSE(isLive(first));
  EXPECT_TRUE(isLive(second.getThis()));
  EXPECT_EQ(entry.countAttrs(mzComStringC("GEOMREPCONTENT")), 1);
  EXPECT_TRUE(sameTree(tree.getThis(), parseTree("PARTLODENT( NAME(\"a\") GEOMREPCONTENT( Z ) )").getThis()));
}

// Part expressions ---------------------------------------------------------------------------------

TEST(m3dPartExprRefsC, FindRefByTargetAnswersTheFirstReferenceToThatNode) {
  const metaObjectC tree = parseTree(
      "PART( ITEMS( BASE( NAME(\"a\") ) BASE( NAME(\"b\") ) ) PARTEXPR( PARTEXPRREFS( PARTEXPRREF( "
      "EXPR(\"1\") ) "
      "PARTEXPRREF( EXPR(\"2\") PARTEXPRREFDEP(\"v\" \"w\") ) PARTEXPRREF( EXPR(\"3\") ) ) ) )");
  const m3dPartC part(tree.getThis(), false);
  const m3dPartExprRefsC refs = part.getPartExpr().getRefs();
  // The references are reached by index below, so the test stops here if the tree was not read as
  // three.
  ASSERT_EQ(refs.getRefCount(), 3);
  const metaTreePtrT a = part.getItems().getFeature(0).getThis();
  const metaTreePtrT b = part.getItems().getFeature(1).getThis();
  // References 0 and 1 both point to b, so the lookup has to choose, and it answers reference 0.
  refs.getRef(0).getTargetRef().setTarget(b);
  refs.getRef(1).getTargetRef().setTarget(b);
  refs.getRef(2).getTargetRef().setTarget(a);
  EXPECT_EQ(refs.findRefByTarget(b).getThis(), refs.getRef(0).getThis());
  EXPECT_EQ(refs.findRefByTarget(a).getThis(), refs.getRef(2).getThis());
  // An equal node is not the node.
  const metaObjectC equal = copyTree(a);
  // The copy has the same content as a but is another node: targets are matched by identity, not
  // by value.
  EXPECT_FALSE(refs.findRefByTarget(equal.getThis()).isValidObj());
  EXPECT_FALSE(refs.findRefByTarget(part.getThis()).isValidObj());
  EXPECT_FALSE(refs.findRefByTarget(nullptr).isValidObj());

  metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
  EXPECT_EQ(metaops::utf8(refs.getRef(1).getExpression(state)), "2");
  EXPECT_EQ(state, metaObjectVirtualDataBaseC::attrFound);
  EXPECT_EQ(metaops::utf8(refs.getRef(2).getExpr()), "3");
  EXPECT_EQ(nameTexts(refs.getRef(1).getDependVars().getItems()), (std::vector<std::string>{"v", "w"}));
  // An index one past the last reference gives an invalid object, not an error.
  EXPECT_FALSE(refs.getRef(3).isValidObj());
}

}  // namespace
