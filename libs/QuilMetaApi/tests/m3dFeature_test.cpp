// Feature items, bodies and feature lists: the whole part scaled and transformed against the
// expected trees, the dispatched feature operations per class, "PARAM", references between items
// and their index, and the class-filtered resolve walk.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dFeatBody.h"
#include "QuilMetaApi/m3d/m3dFeatForeign.h"
#include "QuilMetaApi/m3d/m3dFeatSweep.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/m3d/m3dPlane.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/metaClassRegistry.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "m3dTestSupport.h"
#include "metaTestSupport.h"

namespace {

using matrix4 = matrixC4x4<double>;
using stateE = metaObjectVirtualDataBaseC::attrStateE;

// The function-local static is set up on the first call and shared by the tests below, so it
// serves as a read-only source; tests that edit do so on a partS or on a tree parsed on the spot.
const metaFixtureC& fixture() {
  static const metaFixtureC f("samples/m3d", "features.psx");
  return f;
}

std::string text(const mzComStringC& s) { return metaops::utf8(s); }

std::vector<std::string> texts(const m3dNameListT& names) { return nameTexts(names); }

// A name that add() refuses is reported at once, so a test does not go on unnoticed with a shorter
// key list than it spelled out.
m3dNameListT nameList(std::initializer_list<const char*> names) {
  m3dNameListT out;
  for (const char* name : names) EXPECT_TRUE(out.add(mzComStringC(name)));
  return out;
}

// The fixture part and its feature list.
struct partS : m3dFixturePartS {
  // Each partS stands for its own tree of the part. Tests edit one freely and can hold a second
  // one beside it as an untouched copy.
  partS() : m3dFixturePartS(fixture(), "FEATURES") {}
};

// The whole part -----------------------------------------------------------------------------------

struct partCaseS {
  // Key of the expected tree in the fixture. Several cases share one key because different entry
  // points must end in the same part.
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture; anything they need
  // beyond the part, such as mirror(), they fetch themselves.
  void (*run)(const m3dPartC& part);
};

matrix4 mirror() { return fixtureMatrix(fixture(), "MIRROR"); }

TEST(m3dPartItemsC, ScaleAndTransformOfEveryItemGiveTheExpectedParts) {
  const partCaseS cases[] = {
      {"SCALE2", [](const m3dPartC& p) { EXPECT_EQ(p.getItems().scale(2.0), 1); }},
      // The list reached generically dispatches to the feature list class.
      {"SCALE2",
       [](const m3dPartC& p) { EXPECT_EQ(m3dGeomOpBaseC(p.getItems().getThis(), false).scale(2.0), 1); }},
      {"SCALE2", [](const m3dPartC& p) { p.scaleChildren(2.0, mzComStringC("ITEMS")); }},
      {"MIRROR", [](const m3dPartC& p) { EXPECT_EQ(p.getItems().transform(mirror()), 1); }},
      {"MIRROR", [](const m3dPartC& p) { p.transformChildren(mirror(), mzComStringC()); }},
  };
  for (const partCaseS& c : cases) {
    // A new part for each case, since run() edits it in place. On a shared part the second
    // "SCALE2" case would scale by 4 in total.
    const partS p;
    c.run(p.part);
    EXPECT_TRUE(sameTree(p.tree.getThis(), fixture().expected(c.name))) << c.name;
  }
  // Every plane frame stays right-handed under the mirror.
  const partS p;
  (void)p.items.transform(mirror());
  // A mirror has a negative determinant, so a frame simply multiplied by it would turn
  // left-handed. The determinant of each plane matrix must therefore be checked after the
  // transform, not just its origin.
  for (int32_t k = 0; k < p.items.countItems(); ++k) {
    // A typed view can be laid over an item of another class; isValidClass on the next line is
    // what keeps non-planes out of the matrix check.
    const m3dPlaneC plane(p.items.getFeature(k), -1);
    if (m3dPlaneC::isValidClass(plane)) {
      EXPECT_GT(plane.getPlaneMatrix().determinant3(), 0.0) << k;
    }
  }
}

// Feature operations per class ---------------------------------------------------------------------

TEST(m3dFeatGenC, BooleanTypeIsZeroForBaseOneForCutTwoForEveryOtherItem) {
  const partS p;
  struct caseS {
    const char* item;
    int32_t type;
  };
  // Items that are neither BASE nor CUT, planes and sketches included, fall to 2, so 2 means
  // "takes no part as base or cut" and not a third kind of body.
  const caseS cases[] = {{"Plane XY", 2}, {"Off", 2}, {"S1", 2}, {"E1", 0}, {"R1", 0}, {"E2", 0},
                         {"C1", 1},       {"C2", 1},  {"W1", 2}, {"F1", 2}, {"U1", 2}};
  for (const caseS& c : cases) {
    const m3dFeatGenC feature = p.item(c.item);
    EXPECT_EQ(feature.getBooleanType(), c.type) << c.item;
    // The general body view still answers by the class of the node: "S1" seen as a body gives 2.
    // The cut and base views further down answer for themselves instead.
    EXPECT_EQ(m3dFeatBodyC(feature, -1).getBooleanType(), c.type) << c.item;
  }
  // Typed views answer their own class, whatever the node; both branches of a base extrusion view
  // the one node.
  EXPECT_EQ(m3dFeatCutC(p.item("E1"), -1).getBooleanType(), 1);
  EXPECT_EQ(m3dFeatBaseC(p.item("C1"), -1).getBooleanType(), 0);
  // The class inherits from both the extrusion and the base view, so the casts choose which branch
  // is asked. For a BASE item the two agree on 0.
  const m3dFeatBaseExtrudeC extrusion(p.item("E1").getThis(), false);
  EXPECT_EQ(static_cast<const m3dFeatExtrudeC&>(extrusion).getBooleanType(), 0);
  EXPECT_EQ(static_cast<const m3dFeatBaseC&>(extrusion).getBooleanType(), 0);
  EXPECT_EQ(static_cast<const m3dFeatExtrudeC&>(extrusion).getThis(),
            static_cast<const m3dFeatBaseC&>(extrusion).getThis());
  // "C2" is a cut, so here the branches differ: the rotation view goes by the node and answers 1,
  // the base view goes by its own class and answers 0.
  const m3dFeatBaseRotateC revolution(p.item("C2").getThis(), false);
  EXPECT_EQ(static_cast<const m3dFeatRotateC&>(revolution).getBooleanType(), 1);
  EXPECT_EQ(static_cast<const m3dFeatBaseC&>(revolution).getBooleanType(), 0);
  // Written through one branch and read through the other, the name comes back because both look
  // at the same node. The views are const, yet the tree behind them changes: const covers the
  // view, not the node.
  static_cast<const m3dFeatBaseC&>(revolution).setUsed(mzComStringC("S9"));
  EXPECT_EQ(text(static_cast<const m3dFeatRotateC&>(revolution).getUsed()), "S9");
}

// On a view without a node, scale, transform, resolve and collectReferences report success with 1.
// A return of 1 therefore does not prove that there was an item to work on.
TEST(m3dFeatGenC, ViewsWithoutNodeAnswerTheDefaults) {
  const m3dFeatGenC none;
  m3dNameListT names;
  EXPECT_EQ(none.scale(2.0), 1);
  EXPECT_EQ(none.transform(matrix4::identity()), 1);
  EXPECT_EQ(none.getBooleanType(), 2);
  EXPECT_EQ(none.resolve(), 1);
  EXPECT_EQ(none.collectReferences(names), 1);
  EXPECT_EQ(names.count(), 0u);
  EXPECT_FALSE(none.getPartItems().isValidObj());
  EXPECT_FALSE(none.getReferencingBody().isValidObj());
  EXPECT_FALSE(none.getThreadAnnotationSet().isValidObj());
}

TEST(m3dFeatGenC, AccessorsReadTheItemsElements) {
  const partS p;
  const m3dFeatGenC e1 = p.item("E1");
  EXPECT_EQ(text(e1.getType()), "EXTRUDE");
  EXPECT_TRUE(e1.isExtrude());
  EXPECT_FALSE(e1.isRotate());
  EXPECT_TRUE(p.item("R1").isRotate());
  EXPECT_TRUE(e1.hasUsed());
  EXPECT_EQ(text(e1.getUsed()), "S1");
  EXPECT_EQ(e1.getPartItems().getThis(), p.items.getThis());
  EXPECT_EQ(e1.getPartItems().getParentPart().getThis(), p.part.getThis());
  EXPECT_EQ(e1.getNodeHandle(), e1.getThis());

  const m3dFeatGenC sweep = p.item("W1");
  // The sweep keeps its sketches as a list of names, not in "USED", so they have to be read from
  // this list.
  EXPECT_EQ(texts(sweep.getSweepSketchList().getItems()), (std::vector<std::string>{"S4", "S5"}));
  const m3dFeatForeignInfoC info = p.item("F1").getInfo();
  EXPECT_EQ(text(info.getFormatName()), "fmt");
  EXPECT_EQ(text(info.getFormatVersion()), "1");
  EXPECT_EQ(text(info.getFileName()), "f.bin");
  EXPECT_EQ(p.item("F1").getSize(), 3);

  // Absent values read as defaults, and the reading accessors leave the elements behind; the
  // has... tests create nothing.
  const metaObjectC bare = parseTree("CUT( NAME(\"c\") )");
  const m3dFeatGenC cut(bare.getThis(), false);
  EXPECT_FALSE(cut.hasUsed());
  EXPECT_FALSE(cut.hasAnnotationSets());
  EXPECT_FALSE(cut.getThreadAnnotationSet().isValidObj());
  // This comparison has to come before the reading accessors below, which add elements to the
  // tree; after them it could no longer show that the has... tests leave it alone.
  EXPECT_TRUE(sameTree(bare.getThis(), parseTree("CUT( NAME(\"c\") )").getThis()));
  // Starts as attrFound so that the attrNotFound expected next can only come from the accessor
  // writing it.
  stateE state = stateE::attrFound;
  EXPECT_EQ(cut.getExtrudeDraftAngle(state), 0.0);
  EXPECT_EQ(state, stateE::attrNotFound);
  EXPECT_EQ(text(cut.getMirrorPlaneName(state)), "");
  EXPECT_EQ(state, stateE::attrNotFound);
  EXPECT_EQ(text(cut.getType(state)), "");
  EXPECT_EQ(state, stateE::attrNotFound);
  (void)cut.getMirrorBaseFeats();
  // Four reads of missing values leave four empty elements, listed here in the order of the calls
  // above. A further read added to this test needs its element added here too.
  EXPECT_TRUE(sameTree(
      bare.getThis(), parseTree("CUT( NAME(\"c\") EXTDFTANGLE MIRRORPLANENAME TYP FPBASEFEATS )").getThis()));
}

TEST(m3dFeatGenC, ThreadAnnotationSetIsTheFeaturesOwnAndIsCreatedOnlyInsideItsSets) {
  const metaObjectC tree = parseTree(
      "CUT( ANNOTATIONSETS( ANNOTATIONSETTHREAD( ANNOTATIONTHREAD( ANNOTATIONTHREADSPEC( "
      "ANNOTATIONCYLTHREADSPEC( THLEN(10.0) ) ) ) ) ) )");
  const m3dFeatGenC cut(tree.getThis(), false);
  const m3dAnnotationSetThreadC threads = cut.getThreadAnnotationSet();
  ASSERT_TRUE(m3dAnnotationSetThreadC::isValidClass(threads));
  EXPECT_EQ(threads.countItems(), 1);

  // With "ANNOTATIONSETS" present but empty, asking for the thread set creates it inside. Without
  // "ANNOTATIONSETS", as in the bare cut of the test above, the answer is an empty view and
  // nothing is created.
  const metaObjectC empty = parseTree("CUT( ANNOTATIONSETS )");
  EXPECT_TRUE(m3dFeatGenC(empty.getThis(), false).getThreadAnnotationSet().isValidObj());
  EXPECT_TRUE(sameTree(empty.getThis(), parseTree("CUT( ANNOTATIONSETS( ANNOTATIONSETTHREAD ) )").getThis()));
}

// "PARAM" ------------------------------------------------------------------------------------------

TEST(m3dFeatParamFieldC, ReadsThreeValuesAndWritesExactlyThree) {
  struct caseS {
    const char* in;
    // Taken from the second and third value: (0, 1) gives 2, (1, 0) gives 1 and (0, 0) gives 0.
    // With both set, (1, 1) gives 2, so the third value wins.
    int32_t kind;
    double value;  // getParamValue, the first item
    // A setter reads the three values, changes its part and writes all three back. Setting the
    // kind keeps the value, setting the value keeps the flags, and a kind outside the known ones,
    // such as 7, clears both flags.
    void (*edit)(const m3dFeatGenC& feature);
    const char* out;
  };
  // With a wrong count the two ways of reading part: "PARAM(10.0 1.0)" answers 10 as its value,
  // but its vector is (0, 0, 0), so setting kind 2 writes (0, 0, 1) and the 10 is lost.
  const caseS cases[] = {
      {"PARAM(5.0 0.0 1.0)", 2, 5.0, [](const m3dFeatGenC& f) { f.setParamKind(1); }, "PARAM(5.0 1.0 0.0)"},
      {"PARAM(5.0 1.0 0.0)", 1, 5.0, [](const m3dFeatGenC& f) { f.setParamValue(7.0); },
       "PARAM(7.0 1.0 0.0)"},
      {"PARAM(5.0 1.0 1.0)", 2, 5.0, [](const m3dFeatGenC& f) { f.setParamKind(0); }, "PARAM(5.0 0.0 0.0)"},
      {"PARAM(4.0 0.0 0.0)", 0, 4.0, [](const m3dFeatGenC& f) { f.setParamKind(7); }, "PARAM(4.0 0.0 0.0)"},
      // Two or four values read as (0, 0, 0); the first item still reads as the value.
      {"PARAM(10.0 1.0)", 0, 10.0, [](const m3dFeatGenC& f) { f.setParamKind(2); }, "PARAM(0.0 0.0 1.0)"},
      {"PARAM(3.0 1.0 1.0 1.0)", 0, 3.0, [](const m3dFeatGenC& f) { f.setParamValue(6.0); },
       "PARAM(6.0 0.0 0.0)"},
      {"PARAM", 0, 0.0, [](const m3dFeatGenC& f) { f.setParamValue(1.0); }, "PARAM(1.0 0.0 0.0)"},
  };
  for (const caseS& c : cases) {
    // The field is wrapped in a feature because the accessors look "PARAM" up beneath the node of
    // the feature.
    const metaObjectC tree = parseTree(std::string("BASE( ") + c.in + " )");
    const m3dFeatGenC feature(tree.getThis(), false);
    // Kind and value are read before the edit, which rewrites the field in its three-value form.
    EXPECT_EQ(feature.getParamAxisKind(), c.kind) << c.in;
    EXPECT_EQ(feature.getParamValue().getOrZero(), c.value) << c.in;
    c.edit(feature);
    EXPECT_TRUE(sameTree(feature.getParamField().getThis(), parseTree(c.out).getThis())) << c.in;
  }
  const metaObjectC three = parseTree("PARAM(1.0 2.0 3.0)");
  EXPECT_EQ(m3dFeatParamFieldC(three.getThis(), false).getVector(), vectorC3d<double>(1, 2, 3));
}

// The type alone decides: with factor 2 the 10 of an EXTRUDE becomes 20, while the 90 of a ROTATE
// and the 3 of a cut without "TYP" stay. The call answers 1 in each case, and reading the missing
// type leaves an empty "TYP" behind.
TEST(m3dFeatBodyC, ScalingChangesTheLengthOfAnExtrusionOnly) {
  struct caseS {
    const char* in;
    const char* out;
  };
  const caseS cases[] = {
      {"BASE( TYP(EXTRUDE) PARAM(10.0 0.0 1.0) )", "BASE( TYP(EXTRUDE) PARAM(20.0 0.0 1.0) )"},
      // The value comes from the first item, the flags from the three-value vector.
      {"BASE( TYP(EXTRUDE) PARAM(10.0 1.0) )", "BASE( TYP(EXTRUDE) PARAM(20.0 0.0 0.0) )"},
      {"CUT( TYP(ROTATE) PARAM(90.0 1.0 0.0) )", "CUT( TYP(ROTATE) PARAM(90.0 1.0 0.0) )"},
      {"CUT( PARAM(3.0 0.0 0.0) )", "CUT( PARAM(3.0 0.0 0.0) TYP )"},
  };
  for (const caseS& c : cases) {
    const metaObjectC tree = parseTree(c.in);
    EXPECT_EQ(m3dFeatBodyC(tree.getThis(), false).scale(2.0), 1) << c.in;
    EXPECT_TRUE(sameTree(tree.getThis(), parseTree(c.out).getThis())) << c.in;
  }
}

// References ---------------------------------------------------------------------------------------

TEST(m3dFeatGenC, CollectReferencesNamesWhatEachKindRefersTo) {
  struct caseS {
    const char* in;
    bool typedPlane;  // called on an m3dPlaneC view, else on a generic feature view
    // An empty list and a list holding "" are different answers: the first means the item refers
    // to nothing, the second that it is of a referring kind but its name could not be read.
    std::vector<std::string> names;
    const char* out;  // the tree afterwards; null: unchanged
  };
  // Where a plane keeps its reference depends on "TYP": third in "PARAM" for OFF_TO_PLANE, second
  // for ROT_TO_PLANE. With PA_Q in place of PA_Z the rotated plane yields "" although a name is
  // there. ABS_PLANE and XY add no name at all.
  const caseS cases[] = {
      {"BASE( USED(\"S1\") )", false, {"S1"}, nullptr},
      // A body without "USED" refers to "" and keeps the element it read.
      {"CUT( NAME(\"c\") )", false, {""}, "CUT( NAME(\"c\") USED )"},
      {"PLANE( TYP(OFF_TO_PLANE) PARAM(0 5.0 \"Plane XY\") )", true, {"Plane XY"}, nullptr},
      {"PLANE( TYP(OFF_TO_PLANE) PARAM )", true, {""}, nullptr},
      {"PLANE( TYP(OFF_TO_PLANE) )", true, {""}, "PLANE( TYP(OFF_TO_PLANE) PARAM )"},
      {"PLANE( TYP(ROT_TO_PLANE) PARAM(30.0 \"Plane YZ\" PA_Z) )", true, {"Plane YZ"}, nullptr},
      {"PLANE( TYP(ROT_TO_PLANE) PARAM(30.0 \"Plane YZ\" PA_Q) )", true, {""}, nullptr},
      {"PLANE( TYP(ABS_PLANE) )", true, {}, nullptr},
      {"PLANE( TYP(XY) )", true, {}, nullptr},
      // Planes have no prototype in the feature registry: a generic view answers the default.
      {"PLANE( TYP(OFF_TO_PLANE) PARAM(0 5.0 \"Plane XY\") )", false, {}, nullptr},
      {"SWEEP( SWEEPSKLIST(\"S1\") )", false, {}, nullptr},
      {"MYSTERY( USED(\"S1\") )", false, {}, nullptr},
  };
  for (const caseS& c : cases) {
    const metaObjectC tree = parseTree(c.in);
    m3dNameListT names;
    if (c.typedPlane) {
      EXPECT_EQ(m3dPlaneC(tree.getThis(), false).collectReferences(names), 1) << c.in;
    } else {
      EXPECT_EQ(m3dFeatGenC(tree.getThis(), false).collectReferences(names), 1) << c.in;
    }
    EXPECT_EQ(texts(names), c.names) << c.in;
    EXPECT_TRUE(sameTree(tree.getThis(), parseTree(c.out ? c.out : c.in).getThis())) << c.in;
  }
}

TEST(m3dFeatGenC, ReferencingBodyIsTheOneBodyThatUsesTheItem) {
  const partS p;
  struct caseS {
    const char* sketch;
    const char* body;  // "": none
  };
  // An answer needs exactly one body. "S2" is used by both "R1" and "C2" and so gets none, and
  // "S4" and "S5" get none because a sweep's sketch list does not count as a reference.
  const caseS cases[] = {{"S1", "E1"}, {"S3", "C1"}, {"S2", ""}, {"S4", ""}, {"S5", ""}, {"Plane XY", ""}};
  for (const caseS& c : cases) {
    const m3dFeatBodyC body = p.item(c.sketch).getReferencingBody();
    if (*c.body) {
      EXPECT_EQ(body.getThis(), p.item(c.body).getThis()) << c.sketch;
    } else {
      EXPECT_FALSE(body.isValidObj()) << c.sketch;
    }
  }
  // The list of names shows what getReferencingBody cannot: whether an item without an answer has
  // no user or several.
  EXPECT_EQ(texts(p.items.findReferencingNames(mzComStringC("S2"))), (std::vector<std::string>{"R1", "C2"}));
  // E2 has no "USED", so it refers to "".
  EXPECT_EQ(texts(p.items.findReferencingNames(mzComStringC(""))), (std::vector<std::string>{"E2"}));

  // The sketch a feature is built from.
  EXPECT_EQ(p.item("E1").getUsedSketch().getThis(), p.item("S1").getThis());
  // The overload takes the list to search from the caller; the call without an argument has to
  // find it from the feature.
  EXPECT_EQ(p.item("C2").getUsedSketch(p.items).getThis(), p.item("S2").getThis());
  // The setter takes a name that no item has. The lookup afterwards gives an empty view and not
  // the sketch used before.
  p.item("C2").setUsed(mzComStringC("S9"));
  EXPECT_FALSE(p.item("C2").getUsedSketch().isValidObj());

  // A feature that stands in no "ITEMS" list has no referencing body.
  const metaObjectC loose = parseTree("LIST( SKETCH( NAME(\"S1\") ) BASE( USED(\"S1\") ) )");
  // The body beside the sketch does use "S1", but the enclosing node is a "LIST" and not "ITEMS",
  // so there is no feature list to search.
  EXPECT_FALSE(m3dFeatGenC(metaops::firstChild(loose.getThis()), false).getReferencingBody().isValidObj());
}

TEST(m3dPartItemsC, FindFeatureByNameAnswersTheFirstMatchAndCreatesNoName) {
  const metaObjectC tree = parseTree(
      "ITEMS( PLANE( TYP(XY) ) SKETCH( NAME(\"a\") ) BASE( NAME(\"a\") ) CUT( NAME(12) ) SKETCH( NAME(\"A\") "
      ") )");
  // Kept for the comparison at the end, which would show a "NAME" element added to the first item
  // by a lookup.
  const metaObjectC before = copyTree(tree.getThis());
  const m3dPartItemsC items(tree.getThis(), false);
  struct caseS {
    const char* name;
    int32_t index;  // -1: none
  };
  // Items without a string "NAME" count as named "".
  const caseS cases[] = {{"a", 1}, {"A", 4}, {"", 0}, {"b", -1}, {"12", -1}};
  // Names compare by case, so "A" skips items 1 and 2 and finds item 4. The number 12 is no
  // string: that cut counts as named "", is not found under "12", and for "" the plane at 0 comes
  // first.
  for (const caseS& c : cases) {
    const m3dFeatGenC found = items.findFeatureByName(mzComStringC(c.name));
    EXPECT_EQ(found.getThis(), c.index < 0 ? nullptr : items.getFeature(c.index).getThis()) << c.name;
  }
  EXPECT_TRUE(sameTree(tree.getThis(), before.getThis()));
  EXPECT_FALSE(m3dPartItemsC().findFeatureByName(mzComStringC("a")).isValidObj());
}

TEST(m3dPartItemsC, LookupsSeeEveryEditMadeSinceTheLastOne) {
  const partS p;
  // The first lookups build the index; each edit after them must show in the next lookup.
  EXPECT_TRUE(p.item("S1").isValidObj());
  EXPECT_EQ(p.item("S1").getReferencingBody().getThis(), p.item("E1").getThis());

  p.item("S1").setName(mzComStringC("S1new"));
  EXPECT_FALSE(p.items.findFeatureByName(mzComStringC("S1")).isValidObj());
  EXPECT_TRUE(p.items.findFeatureByName(mzComStringC("S1new")).isValidObj());
  // Renaming an item does not touch those that refer to it: "E1" still uses "S1", so the renamed
  // sketch has no body until "USED" is set to the new name below.
  EXPECT_FALSE(p.item("S1new").getReferencingBody().isValidObj());

  p.item("E1").setUsed(mzComStringC("S1new"));
  EXPECT_EQ(p.item("S1new").getReferencingBody().getThis(), p.item("E1").getThis());

  // An item inserted at the front with a name already taken is now the first of that name.
  const m3dFeatGenC front = p.items.insertFeature(
      metaObjectC::create(mzComStringC("SKETCH"), false).getThis(), p.items.getFeature(0).getThis(), nullptr);
  // The node is linked first and named afterwards, so the lookup must notice the change of name as
  // well as the insertion.
  front.setName(mzComStringC("S3"));
  EXPECT_EQ(p.items.findFeatureByName(mzComStringC("S3")).getThis(), front.getThis());

  // A released item is gone from the index.
  metaops::release(p.item("C1").getThis());
  EXPECT_FALSE(p.items.findFeatureByName(mzComStringC("C1")).isValidObj());
  // "C1" was the one body using "S3", so its release must clear the record of references too, not
  // just the record of names.
  EXPECT_TRUE(p.items.findReferencingNames(mzComStringC("S3")).isEmpty());

  // Two lists are indexed each on its own.
  const partS other;
  // Asked between two lookups in the edited list: "C1" is gone there but still present here, so
  // neither list may answer from the index of the other.
  EXPECT_TRUE(other.items.findFeatureByName(mzComStringC("C1")).isValidObj());
  EXPECT_FALSE(p.items.findFeatureByName(mzComStringC("C1")).isValidObj());
}

// List operations ------------------------------------------------------------------------------------

TEST(m3dFeatureBaseCollectionC, ListOperationsLinkAndFindItems) {
  const metaObjectC tree = parseTree("PART( ITEMS( SKETCH( NAME(\"a\") ) BASE( NAME(\"b\") ) ) )");
  const m3dPartC part(tree.getThis(), false);
  const m3dPartItemsC items = part.getItems();
  EXPECT_EQ(items.getParentPart().getThis(), part.getThis());
  EXPECT_EQ(keyOf(items.getFeature(1).getThis()), "BASE");
  // An index past the end gives an empty view, so callers can test isValidObj() instead of
  // comparing with the count.
  EXPECT_FALSE(items.getFeature(2).isValidObj());
  // findChild goes by the class key of the node, with case respected, whereas findFeatureByName
  // goes by "NAME".
  EXPECT_EQ(items.findChild(mzComStringC("BASE")).getThis(), items.getFeature(1).getThis());
  EXPECT_FALSE(items.findChild(mzComStringC("base")).isValidObj());
  EXPECT_FALSE(items.findChild(mzComStringC("CUT")).isValidObj());

  // The view made here ends with the lambda; the raw node is handed on to insertFeature, which
  // links it into the list.
  const auto node = [](const char* key) { return metaObjectC::create(mzComStringC(key), false).getThis(); };
  // Both nodes are fetched before the insertions because positions shift: once "PLANE" is in,
  // getFeature(0) is no longer "a".
  const metaTreePtrT a = items.getFeature(0).getThis();
  const metaTreePtrT b = items.getFeature(1).getThis();
  // The second argument is the item to insert before, the third the one to insert behind. "PLANE"
  // goes in front of "a", "CUT" behind "a", and "SWEEP", with neither given, to the end.
  EXPECT_EQ(keyOf(items.insertFeature(node("PLANE"), a, b).getThis()), "PLANE");  // before wins
  (void)items.insertFeature(node("CUT"), nullptr, a);
  (void)items.insertFeature(node("SWEEP"), nullptr, nullptr);
  EXPECT_EQ(keyOf(items.appendItem(mzComStringC("FOEFEAT")).getThis()), "FOEFEAT");
  EXPECT_TRUE(
      sameTree(items.getThis(), parseTree("ITEMS( PLANE SKETCH( NAME(\"a\") ) CUT BASE( NAME(\"b\") ) SWEEP "
                                          "FOEFEAT )")
                                    .getThis()));

  const metaObjectC bare = parseTree("PART");
  const m3dPartC empty(bare.getThis(), false);
  // Asking a part for a list it lacks creates that list, so these two reads alone give the bare
  // part its "ITEMS" and "PARTCONSTITEMS".
  EXPECT_TRUE(m3dPartItemsC::isValidClass(empty.getItems()));
  EXPECT_TRUE(m3dPartConstructionItemsC::isValidClass(empty.getConstructionItems()));
  EXPECT_TRUE(sameTree(bare.getThis(), parseTree("PART( ITEMS PARTCONSTITEMS )").getThis()));
}

// The resolve walk ---------------------------------------------------------------------------------

// A feature class whose resolve does what a test asks, counting calls per item name.
class probeFeatureC : public m3dFeatGenC {
 public:
  using m3dFeatGenC::m3dFeatGenC;
  probeFeatureC() = default;

