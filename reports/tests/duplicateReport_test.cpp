// The duplicate-parts report run over a small catalog with a geometric index and a temporary
// store: generate with its options dialog, the stored report, its Report.xml and its viewer; the
// duplicate groups of the search for the options; the runs that end in the message, in a cancel
// or with the dialog cancelled; the report type in the manager's table.
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <functional>
#include <string>
#include <vector>

#include "duplicates/DuplicateFinderC.h"
#include "duplicates/DuplicateReportSummaryGeneratorC.h"
#include "duplicates/DuplicateSearchC.h"
#include "geomcore/IndexTreeC.h"
#include "geomcore/geomcoreSearch.h"
#include "manager/ReportDataC.h"
#include "manager/ReportManagerC.h"
#include "optionsDialogTestSupport.h"
#include "quilcore/PProgress.h"
#include "reportPagesTestSupport.h"
#include "reportRunTestSupport.h"
#include "searchTestSupport.h"
#include "viewer/dlgSearchResultsC.h"

namespace {

using reportPages::loadedPageC;
using reportPages::shownMessages;
using reportRuns::cancellingObserverC;
using reportRuns::closeViewers;
using reportRuns::expectOneViewerOn;
using reportRuns::openViewers;
using reportRuns::storedProperties;
using searchTests::indexSettings;
using searchTests::nodeOf;

const std::string dataFolder = std::string(QUIL_SOURCE_DIR) + "/reports/tests/data/duplicates/";
const QString noResults = "Ihre Suche hat keine Ergebnisse geliefert!";

// The similarity searches run since the journal was last taken, one line each.
QStringList searches() {
  return QString::fromStdString(geomcoreTakeSearchJournal())
      .split('\n', Qt::SkipEmptyParts)
      .filter(QRegularExpression("^search "));
}

// An item as the groups show it: the part's name, its line id and, when it has one, its sub-line id.
QString itemText(const IndexTreeDisplayItemI& item) {
  QString text = item.getName().toQString() + ":" + QString::number(item.getLineId());
  const QVariant sub = item.getValue(displayIndex(displayKeys::subLineId));
  if (sub.isValid()) text += "/" + QString::number(sub.toInt());
  return text;
}

// The groups of a root in order: "source > match ... @best distance" (display mark 1).
QStringList groupsOf(const PRefPtr<IndexTreeDisplayItemChildrenRangeC>& root) {
  QStringList groups;
  const PRefPtr<IndexTreeDisplayItemListC> lines = root->getAllChildren();
  for (int i = 0; lines && i < lines->count(); ++i) {
    const PRefPtr<IndexTreeDisplayItemI> line = lines->getItem(i);
    const auto* group = dynamic_cast<const IndexTreeDisplayItemCustomSourcesC*>(line.data());
    if (!group) {
      groups << "(no group)";
      continue;
    }
    const PRefPtr<IndexTreeDisplayItemListC> sources = group->getSources();
    QString text = sources && sources->count() == 1 ? itemText(*sources->getItem(0)) : "(sources)";
    text += " >";
    const PRefPtr<IndexTreeDisplayItemListC> matches = line->getChildList(IndexTreeDisplayItemI::childsAll);
    for (int m = 0; matches && m < matches->count(); ++m) text += " " + itemText(*matches->getItem(m));
    text +=
        " @" + QString::number(
                   line->getValue(displayIndex(displayKeys::distance, displayKeys::distanceBest)).toDouble(),
                   'f', 4);
    if (line->getValue(displayIndex(displayKeys::mark)).toInt() != 1) text += " (unmarked)";
    groups << text;
  }
  return groups;
}

// The dialog's options set and OK clicked.
struct optionsS {
  int threshold = 90;
  int maxResults = 10;
  bool bestPerProject = true;  // "chkSearchLines": search lines off
  bool sourceLines = false;
  const char* name = "Dubletten";
  const char* unknownTemplate = nullptr;  // offered and chosen besides the index's templates
};
ModalDriver::answerF acceptWith(optionsS options) {
  return [options](QWidget* dialog) {
    child<QLineEdit>(dialog, "txtReportName")->setText(options.name);
    child<QSpinBox>(dialog, "sbThreshold")->setValue(options.threshold);
    child<QSpinBox>(dialog, "sbMaxResults")->setValue(options.maxResults);
    child<QCheckBox>(dialog, "chkSearchLines")->setChecked(options.bestPerProject);
    child<QCheckBox>(dialog, "chkSearchSourceLines")->setChecked(options.sourceLines);
    if (options.unknownTemplate) {
      auto* templates = child<QComboBox>(dialog, "cbSearchTemplates");
      templates->addItem(options.unknownTemplate, QString(options.unknownTemplate));
      templates->setCurrentIndex(templates->count() - 1);
    }
    clickOk(dialog);
  };
}

class duplicateReportTest : public reportHostTest {
 protected:
  void SetUp() override {
    reportHostTest::SetUp();
    useCatalog(dataFolder + "search.catalog");
    // The page writer asks this program's own report type for the summary page (the one of
    // reportkit.so is a type of another module).
    setReportGeneratorSource([](const PString& reportClass) -> PRefPtr<ReportGeneratorI> {
      if (reportClass.toQString() != "Duplicates") return PRefPtr<ReportGeneratorI>();
      return PRefPtr<ReportGeneratorI>(new DuplicateSearchC());
    });
    geomcoreSetSearchJournal(true);
    (void)geomcoreTakeSearchJournal();
    quilcoreEngineControl()->clearJournal();
  }
  void TearDown() override {
    geomcoreSetSearchJournal(false);
    (void)geomcoreTakeSearchJournal();
    setReportGeneratorSource(nullptr);
    closeViewers();
    useCatalog(reportSampleCatalog());
    reportHostTest::TearDown();
  }
  // The run through the generator with the dialog answered.
  void generate(const PRefPtr<IndexTreeNodeC>& node, ModalDriver::answerF answer) {
    ModalDriver driver;
    driver.answer(std::move(answer));
    DuplicateSearchC generator;
    generator.generate(node, -1, 0, indexSettings(), nullptr, nullptr, nullptr);
    EXPECT_EQ(driver.answered(), QStringList{"Dubletten- Report erstellen"});
    EXPECT_EQ(driver.pending(), 0);
  }
  static QList<ReportDescriptor> storedReports() { return ReportManagerC().getReports("Duplicates"); }
};

TEST_F(duplicateReportTest, GenerateStoresTheReportAndOpensItsViewer) {
  generate(nodeOf("cat/Teile"), acceptWith({90, 10, true, false, "Bleche und Wellen"}));
  EXPECT_EQ(shownMessages(), QStringList());
  // A, B, C, D, W and V searched (E has no sample, H is hidden), each once for eleven results.
  const QStringList run = searches();
  EXPECT_EQ(run.size(), 6);
  for (const QString& line : run)
    EXPECT_TRUE(line.endsWith("lines=0 template=Form worst=90 max=11")) << line.toStdString();

  const QList<ReportDescriptor> stored = storedReports();
  ASSERT_EQ(stored.size(), 1);
  const QString folder = ReportManagerC().getGlobalPath("Duplicates", stored[0].path).toQString();
  const QString xmlPath = QDir(folder).filePath("Report.xml");
  const QMap<QString, QString> expected{{"name", "Bleche und Wellen"},  {"ReportClass", "Duplicates"},
                                        {"SearchTemplate", "Form"},     {"threshold", "90"},
                                        {"MaxResults", "10"},           {"SearchLines", "false"},
                                        {"SearchSourceLines", "false"}, {"SearchSource", "cat/Teile"},
                                        {"SearchedParts", "6"},         {"PartsWithMatches", "5"}};
  EXPECT_EQ(storedProperties(folder), expected);
  EXPECT_EQ(QProcess::execute("xmllint", {"--noout", xmlPath}), 0);

  // Six searched; A, B, C, W's line 1, V's line 1 and W's line 2 take part in a pair.
  loadedPageC summary(QDir(folder).filePath("html/summary.html"));
  EXPECT_EQ(summary.texts("#summary_searched"), QStringList{"6"});
  EXPECT_EQ(summary.texts("#summary_candidates"), QStringList{"6"});

  expectOneViewerOn(folder);
}

TEST_F(duplicateReportTest, TheGroupsOfTheSearch) {
  struct caseS {
    const char* name;
    const char* folder;
    int maxResults;
    bool searchLines, sourceLines;
    const char* templateName;
    int sources, searched;
    QStringList groups;
  };
  const caseS cases[] = {
      // A, B and C find each other, nearest first; D only itself (searched, no group); E has no
      // sample (neither searched nor counted). The part itself at distance 0 is refused and
      // lowers no best distance.
      {"ten results",
       "cat/Teile/Bleche",
       10,
       false,
       false,
       "Form",
       5,
       4,
       {"A:-1 > B:-1 C:-1 @0.0100", "B:-1 > A:-1 C:-1 @0.0100", "C:-1 > B:-1 A:-1 @0.0400"}},
      // Asked for two, of which the part itself is one.
      {"max results 1",
       "cat/Teile/Bleche",
       1,
       false,
       false,
       "Form",
       5,
       4,
       {"A:-1 > B:-1 @0.0100", "B:-1 > A:-1 @0.0100", "C:-1 > B:-1 @0.0400"}},
      {"max results 0", "cat/Teile/Bleche", 0, false, false, "Form", 5, 4, {}},
      {"a part whose results are all itself", "cat/Teile/Bleche/D", 10, false, false, "Form", 1, 1, {}},
      // Project results carry the nearest line; a source without its own sample, the line its
      // sample is taken from.
      {"the best lines",
       "cat/Teile/Wellen",
       10,
       false,
       false,
       "Form",
       2,
       2,
       {"W:1 > V:1/0 @0.0075", "V:1 > W:2/0 @0.0025"}},
      // The part's own lines are refused.
      {"line search",
       "cat/Teile/Wellen",
       10,
       true,
       false,
       "Form",
       2,
       2,
       {"W:1 > V:1/0 @0.0075", "V:1 > W:2/0 W:1/0 W:1/1 @0.0025"}},
      // W's lines 1/0 and 1/1 are one source.
      {"source lines",
       "cat/Teile/Wellen",
       10,
       false,
       true,
       "Form",
       3,
       3,
       {"W:1 > V:1/0 @0.0075", "W:2 > V:1/0 @0.0025", "V:1 > W:2/0 @0.0025"}},
      // Both: another line of the same part is a match.
      {"both line switches",
       "cat/Teile/Wellen",
       10,
       true,
       true,
       "Form",
       3,
       3,
       {"W:1 > V:1/0 W:2/0 @0.0075", "W:2 > V:1/0 W:1/0 W:1/1 @0.0025", "V:1 > W:2/0 W:1/0 W:1/1 @0.0025"}},
      {"only hidden parts", "cat/Teile/Versteckt", 10, false, false, "Form", 0, 0, {}},
      {"an unknown template", "cat/Teile/Bleche", 10, false, false, "Unbekannt", 0, 0, {}},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    DuplicateFinderC finder(nodeOf(c.folder), c.maxResults, 90, c.templateName, c.searchLines, c.sourceLines);
    EXPECT_TRUE(finder.search());
    EXPECT_EQ(finder.sources().size(), c.sources);
    EXPECT_EQ(finder.searchedCount(), c.searched);
    EXPECT_EQ(finder.partsWithMatches(), c.groups.size());
    EXPECT_EQ(groupsOf(finder.root()), c.groups);
    const QStringList run = searches();
    EXPECT_EQ(run.size(), c.searched);
    for (const QString& line : run)
      EXPECT_TRUE(line.endsWith(QString(" max=%1").arg(c.maxResults + 1))) << line.toStdString();
  }
}

// More parts tied at distance 0 than the search is asked for (maximum results and one): a
// source that is not among its own results keeps no more than the maximum of them.
TEST_F(duplicateReportTest, TheCapHoldsWhenTheSourceIsNotAmongItsResults) {
  useCatalog(dataFolder + "ties.catalog");
  DuplicateFinderC finder(nodeOf("cat/Teile/Gleich"), 2, 90, "Form", false, false);
  EXPECT_TRUE(finder.search());
  EXPECT_EQ(finder.searchedCount(), 5);
  EXPECT_EQ(groupsOf(finder.root()),
            QStringList({"G1:-1 > G2:-1 G3:-1 @0.0000", "G2:-1 > G1:-1 G3:-1 @0.0000",
                         "G3:-1 > G1:-1 G2:-1 @0.0000", "G4:-1 > G1:-1 G2:-1 @0.0000",
                         "G5:-1 > G1:-1 G2:-1 @0.0000"}));
  for (const QString& line : searches()) EXPECT_TRUE(line.endsWith(" max=3")) << line.toStdString();
}

TEST_F(duplicateReportTest, SourceLinesNeedAnOpenGeometricIndex) {
  // The stored-report catalog has no geometric index: its parts are sources as a whole only.
  useCatalog(dataFolder + "duplicates.catalog");
  for (const bool sourceLines : {false, true}) {
    DuplicateFinderC finder(nodeOf("cat/Normteile"), 10, 90, "Form", false, sourceLines);
    finder.collectSources(nodeOf("cat/Normteile"), QSet<PString>());
    EXPECT_EQ(finder.sources().size(), sourceLines ? 0 : 3) << sourceLines;
  }
}

TEST_F(duplicateReportTest, RunsWithoutResultsShowTheMessageAndStoreNothing) {
  struct caseS {
    const char* name;
    const char* catalog;
    const char* folder;  // null: no index node
    optionsS options;
    int searched;
  };
  const caseS cases[] = {
      {"only hidden parts", "search.catalog", "cat/Teile/Versteckt", {}, 0},
      {"no geometric search", "duplicates.catalog", "cat/Normteile", {}, 0},
      {"an unknown template", "search.catalog", "cat/Teile/Bleche", {.unknownTemplate = "Unbekannt"}, 0},
      {"max results 0", "search.catalog", "cat/Teile/Bleche", {.maxResults = 0}, 4},
      {"a part whose results are all itself", "search.catalog", "cat/Teile/Bleche/D", {}, 1},
      {"no index node", "search.catalog", nullptr, {}, 0},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    useCatalog(dataFolder + c.catalog);
    quilcoreEngineControl()->clearJournal();
    generate(c.folder ? nodeOf(c.folder) : PRefPtr<IndexTreeNodeC>(), acceptWith(c.options));
    const QStringList shown = shownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].endsWith("text=" + noResults)) << shown[0].toStdString();
    EXPECT_EQ(searches().size(), c.searched);
    EXPECT_TRUE(storedReports().isEmpty());
    EXPECT_TRUE(openViewers().isEmpty());
  }
}

