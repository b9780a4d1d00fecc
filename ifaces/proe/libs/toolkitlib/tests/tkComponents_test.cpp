// Component insertion, default placement, component replacement and the thinning of component
// lists to one member per pattern against the Pro/TOOLKIT stand-in: assemblies of
// data/components/ over the stand-in's block and slot parts and the bare part of data/queries/.
// Saved assemblies are compared as trees with data/components/, journals with data/journal/, logs
// with data/log/ or searched for the lines that must or must not be there.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "proe/tkAnalysis.h"
#include "proe/tkComponents.h"
#include "tkfeatQueriesSupport.h"

namespace {

using namespace tkproetest;

const ProMatrix identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

class tkComponents : public queriesFixture {
 protected:
  // The assembly of data/components/ retrieved with its members (the stand-in's block and slot,
  // the bare part) copied beside it.
  ProMdl openAssembly(const std::string& name) const {
    for (const char* member : {"block.prt.1", "slot.prt.1", "bare.prt.1"}) copyIn(member);
    // Versions an earlier session of the test saved go, so the fixture is what is retrieved.
    for (const auto& entry : std::filesystem::directory_iterator(root_))
      if (entry.path().filename().string().rfind(name + ".asm.", 0) == 0)
        std::filesystem::remove(entry.path());
    std::filesystem::copy_file(testData + "components/" + name + ".asm.1", root_ + name + ".asm.1",
                               std::filesystem::copy_options::overwrite_existing);
    ProMdl model = nullptr;
    EXPECT_EQ(ProMdlRetrieve(proetest::wide(name).c_str(), PRO_MDL_ASSEMBLY, &model), PRO_TK_NO_ERROR);
    return model;
  }
  // A part in session: block, slot, bare, or block2 (a copy of block under another name).
  ProMdl part(const std::string& name) const {
    if (name == "block2")
      std::filesystem::copy_file(proetest::data + "geometry/block.prt.1", root_ + "block2.prt.1",
                                 std::filesystem::copy_options::overwrite_existing);
    else
      copyIn(name + ".prt.1");
    ProMdl model = nullptr;
    EXPECT_EQ(ProMdlRetrieve(proetest::wide(name).c_str(), PRO_MDL_PART, &model), PRO_TK_NO_ERROR);
    return model;
  }
  // The model as saved now equals data/components/<expected>.
  ::testing::AssertionResult savedAs(ProMdl model, const std::string& expected) const {
    return savedIn(model, "components", expected);
  }
  // The selection of the model's coordinate system of the name.
  static ProSelection csysSelection(ProMdl model, const char16_t* name) {
    ProModelitem item{};
    ProSelection selection = nullptr;
    EXPECT_EQ(ProModelitemByNameInit(model, PRO_CSYS, name, &item), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProSelectionAlloc(nullptr, &item, &selection), PRO_TK_NO_ERROR);
    return selection;
  }
  static int features(ProMdl model) {
    int32_t count = 0;
    CountModelFeatures(model, &count);
    return count;
  }
  static int components(ProMdl model) {
    int32_t count = 0;
    CountModelComponentFeatures(model, &count);
    return count;
  }
  static ProAsmcomppath pathOf(ProMdl assembly, const ProFeature& component) {
    ProAsmcomppath path{};
    EXPECT_EQ(ProAsmcomppathInit(assembly, &component.id, 1, &path), PRO_TK_NO_ERROR);
    return path;
  }
  // The log of replacing the model of the assembly's component C_BLOCK by newModel, with the first
  // redefinition failing (the component in trouble); the result is 0.
  std::string replacedInTrouble(ProMdl assembly, ProMdl newModel) const {
    ProFeature component = feature(assembly, u"C_BLOCK");
    quilProeControl()->addRule("ProFeatureRedefine", 1, PRO_TK_GENERAL_ERROR);
    return logText(
        [&] { EXPECT_EQ(replaceCompModel(pathOf(assembly, component), &component, newModel), 0); });
  }
  static int occurrences(const std::string& text, const std::string& part) {
    int found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
      ++found;
    return found;
  }
};

// Insertion.

TEST_F(tkComponents, ModeThreeOnAModelWithoutCoordinateSystemMakesNothing) {
  ProMdl host = openAssembly("host");
  ProMdl bare = part("bare");
  ProSelection parent = csysSelection(host, u"ASM_CS0");
  ProFeature component{PRO_FEATURE, -1, nullptr};
  EXPECT_EQ(insertComponent(host, bare, identity, tkInsertOntoCsys, parent, &component), PRO_TK_NOT_VALID);
  EXPECT_EQ(component.id, -1);
  EXPECT_EQ(components(host), 0);
  // The matrix-less form is the same mode.
  EXPECT_EQ(insertComponent(host, bare, parent, &component), PRO_TK_NOT_VALID);
  EXPECT_TRUE(journalAs("insert-mode3-no-csys.journal"));
  // A mode no caller uses.
  EXPECT_EQ(insertComponent(host, bare, identity, 4, parent, &component), PRO_TK_BAD_INPUTS);
  ProSelectionFree(&parent);
}

// Mode 0 at the matrix (its fourth column not read), mode 2 by six rows of type 10 without
// references, mode 3 onto a turned coordinate system of the assembly.
TEST_F(tkComponents, TheModesPlaceByMatrixDefaultAndCoordinateSystem) {
  ProMdl host = openAssembly("host");
  ProMdl block = part("block");
  ProMdl slot = part("slot");
  const ProMatrix at = {{0, 1, 0, 7}, {-1, 0, 0, 7}, {0, 0, 1, 7}, {10, 20, 30, 7}};
  ProFeature atMatrix{}, byDefault{}, onCsys{};
  EXPECT_EQ(insertComponent(host, block, at, tkInsertAtMatrix, nullptr, &atMatrix), 0);
  EXPECT_EQ(insertComponentInAsm(host, slot, at, tkInsertDefault, &byDefault), 0);
  ProSelection parent = csysSelection(host, u"ASM_CS1");
  EXPECT_EQ(insertComponent(host, block, identity, tkInsertOntoCsys, parent, &onCsys), 0);
  ProSelectionFree(&parent);
  EXPECT_EQ(components(host), 3);
  EXPECT_TRUE(savedAs(host, "host-modes.asm.expected"));
}

// With the assembly's coordinate system given: none made, the caller's selection still there;
// without: one made at the position, and left in the assembly when the component's creation fails.
TEST_F(tkComponents, InsertComponentFixedOntoAGivenOrANewCoordinateSystem) {
  ProMdl host = openAssembly("host");
  ProMdl block = part("block");
  ProSelection given = csysSelection(host, u"ASM_CS1");
  ProFeature onGiven{};
  const ProMatrix position = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 50, 0, 1}};
  const std::string log =
      logText([&] { EXPECT_EQ(InsertComponentFixed(host, block, position, given, &onGiven), 0); });
  EXPECT_EQ(features(host), 3);
  EXPECT_EQ(occurrences(log, "ProSelectionFree"), 2) << log;  // its own two
  ProModelitem item{};
  EXPECT_EQ(ProSelectionModelitemGet(given, &item), PRO_TK_NO_ERROR) << "the caller's selection stays";
  ProSelectionFree(&given);

  ProFeature onNew{};
  EXPECT_EQ(insertComponentInAsm(host, block, position, tkInsertFixed, &onNew), 0);
  EXPECT_EQ(features(host), 5);
  EXPECT_TRUE(savedAs(host, "host-fixed.asm.expected"));

  // The component's creation fails (the first creation makes the coordinate system): -1, the new
  // coordinate system stays.
  fresh();
  host = openAssembly("host");
  block = part("block");
  quilProeControl()->addRule("ProFeatureCreate", 2, PRO_TK_GENERAL_ERROR);
  ProFeature failed{PRO_FEATURE, -1, nullptr};
  EXPECT_EQ(insertComponentInAsm(host, block, position, tkInsertFixed, &failed), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(components(host), 0);
  EXPECT_EQ(features(host), 3);
  EXPECT_TRUE(journalAs("insert-fixed-creation-fails.journal"));
}

