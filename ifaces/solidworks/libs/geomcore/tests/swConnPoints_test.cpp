// Mate references at connection points against the SolidWorks stand-in: a washer part
// (data/connpoints/washer.sldprt with the point sketches CP1, CP2, CP3 and a washer solid R 5, r 3,
// h 2) whose neutral part names its connection points in the classification "zkt"; an assembly
// whose components carry the solids; the auxiliary body on a part without a circle at its point.
// Results are read from the journal's calls and the written documents.
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "QuilMetaApi/metaObject.h"
#include "solidworks/swConnPoints.h"
#include "solidworks/swSettingsGuard.h"
#include "swPlacementSupport.h"

namespace {

using swcom::swPtrC;
using swtest::heldC;
using strings = std::vector<std::string>;

// A "ZKT_CP_PLACE_PA" entry of the classification text, with the ZKT_3DID value (none for null).
std::string entry(const char* value) {
  std::string vars;
  if (value)
    vars = std::string(R"x( DOCCLASSIFYVARLIST( DOCCLASSIFYVARINFO( VARNAME(\"ZKT_3DID\") VALUE(\")x") +
           value + R"x(\") ) ))x";
  return R"x(DOCCLASSIFYIDINFO( CLASSID(\"ZKT_CP_PLACE_PA\"))x" + vars + " ) ";
}

// The neutral document of the key (PART or ASSEMBLY) whose classification "name" holds the entries.
std::string neutral(const std::string& key, const std::string& name, const std::string& entries) {
  const std::string attr = key == "PART" ? "PARTATTR" : "ASMATTR";
  return key + "( NAME(\"n\") " + attr +
         R"x(( CLASSIFICATIONINFO("DOCCLASSIFYLIST( DOCCLASSIFYINFO( NAME(\")x" + name +
         R"x(\") DOCCLASSIFYIDLIST( )x" + entries + R"x() ) )") ) ))x";
}

class swConnPointsTest : public swlinktest::swPlacementTest {
 protected:
  // The washer part opened with its solid; its position in position_.
  void openWasher() {
    openFile(doc_, "connpoints/washer.sldprt");
    position_ = positionOf(u"washer.sldprt");
    ASSERT_GT(position_, 0);
    attach(position_, "", "washer", {5, 3, 2});
  }
  // createConnectionPointMateRefs over the open document and the neutral text; the journal reset
  // first.
  int32_t run(const std::string& text) {
    neutral_ = metaObjectC::createFromString(mzComStringC(text.c_str()), true, 0);
    EXPECT_TRUE(neutral_.isValidObj()) << text;
    swPtrC<ISwModelDoc> model(doc_.p);
    doc_->AddRef();
    swConnPointPlacer placer(model, m3dDocumentC(neutral_.getThis(), false));
    swtest::swControl().reset();
    return createConnectionPointMateRefs(placer, matrixC4x4<double>::identity());
  }
  strings argumentsOf(const std::string& member, int index) {
    return swlinktest::journalArguments(at("args.journal"), member, index);
  }
  // The numbers of each call of member, in argument order (a flag as -1 or 0).
  std::vector<std::vector<double>> numbersOf(const std::string& member) {
    std::vector<std::vector<double>> out;
    swlinktest::visitJournalArguments(at("numbers.journal"), member,
                                      [&out](IMetaTreeApi& store, metaTreePtrT v) {
                                        std::vector<double> call;
                                        for (; v; (void)store.getNextSibling(v, &v)) {
                                          double number = 0;
                                          if (store.getNumber(v, &number) == 0) call.push_back(number);
                                        }
                                        out.push_back(call);
                                      });
    return out;
  }
  // Lets go of the test's document reference, so that doc_ can take another.
  void dropDocument() {
    if (doc_.p) doc_.p->Release();
    doc_.p = nullptr;
  }
  size_t callsOf(const std::string& member) {
    size_t n = 0;
    for (const std::string& m : members()) n += m == member ? 1 : 0;
    return n;
  }

  heldC<ISwModelDoc> doc_;
  int32_t position_ = 0;
  metaObjectC neutral_;
};

