// Hole features against the Pro/TOOLKIT stand-in's plate (the block with the datum planes ZP, XP
// and YP through (50, 10, 10), data/hole/plate.prt.1), the scripted seam answering the reference
// planes with those datums; drillings from data/hole/drillings.psx. Saved models and journals are
// compared with data/hole/ (QUIL_RECORD_EXPECTED set writes them, to be read over).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "proe/tkHole.h"
#include "proe/tkseamScript.h"
#include "tkfeatQueriesSupport.h"

namespace {

using namespace tkproetest;
namespace fs = std::filesystem;

class tkHole : public queriesFixture {
 protected:
  void SetUp() override {
    queriesFixture::SetUp();
    tkseamScript::reset();
  }
  // The fixture's plate, without the versions an earlier case of the test saved.
  ProMdl plate() const {
    for (const auto& entry : fs::directory_iterator(root_))
      if (entry.path().filename().string().starts_with("plate.prt.")) fs::remove(entry.path());
    fs::copy_file(testData + "hole/plate.prt.1", root_ + "plate.prt.1", fs::copy_options::overwrite_existing);
    ProMdl made = nullptr;
    EXPECT_EQ(ProMdlRetrieve(u"plate", PRO_MDL_PART, &made), PRO_TK_NO_ERROR);
    return made;
  }
  static ProGeomitem planeOf(ProMdl model, const char16_t* name) {
    const ProFeature datum = feature(model, name);
    ProGeomitem item{};
    EXPECT_EQ(GetSurfaceFromFeature(&datum, &item), PRO_TK_NO_ERROR);
    return item;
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
    ProElempath path = nullptr;
    ProElempathAlloc(&path);
    ProElempathDataSet(path, items.data(), static_cast<int>(items.size()));
    ProValue value = nullptr;
    ProValueData data{};
    EXPECT_EQ(ProFeatureElemValueGet(&feature, path, &value), PRO_TK_NO_ERROR);
    ProValueDataGet(value, &data);
    ProElempathFree(&path);
    return data;
  }
  // The drilling of data/hole/drillings.psx under the case's element; the tree stays the fixture's.
  m3dFeatDrillingC drilling(const char* name) {
    holes_ =
        metaObjectC::createFromString(mzComStringC(textOf(testData + "hole/drillings.psx").c_str()), true, 0);
    EXPECT_TRUE(holes_.isValidObj());
    const metaTreePtrT holder = metaops::chainByKey(metaops::firstChild(holes_.getThis()), name);
    return m3dFeatDrillingC(metaops::firstChild(holder), false);
  }
  // The seam answers the Z, X and Y reference planes with the plate's datums.
  void planesAnswered(ProMdl model) const {
    for (const char16_t* name : {u"ZP", u"XP", u"YP"})
      tkseamScript::answer("CreatePlaneOnCsys", PRO_TK_NO_ERROR, feature(model, name));
  }
  static std::string textOf(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  metaObjectC holes_;
};

// A plain bore and the blind holes: the trees' values, the saved model and the journal; the
// stand-in bores the diameter as deep as the depth into the block.
TEST_F(tkHole, StraightAndBlindHolesFromTheirTables) {
  struct caseS {
    const char* name;
    bool blind;
    double depth, diameter, cboreDepth, cboreDiameter, csinkDepth, csinkAngle, sinkAngle;
    int addCbore, addCsink;
    double csinkDiameter, drillAngle;
  };
  const caseS cases[] = {
      {"straight", false, 5, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      // Nothing to add: no counterbore, no countersink, a flat drill point taken as 180.
      {"blind-plain", true, 8, 4, 0, 0, 0, 0, 0, -1, -1, 4, 180},
      // A countersink 1 deep at 90 degrees on diameter 5: its outer diameter 7.
      {"blind-countersink", true, 8, 5, 0, 0, 1, 90, 118, -1, 28, 7, 118},
      {"blind-counterbore", true, 8, 4, 2, 8, 0, 0, 0, 27, -1, 4, 180},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    ProMdl model = plate();
    const double before = volumeOf(model);
    ProGeomitem z = planeOf(model, u"ZP"), x = planeOf(model, u"XP"), y = planeOf(model, u"YP");
    ProFeature hole{};
    const ProError made =
        c.blind ? CreateBlindHoleFeature(model, &z, &x, &y, c.depth, c.diameter, c.cboreDepth,
                                         c.cboreDiameter, c.csinkDepth, c.csinkAngle, c.sinkAngle, &hole)
                : CreateStraightHoleFeature(model, &z, &x, &y, c.depth, c.diameter, &hole);
    ASSERT_EQ(made, 0);
    const double r = c.diameter / 2;
    EXPECT_NEAR(before - volumeOf(model), std::numbers::pi * r * r * c.depth, 1e-9);
    if (c.blind) {
      EXPECT_EQ(valueAt(hole, {1671, 1675}).v.i, c.addCbore);
      EXPECT_EQ(valueAt(hole, {1671, 1676}).v.i, c.addCsink);
      EXPECT_NEAR(valueAt(hole, {1671, 1351}).v.d, c.csinkDiameter, 1e-12);
      EXPECT_EQ(valueAt(hole, {1671, 1348}).v.d, c.drillAngle);
    }
    EXPECT_TRUE(savedAs(model, std::string("../hole/") + c.name + ".prt.expected"));
    EXPECT_TRUE(journalAs(std::string("../hole/") + c.name + ".journal"));
  }
}

// The profile form: a section of only the centre line, which the stand-in does not solve (what was
// allocated is released), and a closed profile.
TEST_F(tkHole, SketchedHolesFromTheirProfiles) {
  for (const bool withLines : {false, true}) {
    SCOPED_TRACE(withLines);
    fresh();
    ProMdl model = plate();
    ProGeomitem z = planeOf(model, u"ZP"), x = planeOf(model, u"XP"), y = planeOf(model, u"YP");
    lineViewList lines;
    if (withLines) {
      const vectorC2d<double> corners[] = {{0, 0}, {2, 0}, {2, -6}, {0, -6}};
      for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(lines.add(m3dLineC::create(corners[k], corners[(k + 1) % 4], true)));
    }
    ProFeature hole{};
    EXPECT_EQ(CreateSketchedHoleFeature(model, &z, &x, &y, {0, 0}, {0, 1}, lines, &hole), withLines ? 0 : -1);
    const std::string name = withLines ? "sketched-lines" : "sketched-centre";
    EXPECT_TRUE(journalAs("../hole/" + name + ".journal"));
    if (withLines) {
      EXPECT_TRUE(savedAs(model, "../hole/" + name + ".prt.expected"));
    }
  }
}

// The drilling form: an inverted drilling is turned and stays turned; its references made at its
// start and the profile mapped onto the axis (a tilted centre line gives the same section).
TEST_F(tkHole, SketchedHolesFromDrillings) {
  for (const char* name : {"INVERTED", "TILTED"}) {
    SCOPED_TRACE(name);
    fresh();
    tkseamScript::reset();
    ProMdl model = plate();
    planesAnswered(model);
    const m3dFeatDrillingC d = drilling(name);
    ProGeomitem csys{}, x{}, y{}, z{};
    ProFeature hole{};
    ASSERT_EQ(CreateSketchedHoleFeature(nullptr, model, nullptr, matrixC4x4<double>::identity(), &csys, &x,
                                        &y, &z, d, &hole),
              0);
    EXPECT_EQ(d.getInverted(), 0);
    EXPECT_EQ(d.getStartPoint(), (vectorC3d<double>{50, 10, 10}));
    EXPECT_EQ(d.getDirection(), (vectorC3d<double>{0, 0, -1}));
    EXPECT_EQ(z.id, 41);
    EXPECT_EQ(x.id, 43);
    EXPECT_EQ(y.id, 45);
    const std::string expected = std::string("../hole/drilling-") + name;
    EXPECT_TRUE(savedAs(model, expected + ".prt.expected"));
    EXPECT_TRUE(journalAs(expected + ".journal"));
  }
}

// A failing hole deletes its four references together.
TEST_F(tkHole, AFailingSketchedHoleDeletesItsReferences) {
  ProMdl model = plate();
  planesAnswered(model);
  // The first creation is the coordinate system's, the second the hole's.
  quilProeControl()->addRule("ProFeatureCreate", 2, PRO_TK_GENERAL_ERROR);
  ProGeomitem csys{}, x{}, y{}, z{};
  ProFeature hole{};
  EXPECT_EQ(CreateSketchedHoleFeature(nullptr, model, nullptr, matrixC4x4<double>::identity(), &csys, &x, &y,
                                      &z, drilling("TILTED"), &hole),
            -1);
  EXPECT_TRUE(savedAs(model, "../hole/drilling-fails.prt.expected"));
  EXPECT_TRUE(journalAs("../hole/drilling-fails.journal"));
}

// References that cannot be made stop the operation before any hole is tried.
TEST_F(tkHole, NoSketchedHoleWithoutItsReferences) {
  ProMdl model = plate();
  // Only the Z plane is made.
  tkseamScript::answer("CreatePlaneOnCsys", PRO_TK_NO_ERROR, feature(model, u"ZP"));
  ProGeomitem csys{}, x{}, y{}, z{};
  ProFeature hole{};
  EXPECT_EQ(CreateSketchedHoleFeature(nullptr, model, nullptr, matrixC4x4<double>::identity(), &csys, &x, &y,
                                      &z, drilling("TILTED"), &hole),
            -1);
  EXPECT_TRUE(journalAs("../hole/drilling-no-references.journal"));
}

TEST_F(tkHole, DrillingReferencesStandAtThePosition) {
  ProMdl model = plate();
  planesAnswered(model);
  matrixC4x4<double> position = matrixC4x4<double>::identity();
  position.setTranslation({50, 10, 10});
  ProGeomitem csys{}, x{}, y{}, z{};
  ASSERT_EQ(CreateDrillingReferences(nullptr, model, nullptr, position, &csys, &x, &y, &z), 0);
  EXPECT_EQ(csys.type, PRO_CSYS);
  EXPECT_EQ(z.id, 41);
  EXPECT_EQ(x.id, 43);
  EXPECT_EQ(y.id, 45);
  const std::string written = root_ + "seam.psx";
  ASSERT_EQ(tkseamScript::writeCalls(mzComStringC(written.c_str())), 0);
  // The planes on Z (flipped), X and Y of the new coordinate system, at offset 0.
  EXPECT_TRUE(fileAs(written, "hole/references.psx"));
  EXPECT_TRUE(savedAs(model, "../hole/references.prt.expected"));
}

TEST_F(tkHole, WhichDrillingsMustBeSketched) {
  struct caseS {
    const char* label;
    const char* values;
    bool sketched;
    bool reversed;
  };
  const caseS cases[] = {
      {"an end counterbore only", "ENDCOUNTERBOREDEPTH(2.0) ENDCOUNTERBOREDIAMETER(8.0)", false, true},
      {"sink 118, countersink 90", "SINKANGLE(118.0) COUNTERSINKDEPTH(1.0) COUNTERSINKANGLE(90.0)", false,
       false},
      {"sink 30", "SINKANGLE(30.0)", true, false},
      {"start and end counterbores", "COUNTERBOREDEPTH(1.0) ENDCOUNTERBOREDEPTH(2.0)", true, false},
      {"sink exactly 180", "SINKANGLE(180.0)", false, false},
      {"countersink exactly 180", "COUNTERSINKDEPTH(1.0) COUNTERSINKANGLE(180.0)", true, false},
      {"conic", "CONIC(1)", true, false},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string text = std::string(
                                 "DRILLING( STARTPOINT(0.0 0.0 0.0) DIRECTION(0.0 0.0 1.0) "
                                 "ORIENTATION(1.0 0.0 0.0) DEPTH(10.0) ") +
                             c.values + " )";
    const metaObjectC node = metaObjectC::createFromString(mzComStringC(text.c_str()), true, 0);
    const m3dFeatDrillingC d(node.getThis(), false);
    bool sketched = !c.sketched;
    EXPECT_EQ(VerifyDrillingMustBeCreatedSketched(d, &sketched), 0);
    EXPECT_EQ(sketched, c.sketched);
    EXPECT_EQ(d.getInverted(), c.reversed ? 1 : 0);
    if (c.reversed) {
      EXPECT_EQ(d.getCounterboreDepth(), 2.0);
      EXPECT_EQ(d.getStartPoint(), (vectorC3d<double>{0, 0, 10}));
    }
  }
}

// The components the nine rays of a drilling hit on the stand-in's pair (the block at the origin,
// split placed at (50, 10, 20)): each path once, hits from -1e-8 on.
TEST_F(tkHole, RaysFindEachHitComponentOnce) {
  copyIn("block.prt.1");
  copyIn("split.prt.1");
  ProMdl pair = open("pair", PRO_MDL_ASSEMBLY);
  struct caseS {
    const char* label;
    double origin[3];
    double direction[3];
    double maxDiameter;
    std::vector<std::vector<int>> found;
  };
  const auto ids = [](const pageMemC<ProAsmcomppath, 8>& list) {
    std::vector<std::vector<int>> out;
    for (uint32_t i = 0; i < list.count(); ++i)
      out.emplace_back(list[i].comp_id_table, list[i].comp_id_table + list[i].table_num);
    return out;
  };
  const caseS cases[] = {
      // All nine rays down into the block: the block once.
      {"nine hits", {50, 10, 15}, {0, 0, -2}, 4, {{1}}},
      // Up from the block's top face: the hit at distance 0 counts.
      {"at the origin", {5, 5, 10}, {0, 0, 1}, 0, {{1}}},
      // Up from 0.001 above the top face: both faces are behind.
      {"behind", {5, 5, 10.001}, {0, 0, 1}, 0, {}},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    double direction[3] = {c.direction[0], c.direction[1], c.direction[2]};
    double side[3] = {3, 0, 0};
    pageMemC<ProAsmcomppath, 8> targets;
    EXPECT_EQ(GetComponentsIntersectedByRay(pair, c.origin, direction, side, 1.0, c.maxDiameter, targets), 0);
    EXPECT_EQ(ids(targets), c.found);
    // Both directions were made unit vectors in place.
    EXPECT_DOUBLE_EQ(std::hypot(direction[0], direction[1], direction[2]), 1.0);
    EXPECT_DOUBLE_EQ(side[0], 1.0);
  }
}

TEST_F(tkHole, TargetsBelowTheAssemblyAreRemoved) {
  const auto path = [](std::vector<int> ids) {
    ProAsmcomppath made{};
    made.table_num = static_cast<int>(ids.size());
    for (size_t k = 0; k < ids.size(); ++k) made.comp_id_table[k] = ids[k];
    return made;
  };
  const auto left = [](const pageMemC<ProAsmcomppath, 8>& list) {
    std::vector<std::vector<int>> out;
    for (uint32_t i = 0; i < list.count(); ++i)
      out.emplace_back(list[i].comp_id_table, list[i].comp_id_table + list[i].table_num);
    return out;
  };
  pageMemC<ProAsmcomppath, 8> targets;
  for (const auto& ids : std::vector<std::vector<int>>{{3}, {3, 7}, {4, 7}, {3, 7, 9}, {}})
    ASSERT_TRUE(targets.add(path(ids)));
  pageMemC<ProAsmcomppath, 8> all = targets;
  // The equal path stays; the paths a level or more below it go.
  EXPECT_EQ(RemovePConAssemblyMembersFromTargets(path({3}), targets), 0);
  EXPECT_EQ(left(targets), (std::vector<std::vector<int>>{{3}, {4, 7}, {}}));
  // An empty path: every target with a level goes.
  EXPECT_EQ(RemovePConAssemblyMembersFromTargets(path({}), all), 0);
  EXPECT_EQ(left(all), (std::vector<std::vector<int>>{{}}));
}

}  // namespace