TEST_F(tkComponents, DefaultPlaceModelRefusesEqualOrMissingModels) {
  ProMdl host = openAssembly("host");
  ProMdl block = part("block");
  ProFeature component{};
  EXPECT_TRUE(logIs("default-place-refused.log", logText([&] {
                      EXPECT_EQ(DefaultPlaceModel(host, host, &component), PRO_TK_BAD_INPUTS);
                      EXPECT_EQ(DefaultPlaceModel(nullptr, block, &component), PRO_TK_BAD_INPUTS);
                      EXPECT_EQ(DefaultPlaceModel(host, nullptr, &component), PRO_TK_BAD_INPUTS);
                      EXPECT_EQ(DefaultPlaceModel(host, block, nullptr), PRO_TK_BAD_INPUTS);
                    })));
  EXPECT_EQ(features(host), 2);
}

// The first component of an empty assembly takes the default placement without the dialog; a
// later one goes through the dialog, and is deleted when the user does not place it.
TEST_F(tkComponents, DefaultPlaceModelAsksTheUserOnlyForLaterComponents) {
  ProMdl host = openAssembly("host");
  ProMdl block = part("block");
  ProFeature first{};
  EXPECT_EQ(DefaultPlaceModel(host, block, &first), 0);
  EXPECT_TRUE(journalAs("default-place-empty.journal"));
  EXPECT_TRUE(savedAs(host, "host-default-place.asm.expected"));

  fresh();
  ProMdl hosted = openAssembly("hosted");
  block = part("block");
  ProFeature placed{};
  EXPECT_EQ(DefaultPlaceModel(hosted, block, &placed), 0);
  EXPECT_EQ(components(hosted), 2);
  quilProeControl()->setPlacementDialog(0);
  ProFeature declined{};
  EXPECT_EQ(DefaultPlaceModel(hosted, block, &declined), PRO_TK_USER_ABORT);
  EXPECT_EQ(declined.id, -1);
  EXPECT_EQ(components(hosted), 2);
  EXPECT_TRUE(journalAs("default-place-declined.journal"));

  // The insertion fails with the caller's record naming the slot's component: that component stays.
  quilProeControl()->addRule("ProAsmcompAssemble", 3, PRO_TK_GENERAL_ERROR);
  ProFeature reused = feature(hosted, u"C_SLOT");
  EXPECT_EQ(DefaultPlaceModel(hosted, block, &reused), PRO_TK_USER_ABORT);
  EXPECT_EQ(reused.id, -1);
  EXPECT_EQ(components(hosted), 2);
  EXPECT_EQ(ProUtilFindFeatureByName(hosted, u"C_SLOT", &reused), PRO_TK_NO_ERROR);
}