  enum class actionE { keep, replaceByBase, split, fail, raise, lookUp };
  // Static because resolve() runs on the registered prototype, not on an object the test makes.
  // The value outlives a test, so SetUp resets it along with seen.
  static inline actionE action = actionE::keep;
  // Names in the order of the calls, which is how the tests read off the path of the walk. The
  // lookUp action adds entries of the form "name:class" between them.
  static inline std::vector<std::string> seen;

  // The result steers the walk: 1 lets it go on, 0 ends it. The name is recorded before the
  // action, since some actions release the item.
  int32_t resolve() const override {
    seen.push_back(text(getName(ATTRVALUEREF)));
    // Fetched while the item is still linked; after its release the list could not be reached from
    // it.
    const m3dPartItemsC items = getPartItems();
    switch (action) {
      case actionE::keep:
        return 1;
      case actionE::fail:
        return 0;
      case actionE::raise:
        throw std::runtime_error("resolve failed");
      case actionE::replaceByBase:
        // A new node takes the item's place.
        items.insertFeature(metaObjectC::create(mzComStringC("BASE"), false).getThis(), getThis(), nullptr)
            .setName(getName(ATTRVALUEREF));
        // Released last, because the item serves as the anchor of the insertion and as the source
        // of the name.
        metaops::release(getThis());
        return 1;
      case actionE::lookUp: {
        // Edits, then lookups by name that must see them: an item named after its insertion,
        // before the item of that name already there, and this item released.
        const auto found = [&items](const char* name) {
          // The class key is reported with the name so that two items of one name can be told
          // apart.
          const m3dFeatGenC item = items.findFeatureByName(mzComStringC(name));
          return std::string(name) + ":" + (item.isValidObj() ? text(item.getNodeClassKey()) : "none");
        };
        // Looking up before the edit gives the index a chance to be filled with the old state, so
        // that the next lookups really test whether it is refreshed.
        seen.push_back(found("b"));
        items.insertFeature(metaObjectC::create(mzComStringC("CUT"), false).getThis(), getThis(), nullptr)
            .setName(mzComStringC("b"));
        seen.push_back(found("b"));
        // Copied out first, as the name is still needed for the lookup after the item is gone.
        const std::string own = text(getName(ATTRVALUEREF));
        seen.push_back(found(own.c_str()));
        metaops::release(getThis());
        seen.push_back(found(own.c_str()));
        return 1;
      }
      case actionE::split:
        // Two items behind this one, which stays: the walk meets both, then this one again.
        if (seen.size() > 1) return 1;
        // Reached on the first call only; without that limit each new PROBE would insert another
        // and the walk would not end.
        items.insertFeature(metaObjectC::create(mzComStringC("CUT"), false).getThis(), nullptr, getThis())
            .setName(mzComStringC("cut"));
        // Both go directly behind this item, so the later one stands first: p1, probe2, cut.
        items.insertFeature(metaObjectC::create(mzComStringC("PROBE"), false).getThis(), nullptr, getThis())
            .setName(mzComStringC("probe2"));
        return 1;
    }
    return 1;
  }
};

// Puts a probe class into the feature registry under the key "PROBE", so that walks over
// hand-written lists call its resolve() and leave a trace. Tests choose the action, run the walk
// and compare seen.
class resolveByClassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    probeFeatureC::action = probeFeatureC::actionE::keep;
    probeFeatureC::seen.clear();
    // The prototype gets a node of its own to start with. Dispatch lends it the node of the item
    // for the length of a call, and the tests compare with this one to see that it was put back.
    probe.ovrThis(own.getThis(), false);
    registerPrototype(metaRegistry3dFeatures, mzComStringC("PROBE"), &probe, 5);
  }

  static m3dNameListT tenClasses() {
    return nameList({"BASE", "CUT", "PLANE", "SKETCH", "FEATPATTERN", "FOEFEAT", "SWEEP", "ANNOTATIONSETS",
                     "DRILLING", "HISTORY"});
  }

  // Members are built before SetUp runs, so the overlay is in place when the probe is registered.
  registryOverlayC overlay{metaRegistry3dFeatures};
  metaObjectC own = metaObjectC::create(mzComStringC("OWN"), true);
  probeFeatureC probe;
};

