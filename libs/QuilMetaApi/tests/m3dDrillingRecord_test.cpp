// Drilling records: the cylinders of extruded circles (holes and bosses, each "PARAM" kind),
// revolved profiles (balls give none), drillings at their place, pattern instances without a
// change to the model, the classification against a view direction, and members of assemblies.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dDrilling.h"
#include "QuilMetaApi/m3d/m3dDrillingRecord.h"
#include "QuilMetaApi/m3d/m3dFeatBody.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "m3dTestSupport.h"
#include "metaTestSupport.h"

namespace {

using matrix4 = matrixC4x4<double>;
using vec3 = vectorC3d<double>;

const metaFixtureC& fixture() {
  static const metaFixtureC f("samples/m3d", "drillingRecords.psx");
  return f;
}

// A record as the tests expect it.
struct expectedS {
  vec3 start;
  vec3 end;
  int32_t kind;
  int32_t docNr;
  double diameter;
};

void expectRecords(const drillingRecordList& records, const std::vector<expectedS>& expected,
                   const std::string& what) {
  ASSERT_EQ(records.count(), expected.size()) << what;
  for (uint32_t k = 0; k < records.count(); ++k) {
    const drillingRecord& r = records[k];
    const expectedS& e = expected[k];
    EXPECT_NEAR((r.start() - e.start).length(), 0.0, 1e-12) << what << " record " << k;
    EXPECT_NEAR((r.end() - e.end).length(), 0.0, 1e-12) << what << " record " << k;
    EXPECT_EQ(r.kind, e.kind) << what << " record " << k;
    EXPECT_EQ(r.docNr, e.docNr) << what << " record " << k;
    EXPECT_DOUBLE_EQ(r.diameter, e.diameter) << what << " record " << k;
  }
}

matrix4 viewAlong(const vec3& direction) {
  matrix4 view = matrix4::identity();
  view.setRow(2, direction);
  return view;
}

// Every record of the document, unclassified.
drillingRecordList allRecords(metaTreePtrT document) {
  drillingRecordList records;
  m3dDocumentC(document, false).collectDrillingRecords(matrix4::identity(), records, 1);
  return records;
}

TEST(drillingRecord, PartsGiveTheRecordsOfTheirCylinders) {
  struct caseS {
    const char* name;
    std::function<void(const m3dPartC&)> edit;
    std::vector<expectedS> records;
  };
  const auto setParam = [](double reverse, double both) {
    return [=](const m3dPartC& part) {
      const double values[3] = {10.0, reverse, both};
      part.getItems().findFeatureByName(mzComStringC("B1")).getParamField().setValues(values, 3);
    };
  };
  const auto none = [](const m3dPartC&) {};
  const caseS cases[] = {
      {"NONE", none, {}},
      // The circle is a hole; the square outline is not.
      {"CUTSQUARE", none, {{{5, 5, 0}, {5, 5, 10}, 0, 3, 4}}},
      // Loop 0 of a cut with several loops is its outline.
      {"CUTCIRCLEFIRST", none, {}},
      {"BOSS", none, {{{5, 5, 0}, {5, 5, 10}, 0, 3, 4}}},
      {"BOSS", setParam(1, 0), {{{5, 5, 0}, {5, 5, -10}, 0, 3, 4}}},
      {"BOSS", setParam(0, 1), {{{5, 5, -10}, {5, 5, 10}, 0, 3, 4}}},
      // The ball gives none; the rectangle 2 to 4 beside the axis x = 0 a diameter of 8, its ends
      // the projected corners (ties take the second pair).
      {"REVOLVED", none, {{{0, 6, 0}, {0, 1, 0}, 0, 3, 8}}},
  };
  for (const caseS& c : cases) {
    const metaObjectC tree = fixture().input(c.name);
    c.edit(m3dPartC(tree.getThis(), false));
    expectRecords(allRecords(tree.getThis()), c.records, c.name);
  }
}

TEST(drillingRecord, RevolutionWithoutAnAxisGivesNoRecord) {
  struct caseS {
    const char* why;
    const char* centre;  // replaces the rectangle's "CENTER"; null removes it
  };
  const caseS cases[] = {{"no centre line", nullptr},
                         {"a centre line of length 0", "CENTER( POINT(0.0 3.0) POINT(0.0 3.0) )"}};
  for (const caseS& c : cases) {
    const metaObjectC tree = fixture().input("REVOLVED");
    const m3dFeatGenC sketch =
        m3dPartC(tree.getThis(), false).getItems().findFeatureByName(mzComStringC("SR"));
    (void)sketch.removeAttrsOfClass(mzComStringC("CENTER"));
    if (c.centre) (void)sketch.insertAttr(nullptr, nullptr, parseTree(c.centre).getThis(), 1);
    EXPECT_EQ(allRecords(tree.getThis()).count(), 0u) << c.why;
    vec3 start(1, 1, 1);
    double diameter = -1;
    const m3dFeatRotateC body(
        m3dPartC(tree.getThis(), false).getItems().findFeatureByName(mzComStringC("RR")).getThis(), false);
    EXPECT_FALSE(body.getDrillingAxis(start, start, diameter)) << c.why;
  }
}

TEST(drillingRecord, ViewDirectionClassifiesEveryAxis) {
  const metaObjectC tree = fixture().input("DIRECTIONS");
  const double r = std::sqrt(0.5);
  // Seen along z: the hole along z is parallel (1), the one along x perpendicular (2), the
  // diagonal one dropped.
  drillingRecordList records;
  m3dDocumentC(tree.getThis(), false).collectDrillingRecords(viewAlong(vec3(0, 0, 1)), records, 0);
  expectRecords(records, {{{0, 0, 0}, {0, 0, 10}, 1, 7, 2}, {{0, 0, 0}, {10, 0, 0}, 2, 7, 2}}, "view z");
  // With all, every record once, unclassified and stamped.
  expectRecords(allRecords(tree.getThis()),
                {{{0, 0, 0}, {0, 0, 10}, 0, 7, 2},
                 {{0, 0, 0}, {10, 0, 0}, 0, 7, 2},
                 {{0, 0, 0}, {10 * r, 0, 10 * r}, 0, 7, 2}},
                "all");
  // An axis of length 0 has no direction: dropped, never perpendicular.
  drillingRecord flat(vec3(1, 2, 3), vec3(1, 2, 3), 5);
  EXPECT_FALSE(flat.classify(viewAlong(vec3(0, 0, 1))));
  EXPECT_EQ(flat.kind, 0);
}

TEST(drillingRecord, MembersCarryTheirRecordsIntoTheAssembly) {
  const metaObjectC tree = fixture().input("MEMBER");
  expectRecords(allRecords(tree.getThis()), {{{105, 5, 0}, {105, 5, 10}, 0, 3, 4}}, "shifted");
  // The view is taken into the member's frame: a member turned a quarter about y puts the hole
  // along x, seen along x as parallel.
  const m3dMemberC member(tree.findAttr(mzComStringC("MEMBER")), false);
  matrix4 turn;
  turn.setRotation(vec3(0, 1, 0), 90);
  turn.setTranslation(vec3(100, 0, 0));
  member.getMatrixItem().set(turn);
  drillingRecordList records;
  m3dDocumentC(tree.getThis(), false).collectDrillingRecords(viewAlong(turn.getRow(2)), records, 0);
  ASSERT_EQ(records.count(), 1u);
  EXPECT_EQ(records[0].kind, 1);
  EXPECT_NEAR((records[0].start() - turn.transformPoint(vec3(5, 5, 0))).length(), 0.0, 1e-12);
}

TEST(drillingRecord, AMemberTurnedAboutZTakesTheViewIntoItsFrame) {
  // The member turns x by 30 degrees about z: seen along the turned x, the boss along the part's
  // x is parallel, the one along z perpendicular, the diagonal one dropped. A view taken into the
  // member's frame by the placement instead of its inverse turns x by 60 degrees and drops the
  // boss along x.
  const metaObjectC tree = fixture().input("TURNED");
  const double c = 0.8660254037844387;
  drillingRecordList records;
  m3dDocumentC(tree.getThis(), false).collectDrillingRecords(viewAlong(vec3(c, 0.5, 0)), records, 0);
  expectRecords(records, {{{100, 0, 0}, {100, 0, 10}, 2, 7, 2}, {{100, 0, 0}, {100 + 10 * c, 5, 0}, 1, 7, 2}},
                "turned member");
}

TEST(drillingRecord, DrillingsAndPatternsGiveTheirInstancesAndLeaveThePart) {
  // The drilling's record is its history's cut, where the drilling stands after a transform.
  const metaFixtureC drillings("samples/m3d", "drillings.psx");
  const metaObjectC part = drillings.input("DRILLINGS");
  const m3dPartC view(part.getThis(), false);
  const m3dFeatDrillingC drilling(view.getItems().findFeatureByName(mzComStringC("D1")).getThis(), false);
  matrix4 shift = matrix4::identity();
  shift.setTranslation(vec3(10, 0, 0));
  EXPECT_EQ(drilling.transform(shift), 1);
  drillingRecordList own;
  EXPECT_EQ(m3dFeatGenC(drilling.getThis(), false).collectDrillings(own), 1);
  expectRecords(own, {{{20, 5, 0}, {20, 5, 20}, 0, 0, 5}}, "drilling");

  // A drilling pattern: the base drilling, then one record per instance in expansion order.
  const metaFixtureC expansion("samples/m3d", "expansion.psx");
  const metaObjectC patterned = expansion.input("DRILLPATTERN");
  const metaObjectC before = copyTree(patterned.getThis());
  expectRecords(allRecords(patterned.getThis()),
                {{{5, 5, 0}, {5, 5, 20}, 0, 0, 5},
                 {{15, 5, 0}, {15, 5, 20}, 0, 0, 5},
                 {{25, 5, 0}, {25, 5, 20}, 0, 0, 5},
                 {{5, 15, 0}, {5, 15, 20}, 0, 0, 5}},
                "pattern");
  EXPECT_TRUE(sameTree(patterned.getThis(), before.getThis()));
  // The pattern's own answer counts what the list held before.
  drillingRecordList records;
  (void)records.append(drillingRecord());
  const m3dFeatGenC pattern =
      m3dPartC(patterned.getThis(), false).getItems().findFeatureByName(mzComStringC("P1"));
  EXPECT_EQ(pattern.collectDrillings(records), 4);
}

}  // namespace

