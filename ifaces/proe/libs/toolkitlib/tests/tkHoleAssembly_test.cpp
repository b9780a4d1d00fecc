// The drilling of a placed sub-assembly's negative parts through an assembly, and the positions of
// a component's pattern members, against the Pro/TOOLKIT stand-in: the assembly rig of
// data/asmdrill/ (the hole tests' plate with a bore of diameter 5 at (50, 10) and a datum TP at z 4
// where a thread there would end, a rim beside it, the sub-assembly pcon with its lug as the
// leader of a pattern of two) and rigin (the plate and pcon in an inch assembly); the neutral
// descriptions of pcon in data/asmdrill/cases.psx. The scripted seam answers the reference planes
// with the target's datums and records the patterns. Saved models, journals and the seam's record
// are compared as trees with data/asmdrill/ (QUIL_RECORD_EXPECTED set writes them, to be read over).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "proe/tkHole.h"
#include "proe/tkReplaceSelection.h"
#include "proe/tkseamScript.h"
#include "tkfeatQueriesSupport.h"

namespace {

using namespace tkproetest;
namespace fs = std::filesystem;

class tkHoleAssembly : public queriesFixture {
 protected:
  void SetUp() override {
    queriesFixture::SetUp();
    tkseamScript::reset();
  }
  void TearDown() override {
    tkseamScript::reset();
    queriesFixture::TearDown();
  }
  // The assembly of data/asmdrill/ (rig or rigin) retrieved with its members, in a fresh session
  // and a folder without the versions an earlier case saved.
  ProMdl rig(const std::string& name) {
    fresh();
    tkseamScript::reset();
    for (const auto& entry : fs::directory_iterator(root_)) fs::remove_all(entry.path());
    for (const std::string& file :
         std::vector<std::string>{"plate.prt.1", "rim.prt.1", "lug.prt.1", "pcon.asm.1", name + ".asm.1"})
      fs::copy_file(testData + "asmdrill/" + file, root_ + file);
    ProMdl model = nullptr;
    EXPECT_EQ(ProMdlRetrieve(proetest::wide(name).c_str(), PRO_MDL_ASSEMBLY, &model), PRO_TK_NO_ERROR);
    return model;
  }
  static ProMdl part(const char16_t* name) {
    ProMdl model = nullptr;
    EXPECT_EQ(ProMdlInit(name, PRO_MDL_PART, &model), PRO_TK_NO_ERROR);
    return model;
  }
  static ProAsmcomppath path(ProMdl top, std::vector<int> ids) {
    ProAsmcomppath made{};
    EXPECT_EQ(ProAsmcomppathInit(top, ids.data(), static_cast<int>(ids.size()), &made), PRO_TK_NO_ERROR);
    return made;
  }
  // The seam answers the Z, X and Y reference planes with the target's datums.
  static void planesOf(ProMdl target) {
    for (const char16_t* name : {u"ZP", u"XP", u"YP"})
      tkseamScript::answer("CreatePlaneOnCsys", PRO_TK_NO_ERROR, feature(target, name));
  }
  // The description of pcon under the case's element of cases.psx; the tree stays the fixture's.
  m3dAsmC description(const char* name) {
    std::ifstream in(testData + "asmdrill/cases.psx");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    cases_ = metaObjectC::createFromString(mzComStringC(text.c_str()), true, 0);
    EXPECT_TRUE(cases_.isValidObj());
    const metaTreePtrT holder = metaops::chainByKey(metaops::firstChild(cases_.getThis()), name);
    EXPECT_NE(holder, nullptr) << name;
    return m3dAsmC(metaops::firstChild(holder), false);
  }
  // The seam's record equals data/asmdrill/<name>.
  ::testing::AssertionResult seamAs(const std::string& name) const {
    const std::string written = root_ + "seam.psx";
    if (tkseamScript::writeCalls(mzComStringC(written.c_str())) != 0)
      return ::testing::AssertionFailure() << "the record cannot be written";
    return fileAs(written, "asmdrill/" + name);
  }
  static double volumeOf(ProMdl model) {
    ProMassProperty property{};
    EXPECT_EQ(ProSolidMassPropertyGet(model, nullptr, &property), PRO_TK_NO_ERROR);
    return property.volume;
  }
  // The value at the element path of the feature's tree.
  static ProValueData valueAt(const ProFeature& feature, std::vector<ProElemId> ids) {
    std::vector<ProElempathItem> items;
    for (ProElemId id : ids) items.push_back({PRO_ELEM_PATH_ITEM_TYPE_ID, id});
    ProElempath elempath = nullptr;
    ProElempathAlloc(&elempath);
    ProElempathDataSet(elempath, items.data(), static_cast<int>(items.size()));
    ProValue value = nullptr;
    ProValueData data{};
    EXPECT_EQ(ProFeatureElemValueGet(&feature, elempath, &value), PRO_TK_NO_ERROR);
    ProValueDataGet(value, &data);
    ProElempathFree(&elempath);
    return data;
  }
  // The part's hole feature (type 911); an empty record when it has none.
  static ProFeature holeOf(ProMdl model) {
    ProFeature* features = nullptr;
    ProFeature found{PRO_FEATURE, -1, nullptr};
    EXPECT_EQ(ProUtilCollectSolidFeatures(model, nullptr, &features), PRO_TK_NO_ERROR);
    int count = 0;
    ProArraySizeGet(features, &count);
    for (int i = 0; i < count; ++i) {
      ProFeattype type = 0;
      if (ProFeatureTypeGet(&features[i], &type) == PRO_TK_NO_ERROR && type == 911) found = features[i];
    }
    ProArrayFree(reinterpret_cast<ProArray*>(&features));
    return found;
  }
  metaObjectC cases_;
};

// No negative parts, and a drilling whose rays meet only the sub-assembly's own lug: nothing is
// made and nothing asked of the seam.
TEST_F(tkHoleAssembly, NothingIsDrilledWithoutATargetOutsideTheSubAssembly) {
  for (const char* name : {"NONE", "LUG"}) {
    SCOPED_TRACE(name);
    ProMdl top = rig("rig");
    EXPECT_EQ(CreateAssemblyDrilling(top, path(top, {3}), description(name), false, false), 0);
    EXPECT_EQ(metaops::firstChild(tkseamScript::calls()), nullptr);
    EXPECT_TRUE(journalAs(std::string("../asmdrill/") + name + ".journal"));
  }
}

// The hole kind by the values: a counterbore diameter without depths is a straight hole, a
// drill-point angle alone a blind one. A thread whose file is missing: its temporary coordinate
// system and plane (TP) are made and the bore found, the thread is not, and the group holds the
// seven features there are.
// The plate loses the bore's volume.
TEST_F(tkHoleAssembly, HolesAreMadeByTheirValuesAndGrouped) {
  struct caseS {
    const char* name;
    int form;  // FEATURE_FORM: 1 straight, 2 blind
  };
  for (const caseS& c : {caseS{"STRAIGHT", 1}, caseS{"SINK", 2}, caseS{"THREAD", 1}}) {
    SCOPED_TRACE(c.name);
    ProMdl top = rig("rig");
    ProMdl plate = part(u"plate");
    planesOf(plate);
    // The thread's temporary plane: the datum at the thread's end.
    if (c.name == std::string("THREAD"))
      tkseamScript::answer("CreatePlaneOnCsys", PRO_TK_NO_ERROR, feature(plate, u"TP"));
    const double before = volumeOf(plate);
    EXPECT_EQ(CreateAssemblyDrilling(top, path(top, {3}), description(c.name), false, false), 0);
    const ProFeature hole = holeOf(plate);
    ASSERT_NE(hole.id, -1);
    EXPECT_EQ(valueAt(hole, {388}).v.i, c.form);
    EXPECT_NEAR(before - volumeOf(plate), 3.141592653589793 * 4 * 6, 1e-9);
    const std::string expected = std::string("../asmdrill/") + c.name;
    EXPECT_TRUE(savedAs(plate, expected + "-plate.prt.expected"));
    EXPECT_TRUE(seamAs(std::string(c.name) + ".seam"));
  }
}

// The countersink's outer diameter 7 makes the rays at 3.5 from the axis meet the rim beside the
// drilling; the bore does not cut it: the message is shown and the coordinate system goes with the
// planes standing on it and the hole; no group is made. The rim's datums, which the seam hands out as
// the planes, select feature 50 in their trees, the coordinate system the drilling makes first, as
// planes made on it would.
TEST_F(tkHoleAssembly, AHoleThatCutsNothingIsRemovedAgain) {
  ProMdl top = rig("rig");
  ProMdl rim = part(u"rim");
  planesOf(rim);
  const double before = volumeOf(rim);
  EXPECT_EQ(CreateAssemblyDrilling(top, path(top, {3}), description("RIM"), false, false), 0);
  EXPECT_EQ(volumeOf(rim), before);
  EXPECT_TRUE(savedAs(rim, "../asmdrill/RIM-rim.prt.expected"));
  EXPECT_TRUE(journalAs("../asmdrill/RIM.journal"));
}

// An inch root with the millimetre sub-assembly and plate: the negative part and its placement
// go to inches for the rays, and every length handed to the hole comes back in millimetres.
TEST_F(tkHoleAssembly, LengthsFollowTheUnitsOfRootAndTarget) {
  ProMdl top = rig("rigin");
  ProMdl plate = part(u"plate");
  planesOf(plate);
  const m3dAsmC pcon = description("PLACED");
  EXPECT_EQ(CreateAssemblyDrilling(top, path(top, {2}), pcon, false, false), 0);
  const ProFeature hole = holeOf(plate);
  ASSERT_NE(hole.id, -1);
  EXPECT_NEAR(valueAt(hole, {1671, 82}).v.d, 4.0, 1e-12);
  EXPECT_NEAR(valueAt(hole, {1671, 1684, 1686, 434}).v.d, 6.0, 1e-12);
  // The caller's negative part is left in the root's unit.
  m3dPartC negative = pcon.getMembers().getItem(0).getPart();
  m3dFeatDrillingC drilling;
  ASSERT_EQ(ExtractDrillingFeatureFromPart(negative, &drilling), 0);
  EXPECT_NEAR(drilling.getDiameter(), 4.0 / 25.4, 1e-12);
  EXPECT_NEAR(drilling.getStartPoint().x, 10.0 / 25.4, 1e-12);
  EXPECT_TRUE(savedAs(plate, "../asmdrill/PLACED-plate.prt.expected"));
}

// With patterns: in the assembly context the group and the hole's reference pattern; in the part
// alone the reference coordinate system patterned over the placed component's pattern member (100
// along y), the other features grouped and the hole patterned along.
TEST_F(tkHoleAssembly, PatternsWithAndWithoutExternalReferences) {
  for (const bool external : {true, false}) {
    SCOPED_TRACE(external);
    ProMdl top = rig("rig");
    ProMdl plate = part(u"plate");
    planesOf(plate);
    if (!external) tkseamScript::answer("CreateCoordinatePattern", PRO_TK_NO_ERROR);
    tkseamScript::answer("CreateReferencePattern", PRO_TK_NO_ERROR);
    EXPECT_EQ(CreateAssemblyDrilling(top, path(top, {3}), description("STRAIGHT"), true, external), 0);
    const std::string name = external ? "PATTERN-EXTERNAL" : "PATTERN-PART";
    EXPECT_TRUE(savedAs(plate, "../asmdrill/" + name + "-plate.prt.expected"));
    EXPECT_TRUE(seamAs(name + ".seam"));
  }
}

// The members of the pattern of pcon: the leader's component children only (the datum that
// stands on it is passed over, the leader is none of its own children); a component in no
// pattern fails at the pattern query.
TEST_F(tkHoleAssembly, PatternMemberPositionsAreTheComponentChildrenOfTheLeader) {
  ProMdl top = rig("rig");
  ProMatrix member{};
  const ProAsmcomppath memberPath = path(top, {4});
  ASSERT_EQ(ProAsmcomppathTrfGet(&memberPath, PRO_B_TRUE, member), PRO_TK_NO_ERROR);
  for (const int source : {3, 4}) {
    SCOPED_TRACE(source);
    blockListT<matrixC4x4<double>> positions;
    ASSERT_TRUE(positions.add(matrixC4x4<double>::identity()));
    EXPECT_EQ(GetAsmcomppathPatternMemberPositions(top, path(top, {source}), positions), 0);
    ASSERT_EQ(positions.count(), 2u);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_EQ(positions[1].at(r, c), member[r][c]);
    EXPECT_EQ(positions[1].getTranslation(), (vectorC3d<double>{0, 100, 0}));
  }
  blockListT<matrixC4x4<double>> none;
  EXPECT_EQ(GetAsmcomppathPatternMemberPositions(top, path(top, {1}), none), -1);
  EXPECT_EQ(GetAsmcomppathPatternMemberPositions(top, path(top, {}), none), -1);
  EXPECT_TRUE(none.isEmpty());
}

// The steps whose failure stops the drilling (-1, what was made stays) and those whose failure
// only leaves their work undone.
TEST_F(tkHoleAssembly, WhichFailuresStopTheDrilling) {
  struct caseS {
    const char* label;
    const char* description;
    const char* failing;  // the stand-in function that fails, null: none
    int call;
    bool patterns, external;
    int planes;  // reference planes answered
    ProError result;
    bool holeLeft;
  };
  const caseS cases[] = {
      {"the root's unit", "STRAIGHT", "ProMdlPrincipalunitsystemGet", 1, false, false, 3, -1, false},
      {"the sub-assembly's unit", "STRAIGHT", "ProMdlPrincipalunitsystemGet", 2, false, false, 3, -1, false},
      {"a negative part without a drilling", "BARE", nullptr, 0, false, false, 3, -1, false},
      {"the target's unit", "STRAIGHT", "ProMdlPrincipalunitsystemGet", 3, false, false, 3, -1, false},
      {"the references", "STRAIGHT", nullptr, 0, false, false, 1, -1, false},
      {"the context selection", "STRAIGHT", "ProSelectionAlloc", 1, false, true, 3, -1, false},
      {"the group", "STRAIGHT", "ProLocalGroupCreate", 1, false, false, 3, -1, true},
      {"the reference pattern in context", "STRAIGHT", nullptr, 0, true, true, 3, -1, true},
      // The hole is not made: it cuts nothing and its coordinate system goes; the run goes on.
      {"the hole", "STRAIGHT", "ProFeatureCreate", 2, false, false, 3, 0, false},
      // The coordinate-system pattern branch looks at no status.
      {"the patterns in the part", "STRAIGHT", nullptr, 0, true, false, 3, 0, true},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    ProMdl top = rig("rig");
    ProMdl plate = part(u"plate");
    const char16_t* planes[] = {u"ZP", u"XP", u"YP"};
    for (int k = 0; k < c.planes; ++k)
      tkseamScript::answer("CreatePlaneOnCsys", PRO_TK_NO_ERROR, feature(plate, planes[k]));
    if (c.failing) quilProeControl()->addRule(c.failing, c.call, PRO_TK_GENERAL_ERROR);
    EXPECT_EQ(CreateAssemblyDrilling(top, path(top, {3}), description(c.description), c.patterns, c.external),
              c.result);
    EXPECT_EQ(holeOf(plate).id != -1, c.holeLeft);
  }
}

}  // namespace