TEST_F(resolveByClassTest, ModeOneWithTheTenBuiltClassesEndsOnAnUnknownItem) {
  const partS p;
  const metaObjectC before = copyTree(p.tree.getThis());
  // Mode 1 leaves the listed classes alone, so only an item of a class outside the ten is
  // resolved, and that changes nothing. An empty list and a view without a node answer 1 as well.
  EXPECT_EQ(p.items.resolveByClass(1, tenClasses()), 1);
  EXPECT_TRUE(sameTree(p.tree.getThis(), before.getThis()));

  const metaObjectC empty = parseTree("ITEMS");
  EXPECT_EQ(m3dPartItemsC(empty.getThis(), false).resolveByClass(1, tenClasses()), 1);
  EXPECT_EQ(m3dPartItemsC().resolveByClass(1, tenClasses()), 1);
}

TEST_F(resolveByClassTest, ModesSelectByTheKeyList) {
  const metaObjectC tree =
      parseTree("ITEMS( PROBE( NAME(\"p1\") ) BASE( NAME(\"b\") ) PROBE( NAME(\"p2\") ) )");
  const m3dPartItemsC items(tree.getThis(), false);
  struct caseS {
    int32_t mode;
    m3dNameListT keys;
    std::vector<std::string> seen;
  };
  // Mode 0 resolves the listed classes, mode 1 those not listed, mode 2 none. The list is walked
  // from its end, hence p2 before p1, and keys compare by case, so "probe" selects nothing.
  const caseS cases[] = {
      {0, nameList({"PROBE"}), {"p2", "p1"}}, {1, nameList({"PROBE"}), {}},
      {1, nameList({"BASE"}), {"p2", "p1"}},  {0, nameList({"probe"}), {}},
      {2, nameList({"PROBE"}), {}},
  };
  for (const caseS& c : cases) {
    // Only the record needs clearing; the keep action leaves the tree as it is, so the cases can
    // share it.
    probeFeatureC::seen.clear();
    EXPECT_EQ(items.resolveByClass(c.mode, c.keys), 1) << c.mode;
    EXPECT_EQ(probeFeatureC::seen, c.seen) << c.mode;
  }
}