// Two served entries, one without a comma and one without ZKT_3DID: mate references on the first
// rim met of each point's plane (CP1 on the top face's outer rim, CP2 0.00005 off the bottom's
// plane on the bottom face's outer rim), and the result 1.
TEST_F(swConnPointsTest, EachConnectionPointGetsTheFirstRimOnItsPlane) {
  ASSERT_NO_FATAL_FAILURE(openWasher());
  EXPECT_EQ(run(neutral("PART", "zkt", entry("a,b,CP1") + entry("x,CP2") + entry("CP3") + entry(nullptr))),
            1);
  EXPECT_EQ(argumentsOf("InsertMateReference", 0), (strings{"CP1", "CP2"})) << "\"a,b,CP1\" gives CP1";
  EXPECT_EQ(callsOf("FeatureByName"), 2u) << "each identifier looked up once";
  // The references: CP1 on bodies.1.edges.1 (the top's outer rim), CP2 on bodies.1.edges.3.
  EXPECT_TRUE(writtenAs(position_, "connpoints/washer.expected"));
}

TEST_F(swConnPointsTest, APointMatchesWithinATenThousandthOfTheRimsPlane) {
  ASSERT_NO_FATAL_FAILURE(openWasher());
  swPtrC<ISwModelDoc> model(doc_.p);
  doc_->AddRef();
  const metaObjectC part = metaObjectC::createFromString(mzComStringC("PART( NAME(\"n\") )"), true, 0);
  swConnPointPlacer placer(model, m3dDocumentC(part.getThis(), false));
  struct caseS {
    const char16_t* identifier;
    int32_t made;
  } const cases[] = {{u"CP2", 1}, {u"CP3", 0}, {u"CP1", 1}};
  for (const caseS& c : cases) {
    swtest::swControl().reset();
    EXPECT_EQ(createMateRefAtConnectionPoint(placer, matrixC4x4<double>::identity(), _bstr_t(c.identifier)),
              c.made);
    EXPECT_EQ(callsOf("InsertMateReference"), static_cast<size_t>(c.made));
    EXPECT_EQ(callsOf("FeatureByName"), 1u) << "once, not once per circle";
  }
  // Every rim from each of its two faces: the circles are read before the point is tested.
  EXPECT_EQ(callsOf("GetCircleParams"), 8u);
}

TEST_F(swConnPointsTest, NoZktClassificationCallsNothingAndGivesZero) {
  ASSERT_NO_FATAL_FAILURE(openWasher());
  EXPECT_EQ(run(neutral("PART", "eclass", entry("a,CP1"))), 0);
  EXPECT_TRUE(members().empty());
  EXPECT_EQ(run("PART( NAME(\"n\") )"), 0);
  EXPECT_TRUE(members().empty());
  EXPECT_EQ(run(neutral("PART", "zkt", "")), 0) << "no entries";
  EXPECT_TRUE(members().empty());
  // Entries that are all skipped still give 1, without a call.
  EXPECT_EQ(run(neutral("PART", "zkt", entry("nocomma") + entry(nullptr))), 1);
  EXPECT_TRUE(members().empty());
}

// A missing sketch feature is logged and skipped; the next identifier is still served.
TEST_F(swConnPointsTest, AMissingSketchFeatureIsSkipped) {
  ASSERT_NO_FATAL_FAILURE(openWasher());
  EXPECT_EQ(run(neutral("PART", "zkt", entry("x,MISSING") + entry("x,Front Plane") + entry("x,CP1"))), 1);
  EXPECT_EQ(argumentsOf("InsertMateReference", 0), (strings{"CP1"}));
  EXPECT_EQ(argumentsOf("FeatureByName", 0), (strings{"MISSING", "Front Plane", "CP1"}));
}

// An assembly: the bodies of its direct components only (Pin-1's cylinder; Sub-1 shows an
// assembly, whose block carries a washer with a rim at z = 7 that is not searched).
TEST_F(swConnPointsTest, AnAssemblySearchesItsDirectComponentsBodies) {
  position_ = openAssembly(doc_, "connpoints.sldasm");
  ASSERT_GT(position_, 0);
  attach(positionOf(u"pin.sldprt"), "", "cylinder", {1, 4});
  attach(positionOf(u"block.sldprt"), "", "washer", {5, 3, 7});
  EXPECT_EQ(run(neutral("ASSEMBLY", "zkt", entry("p,CPPIN") + entry("p,CPDEEP"))), 1);
  EXPECT_EQ(argumentsOf("InsertMateReference", 0), (strings{"CPPIN"}));
  // The reference is the pin document's top rim (its bodies.1.edges.2).
  EXPECT_TRUE(writtenAs(position_, "connpoints/assembly.expected"));
  EXPECT_EQ(callsOf("GetBodies2"), 2u) << "two components, once for both identifiers";
}

