// Negative parts of neutral assemblies, profile sketches of features, measures to a component's
// origin and the transfer of negative-part drillings into a component, against the SolidWorks
// stand-in (and the simulated host for the option that chooses how a hole is made): the holes,
// points and relations are read back from the written documents.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaObject.h"
#include "solidworks/swNegativeParts.h"
#include "solidworks/swProfileSketch.h"
#include "swLogCapture.h"
#include "swPlacementSupport.h"
#include "zentrova/tests/hostTestSupport.h"

namespace {

using swcom::swPtrC;
using swlinktest::featureWhere;
using swtest::heldC;
using entryListT = pageMemC<negativePartEntry, 8>;

std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

bool called(const std::vector<std::string>& members, const std::string& member) {
  for (const std::string& m : members)
    if (m == member) return true;
  return false;
}

// The neutral assemblies of data/negatives/assemblies.psx.
class negativeCasesC {
 public:
  negativeCasesC()
      : root_(metaObjectC::createFromFile(
            mzComStringC((swlinktest::dataFolder + "negatives/assemblies.psx").c_str()), true, 0)) {}
  m3dAsmC assembly(const char* name) const {
    const metaObjectC held(root_.findAttr(mzComStringC(name)), false);
    EXPECT_TRUE(held.isValidObj()) << name;
    return m3dAsmC(held.findAttr(mzComStringC("ASSEMBLY")), false);
  }

 private:
  metaObjectC root_;
};

std::array<double, 3> translationOf(const negativePartEntry& entry) {
  return {entry.placement[12], entry.placement[13], entry.placement[14]};
}

TEST(swNegativePartsCollect, ANegativePartThreeLevelsDownIsFoundWithItsInnermostMatrixAndLogged) {
  const negativeCasesC cases;
  entryListT entries;
  swlinktest::logCaptureC log("negatives-deep", false, true);
  EXPECT_EQ(collectNegativeParts(cases.assembly("DEEP").getMembers(), entries), 1);
  ASSERT_EQ(entries.count(), 1u);
  EXPECT_EQ(entries[0].name, mzComStringC("deep"));
  EXPECT_EQ(translationOf(entries[0]), (std::array<double, 3>{0, 0, 3}))
      << "the enclosing members not multiplied in";
  EXPECT_EQ(entries[0].placement[15], 1.0);
  EXPECT_TRUE(m3dPartC(entries[0].document.getThis(), false).isNegative());
  EXPECT_EQ(log.linesWith({"placement find a negativ part"}), 1u);
}

TEST(swNegativePartsCollect, WithoutNegativePartsTheListStaysAndItsCountIsAnswered) {
  const negativeCasesC cases;
  entryListT entries;
  ASSERT_EQ(collectNegativeParts(cases.assembly("DEEP").getMembers(), entries), 1);
  EXPECT_EQ(collectNegativeParts(cases.assembly("NONE").getMembers(), entries), 1);
  ASSERT_EQ(entries.count(), 1u);
  EXPECT_EQ(entries[0].name, mzComStringC("deep"));
}

TEST(swNegativePartsCollect, AMemberHoldingAPartAndAnAssemblyIsLookedAtForBoth) {
  const negativeCasesC cases;
  entryListT entries;
  EXPECT_EQ(collectNegativeParts(cases.assembly("BOTH").getMembers(), entries), 2);
  ASSERT_EQ(entries.count(), 2u);
  EXPECT_EQ(entries[0].name, mzComStringC("outer"));
  EXPECT_EQ(translationOf(entries[0]), (std::array<double, 3>{4, 0, 0}));
  EXPECT_EQ(entries[1].name, mzComStringC("within"));
  EXPECT_EQ(translationOf(entries[1]), (std::array<double, 3>{0, 5, 0}));
}

class swProfileSketchTest : public swlinktest::swPlacementTest {
 protected:
  void SetUp() override {
    swPlacementTest::SetUp();
    openFile(part_, "negatives/profiles.sldprt");
    position_ = positionOf(u"profiles.sldprt");
    ASSERT_GT(position_, 0);
  }
  swPtrC<ISwFeature> feature(const char16_t* wanted) const {
    const swPtrC<ISwFeature> found = featureWhere(
        part_.p, [wanted](const std::u16string& name, const std::u16string&) { return name == wanted; });
    EXPECT_TRUE(found) << narrow(wanted);
    return found;
  }
  static std::array<double, 3> coordinatesOf(ISwSketchPoint* point) {
    std::array<double, 3> at{};
    EXPECT_EQ(point->GetX(&at[0]), S_OK);
    EXPECT_EQ(point->GetY(&at[1]), S_OK);
    EXPECT_EQ(point->GetZ(&at[2]), S_OK);
    return at;
  }
  static std::u16string nameOf(ISwFeature* feature) {
    _bstr_t name;
    EXPECT_EQ(feature->GetName(name.GetAddress()), S_OK);
    return std::u16string(name.GetBSTR() ? name.GetBSTR() : u"");
  }
  heldC<ISwModelDoc> part_;
  int32_t position_ = 0;
};

TEST_F(swProfileSketchTest, OnlyTheFirstProfileIsLookedAt) {
  struct caseS {
    const char16_t* feature;
    int32_t found;
    const char16_t* sketch;  // null: none
    std::array<double, 3> point;
  };
  const caseS cases[] = {
      {u"Boss", 1, u"Sketch1", {1, 2, 0}},  // its second profile also has points
      {u"Cut", 0, u"Sketch3", {}},          // the first profile has none; the second is not looked at
      {u"Fillet", 0, nullptr, {}},          // no sub-feature is a profile
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(narrow(c.feature));
    swPtrC<ISwSketch> sketch;
    swPtrC<ISwSketchPoint> point;
    EXPECT_EQ(findProfileSketchPoint(feature(c.feature).get(), sketch, point), c.found);
    EXPECT_EQ(static_cast<bool>(sketch), c.sketch != nullptr);
    EXPECT_EQ(static_cast<bool>(point), c.found == 1);
    if (point) {
      EXPECT_EQ(coordinatesOf(point.get()), c.point);
    }
    _bstr_t name(u"stale");
    getProfileSketchName(feature(c.feature).get(), name);
    EXPECT_EQ(std::u16string(name.GetBSTR() ? name.GetBSTR() : u""), c.sketch ? c.sketch : u"");
  }
}

TEST_F(swProfileSketchTest, Point1MovesToTheMappedModelPointOnlyWhenTheSketchStatusIs1) {
  const swPtrC<ISwFeature> boss = feature(u"Boss");
  // A status rule for any relation (at least 0 of them): the sketch reports 2.
  swtest::swControl().addSketchStatusRule(0, 0, "", 2);
  placeProfileSketchPoint(part_.p, boss.get(), {15, 2, 0}, _bstr_t(u"profiles"));
  swPtrC<ISwSketch> sketch;
  swPtrC<ISwSketchPoint> point;
  ASSERT_EQ(findProfileSketchPoint(boss.get(), sketch, point), 1);
  EXPECT_EQ(coordinatesOf(point.get()), (std::array<double, 3>{1, 2, 0}));
  EXPECT_FALSE(called(members(), "EditSketch"));
  EXPECT_FALSE(called(members(), "DocumentCall410"));

  swtest::swControl().reset();
  placeProfileSketchPoint(part_.p, boss.get(), {15, 2, 0}, _bstr_t(u"profiles"));
  const std::vector<std::string> calls = members();
  // The sketch's transform takes the model point 10 along -x.
  EXPECT_EQ(coordinatesOf(point.get()), (std::array<double, 3>{5, 2, 0}));
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2], "DocumentCall410");
  EXPECT_EQ(calls.back(), "DocumentCall655");
}