TEST_F(resolveByClassTest, TheWalkMeetsInsertedItemsAndReplacements) {
  const metaObjectC tree = parseTree("ITEMS( PROBE( NAME(\"p1\") ) BASE( NAME(\"b\") ) )");
  const m3dPartItemsC items(tree.getThis(), false);
  probeFeatureC::action = probeFeatureC::actionE::split;
  EXPECT_EQ(items.resolveByClass(0, nameList({"PROBE"})), 1);
  // p1 inserts "probe2" and "cut" behind it; the walk passes cut, meets probe2, then p1 again.
  EXPECT_EQ(probeFeatureC::seen, (std::vector<std::string>{"p1", "probe2", "p1"}));

  probeFeatureC::seen.clear();
  probeFeatureC::action = probeFeatureC::actionE::replaceByBase;
  // This walk starts from what the first one left: p1, probe2, cut, b. Each probe is replaced by a
  // BASE, which the key list does not select, so the replacements are not resolved again.
  EXPECT_EQ(items.resolveByClass(0, nameList({"PROBE"})), 1);
  EXPECT_EQ(probeFeatureC::seen, (std::vector<std::string>{"probe2", "p1"}));
  EXPECT_TRUE(sameTree(items.getThis(), parseTree("ITEMS( BASE( NAME(\"p1\") ) BASE( NAME(\"probe2\") ) CUT( "
                                                  "NAME(\"cut\") ) BASE( NAME(\"b\") ) )")
                                            .getThis()));
}

