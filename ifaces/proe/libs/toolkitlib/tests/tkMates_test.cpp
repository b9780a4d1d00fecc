// Mating component resolution and component placement with mates against the Pro/TOOLKIT
// stand-in: the assembly rig of data/mates/ (a sub-assembly of a bush and a pin, two bushes and a
// pin) receives a pin (or nox, a pin without X and Y planes) placed by mates of data/mates/mates.psx.
// Saved assemblies are compared as trees with data/mates/, journals with data/journal/.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "proe/tkAnalysis.h"
#include "proe/tkMates.h"
#include "tkfeatQueriesSupport.h"

namespace {

using namespace tkproetest;

// The mates of mates.psx, by their place in its MATES.
enum : int {
  transDir1,
  transDir2,
  transDir0,
  transFreeDir1,
  transFreeDir2,
  rotDir1,
  rotDir2,
  rotDir0,
  rotFree,
  transSwapped,
  rotSwapped,
  transIntoSub,
  transOutside,
  swivel,
  rotFreeLimited,
  transFreeMin,
  rotZero,
  rotNegative,
  transFreeMaxDir2,
  rotNegativeDir2,
  rotIntoSub
};

class tkMates : public queriesFixture {
 protected:
  void SetUp() override {
    queriesFixture::SetUp();
    ASSERT_EQ(proetest::store().readFile((testData + "mates/mates.psx").c_str(), &neutral_), 0);
    ASSERT_NE(neutral_, nullptr);
  }
  void TearDown() override {
    proetest::releaseChain(neutral_);
    queriesFixture::TearDown();
  }

  // A fresh session over a folder without the versions an earlier case saved.
  void restart() const {
    fresh();
    for (const auto& entry : std::filesystem::directory_iterator(root_))
      std::filesystem::remove_all(entry.path());
  }

  m3dMateC mate(int index) const { return m3dAsmC(neutral_, false).getMates().getMate(index); }
  mateList mates(const std::vector<int>& indexes) const {
    mateList out;
    for (int index : indexes) EXPECT_TRUE(out.add(mate(index)));
    return out;
  }
  // A mate of the members' texts (each "CP@" and a path), the kind and value of mate 0.
  m3dMateC mateOf(const std::string& first, const std::string& second) const {
    const m3dMateC made = mate(transDir1);
    EXPECT_EQ(made.getMateMembers().setMembers(mzComStringC(first.c_str()), mzComStringC(second.c_str())), 1);
    return made;
  }

  // The model of data/mates/ retrieved with what it uses copied beside it.
  ProMdl retrieve(const std::string& name, ProMdlType type) const {
    for (const char* file : {"bush.prt.1", "pin.prt.1", "nox.prt.1", "noy.prt.1", "sub.asm.1", "rig.asm.1"})
      std::filesystem::copy_file(testData + "mates/" + file, root_ + file,
                                 std::filesystem::copy_options::overwrite_existing);
    ProMdl model = nullptr;
    EXPECT_EQ(ProMdlRetrieve(proetest::wide(name).c_str(), type, &model), PRO_TK_NO_ERROR) << name;
    return model;
  }
  static ProAsmcomp component(ProMdl model, const char16_t* name) { return feature(model, name); }
  // The saved assembly equals data/mates/<expected>.
  ::testing::AssertionResult savedAs(ProMdl model, const std::string& expected) const {
    return savedIn(model, "mates", expected);
  }
  static int components(ProMdl model) {
    int32_t count = 0;
    CountModelComponentFeatures(model, &count);
    return count;
  }
  // The pin's place in the assembly: 200, 0, 10.
  static matrixC4x4<double> position() {
    matrixC4x4<double> made = matrixC4x4<double>::identity();
    made.setTranslation({200, 0, 10});
    return made;
  }