TEST_F(swProfileSketchTest, ARelationOfType9JoinsThePointAndTheEntityAndOnlyAnAssemblyReturnsToEditing) {
  const swPtrC<ISwFeature> boss = feature(u"Boss");
  const swPtrC<ISwFeature> plane = feature(u"Front Plane");
  swPtrC<ISwSketch> sketch;
  swPtrC<ISwSketchPoint> point;
  ASSERT_EQ(findProfileSketchPoint(boss.get(), sketch, point), 1);
  swtest::swControl().reset();
  relateSketchPointToEntity(plane.get(), sketch.get(), part_.p, _bstr_t(u"Sketch1"));
  EXPECT_TRUE(writtenAs(position_, "negatives/related.expected"));
  EXPECT_FALSE(called(members(), "EditAssembly"));

  // Without a sketch no point is selected and no relation added; the document calls follow.
  swtest::swControl().reset();
  relateSketchPointToEntity(plane.get(), nullptr, part_.p, _bstr_t(u"Sketch1"));
  EXPECT_EQ(members(), (std::vector<std::string>{"DocumentCall655", "GetType"}));
}

class swNegativeTransferTest : public swlinktest::swPlacementTest {
 protected:
  void SetUp() override {
    swPlacementTest::SetUp();
    openFile(assembly_, "negatives/holes.sldasm");
    assemblyPosition_ = positionOf(u"holes.sldasm");
    ASSERT_GT(assemblyPosition_, 0);
    platePosition_ = positionOf(u"plate.sldprt");
    ASSERT_GT(platePosition_, 0);
    // A plate 40 x 40 x 10 with a through hole of radius 3 about (20, 20).
    attach(platePosition_, "", "plate", {40, 40, 10, 3});
    const std::vector<swPtrC<ISwComponent>> components = componentsOf(assembly_.p);
    ASSERT_EQ(components.size(), 1u);
    plate_ = components[0];
    origin_ = featureWhere(assembly_.p, [](const std::u16string& name, const std::u16string&) {
      return name == u"Front Plane";
    });
    ASSERT_TRUE(origin_);
  }
  void TearDown() override {
    host_.stop();
    host_.unloadModules();
    swPlacementTest::TearDown();
  }
  void startHostWithLevel1() {
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(swlinktest::dataFolder + "negatives/level1.psx"));
  }
  // The negative parts of the drilling cases, by name, in the order given.
  entryListT entries(const std::vector<std::string>& names) {
    entryListT all, chosen;
    (void)collectNegativeParts(cases_.assembly("DRILLS").getMembers(), all);
    for (const std::string& name : names)
      for (uint32_t k = 0; k < all.count(); ++k)
        if (all[k].name == mzComStringC(name.c_str())) swcom::appendRecord(chosen) = all[k];
    EXPECT_EQ(chosen.count(), names.size());
    return chosen;
  }
  int32_t transfer(const std::vector<std::string>& names) {
    swPtrC<IDispatch> entity = asDispatch(origin_.get());
    assembly_.p->AddRef();
    return transferNegativePartDrillings(swPtrC<ISwModelDoc>(assembly_.p), entries(names), entity, plate_);
  }

  negativeCasesC cases_;
  zentrovaHostC host_;
  heldC<ISwModelDoc> assembly_;
  int32_t assemblyPosition_ = 0, platePosition_ = 0;
  swPtrC<ISwComponent> plate_;
  swPtrC<ISwFeature> origin_;
};