TEST_F(swConnPointsTest, CollectModelBodiesByDocumentKind) {
  ASSERT_NO_FATAL_FAILURE(openWasher());
  swPtrC<ISwModelDoc> model(doc_.p);
  doc_->AddRef();
  swConnPointPlacer placer(model, m3dDocumentC());
  std::vector<swPtrC<ISwBody>> bodies;
  EXPECT_EQ(collectModelBodies(placer, bodies, 0, VARIANT_TRUE), 1);
  swPtrC<ISwModelDoc> none;
  swConnPointPlacer empty(none, m3dDocumentC());
  try {
    (void)collectModelBodies(empty, bodies, 0, VARIANT_TRUE);
    ADD_FAILURE() << "no model document";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_POINTER);
  }
  EXPECT_EQ(bodies.size(), 1u) << "untouched";
}

}  // namespace

namespace {

// The auxiliary body on a part without a circle at the frame's origin (0, 0, 12), z up: the
// circle, the boss and "ZKT_MateRef" on the faces of the part's body (a cylinder r 2, h 5, which
// stands in for the boss's solid: made features get none). The box of aux.sldprt runs from
// (-4, -3, 0) to (10, 10, 30): above the origin its corner lies 18 along z, below 12; the larger
// in-plane distance is that of (10, 10), 14.142...
TEST_F(swConnPointsTest, TheAuxiliaryBodyFollowsTheDecidedCorner) {
  struct caseS {
    const char* label;
    const char* file;  // null: a new part without a box
    int32_t direction;
    double originZ, depth, radius;
  } const cases[] = {
      {"the side of z", "connpoints/aux.sldprt", 0, 12, 9, 0.75 * std::sqrt(200.0)},
      {"the other side", "connpoints/aux.sldprt", -1, 12, 6, 0.75 * std::sqrt(200.0)},
      {"no box: both corners at the origin's foot", nullptr, 0, 12, 6, 0.0075},
      {"no box, origin 0: zero extents count 0.01", nullptr, 0, 0, 0.01, 0.0075},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    swtest::swControl().closeDocuments();
    if (c.file) {
      openFile(doc_, c.file);
      position_ = positionOf(u"aux.sldprt");
    } else {
      position_ = newPart();
      documentAt(position_, doc_);
    }
    ASSERT_GT(position_, 0);
    attach(position_, "", "cylinder", {2, 5});
    swPtrC<ISwModelDoc> model(doc_.p);
    doc_->AddRef();
    swConnPointPlacer placer(model, m3dDocumentC());
    placer.direction = c.direction;
    swPlaneEntry plane;
    plane.name = _bstr_t(u"Front Plane");
    matrixC4x4<double> frame = matrixC4x4<double>::identity();
    frame.at(3, 2) = c.originZ;
    swtest::swControl().reset();
    EXPECT_EQ(buildConnectionPointAuxBody(placer, plane, frame), 1);
    const auto circles = numbersOf("CreateSketchCircle");
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_NEAR(circles[0].at(3), c.radius, 1e-12);
    const auto bosses = numbersOf("FeatureExtrusion");
    ASSERT_EQ(bosses.size(), 1u);
    EXPECT_NEAR(bosses[0].at(2), c.depth, 1e-12) << "the first depth";
    EXPECT_NEAR(bosses[0].at(3), c.depth, 1e-12);
    EXPECT_EQ(argumentsOf("SelectByName", 1), (strings{"PLANE", "SKETCH"}));
    EXPECT_EQ(argumentsOf("InsertMateReference", 0), (strings{"ZKT_MateRef"}));
    EXPECT_EQ(argumentsOf("SetEntityName", 1), (strings{"MATEREF_HELPER_PLANAR", "MATEREF_HELPER_CYL"}));
    EXPECT_EQ(numbersOf("FeatureCall966"), (std::vector<std::vector<double>>{{1}}));
    EXPECT_EQ(argumentsOf("FeatureCall966", 1), (strings{"BOOL(1)"}));
    if (c.file && c.direction == 0) {
      EXPECT_TRUE(writtenAs(position_, "connpoints/aux.expected"));
    }
    dropDocument();
  }
}

// The face-kind variants: the conic one on a cone's mantle, the measuring one reads both faces'
// surface parameters first; a part without such faces gets none.
TEST_F(swConnPointsTest, TheFaceKindVariantsPickTheirFaces) {
  position_ = newPart();
  documentAt(position_, doc_);
  attach(position_, "", "cone", {3, 1, 4});
  swPtrC<ISwModelDoc> model(doc_.p);
  doc_->AddRef();
  swConnPointPlacer placer(model, m3dDocumentC());
  swtest::swControl().reset();
  EXPECT_EQ(createMateRefFromConicAuxFaces(placer), 1);
  EXPECT_EQ(argumentsOf("SetEntityName", 1), (strings{"MATEREF_HELPER_CONIC"}));
  EXPECT_EQ(createMateRefFromAuxFaces(placer), 0) << "a cone has no cylinder";

  swtest::swControl().closeDocuments();
  dropDocument();
  position_ = newPart();
  documentAt(position_, doc_);
  attach(position_, "", "block", {1, 2, 3});
  swPtrC<ISwModelDoc> block(doc_.p);
  doc_->AddRef();
  swConnPointPlacer onBlock(block, m3dDocumentC());
  EXPECT_EQ(createMateRefFromConicAuxFaces(onBlock), 0);
  EXPECT_EQ(createMateRefFromMeasuredAuxFaces(onBlock), 0);
  attach(position_, "", "cylinder", {1, 2});
  swtest::swControl().reset();
  EXPECT_EQ(createMateRefFromMeasuredAuxFaces(onBlock), 1);
  EXPECT_EQ(callsOf("GetPlaneParams") + callsOf("GetCylinderParams"), 2u);
  EXPECT_EQ(argumentsOf("SetEntityName", 1), (strings{"MATEREF_HELPER_PLANAR", "MATEREF_HELPER_CYL"}));
}

}  // namespace