TEST_F(duplicateReportTest, ACancelStoresNothingAndSaysNothing) {
  {
    // Cancelled in the progress after the second searched source.
    cancellingObserverC cancelling(2);
    generate(nodeOf("cat/Teile/Bleche"), acceptWith({}));
    EXPECT_EQ(cancelling.checks, 2);
    EXPECT_EQ(searches().size(), 2);
  }
  {
    // The dialog cancelled: no search.
    ModalDriver driver;
    driver.answer([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    DuplicateSearchC generator;
    generator.generate(nodeOf("cat/Teile/Bleche"), -1, 0, indexSettings(), nullptr, nullptr, nullptr);
    EXPECT_EQ(driver.pending(), 0);
    EXPECT_EQ(searches(), QStringList());
  }
  EXPECT_EQ(shownMessages(), QStringList());
  EXPECT_TRUE(storedReports().isEmpty());
  EXPECT_TRUE(openViewers().isEmpty());
}

TEST_F(duplicateReportTest, CreateReportAnswersThePathAndTheProgressShowsItsTwoPhases) {
  PProgress::setJournal(true);
  DuplicateSearchC generator;
  PString path;
  generator.createReport(nodeOf("cat/Teile/Bleche"), nullptr, "Bleche", "Form", 90, 10, false, false,
                         QList<ReportVariableC>{}, path);
  const QStringList progress = PProgress::takeJournal();
  PProgress::setJournal(false);
  // The run's scope in its search phase and its report phase, the search's scope of five sources
  // (E's step is not taken: it has no sample) inside the first.
  const QStringList phases{"open level=1 from=0 to=5 step=1 cancel=1", "range level=1 from=0 to=2",
                           "open level=2 from=0 to=5 step=1 cancel=1", "range level=2 from=0 to=1"};
  EXPECT_EQ(progress.mid(0, 4), phases);
  EXPECT_EQ(progress.count("range level=1 from=2 to=4"), 1);
  const int searchEnd = int(progress.indexOf("close level=2"));
  ASSERT_GT(searchEnd, 0);
  EXPECT_EQ(progress.mid(0, searchEnd).filter(QRegularExpression("^step level=2 ")).size(), 4);
  ASSERT_EQ(storedReports().size(), 1);
  EXPECT_TRUE(path.toQString().endsWith("/index.html")) << path.toQString().toStdString();
  EXPECT_TRUE(QFile::exists(path.toQString()));
  EXPECT_TRUE(openViewers().isEmpty());
}

// Its names, group and flag are the manager's table's (the manager's tests).
TEST_F(duplicateReportTest, TheReportTypeGivesItsSummaryGenerator) {
  DuplicateSearchC own;
  ReportDataC data;
  std::unique_ptr<SummaryGeneratorI> summary(own.createSummaryGenerator(&data));
  EXPECT_NE(dynamic_cast<DuplicateReportSummaryGeneratorC*>(summary.get()), nullptr);
}

}  // namespace
