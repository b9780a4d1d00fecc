// The operations of the neutral 3D views under the names the CAD builders call them by, and what
// the builders rely on: case-sensitive member types, offset-plane parameters of exactly three
// entries, axis kinds on exact 1.0, member paths after the first "@", documents in tree order.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dDetailLevel.h"
#include "QuilMetaApi/m3d/m3dFeatBody.h"
#include "QuilMetaApi/m3d/m3dFeatForeign.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dMate.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/m3d/m3dPlane.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "metaTestSupport.h"

namespace {

// Hands back a plain bool, so a failing EXPECT_TRUE shows the call that failed but not the
// components of v. Callers that need more context stream a text of their own.
bool sameVector(const vectorC3d<double>& v, double x, double y, double z) {
  return v == vectorC3d<double>(x, y, z);
}

// The item of the part's "ITEMS" named name.
metaTreePtrT itemNamed(const m3dPartC& part, const char* name) {
  const m3dPartItemsC items = part.getItems();
  // Walks the items in list order and returns at the first match, so of two items with one name
  // the earlier is the one the tests get.
  for (int32_t k = 0; k < items.countItemsAlt(); ++k) {
    const metaTreePtrT item = items.getItemNode(k);
    if (m3dGeomOpBaseC(item, false).getName(metaObjectVirtualDataBaseC::ATTRVALUEREF) == mzComStringC(name))
      return item;
  }
  // ADD_FAILURE marks the test as failed but lets it go on, and unlike the ASSERT macros it may be
  // used in a function that returns a value. The caller then works with a null node.
  ADD_FAILURE() << "no item " << name;
  return nullptr;
}

}  // namespace

// Reads one prepared part through its typed views. The out-parameters start with values that no
// expected result has, so a getter that leaves them alone is noticed.
TEST(m3dBuilderNames, PartReaders) {
  metaFixtureC fixture("builders.psx");
  const metaObjectC tree = fixture.input("PART_READ");
  const m3dPartC part(tree.getThis(), false);
  // The argument is the fallback for a missing attribute. The stored 1 has to win over the 7 here,
  // while the bare part in the next test gives the 7 back.
  EXPECT_EQ(part.getPartAttr().getIgnoreSectionViewCut(7), 1);
  EXPECT_TRUE(sameVector(metaChildView<m3dColorRGBC>(part).getValue(), 0.5, 0.25, 1.0));
  EXPECT_EQ(part.getItems().countItemsAlt(), 4);

  const m3dSketchOnC onPlane = m3dSketchC(itemNamed(part, "s1"), false).getSketchOn();
  const m3dSketchOnC onFace = m3dSketchC(itemNamed(part, "s2"), false).getSketchOn();
  // "kept" and the nines are markers. The point, for example, must go from (9, 9, 9) to (0, 0, 0)
  // even though the first sketch has no FACE, so the getter writes its output in that case too.
  mzComStringC planeName("kept");
  vectorC3d<double> point(9.0, 9.0, 9.0), normal(9.0, 9.0, 9.0);
  EXPECT_TRUE(onPlane.hasPlane());
  onPlane.getSketchOnPlaneName(planeName);
  EXPECT_EQ(planeName, mzComStringC("top"));
  onPlane.getSketchFacePoint(point);
  EXPECT_TRUE(sameVector(point, 0.0, 0.0, 0.0)) << "no FACE";
  EXPECT_FALSE(onFace.hasPlane());
  // planeName still holds "top" from the first sketch, so this shows that the getter replaces the
  // old text when there is no PLANE.
  onFace.getSketchOnPlaneName(planeName);
  EXPECT_EQ(planeName, mzComStringC("")) << "no PLANE";
  onFace.getSketchFacePoint(point);
  onFace.getSketchFaceNormal(normal);
  EXPECT_TRUE(sameVector(point, 1.0, 2.0, 3.0));
  EXPECT_TRUE(sameVector(normal, 0.0, 0.0, 1.0));

  const m3dFeatBodyC body(itemNamed(part, "b1"), false);
  const metaObjDoubleNodeC depth = body.getFirstParam();
  EXPECT_EQ(depth.getOrZero(), 12.5);
  // Compares nodes, not values: the view has to sit on the first child of PARAM itself, so that
  // the node can also serve as the key for the reference search below.
  EXPECT_EQ(depth.getThis(), metaops::firstChild(body.findAttr("PARAM"))) << "the first value's node";
  EXPECT_TRUE(m3dFeatForeignC(itemNamed(part, "f1"), false).isForeign());
  EXPECT_FALSE(m3dFeatForeignC(body.getThis(), false).isForeign());
  EXPECT_FALSE(m3dFeatForeignC().isForeign());

  const m3dPartExprRefsC refs = metaChildView<m3dPartExprRefsC>(part);
  EXPECT_EQ(refs.countRefs(), 0);
  // ref starts on the part's node rather than empty. With no entries to match, findRefFor is
  // expected to take that node away, not to leave the caller's view as it was.
  m3dPartExprRefC ref(part.getThis(), false);
  refs.findRefFor(ref, depth.getThis());
  EXPECT_FALSE(ref.isValidObj()) << "no entry refers to the depth";

  m3dNameListT keys;
  ASSERT_TRUE(keys.add(mzComStringC("FEATPATTERN")));
  // The answer is 1 although no item changes, so it can't be read as the number of resolved items.
  // The count afterwards confirms that the list kept its four entries.
  EXPECT_EQ(part.getItems().resolveItems(0, keys), 1) << "nothing to resolve";
  EXPECT_EQ(part.getItems().countItemsAlt(), 4);

  // The pattern's reference point against the plane of its sketch (the frame's origin and Z).
  for (const auto& [height, inPlane] :
       {std::pair{1e-9, true}, std::pair{-1e-9, true}, std::pair{1e-7, false}}) {
    const metaObjectC made = metaObjectC::create(m3dFeatPatternC::getClassKey(), true);
    const m3dFeatPatternC pattern(made.getThis(), false);
    // The identity puts the sketch plane through the origin with Z as its normal, so the distance
    // of the point below is simply its height; the 4 and 5 in X and Y play no part.
    pattern.getPatternSketch().setPlaneMatrix(matrixC4x4<double>::identity());
    pattern.getBaseFeature().setPoint3d(vectorC3d<double>(4.0, 5.0, height));
    // The tolerance lies between 1e-9 and 1e-7 and works on the absolute distance, as the point
    // just below the plane counts as in it too.
    EXPECT_EQ(pattern.isInSketchPlane(), inPlane) << height;
  }
}