namespace {

// Every live object of the ledger with its reference count.
std::map<std::string, long> ledgerEntries() {
  std::string all(static_cast<size_t>(swtest::swControl().ledger(nullptr, 0)), '\0');
  (void)swtest::swControl().ledger(all.data(), static_cast<int32_t>(all.size()));
  std::istringstream lines(all.c_str());
  std::map<std::string, long> out;
  std::string name;
  for (long count = 0; lines >> name >> count;) out[name] = count;
  return out;
}

// The tools of a part build in the part builder's order, on the washer part whose neutral part
// is samples/sw/part-cp-lod.psx (CreateMateReferences and CreateLOD on): the settings guard, the
// template's features under "swEnvItems" and its planes, the stored planes, the mate references,
// the face names, the levels of detail, the guard's end and the reset. The written document is
// compared with chain.expected; what stays live afterwards is exactly what the reset detached.
TEST_F(swConnPointsTest, TheToolsOfAPartBuildRunInTheBuildersOrder) {
  ASSERT_NO_FATAL_FAILURE(openWasher());
  const metaObjectC neutralPart = metaObjectC::createFromFile(
      mzComStringC((std::string(QUIL_SOURCE_DIR) + "/samples/sw/part-cp-lod.psx").c_str()), true, 0);
  ASSERT_TRUE(neutralPart.isValidObj());
  const metaObjectC settings = metaObjectC::createFromString(
      mzComStringC(R"(CREAOPTSETS( CREAOPTSET( KEY("LODconfigName_Simple") VAL("Simplified") ) ))"), true, 0);
  const std::map<std::string, long> before = ledgerEntries();
  swtest::swControl().reset();
  long detachedReferences = 0;
  {
    swPartC part(m3dPartC(neutralPart.getThis(), false));
    doc_->AddRef();
    part.modelDoc = swPtrC<ISwModelDoc>(doc_.p);
    {
      const swBuildSettingsGuard guard(app_.p, doc_.p, 0);
      for (_bstr_t name(u""); part.assignNameToNewFeature(mzComStringC("swEnvItems"), name, 0) != 0;)
        name = _bstr_t(u"");
      for (_bstr_t name(u""); part.findOrCreateRefPlane(mzComStringC(""), name, 0) != 0;) name = _bstr_t(u"");
      part.processStoredPlanes();
      part.processSurfaceBodyFolder();
      part.nameFacesByType();
      part.applyLevelOfDetail(mDocumentCreationOptionSettingsC(settings.getThis(), false));
    }
    EXPECT_EQ(part.storedPlanes.count(), 2u) << "Front and Top Plane";
    EXPECT_EQ(part.namedFeatures.count(), 0u) << "the washer holds planes and sketches only";
    detachedReferences = part.storedPlanes.count() + part.namedFeatures.count() + 1;
    part.resetState();
  }
  // The first call of each step, in the builder's order.
  const strings calls = members();
  const auto first = [&calls](const std::string& member) {
    return std::find(calls.begin(), calls.end(), member) - calls.begin();
  };
  const strings steps = {"DocumentCall240", "GetNextFeature",   "DocumentCall167",   "InsertMateReference",
                         "SetEntityName",   "AddConfiguration", "ShowConfiguration", "DocumentCall390"};
  for (size_t k = 0; k < steps.size(); ++k) {
    ASSERT_LT(first(steps[k]), static_cast<long>(calls.size())) << steps[k];
    if (k > 0) {
      EXPECT_LT(first(steps[k - 1]), first(steps[k])) << steps[k - 1] << " before " << steps[k];
    }
  }
  EXPECT_EQ(argumentsOf("InsertMateReference", 0), (strings{"CP1", "CP2"}));
  EXPECT_TRUE(writtenAs(position_, "connpoints/chain.expected"));

  // Live afterwards: the references the reset detached (planes, named features, the document),
  // and nothing the tools took on their way.
  const std::map<std::string, long> after = ledgerEntries();
  long added = 0;
  for (const auto& [name, count] : after) {
    const auto was = before.find(name);
    // An object made during the tools is held once by the document that made it.
    const long delta = count - (was == before.end() ? 1 : was->second);
    EXPECT_GE(delta, 0) << name;
    if (delta > 0) {
      EXPECT_TRUE(name.find(".features.") != std::string::npos || name.find('.') == std::string::npos)
          << name << " is no detached plane, feature or document";
    }
    added += delta;
  }
  EXPECT_EQ(added, detachedReferences);
}

}  // namespace

