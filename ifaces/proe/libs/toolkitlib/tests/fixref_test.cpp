// The reference repair against the Pro/TOOLKIT stand-in: search items and their candidates on the
// assembly of data/fixref/ (sa: the candidate part sitems and the template part probe), and fixRef
// on the simulated host in process (its settings from a host script of the test's, OPTIONs of
// "proeiface" section "FixRef") with the frozen assemblies fr, frturn, frfour and the sound frok.
// Reports are compared with data/fixref/*.report after their date line; saved assemblies as trees.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "QuilCadComm/environment.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "cad/proe/proetoolkitUser.h"
#include "cad/proe/proetoolkitWindows.h"
#include "proe/fixref.h"
#include "tkfeatQueriesSupport.h"
#include "zentrova/tests/hostTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace tkproetest;

std::string textOfFile(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class fixRefTest : public queriesFixture {
 protected:
  void TearDown() override {
    host_.stop();
    host_.unloadModules();
    queriesFixture::TearDown();
  }
  // The model of data/fixref/ retrieved (its members copied beside it).
  ProMdl openFixture(const std::string& name, ProMdlType type) const {
    for (const char* file : {"sitems.prt.1", "probe.prt.1", "base.prt.1", "base2.prt.1", "blk.prt.1"})
      fs::copy_file(testData + "fixref/" + file, root_ + file, fs::copy_options::overwrite_existing);
    const std::string file = name + (type == PRO_MDL_ASSEMBLY ? ".asm.1" : ".prt.1");
    fs::copy_file(testData + "fixref/" + file, root_ + file, fs::copy_options::overwrite_existing);
    ProMdl model = nullptr;
    EXPECT_EQ(ProMdlRetrieve(proetest::wide(name).c_str(), type, &model), PRO_TK_NO_ERROR) << name;
    return model;
  }

  // The host with the "FixRef" settings given (key, value) and the log file in the test's folder.
  void startHost(const std::vector<std::pair<std::string, std::string>>& settings) {
    const std::string script = root_ + "host.psx";
    std::ofstream out(script);
    out << "OBJECT( NAME(\"app\") RUNNING(\"Zentrova.application\") )\n";
    out << "OPTION( CONFIG(\"proeiface\") SECTION(\"FixRef\") KEY(\"LogFile\") VALUE(\"" << root_
        << "fixref.log\") )\n";
    for (const auto& [key, value] : settings)
      out << "OPTION( CONFIG(\"proeiface\") SECTION(\"FixRef\") KEY(\"" << key << "\") VALUE(\"" << value
          << "\") )\n";
    out.close();
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(script));
  }
  // fixRef on the current model with USER set to "tester".
  int32_t repair(std::string& report) {
    setenv("USER", "tester", 1);
    mzComStringC text("stale");
    const int32_t result = fixRef(QuilCadComm::getGlobalOptions(mzComStringC("proeiface")), text);
    report = metaops::utf8(text);
    return result;
  }
  // The report's user line and its 24-character date line, then the rest equals
  // data/fixref/<name>.report; the log file holds the same text.
  ::testing::AssertionResult reportIs(const std::string& report, const std::string& name,
                                      bool written = true) {
    static const std::regex date(
        "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}");
    if (report.rfind("tester\n", 0) != 0) return ::testing::AssertionFailure() << "no user line:\n" << report;
    const std::string dateText = report.substr(7, 24);
    if (!std::regex_match(dateText, date) || report.compare(31, 2, "\n\n") != 0)
      return ::testing::AssertionFailure() << "no date line:\n" << report;
    const std::string rest = report.substr(33);
    const std::string expectedFile = testData + "fixref/" + name + ".report";
    if (std::getenv("QUIL_RECORD_EXPECTED")) std::ofstream(expectedFile) << rest;
    if (rest != textOfFile(expectedFile))
      return ::testing::AssertionFailure() << "the report differs from " << name << ":\n" << rest;
    if (written != fs::exists(root_ + "fixref.log"))
      return ::testing::AssertionFailure() << "log file written: " << !written;
    if (written && textOfFile(root_ + "fixref.log") != report)
      return ::testing::AssertionFailure() << "the log file differs:\n" << textOfFile(root_ + "fixref.log");
    return ::testing::AssertionSuccess();
  }
  // The stand-in's journal lines that start with the function's name.
  std::vector<std::string> journalOf(const std::string& function) const {
    const std::string path = root_ + "calls.journal";
    EXPECT_EQ(quilProeControl()->writeJournal(path.c_str()), 0);
    const std::string text = textOfFile(path);
    std::vector<std::string> lines;
    for (size_t at = text.find("\"" + function + "("); at != std::string::npos;
         at = text.find("\"" + function + "(", at + 1))
      lines.push_back(text.substr(at + 1, text.find('\n', at) - at - 1));
    return lines;
  }

  zentrovaHostC host_;
};

