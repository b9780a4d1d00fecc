/*
 * Checks a part's table of lines and variables along three ways of filling it: through a catalog
 * node, by a project's data path, and from table text. Lookups turn a pair of line ids into a row
 * and a variable name into a number; values, units and visible positions are then asked with
 * these. A read that fails has to leave the table invalid and without rows, with a message that
 * says why. The lookup by path works on the process's own catalog, so the fixture is set and
 * reloaded before the first question.
 */
#include "geomcore/QuilTab.h"

#include <gtest/gtest.h>

#include <QString>
#include <cstdlib>
#include <memory>
#include <string>

#include "geomcore/MTableOptions.h"
#include "geomcore/geomcoreCatalog.h"
#include "geomcoreTestSupport.h"

namespace {

const std::string smallCatalog = catalogSamples + "small.catalog";
const QString screwM6 = QStringLiteral("cat/Normteile/Schrauben/DIN912-M6");

TEST(partTable, AProjectsTableAnswersItsLinesAndVariables) {
  const std::unique_ptr<IndexTreeC> index = geomcoreReadCatalogFile(smallCatalog);
  IndexTreeNodeC* const node = index->findNode(screwM6);
  ASSERT_NE(node, nullptr);
  QuilTab* const table = node->getQuilTab();
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(table->IsValid()) << table->getMessage();
  EXPECT_EQ(node->getQuilTab(), table);  // read once, kept by the node
  EXPECT_EQ(index->findNode("cat/Normteile/Schrauben/DIN933-M8")->getQuilTab(), nullptr);

  struct lineCaseS {
    int lineId, lineIdLow, row;
  };
  const lineCaseS lines[] = {{3, 0, 2}, {3, 1, 3}, {3, -1, 2}, {1, 0, 0}, {9, 0, -1}, {2, 5, -1}};
  for (const lineCaseS& c : lines)
    EXPECT_EQ(table->VarList().FindDALineByLineId(c.lineId, c.lineIdLow), c.row)
        << c.lineId << " " << c.lineIdLow;

  const int row = table->VarList().FindDALineByLineId(3, 1);
  EXPECT_EQ(table->GetLINA(true, true, row, PString()).toQString(), "DIN 912 M6 x 20 verzinkt");
  // Row 6 is one past the last of the six rows, so the answer is the text handed in as the last
  // argument.
  EXPECT_EQ(table->GetLINA(true, true, 6, PString(QString("none"))).toQString(), "none");
  struct variableCaseS {
    const char* name;
    int varno;
    const char* value;  // on the row
    const char* unit;
  };
  // Names are matched with their case: "length" gives -1, and asking the value and unit of
  // variable -1 gives empty texts.
  const variableCaseS variables[] = {
      {"LENGTH", 0, "20", "mm"}, {"PRICE", 1, "14.00", "EUR"}, {"STATE", 2, "A", ""}, {"length", -1, "", ""}};
  for (const variableCaseS& c : variables) {
    const int varno = table->FindVarnoByName(PString(QString(c.name)));
    EXPECT_EQ(varno, c.varno) << c.name;
    EXPECT_EQ(table->GetVarValue(varno, row, false, false, false).toQString(), c.value) << c.name;
    EXPECT_EQ(table->GetVarUnit(varno).toQString(), c.unit) << c.name;
  }
  EXPECT_EQ(table->GetVarValue(0, 6, false, false, false).toQString(), "");

  // Six lines, the second hidden: five visible ones; the middle visible line is table line 3,
  // the first one line 0.
  EXPECT_EQ(table->CountDA(), 6);
  // With row 1 hidden, the visible rows are 0, 2, 3, 4 and 5. Visible position 1 is therefore row
  // 2, the middle position 5 / 2 = 2 is row 3, and position 5 is past the end and gives -1.
  EXPECT_EQ(table->GetVisibleLines(), 5);
  EXPECT_EQ(table->MapTablepos2MMpos(table->FindVisLine(table->GetVisibleLines() / 2, true)), 3);
  EXPECT_EQ(table->MapTablepos2MMpos(table->FindVisLine(0, true)), 0);
  EXPECT_EQ(table->FindVisLine(1, true), 2);
  EXPECT_EQ(table->FindVisLine(5, true), -1);
  EXPECT_EQ(table->MapTablepos2MMpos(6), -1);

  const QuilTabDAInfo* info = table->GetDAInfo(2);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->lineId, 3);
  EXPECT_EQ(info->lineIdLow, 0);
  EXPECT_EQ(info->flag, 1);
  EXPECT_EQ(table->GetDAInfo(3)->flag, 0);
  EXPECT_EQ(table->GetDAInfo(6), nullptr);
  // The set joins NAME=value pairs in the order of the variable numbers and leaves out the units.
  // Row -1 gives an empty set.
  EXPECT_EQ(table->GetVarsetForErp(2, 3900, false).toQString(), "LENGTH=20;PRICE=12.50;STATE=B");
  EXPECT_EQ(table->GetVarsetForErp(-1, 3900, false).toQString(), "");