TEST(m3dBuilderNames, MissingElementsReadAsDefaults) {
  metaFixtureC fixture("builders.psx");
  const metaObjectC tree = fixture.input("PART_BARE");
  const m3dPartC part(tree.getThis(), false);
  EXPECT_EQ(part.getPartAttr().getIgnoreSectionViewCut(7), 7);
  EXPECT_TRUE(sameVector(metaChildView<m3dColorRGBC>(part).getValue(), 0.0, 0.0, 0.0)) << "two values";
  // Compared after the getters have run, so an element that one of them adds to the tree while
  // reading would count in the comparison.
  EXPECT_TRUE(sameTree(tree.getThis(), fixture.expected("PART_BARE")));
}

TEST(m3dBuilderNames, IsNegativeOnlyForNegExactly) {
  const struct {
    const char* part;
    bool negative;
  } cases[] = {{"PART( MTYP(NEG) )", true},
               {"PART( MTYP(neg) )", false},
               {"PART( MTYP(Neg) )", false},
               {"PART( MTYP(NEGATIVE) )", false},
               {"PART", false}};
  // The rows cover other letter cases, a longer text that merely begins with NEG, and a part
  // without MTYP. Only the whole text in capitals makes a part negative.
  for (const auto& c : cases) {
    const metaObjectC tree = parseTree(c.part);
    EXPECT_EQ(m3dPartC(tree.getThis(), false).isNegative(), c.negative) << c.part;
  }
}