// The candidates of one constraint made in memory on the probe's item (its component reference,
// the assembly side replaced), searched in the components of sa before the probe.
struct candidateCaseS {
  const char* name;
  int32_t constraintType;
  double offset;
  const char16_t* templateItem;
  int32_t templateType;
  std::vector<int> matches;       // the ids of the sitems items the entries name, in order
  const char* failing = nullptr;  // a stand-in call failed ...
  int32_t failingCall = 0;        // ... at its n-th call
};

TEST_F(fixRefTest, SearchItemsMatchByConstraintTypeAndGeometry) {
  const std::vector<candidateCaseS> cases = {
      {"type 4 on a cylinder: any coaxial cylinder", 4, 0.0, u"T_CYL", PRO_SURFACE, {5, 6}},
      {"type 1 offset 5: the shifted plane, either sense", 1, 5.0, u"T_PLANE", PRO_SURFACE, {3}},
      {"type 0 without offset: the plane itself", 0, 0.0, u"T_PLANE", PRO_SURFACE, {2}},
      {"a cylinder with a positive offset never matches", 2, 3.0, u"T_CYL", PRO_SURFACE, {}},
      {"an axis collects axes and surfaces, only axes match", 2, 0.0, u"T_AXIS", PRO_AXIS, {8}},
      {"coordinate systems within 1e-6, not beyond", 6, 0.0, u"T_CS", PRO_CSYS, {10, 11}},
      {"an item whose surface read fails is dropped",
       1,
       5.0,
       u"T_PLANE",
       PRO_SURFACE,
       {},
       "ProSurfaceDataGet",
       3},
  };
  for (const candidateCaseS& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    const ProMdl assembly = openFixture("sa", PRO_MDL_ASSEMBLY);
    ProMdl probe = nullptr;
    ASSERT_EQ(ProMdlInit(u"probe", PRO_MDL_PART, &probe), PRO_TK_NO_ERROR);
    blockListT<ProAsmcomp> features;
    blockListT<ProAsmcomppath> paths;
    ASSERT_EQ(collectComponentFeaturesFromAssembly(assembly, 7, features, &paths, nullptr, -1),
              PRO_TK_NO_ERROR);
    blockListT<componentRecordS> components;
    for (uint32_t i = 0; i < features.count(); ++i)
      tkAppend(components, componentRecordS{features[i], paths[i]});
    ASSERT_EQ(components.count(), 2u);

    ProModelitem item{};
    ASSERT_EQ(ProModelitemByNameInit(probe, c.templateType, c.templateItem, &item), PRO_TK_NO_ERROR);
    ProSelection compRef = nullptr;
    ASSERT_EQ(ProSelectionAlloc(&components[1].path, &item, &compRef), PRO_TK_NO_ERROR);
    ProAsmcompconstraint constraint = nullptr;
    ASSERT_EQ(ProAsmcompconstraintAlloc(&constraint), PRO_TK_NO_ERROR);
    ProAsmcompconstraintTypeSet(constraint, c.constraintType);
    ProAsmcompconstraintOffsetSet(constraint, c.offset);
    if (c.failing) quilProeControl()->addRule(c.failing, c.failingCall, PRO_TK_GENERAL_ERROR);

    blockListT<solutionEntryS> entries;
    EXPECT_EQ(searchReferenceCandidates(components[1], constraint, 0, 1, nullptr, -1, compRef, 1, components,
                                        entries),
              0);
    std::vector<int> ids;
    for (uint32_t i = 0; i < entries.count(); ++i) {
      ids.push_back(entries[i].target->item.id);
      EXPECT_EQ(entries[i].group, 1);
      EXPECT_EQ(entries[i].replaced, 0);
      EXPECT_EQ(entries[i].conSide, -1);
      EXPECT_EQ(entries[i].conType, c.constraintType);
      EXPECT_TRUE(sameComponentPath(entries[i].target->path, components[0].path));
    }
    EXPECT_EQ(ids, c.matches);
    ProSelectionFree(&compRef);
    ProAsmcompconstraintFree(constraint);
  }
}