  metaTreePtrT neutral_ = nullptr;
};

TEST_F(tkMates, MatingComponentsResolveTheAssemblySideAndThePlacedSide) {
  ProMdl rig = retrieve("rig", PRO_MDL_ASSEMBLY);
  ProMdl pin = retrieve("pin", PRO_MDL_PART);
  ProMdl sub = retrieve("sub", PRO_MDL_ASSEMBLY);
  ProMdl bush = retrieve("bush", PRO_MDL_PART);
  const int subId = component(rig, u"C_SUB_3").id;
  const int bushId = component(rig, u"C_BUSH_7").id;
  const int pinInSubId = component(sub, u"C_PIN_5").id;
  struct caseS {
    const char* first;
    const char* second;
    ProError status;
    std::vector<int> firstIds;
    ProMdl firstModel;
    uint8_t inverted;
  };
  const std::vector<caseS> cases = {
      {"CP@3", "CP@5", PRO_TK_NO_ERROR, {bushId}, bush, 0},
      {"CP@5", "CP@3", PRO_TK_NO_ERROR, {bushId}, bush, 1},
      {"CP@2@1", "CP@5", PRO_TK_NO_ERROR, {subId, pinInSubId}, pin, 0},
      {"CP@7", "CP@9", PRO_TK_NOT_EXIST, {}, nullptr, 9},
      // Rejected without reading beyond the lists: no index, an index 0 or no number, past the
      // components of an inner level (also inside the placed model), deeper than 25 levels.
      {"CP", "CP@5", PRO_TK_NOT_EXIST, {}, nullptr, 9},
      {"CP@", "CP@5", PRO_TK_NOT_EXIST, {}, nullptr, 9},
      {"CP@0", "CP@5", PRO_TK_NOT_EXIST, {}, nullptr, 9},
      {"CP@0@3", "CP@5", PRO_TK_NOT_EXIST, {}, nullptr, 9},
      {"CP@x@3", "CP@5", PRO_TK_NOT_EXIST, {}, nullptr, 9},
      {"CP@3@1", "CP@5", PRO_TK_NOT_EXIST, {}, nullptr, 9},
      {"CP@1@3", "CP@5", PRO_TK_NOT_EXIST, {}, nullptr, 9},
      {"CP@3", "CP@1@5", PRO_TK_NOT_EXIST, {}, nullptr, 9},
      {"CP@3", "CP@0", PRO_TK_NOT_EXIST, {}, nullptr, 9},
      {"CP@1@1@1@1@1@1@1@1@1@1@1@1@1@1@1@1@1@1@1@1@1@1@1@1@1@1", "CP@5", PRO_TK_NOT_EXIST, {}, nullptr, 9},
  };
  for (const caseS& c : cases) {
    const std::string label = std::string(c.first) + " " + c.second;
    ProAsmcomppath firstPath{}, secondPath{};
    firstPath.table_num = -7;
    secondPath.table_num = -7;
    ProMdl firstModel = nullptr, secondModel = nullptr;
    uint8_t inverted = 9;
    EXPECT_EQ(GetMatingComponents(rig, pin, mateOf(c.first, c.second), &firstPath, &firstModel, &secondPath,
                                  &secondModel, &inverted),
              c.status)
        << label;
    EXPECT_EQ(inverted, c.inverted) << label;
    if (c.status != PRO_TK_NO_ERROR) {
      EXPECT_EQ(firstPath.table_num, -7) << label;
      EXPECT_EQ(firstModel, nullptr) << label;
      continue;
    }
    EXPECT_EQ(firstPath.owner, rig) << label;
    EXPECT_EQ(std::vector<int>(firstPath.comp_id_table, firstPath.comp_id_table + firstPath.table_num),
              c.firstIds)
        << label;
    EXPECT_EQ(firstModel, c.firstModel) << label;
    EXPECT_EQ(secondPath.owner, pin) << label;
    EXPECT_EQ(secondPath.table_num, 0) << label;
    EXPECT_EQ(secondModel, pin) << label;
  }
}

// The constraint rows of each case as the stand-in stored them in the component's tree; cases
// that give the same rows share their expected file.
TEST_F(tkMates, ModeTwoRowsAreStoredAsTheMatesGiveThem) {
  struct caseS {
    const char* model;
    std::vector<int> mates;
    const char* expected;
  };
  const std::vector<caseS> cases = {
      {"pin", {transDir1}, "transz-dir1.asm.expected"},
      {"pin", {transSwapped}, "transz-dir1.asm.expected"},
      {"pin", {transDir2}, "transz-dir2.asm.expected"},
      {"pin", {transDir0}, "transz-dir2.asm.expected"},
      {"pin", {transFreeDir1}, "transz-free-dir1.asm.expected"},
      {"pin", {transFreeDir2}, "transz-free-dir2.asm.expected"},
      {"pin", {rotDir1}, "rotatez-dir1.asm.expected"},
      {"pin", {rotDir2}, "rotatez-dir2.asm.expected"},
      {"pin", {rotSwapped}, "rotatez-dir2.asm.expected"},
      {"pin", {rotDir0}, "rotatez-dir2.asm.expected"},
      {"pin", {rotFree}, "rotatez-free.asm.expected"},
      {"nox", {rotDir1}, "rotatez-no-xplane.asm.expected"},
      {"pin", {}, "no-mates.asm.expected"},
      {"pin", {swivel, transOutside}, "no-mates.asm.expected"},
      {"pin", {transIntoSub, transDir1, rotDir1}, "sub-trans-rot.asm.expected"},
  };
  for (const caseS& c : cases) {
    restart();
    ProMdl rig = retrieve("rig", PRO_MDL_ASSEMBLY);
    ProMdl placed = retrieve(c.model, PRO_MDL_PART);
    ProAsmcomp made{};
    EXPECT_EQ(PlaceComponentWithMode2Mates(rig, placed, position(), mates(c.mates), &made), PRO_TK_NO_ERROR)
        << c.expected;
    EXPECT_TRUE(savedAs(rig, c.expected)) << c.expected;
  }
}

// An exact placement keeps the constrained component; a shift of one value past 1e-6 deletes it and
// inserts the component by position, whose status is the result.
TEST_F(tkMates, ModeTwoPositionCheckFallsBackToInsertion) {
  struct caseS {
    int row, column;
    double shift;
    bool insertionFails;
    ProError status;
    const char* journal;
  };
  const std::vector<caseS> cases = {
      {3, 0, 0.0, false, PRO_TK_NO_ERROR, "mode2-exact.journal"},
      {3, 0, 1e-6, false, PRO_TK_NO_ERROR, "mode2-within.journal"},
      {3, 0, 2e-6, false, PRO_TK_NO_ERROR, "mode2-shifted-translation.journal"},
      {0, 1, 2e-6, false, PRO_TK_NO_ERROR, "mode2-shifted-rotation.journal"},
      {3, 2, -2e-6, true, PRO_TK_GENERAL_ERROR, "mode2-insertion-fails.journal"},
  };
  for (const caseS& c : cases) {
    restart();
    ProMdl rig = retrieve("rig", PRO_MDL_ASSEMBLY);
    ProMdl pin = retrieve("pin", PRO_MDL_PART);
    if (c.shift != 0.0) quilProeControl()->offsetNextPlacement(c.row, c.column, c.shift);
    // The fallback's component feature is the second feature created.
    if (c.insertionFails) quilProeControl()->addRule("ProFeatureCreate", 3, PRO_TK_GENERAL_ERROR);
    ProAsmcomp made{};
    const std::string label =
        std::to_string(c.row) + " " + std::to_string(c.column) + " " + std::to_string(c.shift);
    EXPECT_EQ(PlaceComponentWithMode2Mates(rig, pin, position(), mates({transDir1, rotDir1}), &made),
              c.status)
        << label;
    EXPECT_TRUE(journalAs(c.journal)) << label;
  }
}

// A group that would pass the 1024 rows of the table ends the call before the tree is made.
TEST_F(tkMates, ModeTwoRefusesATableThatWouldOverflow) {
  ProMdl rig = retrieve("rig", PRO_MDL_ASSEMBLY);
  ProMdl pin = retrieve("pin", PRO_MDL_PART);
  // 5 base rows and 203 groups of 5 rows fill 1020 rows; the 204th group does not fit.
  ProAsmcomp made{};
  EXPECT_EQ(
      PlaceComponentWithMode2Mates(rig, pin, position(), mates(std::vector<int>(203, transDir1)), &made),
      PRO_TK_NO_ERROR);
  EXPECT_EQ(components(rig), 5);
  const std::string log = logText([&] {
    EXPECT_EQ(
        PlaceComponentWithMode2Mates(rig, pin, position(), mates(std::vector<int>(204, transDir1)), &made),
        PRO_TK_GENERAL_ERROR);
  });
  EXPECT_EQ(log.find("ProUtilElemtreeCreate"), std::string::npos);
  EXPECT_EQ(components(rig), 5);
}

#if QUIL_WILDFIRE_VERSION >= 4

// One joint per kind and the pairing rules: each final table as the stand-in stored it. Cases
// that make the same joint share their expected file.
TEST_F(tkMates, ModeOneJointsAreStoredAsTheirKindsGiveThem) {
  struct caseS {
    const char* model;
    std::vector<int> mates;
    const char* expected;
  };
  const std::vector<int> ninefold = [] {
    std::vector<int> made;
    for (int k = 0; k < 9; ++k) made.insert(made.end(), {transDir1, rotDir1});
    return made;
  }();
  const std::vector<caseS> cases = {
      {"pin", {transDir1, rotDir1}, "joint-fixed.asm.expected"},
      {"pin", {transDir1, rotFree}, "joint-revolute.asm.expected"},
      {"pin", {transDir1, rotFreeLimited}, "joint-revolute-limits.asm.expected"},
      {"pin", {transFreeMin, rotZero}, "joint-simple-prismatic.asm.expected"},
      {"pin", {transFreeMin, rotNegative}, "joint-general-prismatic-dir1.asm.expected"},
      {"pin", {transFreeMaxDir2, rotNegativeDir2}, "joint-general-prismatic-dir2.asm.expected"},
      {"pin", {transFreeMin, rotFreeLimited}, "joint-cylindric.asm.expected"},
      // The second translation replaces the first; other kinds and other connections wait.
      {"pin", {transFreeDir1, transDir1, rotDir1}, "joint-fixed.asm.expected"},
      {"pin", {transDir1, swivel, transDir2, rotDir1}, "joint-fixed.asm.expected"},
      {"pin", {transDir1, rotDir1, transDir2}, "joint-fixed.asm.expected"},
      {"pin", {}, "joint-none.asm.expected"},
      // Two connections interleaved: each joint takes its own connection's values.
      {"pin", {transDir1, transIntoSub, rotDir1, rotIntoSub}, "joint-two-connections.asm.expected"},
      // Without Y planes both prismatic joints fail; the fixed and revolute joints are built.
      {"noy",
       {transFreeMin, rotZero, transFreeMin, rotNegative, transDir1, rotDir1, transDir1, rotFree},
       "joint-noy.asm.expected"},
      // The ninth fixed joint would pass the 256 rows of the connection sets.
      {"pin", ninefold, "joint-eight-fixed.asm.expected"},
  };
  for (const caseS& c : cases) {
    restart();
    ProMdl rig = retrieve("rig", PRO_MDL_ASSEMBLY);
    ProMdl placed = retrieve(c.model, PRO_MDL_PART);
    ProAsmcomp made{};
    const std::string log = logText([&] {
      EXPECT_EQ(PlaceComponentWithMode1Mates(rig, placed, position(), mates(c.mates), &made), PRO_TK_NO_ERROR)
          << c.expected;
    });
    EXPECT_TRUE(savedAs(rig, c.expected)) << c.expected;
    const bool dropped =
        log.find("joint dropped, it would pass the connection sets' 256 rows") != std::string::npos;
    EXPECT_EQ(dropped, c.mates.size() == ninefold.size()) << c.expected;
  }
}

// A shift within 1e-5 is accepted; a failed creation or a larger shift ends in the insertion by
// position, whose failure is -1.
TEST_F(tkMates, ModeOnePositionCheckFallsBackToInsertion) {
  struct caseS {
    double shift;
    int failingCreation;
    ProError status;
    const char* journal;
  };
  const std::vector<caseS> cases = {
      {5e-6, 0, PRO_TK_NO_ERROR, "mode1-within.journal"},
      {2e-5, 0, PRO_TK_NO_ERROR, "mode1-shifted.journal"},
      {0.0, 1, PRO_TK_NO_ERROR, "mode1-not-created.journal"},
      {2e-5, 3, PRO_TK_GENERAL_ERROR, "mode1-insertion-fails.journal"},
  };
  for (const caseS& c : cases) {
    restart();
    ProMdl rig = retrieve("rig", PRO_MDL_ASSEMBLY);
    ProMdl pin = retrieve("pin", PRO_MDL_PART);
    if (c.shift != 0.0) quilProeControl()->offsetNextPlacement(3, 1, c.shift);
    if (c.failingCreation)
      quilProeControl()->addRule("ProFeatureCreate", c.failingCreation, PRO_TK_GENERAL_ERROR);
    ProAsmcomp made{};
    EXPECT_EQ(PlaceComponentWithMode1Mates(rig, pin, position(), mates({transDir1, rotDir1}), &made),
              c.status)
        << c.journal;
    EXPECT_TRUE(journalAs(c.journal)) << c.journal;
  }
}

#endif

}  // namespace