// Reading is all or nothing: with two, four or no entries getParams answers false and leaves all
// three outputs at their start values, even though the first entries would be usable.
TEST(m3dBuilderNames, OffsetPlaneParametersNeedExactlyThreeEntries) {
  const struct {
    const char* plane;
    bool read;
  } cases[] = {{"PLANE( PARAM(1 2.5 \"base\") )", true},
               {"PLANE( PARAM(1 2.5) )", false},
               {"PLANE( PARAM(1 2.5 \"base\" 4) )", false},
               {"PLANE( PARAM )", false}};
  for (const auto& c : cases) {
    const metaObjectC tree = parseTree(c.plane);
    bool flip = false;
    double offset = -1.0;
    mzComStringC reference("kept");
    EXPECT_EQ(m3dOffsetPlaneC(tree.getThis(), false).getParams(flip, offset, reference), c.read) << c.plane;
    // c.read doubles as the expected flip: the one readable row stores 1, which reads as true, and
    // in the other rows flip keeps its initial false.
    EXPECT_EQ(flip, c.read) << c.plane;
    EXPECT_EQ(offset, c.read ? 2.5 : -1.0) << c.plane;
    EXPECT_EQ(reference, mzComStringC(c.read ? "base" : "kept")) << c.plane;
  }
}

// The third entry is looked at before the second: (5.0 1.0 1.0) gives 2, not 1. There is no
// tolerance in either direction, so 0.9999999 and 1.0000001 both count as not set, and 0 is the
// answer when neither entry is 1.0.
TEST(m3dBuilderNames, ParamAxisKindOnExactOne) {
  const struct {
    const char* feature;
    int32_t kind;
  } cases[] = {{"BASE( PARAM(5.0 0.0 1.0) )", 2},       {"BASE( PARAM(5.0 1.0 1.0) )", 2},
               {"BASE( PARAM(5.0 1.0 0.0) )", 1},       {"BASE( PARAM(5.0 1.0 0.9999999) )", 1},
               {"BASE( PARAM(5.0 0.9999999 0.0) )", 0}, {"BASE( PARAM(5.0 0.0 1.0000001) )", 0}};
  for (const auto& c : cases) {
    const metaObjectC tree = parseTree(c.feature);
    EXPECT_EQ(m3dFeatBodyC(tree.getThis(), false).getParamAxisKind(), c.kind) << c.feature;
  }
}

TEST(m3dBuilderNames, AssemblyReaders) {
  metaFixtureC fixture("builders.psx");
  const metaObjectC tree = fixture.input("ASSEMBLY_READ");
  const m3dAsmC assembly(tree.getThis(), false);
  // Collecting the names in a vector lets one comparison check the number of documents and their
  // order together.
  std::vector<std::string> names;
  const m3dNodeListT documents = assembly.collectDocuments();
  for (uint32_t k = 0; k < documents.count(); ++k)
    names.push_back(
        m3dGeomOpBaseC(documents[k], false).getName(metaObjectVirtualDataBaseC::ATTRVALUEREF).toStdString());
  EXPECT_EQ(names, (std::vector<std::string>{"top", "p1", "sub", "p2", "p3"})) << "tree order";

  const m3dMembersC members = assembly.getMembers();
  // An ASSERT, because the members at index 0 and 1 are used right after it.
  ASSERT_EQ(members.countMembers(), 3);
  const m3dMemberC first = members.getItem(0), second = members.getItem(1);
  EXPECT_TRUE(first.hasPart());
  EXPECT_FALSE(first.hasAssembly());
  EXPECT_TRUE(second.hasAssembly());
  EXPECT_FALSE(second.hasPart());
  // Entry 12 opens the fourth row, which holds the translation, so this is the X offset of the
  // first member.
  EXPECT_EQ(first.getMatrix2()[12], 5.0);
  EXPECT_EQ(second.getMatrix2()[0], 1.0) << "the identity without MAT";

  const m3dMatesC mates = metaChildView<m3dMatesC>(assembly);
  memberPath firstPath, secondPath;
  ASSERT_TRUE(mates.getMate(0).getMemberNames(firstPath, secondPath));
  EXPECT_EQ(firstPath.getPath(), mzComStringC("1"));
  EXPECT_EQ(firstPath.getRest(), mzComStringC("1"));
  EXPECT_EQ(secondPath.getPath(), mzComStringC("3@2")) << "after the first \"@\" only";
  EXPECT_EQ(secondPath.getRest(), mzComStringC("3@2"));
  // Runs after the checks above because it is handed the same two paths. A mate whose names lack
  // the separator is reported by the return value.
  EXPECT_FALSE(mates.getMate(1).getMemberNames(firstPath, secondPath)) << "no \"@\"";

  const meta3dMateSolver solver(mates);
  mateGroupList groups;
  solver.groupMates(groups);
  // Only the number of groups is compared: the solver and the mates view must agree on how many
  // there are, whatever each group holds.
  EXPECT_EQ(groups.count(), mates.groupMatesByConnection().count());
  // Both points start on the assembly's node, so the checks below show that resolveMate clears its
  // outputs when it finds no connection points.
  m3dConnPointC point1(tree.getThis(), false), point2(tree.getThis(), false);
  (void)solver.resolveMate(mates.getMate(0), point1, point2);
  EXPECT_FALSE(point1.isValidObj()) << "the parts have no connection points";
  EXPECT_FALSE(point2.isValidObj());
  EXPECT_EQ(solver.getMateOrientation(mates.getMate(0)), 0);
}