// Replacement.

// Without constraints nothing is saved or restored; trouble after the first redefinition still
// brings the second, and no message.
TEST_F(tkComponents, AComponentWithoutConstraintsIsRedefinedTwiceWhenInTrouble) {
  ProMdl loose = openAssembly("loose");
  const std::string log = replacedInTrouble(loose, part("slot"));
  EXPECT_EQ(occurrences(log, "ProFeatureRedefine(0, feature"), 2) << log;
  EXPECT_EQ(occurrences(log, "ProAsmcompConstrRemove"), 0) << log;
  EXPECT_EQ(occurrences(log, "Platzierungsbedingung"), 0) << log;
  EXPECT_TRUE(savedAs(loose, "loose-replaced.asm.expected"));
}

// The edge of the second constraint has no name: it is not saved; the other two are restored into
// their own constraints (the first and the third) with their sides, the second keeps its old
// reference. All were found: no message.
TEST_F(tkComponents, AReferenceWithoutNameIsNotSavedAndTheOthersGoBackIntoTheirConstraints) {
  ProMdl rep = openAssembly("rep");
  const std::string log = replacedInTrouble(rep, part("block2"));
  EXPECT_EQ(occurrences(log, "Platzierungsbedingung"), 0) << log;
  EXPECT_TRUE(savedAs(rep, "rep-block2.asm.expected"));
}