namespace {

const metaFixtureC& cosmeticFixture() {
  static const metaFixtureC f("samples/m3d", "cosmetic.psx");
  return f;
}

std::vector<std::string> childNames(metaTreePtrT node) {
  std::vector<std::string> names;
  for (metaTreePtrT child = metaops::firstChild(node); child; child = metaops::nextSibling(child))
    names.push_back(
        metaops::utf8(m3dGeomOpBaseC(child, false).getName(metaObjectVirtualDataBaseC::ATTRVALUEREF)));
  return names;
}

// A part prototype that finds no parts, so that resolving a document's patterns leaves them.
class partWithoutPartsC : public m3dPartC {
 public:
  using m3dPartC::m3dPartC;
  m3dNodeListT collectParts() const override { return m3dNodeListT(); }
};

TEST(m3dPartC, CosmeticSketchesComeBackFacingTheView) {
  const matrix4 view = viewAlong(vec3(0, 0, 1));
  const metaObjectC part = cosmeticFixture().input("FACING");
  const metaObjectC before = copyTree(part.getThis());
  const metaObjectC target = parseTree("TARGET");
  // Through the document registry, as a caller reaches any document.
  m3dDocumentC(part.getThis(), false).collectCosmeticSketches(view, target.getThis());
  EXPECT_TRUE(sameTreeWithin(target.getThis(), cosmeticFixture().expected("FACING"), 1e-12));
  EXPECT_TRUE(sameTree(part.getThis(), before.getThis()));

  // In an assembly the frames move with the member.
  const metaObjectC assembly = parseTree(
      "ASSEMBLY( NAME(\"a\") MEMBER( MAT(1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 100.0 0.0 0.0 1.0) "
      ") )");
  (void)metaObjectC(assembly.findAttr(mzComStringC("MEMBER")), false)
      .insertAttr(nullptr, nullptr, part.getThis(), 1);
  const metaObjectC placed = parseTree("TARGET");
  m3dDocumentC(assembly.getThis(), false).collectCosmeticSketches(view, placed.getThis());
  EXPECT_TRUE(sameTreeWithin(placed.getThis(), cosmeticFixture().expected("MEMBER"), 1e-12));

  // A member turned about z as well: the frame in the part first, then the placement.
  const metaObjectC turned = cosmeticFixture().input("TURNED");
  (void)metaObjectC(turned.findAttr(mzComStringC("MEMBER")), false)
      .insertAttr(nullptr, nullptr, part.getThis(), 1);
  const metaObjectC turnedCopies = parseTree("TARGET");
  m3dDocumentC(turned.getThis(), false).collectCosmeticSketches(view, turnedCopies.getThis());
  EXPECT_TRUE(sameTreeWithin(turnedCopies.getThis(), cosmeticFixture().expected("TURNED"), 1e-12));
}

TEST(m3dPartC, CosmeticSketchesOfPatternsComeFromAResolvedCopy) {
  const metaFixtureC expansion("samples/m3d", "expansion.psx");
  const matrix4 view = viewAlong(vec3(0, 0, 1));
  {
    const metaObjectC part = expansion.input("COPLANAR");
    const metaObjectC before = copyTree(part.getThis());
    const metaObjectC target = parseTree("TARGET");
    m3dPartC(part.getThis(), false).collectCosmeticSketches(view, target.getThis());
    EXPECT_EQ(childNames(target.getThis()),
              (std::vector<std::string>{"S1_COSMETIC", "P2_SKETCH_1_COSMETIC", "P2_SKETCH_2_COSMETIC"}));
    // Each copy lies where the resolved pattern puts its cosmetic sketch.
    const m3dCosmeticDrawsC resolved = m3dPartC(expansion.expected("COPLANAR"), false).getCosmeticDraws();
    for (metaTreePtrT child = metaops::firstChild(target.getThis()); child;
         child = metaops::nextSibling(child)) {
      const m3dCosSketchC copy(child, false);
      const m3dCosSketchC source =
          resolved.findCosSketch(copy.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF));
      const matrix4 a = copy.getPlaneMatrix();
      const matrix4 b = source.getPlaneMatrix();
      for (int32_t k = 0; k < 16; ++k) EXPECT_EQ(a[k], b[k]);
    }
    EXPECT_TRUE(sameTree(part.getThis(), before.getThis()));
  }
  {
    // A pattern that stays in the copy is not looked for again: the collection ends, with the
    // part's own cosmetic sketch.
    registryOverlayC overlay(metaRegistry3dDocuments);
    partWithoutPartsC prototype;
    registerPrototype(metaRegistry3dDocuments, mzComStringC("PART"), &prototype, 9);
    const metaObjectC part = expansion.input("COPLANAR");
    const metaObjectC target = parseTree("TARGET");
    m3dPartC(part.getThis(), false).collectCosmeticSketches(view, target.getThis());
    EXPECT_EQ(childNames(target.getThis()), std::vector<std::string>{"S1_COSMETIC"});
  }
}

}  // namespace