TEST(m3dBuilderNames, NegativePartsOfTheDirectMembersWithTheirPlacements) {
  metaFixtureC fixture("builders.psx");
  const metaObjectC tree = fixture.input("NEG_PARTS");
  pageMemC<m3dPartC, 8> parts;
  pageMemC<matrixC4x4<double>, 8> matrices;
  // The 0 is a status and not a count: the same call fills the lists with two entries, as the
  // counts at the end of the test show.
  EXPECT_EQ(m3dAsmC(tree.getThis(), false).getNegativeParts(parts, matrices), 0);
  // The lists run in parallel, matrix k belonging to part k. The loop indexes both with one
  // counter, so unequal lengths have to stop the test here.
  ASSERT_EQ(parts.count(), matrices.count());
  // Each part (its node a member's own) and its matrix, in list order, as one tree.
  const metaObjectC result = metaObjectC::create(mzComStringC("NEGPARTS"), true);
  for (uint32_t k = 0; k < parts.count(); ++k) {
    // The parent is checked before the node is handed to insertAttr, so the answer concerns the
    // assembly's tree alone.
    EXPECT_TRUE(m3dMemberC::isValidClass(metaops::parentOf(parts[k].getThis()))) << k;
    (void)result.insertAttr(nullptr, nullptr, parts[k].getThis(), 1);
    // Each part gets a MAT of its own in the result, so a placement given to the wrong part makes
    // the trees differ.
    mObjMatrix4x4C(result.addAttr(mzComStringC("MAT")), false).set(matrices[k]);
  }
  EXPECT_TRUE(sameTree(result.getThis(), fixture.expected("NEG_PARTS")));

  // The lists are appended to; an assembly without members adds nothing.
  const metaObjectC empty = parseTree("ASSEMBLY( NAME(\"none\") )");
  EXPECT_EQ(m3dAsmC(empty.getThis(), false).getNegativeParts(parts, matrices), 0);
  EXPECT_EQ(parts.count(), 2u);
  EXPECT_EQ(matrices.count(), 2u);
}

TEST(m3dBuilderNames, TheBodyASketchIsUsedByAndTheSketchABodyIsBuiltOn) {
  metaFixtureC fixture("builders.psx");
  const metaObjectC tree = fixture.input("SKETCH_BODIES");
  const m3dPartC part(tree.getThis(), false);
  // The two directions are not inverses. Sketch k2 names no using body, although c1 and c2 in the
  // second table both give k2 as their sketch; only k1 and b1 lead to each other.
  const struct {
    const char* sketch;
    const char* body;  // nullptr: no view
  } usingCases[] = {{"k1", "b1"}, {"k2", nullptr}, {"k3", nullptr}};
  for (const auto& c : usingCases) {
    const m3dFeatBodyC body = m3dSketchC(itemNamed(part, c.sketch), false).getUsingBody();
    // Nodes are compared, not names, and a view without a node gives nullptr, so the same line
    // checks hits and misses.
    EXPECT_EQ(body.getThis(), c.body ? itemNamed(part, c.body) : nullptr) << c.sketch;
  }
  EXPECT_FALSE(
      m3dSketchC(parseTree("SKETCH( NAME(\"alone\") )").getThis(), false).getUsingBody().isValidObj())
      << "a sketch in no feature list";

  const struct {
    const char* body;
    const char* sketch;  // nullptr: no view
  } sketchCases[] = {{"b1", "k1"}, {"c1", "k2"}, {"c2", "k2"}, {"c3", nullptr}};
  for (const auto& c : sketchCases) {
    const m3dFeatBodyC body(itemNamed(part, c.body), false);
    const metaTreePtrT expected = c.sketch ? itemNamed(part, c.sketch) : nullptr;
    EXPECT_EQ(body.getRefSketch().getThis(), expected) << c.body;
    // getSketch has to agree with getRefSketch for each of these bodies, including c3, where both
    // give no node.
    EXPECT_EQ(body.getSketch().getThis(), expected) << c.body;
  }
}