// The slot has no face "LEFT": one message for it and one at the end; the bottom is restored.
TEST_F(tkComponents, AReferenceTheNewModelLacksGivesOneMessageForItAndOneAtTheEnd) {
  ProMdl rep = openAssembly("rep");
  EXPECT_TRUE(logIs("replace-missing-reference.log", replacedInTrouble(rep, part("slot"))));
  EXPECT_TRUE(savedAs(rep, "rep-slot.asm.expected"));
}

// A member given: the pattern goes, its leader takes the new model and the pattern is built
// again on it without the name element; the caller's record holds the leader.
TEST_F(tkComponents, APatternMemberIsReplacedInTheWholePattern) {
  ProMdl pat = openAssembly("pat");
  ProMdl slot = part("slot");
  ProFeature member = feature(pat, u"C_M1");
  const ProFeature leader = feature(pat, u"C_LEAD");
  EXPECT_EQ(replaceCompModel(pathOf(pat, member), &member, slot), 0);
  EXPECT_EQ(member.id, leader.id);
  EXPECT_EQ(member.owner, leader.owner);
  EXPECT_TRUE(savedAs(pat, "pat-slot.asm.expected"));
}

// Left incomplete by the new model: -26; a checked call that fails: -1.
TEST_F(tkComponents, AnIncompleteComponentGivesNotValidAndAFailingCheckedCallMinusOne) {
  ProMdl rep = openAssembly("rep");
  ProMdl block2 = part("block2");
  ProFeature component = feature(rep, u"C_BLOCK");
  quilProeControl()->setFeatureOutcome(1000, 0, 0, 1, 0);
  EXPECT_EQ(replaceCompModel(pathOf(rep, component), &component, block2), PRO_TK_NOT_VALID);

  struct caseS {
    const char* failing;
    int call;
  };
  for (const caseS& c :
       {caseS{"ProArraySizeGet", 1}, caseS{"ProSelectionModelitemGet", 2}, caseS{"ProAsmcompConstrRemove", 2},
        caseS{"ProAsmcompRegenerate", 1}, caseS{"ProFeatureElemtreeCreate", 2},
        caseS{"ProAsmcompconstraintCompreferenceSet", 1}}) {
    fresh();
    rep = openAssembly("rep");
    block2 = part("block2");
    component = feature(rep, u"C_BLOCK");
    quilProeControl()->addRule("ProFeatureRedefine", 1, PRO_TK_GENERAL_ERROR);
    quilProeControl()->addRule(c.failing, c.call, PRO_TK_GENERAL_ERROR);
    EXPECT_EQ(replaceCompModel(pathOf(rep, component), &component, block2), PRO_TK_GENERAL_ERROR)
        << c.failing;
  }
}

// Of the members 0, 1 and 2 of one pattern entry 2 stays; the leader and the components outside
// patterns stay; both lists keep their order.
TEST_F(tkComponents, RemovePatternDuplicatesKeepsTheLastMemberOfEachPattern) {
  ProMdl pat = openAssembly("pat");
  blockListT<ProFeature> all;
  blockListT<ProAsmcomppath> paths;
  for (const char16_t* name : {u"C_FREE", u"C_M0", u"C_M1", u"C_LEAD", u"C_M2", u"C_LAST"}) {
    const ProFeature component = feature(pat, name);
    tkAppend(all, component);
    tkAppend(paths, pathOf(pat, component));
  }
  EXPECT_EQ(RemovePatternDuplicates(all, paths), 0);
  const std::vector<int> expected{feature(pat, u"C_FREE").id, feature(pat, u"C_LEAD").id,
                                  feature(pat, u"C_M2").id, feature(pat, u"C_LAST").id};
  EXPECT_EQ(itemIds(all), expected);
  ASSERT_EQ(paths.count(), 4u);
  for (uint32_t i = 0; i < paths.count(); ++i) {
    EXPECT_EQ(paths[i].table_num, 1);
    EXPECT_EQ(paths[i].comp_id_table[0], expected[i]);
  }
}

}  // namespace