namespace {

// The placement steps of the wrappers: the assembly's with the identity over its own neutral
// assembly, the part's (processSurfaceBodyFolder) on a part without connection points, which
// creates nothing and calls nothing.
TEST_F(swConnPointsTest, TheWrappersPlacementStepsRunThePass) {
  position_ = openAssembly(doc_, "connpoints.sldasm");
  ASSERT_GT(position_, 0);
  attach(positionOf(u"pin.sldprt"), "", "cylinder", {1, 4});
  const metaObjectC neutralAssembly = metaObjectC::createFromString(
      mzComStringC(neutral("ASSEMBLY", "zkt", entry("p,CPPIN")).c_str()), true, 0);
  ASSERT_TRUE(neutralAssembly.isValidObj());
  {
    swAssemblyC assembly(m3dAsmC(neutralAssembly.getThis(), false));
    doc_->AddRef();
    assembly.modelDoc = swPtrC<ISwModelDoc>(doc_.p);
    swtest::swControl().reset();
    placeConnectionPointsIdentity(assembly);
    EXPECT_EQ(argumentsOf("InsertMateReference", 0), (strings{"CPPIN"}));
    assembly.detached = 1;  // its destructor releases the document
  }
  dropDocument();

  ASSERT_NO_FATAL_FAILURE(openWasher());
  const metaObjectC plain = metaObjectC::createFromString(mzComStringC("PART( NAME(\"plain\") )"), true, 0);
  swPartC part(m3dPartC(plain.getThis(), false));
  doc_->AddRef();
  part.modelDoc = swPtrC<ISwModelDoc>(doc_.p);
  swtest::swControl().reset();
  part.processSurfaceBodyFolder();
  EXPECT_TRUE(members().empty());
  part.detached = 1;
}

}  // namespace