TEST(m3dBuilderNames, ThreadSpecificationValues) {
  using stateE = metaObjectVirtualDataBaseC::attrStateE;
  // The thread counts as inner only when THDIA is larger than THFEATDIA: 10.0 against 8.5 does,
  // while 8.0 against 8.0, 6.0 against 7.2 and missing diameters do not.
  const struct {
    const char* threadRecord;
    int32_t dir;
    const char* description;
    double unitBase;
    bool found;  // every one of the three values
    bool inner;
  } cases[] = {
      {"ANNOTATIONCYLTHREADSPEC( THDIR(1) THDESC(\"M10x1.5 LH\") DESIGNUNITBASE(25.4) THDIA(10.0) "
       "THFEATDIA(8.5) )",
       1, "M10x1.5 LH", 25.4, true, true},
      {"ANNOTATIONCYLTHREADSPEC( THDIR(0) THDESC(\"M8\") DESIGNUNITBASE(1.0) THDIA(8.0) THFEATDIA(8.0) )", 0,
       "M8", 1.0, true, false},
      {"ANNOTATIONCONTHREADSPEC( THDIR(-1) THDESC(\"\") DESIGNUNITBASE(1.0) THDIA(6.0) THFEATDIA(7.2) )", -1,
       "", 1.0, true, false},
      {"ANNOTATIONCYLTHREADSPEC( THDIR(\"left\") THDESC(5) DESIGNUNITBASE(\"mm\") )", 0, "", 0.0, false,
       false},
      {"ANNOTATIONCYLTHREADSPEC", 0, "", 0.0, false, false},
  };
  for (const auto& c : cases) {
    const metaObjectC tree = parseTree(c.threadRecord);
    const m3dAnnotationThreadSpecificationC threadRecord(tree.getThis(), false);
    // The states start as not found, so a getter has to set its state for a found value to count.
    stateE dir = stateE::attrNotFound, description = stateE::attrNotFound, unit = stateE::attrNotFound;
    EXPECT_EQ(threadRecord.getThreadDir(dir), c.dir) << c.threadRecord;
    EXPECT_EQ(threadRecord.getDescription(description), mzComStringC(c.description)) << c.threadRecord;
    EXPECT_EQ(threadRecord.getDesignUnitBase(unit), c.unitBase) << c.threadRecord;
    // A false found only says that at least one of the three values did not read. The expected 0
    // and 0.0 above cover the values of a wrong type, such as a text in THDIR.
    EXPECT_EQ(dir == stateE::attrFound && description == stateE::attrFound && unit == stateE::attrFound,
              c.found)
        << c.threadRecord;
    EXPECT_EQ(threadRecord.isInnerThread(), c.inner) << c.threadRecord;
  }
  // Reached from a thread annotation, whose record the set's scale leaves in the same unit.
  const metaObjectC thread = parseTree(
      "ANNOTATIONTHREAD( ANNOTATIONTHREADSPEC( ANNOTATIONCYLTHREADSPEC( "
      "THDIR(1) DESIGNUNITBASE(25.4) THDIA(10.0) THFEATDIA(8.5) ) ) )");
  // Goes down two levels, through the ANNOTATIONTHREADSPEC container to the cylindrical record
  // inside it, and the getters without a state argument must read the same values there.
  const m3dAnnotationThreadSpecificationC threadRecord =
      m3dAnnotationThreadC(thread.getThis(), false).getThreadSpecification();
  EXPECT_EQ(threadRecord.getThreadDir(), 1);
  EXPECT_EQ(threadRecord.getDesignUnitBase(), 25.4);
  EXPECT_TRUE(threadRecord.isInnerThread());
}