TEST_F(swNegativeTransferTest, AtLevel0TheHoleLandsInThePlateNamedAsTheDrillingAndItsPointIsRelated) {
  EXPECT_EQ(transfer({"bore", "bore2"}), 1);
  EXPECT_TRUE(writtenAs(platePosition_, "negatives/level0.expected"));
  const std::vector<std::string> calls = members();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "EditPartInContext"), 2);
  // Per hole: after it is made, and after its point is related in the assembly.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "EditAssembly"), 4);
  // Each drilling's ray: in the assembly at the placed start, then in the plate's own document
  // (the component sits at x 100) at the same point of the plate.
  EXPECT_EQ(swlinktest::journalArguments(at("rays.journal"), "SelectByRay", 0),
            (std::vector<std::string>{"105", "5", "115", "15"}));
  EXPECT_EQ(swlinktest::journalArguments(at("rays.journal"), "SelectByRay", 1),
            (std::vector<std::string>{"5", "5", "5", "5"}));
}

TEST_F(swNegativeTransferTest, AtLevel1TheHoleIsMadeThroughThePlatesOwnDocument) {
  startHostWithLevel1();
  EXPECT_EQ(transfer({"bore"}), 1);
  EXPECT_TRUE(writtenAs(platePosition_, "negatives/level1.expected"));
  const std::vector<std::string> calls = members();
  EXPECT_FALSE(called(calls, "EditPartInContext"));
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "SetSuppression"), 2);
}

class swNegativeTransferEndTest : public swNegativeTransferTest,
                                  public ::testing::WithParamInterface<const char*> {};

// "miss" meets no face, "mantle" the hole's mantle, "above" starts 0.5 above the face it meets.
TEST_P(swNegativeTransferEndTest, AnEntryThatFailsEndsWith0AndTheEarlierHoleStays) {
  EXPECT_EQ(transfer({"bore", GetParam(), "bore2"}), 0);
  EXPECT_TRUE(writtenAs(platePosition_, "negatives/first-only.expected"));
}

INSTANTIATE_TEST_SUITE_P(failing, swNegativeTransferEndTest, ::testing::Values("miss", "mantle", "above"));

TEST_F(swNegativeTransferTest, MeasuresToAComponentsOriginGiveTheDistanceOrZeroWhenRefused) {
  // The assembly's plane point (0, 0, 7) and the plate's origin; the plate's plane point (3, 4, 0).
  EXPECT_DOUBLE_EQ(measureToComponentOrigin(assembly_.p, plate_.get(), origin_.get()), 7.0);
  heldC<ISwModelDoc> plate;
  documentAt(platePosition_, plate);
  const swPtrC<ISwFeature> front = featureWhere(
      plate.p, [](const std::u16string& name, const std::u16string&) { return name == u"Front Plane"; });
  EXPECT_DOUBLE_EQ(measureComponentOriginTo(plate_.get(), front.get()), 5.0);
  // A face is no entity the measure takes.
  const std::vector<faceP> faces = facesOf(plate.p);
  ASSERT_FALSE(faces.empty());
  EXPECT_EQ(measureComponentOriginTo(plate_.get(), faces[0].get()), 0.0);
  EXPECT_EQ(measureToComponentOrigin(assembly_.p, plate_.get(), faces[0].get()), 0.0);
}

}  // namespace