TEST_F(fixRefTest, NoTemplateAndUnknownItemsGiveNothing) {
  const ProMdl assembly = openFixture("sa", PRO_MDL_ASSEMBLY);
  const ProMatrix identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  ProAsmcomppath path{};
  path.owner = assembly;
  // An assembly's own model item and a missing surface make no search item.
  ProModelitem own{};
  ASSERT_EQ(ProMdlToModelitem(assembly, &own), PRO_TK_NO_ERROR);
  EXPECT_FALSE(createSearchItem(identity, path, own, 0));
  ProMdl items = nullptr;
  ASSERT_EQ(ProMdlInit(u"sitems", PRO_MDL_PART, &items), PRO_TK_NO_ERROR);
  EXPECT_FALSE(createSearchItem(identity, path, ProModelitem{PRO_SURFACE, 77, items}, 0));
  EXPECT_FALSE(createSearchItem(identity, path, ProModelitem{PRO_CSYS, 77, items}, 0));
  // A cylinder never matches an axis on its line.
  const searchItemPtrC axis = createSearchItem(identity, path, ProModelitem{PRO_AXIS, 8, items}, 0);
  const searchItemPtrC cylinder = createSearchItem(identity, path, ProModelitem{PRO_SURFACE, 5, items}, -1);
  ASSERT_TRUE(axis && cylinder);
  EXPECT_FALSE(axis->matches(*cylinder));
  EXPECT_FALSE(cylinder->matches(*axis));
  EXPECT_TRUE(axis->matches(*axis));
  // A constraint without a readable type makes no template: -1.
  ProSelection selection = nullptr;
  ASSERT_EQ(ProSelectionAlloc(nullptr, &axis->item, &selection), PRO_TK_NO_ERROR);
  blockListT<searchItemPtrC> templates;
  EXPECT_EQ(checkSelection(identity, nullptr, selection, templates), 0);
  EXPECT_EQ(templates.count(), 0u);
  ProSelectionFree(&selection);
}

TEST_F(fixRefTest, NoCurrentModelGivesTheHeaderOnly) {
  startHost({{"Interactive", "0"}});
  std::string report;
  EXPECT_EQ(repair(report), 0);
  EXPECT_TRUE(reportIs(report, "none", false));
}

TEST_F(fixRefTest, NoFrozenComponentsWritesTheModeLine) {
  startHost({{"Interactive", "0"}});
  ASSERT_EQ(ProMdlDisplay(openFixture("frok", PRO_MDL_ASSEMBLY)), PRO_TK_NO_ERROR);
  std::string report;
  EXPECT_EQ(repair(report), 1);
  EXPECT_TRUE(reportIs(report, "sound"));
}

TEST_F(fixRefTest, NeitherModeListsOnlyTheDefects) {
  startHost({{"Interactive", "2"}});
  ASSERT_EQ(ProMdlDisplay(openFixture("fr", PRO_MDL_ASSEMBLY)), PRO_TK_NO_ERROR);
  std::string report;
  EXPECT_EQ(repair(report), 1);
  EXPECT_TRUE(reportIs(report, "errors-only"));
  EXPECT_TRUE(journalOf("ProAsmcompRegenerate").empty());
}

TEST_F(fixRefTest, DepthZeroCollectsNothing) {
  startHost({{"Interactive", "0"}, {"MaxSearchDeep", "0"}});
  ASSERT_EQ(ProMdlDisplay(openFixture("fr", PRO_MDL_ASSEMBLY)), PRO_TK_NO_ERROR);
  std::string report;
  EXPECT_EQ(repair(report), 1);
  EXPECT_TRUE(reportIs(report, "sound"));
}

