// The report manager's paths of the per-user store and its registry of the six report types.
#include <gtest/gtest.h>

#include <QDir>
#include <iterator>

#include "manager/ReportGeneratorI.h"
#include "manager/ReportManagerC.h"
#include "reportTestSupport.h"

namespace {

// Runs one ReportManagerC per test against the user folder that the host fixture provides, and
// compares what it answers with literal tables. Googletest builds a new fixture object for each
// test, so a distributor set in one test is not seen by another. The registry is asked in two
// ways, as a whole list and by class id, and both have to agree on order, ids and interfaces while
// handing out separate objects.
class reportManagerTest : public reportHostTest {
 protected:
  // The expected paths are written with forward slashes, so the folder is brought to that form
  // before it is joined to them.
  QString user() const { return QDir::fromNativeSeparators(user_.path()); }
  ReportManagerC manager_;
};

TEST_F(reportManagerTest, StorePathsLieBelowTheUserFolderWithTheTrailingSeparatorKept) {
  EXPECT_EQ(manager_.getBasePath().toQString(), user() + "/Reports/");
  EXPECT_EQ(manager_.getConfigPath().toQString(), user() + "/Reports/reports.cfg");
}

TEST_F(reportManagerTest, TheGlobalPathJoinsTheClassAndTheReportFolder) {
  const struct {
    const char* classId;
    const char* path;
    const char* expected;
  } cases[] = {
      {"MakeOrBuy", "report_1", "/Reports/MakeOrBuy/report_1"},
      {"Kanban", "2026-12-19 Lager", "/Reports/Kanban/2026-12-19 Lager"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(manager_.getGlobalPath(c.classId, c.path).toQString(), user() + c.expected) << c.classId;
  }
}

TEST_F(reportManagerTest, UnknownClassIdsGiveNoGenerator) {
  // Class ids are compared exactly: a change of letter case is another id.
  for (const char* id : {"x", "", "makeorbuy", "KANBAN", "MakeOrBuy "}) {
    // The quotes in the message make the empty id and the trailing blank of "MakeOrBuy " visible
    // when a case fails.
    EXPECT_FALSE(manager_.getReportGenerator(id)) << "'" << id << "'";
  }
}

TEST_F(reportManagerTest, TheDistributorStartsNullAndIsCopiedByAssignment) {
  EXPECT_EQ(manager_.getAssemblyDistributor(), nullptr);
  // The address only serves as a recognisable non-null value. It is compared and never
  // dereferenced here, so no real distributor is needed.
  auto* distributor = reinterpret_cast<AssemblyDistributor*>(&manager_);
  manager_.setAssemblyDistributor(distributor);
  AssemblyDistributorAwareI copy;
  // The target has only the base type, so this assigns just the distributor part of the manager.
  copy = manager_;
  EXPECT_EQ(copy.getAssemblyDistributor(), distributor);
}

TEST_F(reportManagerTest, EveryListingGivesNewGeneratorsInTheTablesOrder) {
  const QList<PRefPtr<ReportGeneratorI>> first = manager_.getReportGenerators();
  const QList<PRefPtr<ReportGeneratorI>> second = manager_.getReportGenerators();
  ASSERT_EQ(first.size(), second.size());
  for (int i = 0; i < first.size(); ++i) {
    // Both lists are still held here, so equal addresses could only mean a shared object, not
    // memory used again after a release.
    EXPECT_NE(first[i].data(), second[i].data());
    EXPECT_EQ(first[i]->getClassId().toQString(), second[i]->getClassId().toQString());
    const PRefPtr<ReportGeneratorI> byId = manager_.getReportGenerator(first[i]->getClassId());
    ASSERT_TRUE(byId);
    EXPECT_NE(byId.data(), first[i].data());
  }
}

TEST_F(reportManagerTest, TheSixReportTypesAnswerTheirNamesIdsGroupsFlagsAndInterfaces) {
  // Without a chosen language the source texts come back.
  const struct {
    const char* classId;
    const char* displayName;
    const char* group;
    bool hostFlag;
    bool summaryProvider;
    bool pageController;
  } expected[] = {
      {"MakeOrBuy", "Make-or-Buy Report", "Vendrium", true, true, false},
      {"Duplicates", "Dubletten Report", "", true, true, false},
      {"SupplierSearch", "Lieferanten finden", "Vendrium", true, true, false},
      {"CostMockup", "Cost Mockup", "Vendrium", true, true, true},
      {"SupplierBranch", "Lieferantenstandorte", "Vendrium", true, false, true},
      {"Kanban", "Kanban Report", "Vendrium", false, true, true},
  };
  const QList<PRefPtr<ReportGeneratorI>> listed = manager_.getReportGenerators();
  // This must stop the test on a mismatch, because the loop below uses the same index for the
  // table.
  ASSERT_EQ(listed.size(), int(std::size(expected)));
  for (int i = 0; i < listed.size(); ++i) {
    const auto& e = expected[i];
    // Each row is checked on the listed generator and on the one fetched by id, so the two ways
    // cannot drift apart.
    for (const PRefPtr<ReportGeneratorI>& generator : {listed[i], manager_.getReportGenerator(e.classId)}) {
      ASSERT_TRUE(generator) << e.classId;
      EXPECT_EQ(generator->getClassId().toQString(), e.classId);
      EXPECT_EQ(generator->getDisplayName().toQString(), e.displayName) << e.classId;
      EXPECT_EQ(generator->getGroup().toQString(), e.group) << e.classId;
      EXPECT_EQ(generator->getHostFlag(), e.hostFlag) << e.classId;
      // The optional interfaces are found by a cast at run time, so a report type offers one
      // simply by deriving from it.
      EXPECT_EQ(dynamic_cast<SummaryGeneratorProviderI*>(generator.data()) != nullptr, e.summaryProvider)
          << e.classId;
      EXPECT_EQ(dynamic_cast<HtmlReportControllerI*>(generator.data()) != nullptr, e.pageController)
          << e.classId;
    }
  }
}

}  // namespace