TEST_F(resolveByClassTest, LookupsByNameDuringTheWalkSeeItsEdits) {
  const metaObjectC tree = parseTree("ITEMS( BASE( NAME(\"b\") ) PROBE( NAME(\"p1\") ) )");
  const m3dPartItemsC items(tree.getThis(), false);
  probeFeatureC::action = probeFeatureC::actionE::lookUp;
  EXPECT_EQ(items.resolveByClass(0, nameList({"PROBE"})), 1);
  // The old "b" stands in front of the inserted one, so it is found both before and after the
  // insertion. The item finds itself until it is released.
  EXPECT_EQ(probeFeatureC::seen, (std::vector<std::string>{"p1", "b:BASE", "b:BASE", "p1:PROBE", "p1:none"}));
  EXPECT_TRUE(
      sameTree(items.getThis(), parseTree("ITEMS( BASE( NAME(\"b\") ) CUT( NAME(\"b\") ) )").getThis()));
  // The first of two items of one name is the one found: the new one when it stands first.
  const metaObjectC first = parseTree("ITEMS( PROBE( NAME(\"p1\") ) BASE( NAME(\"b\") ) )");
  probeFeatureC::seen.clear();
  EXPECT_EQ(m3dPartItemsC(first.getThis(), false).resolveByClass(0, nameList({"PROBE"})), 1);
  // Here the probe stands first, so the CUT inserted before it also precedes the old "b", and the
  // second lookup turns from BASE to CUT.
  EXPECT_EQ(probeFeatureC::seen, (std::vector<std::string>{"p1", "b:BASE", "b:CUT", "p1:PROBE", "p1:none"}));
}