TEST_F(fixRefTest, BrokenConstraintFromIndexThreeIsNotReplaced) {
  startHost({{"Interactive", "0"}});
  ASSERT_EQ(ProMdlDisplay(openFixture("frfour", PRO_MDL_ASSEMBLY)), PRO_TK_NO_ERROR);
  std::string report;
  EXPECT_EQ(repair(report), 1);
  EXPECT_TRUE(reportIs(report, "index-three"));
  // The candidates of constraint 3 make one empty solution, tested (two regenerations) and not
  // applied: no reference is set.
  EXPECT_EQ(journalOf("ProAsmcompRegenerate").size(), 2u);
  EXPECT_TRUE(journalOf("ProAsmcompconstraintAsmreferenceSet").empty());
  EXPECT_TRUE(journalOf("ProAsmcompconstraintCompreferenceSet").empty());
}

TEST_F(fixRefTest, AutomaticModeAppliesTheSmallestShift) {
  startHost({{"Interactive", "0"}});
  const ProMdl assembly = openFixture("fr", PRO_MDL_ASSEMBLY);
  ASSERT_EQ(ProMdlDisplay(assembly), PRO_TK_NO_ERROR);
  std::string report;
  EXPECT_EQ(repair(report), 1);
  EXPECT_TRUE(reportIs(report, "automatic"));
  // Two solutions of the first defect and three of the second, each tested with two
  // regenerations, and one application per defect.
  EXPECT_EQ(journalOf("ProAsmcompRegenerate").size(), 2u * 5u + 2u);
  EXPECT_TRUE(savedAs(assembly, "../fixref/fr-automatic.asm.expected"));
}

TEST_F(fixRefTest, AutomaticModeKeepsAComponentEverySolutionTurns) {
  startHost({{"Interactive", "0"}});
  const ProMdl assembly = openFixture("frturn", PRO_MDL_ASSEMBLY);
  ASSERT_EQ(ProMdlDisplay(assembly), PRO_TK_NO_ERROR);
  std::string report;
  EXPECT_EQ(repair(report), 1);
  EXPECT_TRUE(reportIs(report, "turned"));
  EXPECT_TRUE(savedAs(assembly, "../fixref/frturn.asm.expected"));
}

TEST_F(fixRefTest, InteractiveNextAcceptAndCancel) {
  startHost({});
  const ProMdl assembly = openFixture("fr", PRO_MDL_ASSEMBLY);
  ASSERT_EQ(ProMdlDisplay(assembly), PRO_TK_NO_ERROR);
  quilProeControl()->addMenuAnswer(
      "n\xc3\xa4"
      "chste");
  quilProeControl()->addMenuAnswer("akzeptieren");
  quilProeControl()->addMenuAnswer("Abbrechen");
  std::string report;
  EXPECT_EQ(repair(report), 1);
  EXPECT_TRUE(reportIs(report, "interactive"));
  // Three presented solutions: each highlight taken away again.
  EXPECT_EQ(journalOf("ProSelectionHighlight").size(), journalOf("ProSelectionUnhighlight").size());
  EXPECT_FALSE(journalOf("ProSelectionHighlight").empty());
  EXPECT_TRUE(savedAs(assembly, "../fixref/fr-interactive.asm.expected"));
}

TEST_F(fixRefTest, FailedTestSetsTheConstraintsBack) {
  startHost({{"Interactive", "0"}});
  const ProMdl assembly = openFixture("frturn", PRO_MDL_ASSEMBLY);
  ASSERT_EQ(ProMdlDisplay(assembly), PRO_TK_NO_ERROR);
  // Every constraint set of a trial fails but those that set the kept constraints back.
  for (int call = 1; call <= 20; call += 2)
    quilProeControl()->addRule("ProAsmcompConstraintsSet", call, PRO_TK_GENERAL_ERROR);
  std::string report;
  EXPECT_EQ(repair(report), 1);
  EXPECT_TRUE(reportIs(report, "failed-tests"));
  EXPECT_TRUE(savedAs(assembly, "../fixref/frturn.asm.expected"));
}

}  // namespace