  // The catalog's options: the first-visible-line option and the bitmap conditions in order.
  const MTableOptions* options = index->getTableOptions();
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->getFirstVisibleLineOption(), 0);
  ASSERT_EQ(options->countBitmapConditions(), 2);
  const BitmapCondition& second = options->getBitmpapConditions()[1];
  EXPECT_EQ(second.getCondition().toQString(), "STATE = \"C\"");
  EXPECT_EQ(second.getBitmap().toQString(), QString::fromStdString(catalogSamples) + "bitmaps/blocked.png");
  EXPECT_EQ(second.getText().toQString(), "gesperrt");
  table->SetTableOptions(options);
  EXPECT_EQ(table->getTableOptions(), options);
  EXPECT_EQ(table->GetVisibleLines(), 5);
}

TEST(partTable, OptionsAndTablesTheFixtureLacks) {
  const std::unique_ptr<IndexTreeC> index = geomcoreReadCatalogText(
      "CATROOT( NAME(\"cat\") TABLEOPTIONS( FIRSTVISIBLELINE(1) ) CATALOG( NAME(\"A\") CLASSIFICATION(\"A\") "
      "PROJECT( NAME(\"p\") DATA(\"p.stl\") QUILTAB(\"tables/missing.tab\") ) ) )",
      catalogSamples);
  ASSERT_NE(index->getRoot(), nullptr) << index->getMessage();
  EXPECT_EQ(index->getTableOptions()->getFirstVisibleLineOption(), 1);
  EXPECT_EQ(index->getTableOptions()->countBitmapConditions(), 0);
  // The temporary index lives until the end of this statement, long enough for the comparison.
  EXPECT_EQ(geomcoreReadCatalogText("CATROOT( NAME(\"cat\") )", "")->getTableOptions(), nullptr);
  // A table file that cannot be read gives a table that is not valid, and says why.
  QuilTab* const table = index->findNode("cat/A/p")->getQuilTab();
  // A null table means that the project names none; a named file that fails to open still gives a
  // table object, which carries the message.
  ASSERT_NE(table, nullptr);
  EXPECT_FALSE(table->IsValid());
  EXPECT_EQ(table->getMessage(),
            catalogSamples + "tables/missing.tab: the file cannot be opened: no such file");
  EXPECT_EQ(table->CountDA(), 0);
}

TEST(partTable, ReadByProjectFindsTheProjectInTheIndex) {
  geomcoreSetCatalogFixture(smallCatalog.c_str());
  geomcoreReloadCatalog();
  const QString data = IndexTreeC::instance()->findNode(screwM6)->getResolvedDataPath();
  QuilTab table;
  EXPECT_FALSE(table.IsValid());
  // The counter runs on for the whole process, so the test compares differences instead of
  // absolute counts.
  const long long readsBefore = geomcoreQuilTabReads();
  EXPECT_EQ(table.ReadByProject(PString(data), false, true), 1) << table.getMessage();
  EXPECT_TRUE(table.IsValid());
  EXPECT_EQ(table.CountDA(), 6);
  // Each read of a table file is counted; a project without one reads no file.
  EXPECT_EQ(geomcoreQuilTabReads(), readsBefore + 1);
  // A path of no project, or of a project without a table, reads nothing and empties the table.
  const QString withoutTable =
      IndexTreeC::instance()->findNode("cat/Normteile/Schrauben/DIN933-M8")->getResolvedDataPath();
  // The table still holds six rows when the first path is tried, so a count of 0 shows that the
  // failed lookup emptied it.
  for (const QString& path : {QString("/nowhere/p.stl"), withoutTable}) {
    EXPECT_EQ(table.ReadByProject(PString(path), false, true), 0) << path.toStdString();
    EXPECT_FALSE(table.IsValid());
    EXPECT_EQ(table.CountDA(), 0);
    EXPECT_EQ(table.getMessage(), "no catalog project with a table has the path " + path.toStdString());
  }
  EXPECT_EQ(geomcoreQuilTabReads(), readsBefore + 1);
  geomcoreSetCatalogFixture("");
}

TEST(partTable, RefusedTextsGiveNoTableAndTheMessage) {
  const caseFileC file("quiltab_refused.psx");
  // An empty case file would let the loop pass without checking anything.
  ASSERT_FALSE(file.cases().empty());
  for (const caseS& c : file.cases()) {
    QuilTab table;
    // The table is first filled with one line and the variable A, so that a refused text has
    // something to clear away.
    ASSERT_TRUE(
        geomcoreReadQuilTabText(table, "QUILTAB( VAR( NAME(\"A\") ) LINE( ID(1 0) VALUES(\"1\") ) )"));
    EXPECT_FALSE(geomcoreReadQuilTabText(table, c.text)) << c.name;
    EXPECT_FALSE(table.IsValid()) << c.name;
    EXPECT_EQ(table.CountDA(), 0) << c.name;
    EXPECT_EQ(table.FindVarnoByName(PString(QString("A"))), -1) << c.name;
    metaTreePtrT expected = nullptr;
    ASSERT_EQ(treeApi().getFirstChild(childNamed(c.node, "MESSAGE"), &expected), 0u) << c.name;
    EXPECT_EQ(table.getMessage(), stringOf(expected)) << c.name;
  }
}

}  // namespace