TEST_F(resolveByClassTest, AFailingResolveStopsTheWalkAndAThrowingOneRestoresThePrototype) {
  const metaObjectC tree = parseTree("ITEMS( PROBE( NAME(\"p1\") ) PROBE( NAME(\"p2\") ) )");
  const m3dPartItemsC items(tree.getThis(), false);
  probeFeatureC::action = probeFeatureC::actionE::fail;
  EXPECT_EQ(items.resolveByClass(0, nameList({"PROBE"})), 0);
  // Only p2, the last item, was called: its 0 ended the walk before p1 and became the result of
  // the walk.
  EXPECT_EQ(probeFeatureC::seen, (std::vector<std::string>{"p2"}));
  EXPECT_EQ(probe.getThis(), own.getThis());

  probeFeatureC::action = probeFeatureC::actionE::raise;
  EXPECT_THROW((void)items.resolveByClass(0, nameList({"PROBE"})), std::runtime_error);
  EXPECT_EQ(probe.getThis(), own.getThis());
  // The same without the walk: a single dispatched call must also give the prototype its node back
  // when the exception passes through.
  EXPECT_THROW((void)m3dFeatGenC(items.getFeature(0), -1).resolve(), std::runtime_error);
  EXPECT_EQ(probe.getThis(), own.getThis());
}

