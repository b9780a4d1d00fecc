// The report manager's paths of the per-user store and its registry of report types.
#include <gtest/gtest.h>

#include <QDir>

#include "manager/ReportManagerC.h"
#include "reportTestSupport.h"

namespace {

class reportManagerTest : public reportHostTest {
 protected:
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
    EXPECT_FALSE(manager_.getReportGenerator(id)) << "'" << id << "'";
  }
}

TEST_F(reportManagerTest, TheDistributorStartsNullAndIsCopiedByAssignment) {
  EXPECT_EQ(manager_.getAssemblyDistributor(), nullptr);
  auto* distributor = reinterpret_cast<AssemblyDistributor*>(&manager_);
  manager_.setAssemblyDistributor(distributor);
  AssemblyDistributorAwareI copy;
  copy = manager_;
  EXPECT_EQ(copy.getAssemblyDistributor(), distributor);
}

TEST_F(reportManagerTest, EveryListingGivesNewGeneratorsInTheTablesOrder) {
  const QList<PRefPtr<ReportGeneratorI>> first = manager_.getReportGenerators();
  const QList<PRefPtr<ReportGeneratorI>> second = manager_.getReportGenerators();
  ASSERT_EQ(first.size(), second.size());
  for (int i = 0; i < first.size(); ++i) {
    EXPECT_NE(first[i].data(), second[i].data());
    EXPECT_EQ(first[i]->getClassId().toQString(), second[i]->getClassId().toQString());
    const PRefPtr<ReportGeneratorI> byId = manager_.getReportGenerator(first[i]->getClassId());
    ASSERT_TRUE(byId);
    EXPECT_NE(byId.data(), first[i].data());
  }
}

}  // namespace