// "SOLIDOP" of a sweep: its integer (a double read as one), 0 and state 0 when missing or of
// another kind; the read leaves the element behind, as the other reading accessors do.
TEST(m3dFeatSweepC, SolidOpReadsTheIntegerAndDefaultsToZero) {
  const struct {
    const char* in;
    int32_t value;
    // A stored 0 and a missing element both read as 0; the state alone tells them apart. The
    // string "1" is not converted and counts as not found, though its element stays unchanged.
    stateE state;
    const char* after;
  } cases[] = {
      {"SWEEP( SOLIDOP(1) )", 1, stateE::attrFound, "SWEEP( SOLIDOP(1) )"},
      {"SWEEP( SOLIDOP(0) )", 0, stateE::attrFound, "SWEEP( SOLIDOP(0) )"},
      {"SWEEP( SOLIDOP(2.0) )", 2, stateE::attrFound, "SWEEP( SOLIDOP(2.0) )"},
      {"SWEEP( SOLIDOP(\"1\") )", 0, stateE::attrNotFound, "SWEEP( SOLIDOP(\"1\") )"},
      {"SWEEP( NAME(\"w\") )", 0, stateE::attrNotFound, "SWEEP( NAME(\"w\") SOLIDOP )"},
  };
  for (const auto& c : cases) {
    const metaObjectC tree = parseTree(c.in);
    stateE state = stateE::attrFound;
    EXPECT_EQ(m3dFeatSweepC(tree.getThis(), false).getSolidOp(state), c.value) << c.in;
    EXPECT_EQ(state, c.state) << c.in;
    EXPECT_TRUE(sameTree(tree.getThis(), parseTree(c.after).getThis())) << c.in;
  }
  // The overload without a state falls back to 0 on a view that has no node.
  EXPECT_EQ(m3dFeatSweepC().getSolidOp(), 0);
}

}  // namespace
