// The make-or-buy report through its generator over a small catalog with a supplier catalog and a
// temporary store: the options dialog on the host's selection (the current line's text from the
// part table), the stored report with its summary page read in the web engine and its viewer; the
// runs that end without report; the summary generator over result lines made here; a report type
// derived from it, whose class and texts reach the dialog, the store and the viewer; the report
// type in the manager's table and its translated texts.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <memory>
#include <vector>

#include "manager/ReportDataC.h"
#include "manager/ReportManagerC.h"
#include "optionsDialogTestSupport.h"
#include "quilcore/PTranslateManager.h"
#include "reportPagesTestSupport.h"
#include "reportRunTestSupport.h"
#include "search/MakeOrBuySearchC.h"
#include "search/ReportGeneratorC.h"
#include "search/dlgSearchOptionsC.h"
#include "searchTestSupport.h"
#include "viewer/dlgSearchResultsC.h"

namespace {

using reportPages::itemP;
using reportPages::loadedPageC;
using reportPages::shownMessages;
using reportRuns::closeViewers;
using reportRuns::expectOneViewerOn;
using reportRuns::openViewers;
using reportRuns::reportFolders;
using reportRuns::storedSetting;
using reportRuns::storeSettings;
using searchTests::describe;
using searchTests::indexSettings;
using searchTests::nodeOf;

const std::string catalog = std::string(QUIL_SOURCE_DIR) + "/reports/tests/data/makeorbuy/makeorbuy.catalog";
const QString noResults = "PMessage mode=0x0 answer=1 text=Ihre Suche hat keine Ergebnisse geliefert!";

// The options dialogs that exist now, shown or not.
int optionsDialogs() {
  const QWidgetList widgets = QApplication::allWidgets();
  return int(std::count_if(widgets.begin(), widgets.end(),
                           [](QWidget* w) { return dynamic_cast<dlgSearchOptionsC*>(w) != nullptr; }));
}

// What the dialog showed of the host's selection.
struct shownS {
  QString title, treePath, dataPath, reportName, lineToolTip;
  bool currentLine = false, selectedDir = false;
};

// What the test report type's dialogs and collectors did.
struct journalS {
  int liveDialogs = 0;
  int dialogs = 0;
  int collectors = 0;
  QStringList samples;  // the samples the collectors were asked about, each once, in order
};

// The dialog with the data path the generator gave it at hand, counted while it lives.
class journalDialogC : public dlgSearchOptionsC {
 public:
  journalDialogC(const QString& reportClass, journalS& journal)
      : dlgSearchOptionsC(reportClass), journal_(journal) {
    ++journal_.liveDialogs;
    ++journal_.dialogs;
  }
  ~journalDialogC() override { --journal_.liveDialogs; }
  QString dataPath() const { return dataPath_.toQString(); }

 private:
  journalS& journal_;
};

// A collector that notes each sample it is asked to accept a result for.
class journalCollectorC : public ReportGeneratorC {
 public:
  journalCollectorC(const PRefPtr<IndexTreeNodeC>& node, const PStringList& locations,
                    const QMap<QString, QVariant>& settings, const PString& reportClass, journalS& journal)
      : ReportGeneratorC(node, locations, settings, reportClass), journal_(journal) {
    ++journal_.collectors;
  }
  bool acceptResult(const itemP& result, const itemP& sample) override {
    const QString text = describe(sample);
    if (!journal_.samples.contains(text)) journal_.samples << text;
    return ReportGeneratorC::acceptResult(result, sample);
  }

 private:
  journalS& journal_;
};

// A report type of the family: its own dialog and collector, and, when given, its own class and
// texts.
class journalReportC : public MakeOrBuySearchC {
 public:
  struct textsS {
    const char* classId;
    const char* title;
    const char* reportName;
  };
  explicit journalReportC(journalS& journal, textsS texts = {nullptr, nullptr, nullptr})
      : journal_(journal), texts_(texts) {}
  PString getClassId() const override {
    return texts_.classId ? PString(texts_.classId) : MakeOrBuySearchC::getClassId();
  }
  PString getOptionsTitle() const override {
    return texts_.title ? PString(texts_.title) : MakeOrBuySearchC::getOptionsTitle();
  }
  PString getDefaultReportName() const override {
    return texts_.reportName ? PString(texts_.reportName) : MakeOrBuySearchC::getDefaultReportName();
  }
  dlgSearchOptionsC* createOptionsDialog() override {
    return new journalDialogC(getClassId().toQString(), journal_);
  }
  ReportGeneratorC* createReportGenerator(const PRefPtr<IndexTreeNodeC>& node, const PStringList& locations,
                                          QMap<QString, QVariant>* settings) override {
    return new journalCollectorC(node, locations, *settings, getClassId(), journal_);
  }

 private:
  journalS& journal_;
  textsS texts_;
};

// How the answer treats the current-line choice.
enum class lineChoiceE { keep, choose, chooseThenSwitchOff };

// The dialog's answer: notes what it shows, chooses the supplier catalog, sets the threshold and
// the line choice, and clicks OK.
ModalDriver::answerF acceptWith(shownS& shown, int threshold = 90, lineChoiceE line = lineChoiceE::keep) {
  return [&shown, threshold, line](QWidget* modal) {
    shown.title = modal->windowTitle();
    shown.treePath = child<QLineEdit>(modal, "txtDirectoryName")->text();
    shown.reportName = child<QLineEdit>(modal, "txtReportName")->text();
    auto* currentLine = child<QRadioButton>(modal, "rbCurrentLine");
    shown.currentLine = currentLine->isEnabled();
    shown.lineToolTip = currentLine->toolTip();
    shown.selectedDir = child<QRadioButton>(modal, "rbSelectedDir")->isEnabled();
    if (auto* journaled = dynamic_cast<journalDialogC*>(modal)) shown.dataPath = journaled->dataPath();
    chooseCatalogs(modal, {"Lieferant"});
    ASSERT_EQ(static_cast<dlgSearchOptionsC*>(modal)->getSelectedFolders().size(), 1);
    child<QSpinBox>(modal, "sbThreshold")->setValue(threshold);
    if (line != lineChoiceE::keep) currentLine->click();
    if (line == lineChoiceE::chooseThenSwitchOff) child<QRadioButton>(modal, "rbSelectedDir")->click();
    clickOk(modal);
  };
}

ModalDriver::answerF reject() {
  return [](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); };
}

class makeOrBuyReportTest : public reportHostTest {
 protected:
  void SetUp() override {
    reportHostTest::SetUp();
    useCatalog(catalog);
    // The page writer and the viewer ask this program's own report type (the one of reportkit.so
    // is a type of another module); the classes asked are noted.
    setReportGeneratorSource([this](const PString& reportClass) -> PRefPtr<ReportGeneratorI> {
      askedClasses_ << reportClass.toQString();
      return PRefPtr<ReportGeneratorI>(new MakeOrBuySearchC());
    });
    geomcoreSetSearchJournal(true);
    (void)geomcoreTakeSearchJournal();
    quilcoreEngineControl()->clearJournal();
  }
  void TearDown() override {
    closeViewers();
    geomcoreSetSearchJournal(false);
    (void)geomcoreTakeSearchJournal();
    setReportGeneratorSource(nullptr);
    useCatalog(reportSampleCatalog());
    reportHostTest::TearDown();
  }
  // generate with the dialog answered; the dialog came, and no dialog is left.
  static void generate(ReportGeneratorI& reportType, const char* node, int lineId,
                       ModalDriver::answerF answer) {
    ModalDriver driver;
    driver.answer(std::move(answer));
    reportType.generate(node ? nodeOf(node) : PRefPtr<IndexTreeNodeC>(), lineId, 0, indexSettings(), nullptr,
                        nullptr, nullptr);
    EXPECT_EQ(driver.answered().size(), 1);
    EXPECT_EQ(driver.pending(), 0);
    EXPECT_EQ(optionsDialogs(), 0);
  }

  QStringList askedClasses_;
};

TEST_F(makeOrBuyReportTest, GenerateStoresTheReportWithItsSummaryAndOpensItsViewer) {
  shownS shown;
  MakeOrBuySearchC reportType;
  generate(reportType, "cat/Eigen/Teile", -1, acceptWith(shown));
  EXPECT_EQ(shown.title, "Make or Buy Report erstellen");
  EXPECT_EQ(shown.treePath, "cat/Eigen/Teile");
  EXPECT_EQ(shown.reportName, "Make or Buy Report");
  EXPECT_FALSE(shown.currentLine);
  EXPECT_EQ(shownMessages(), QStringList());

  const QStringList folders = reportFolders(user_.path(), "MakeOrBuy");
  ASSERT_EQ(folders, QStringList{"1_Make or Buy Report"});
  ASSERT_EQ(ReportManagerC().getReports("MakeOrBuy").size(), 1);
  const QDir folder(user_.filePath("Reports/MakeOrBuy/" + folders[0]));
  ReportDataC stored(PString(folder.filePath("Report.xml")));
  stored.readReportXml();
  EXPECT_EQ(stored.getProperty("ReportClass"), QVariant("MakeOrBuy"));
  EXPECT_EQ(stored.getProperty("name"), QVariant("Make or Buy Report"));
  EXPECT_EQ(stored.getProperty("SearchLocation"), QVariant(QStringList{"cat/Lieferant"}));

  // Welle, Flansch and Unikat searched (Ohne has no sample); Unikat found nothing.
  loadedPageC summary(folder.filePath("html/summary.html"));
  QStringList matched = summary.texts("#summary_matched li");
  matched.sort();
  EXPECT_EQ(matched, QStringList({"Flansch", "Welle"}));
  EXPECT_EQ(summary.texts("#summary_searched"), QStringList{"3"});
  EXPECT_EQ(summary.texts("#summary_found"), QStringList{"2"});

  expectOneViewerOn(folder.path());
  EXPECT_EQ(askedClasses_.value(askedClasses_.size() - 1), "MakeOrBuy");
}

TEST_F(makeOrBuyReportTest, TheHostsSelectionReachesTheDialogAndTheRun) {
  const QString data = QString(QUIL_SOURCE_DIR) + "/reports/tests/data/makeorbuy/";
  const struct {
    const char* name;
    const char* node;  // null: none
    int lineId;
    lineChoiceE choice;
    QString dataPath;  // below the fixture's folder
    QString lineText;  // the current-line choice's tool tip; empty: the choice disabled
    QStringList samples;
  } cases[] = {
      {"a folder and no line",
       "cat/Eigen/Teile",
       -1,
       lineChoiceE::keep,
       "",
       "",
       {"cat/Eigen/Teile/Welle", "cat/Eigen/Teile/Flansch", "cat/Eigen/Teile/Unikat"}},
      {"a project with a table and no line",
       "cat/Eigen/Tabellen/Schraube",
       -1,
       lineChoiceE::keep,
       "parts/Schraube.stl",
       "",
       {"cat/Eigen/Tabellen/Schraube"}},
      // The first line of the id, whatever its sub-id.
      {"a line chosen",
       "cat/Eigen/Tabellen/Schraube",
       2,
       lineChoiceE::choose,
       "parts/Schraube.stl",
       "Schraube M8 x 30",
       {"cat/Eigen/Tabellen/Schraube line 2"}},
      {"a line switched off",
       "cat/Eigen/Tabellen/Schraube",
       2,
       lineChoiceE::chooseThenSwitchOff,
       "parts/Schraube.stl",
       "Schraube M8 x 30",
       {"cat/Eigen/Tabellen/Schraube"}},
      {"a line id the table lacks",
       "cat/Eigen/Tabellen/Schraube",
       7,
       lineChoiceE::keep,
       "parts/Schraube.stl",
       "",
       {"cat/Eigen/Tabellen/Schraube"}},
      {"a table the reader refuses",
       "cat/Eigen/Tabellen/Kaputt",
       1,
       lineChoiceE::keep,
       "parts/Kaputt.stl",
       "",
       {"cat/Eigen/Tabellen/Kaputt"}},
      {"a project without table",
       "cat/Eigen/Tabellen/Blank",
       1,
       lineChoiceE::keep,
       "parts/Blank.stl",
       "",
       {"cat/Eigen/Tabellen/Blank"}},
      // Nothing to search: the run's message.
      {"no node", nullptr, 1, lineChoiceE::keep, "", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    quilcoreEngineControl()->clearJournal();
    journalS journal;
    journalReportC reportType(journal);
    shownS shown;
    // Threshold 0: every supplier part is a result, so each sample searched is asked about.
    generate(reportType, c.node, c.lineId, acceptWith(shown, 0, c.choice));
    EXPECT_EQ(shown.treePath, c.node ? c.node : "");
    EXPECT_EQ(shown.dataPath, c.dataPath.isEmpty() ? "" : data + c.dataPath);
    EXPECT_EQ(shown.lineToolTip, c.lineText);
    EXPECT_EQ(shown.currentLine, !c.lineText.isEmpty());
    EXPECT_EQ(shown.selectedDir, c.node != nullptr);
    EXPECT_EQ(journal.samples, c.samples);
    EXPECT_EQ(journal.dialogs, 1);
    EXPECT_EQ(journal.liveDialogs, 0);
    EXPECT_EQ(journal.collectors, 1);
    EXPECT_EQ(shownMessages(), c.samples.isEmpty() ? QStringList{noResults} : QStringList());
    EXPECT_EQ(openViewers().size(), c.samples.isEmpty() ? 0 : 1);
    closeViewers();
  }
}

TEST_F(makeOrBuyReportTest, ARunWithoutReportOpensNoViewer) {
  const struct {
    const char* name;
    bool accepted;
    const char* node;
    QStringList messages;
  } cases[] = {
      // No search, no message, no dialog left.
      {"the dialog rejected", false, "cat/Eigen/Teile", {}},
      // Unikat is searched and finds nothing at 90 percent.
      {"no match", true, "cat/Eigen/Teile/Unikat", {noResults}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    quilcoreEngineControl()->clearJournal();
    (void)geomcoreTakeSearchJournal();
    shownS shown;
    {
      MakeOrBuySearchC reportType;
      generate(reportType, c.node, -1, c.accepted ? acceptWith(shown) : reject());
    }
    journalS journal;
    {
      journalReportC reportType(journal);
      generate(reportType, c.node, -1, c.accepted ? acceptWith(shown) : reject());
    }
    EXPECT_EQ(journal.dialogs, 1);
    EXPECT_EQ(journal.liveDialogs, 0);
    EXPECT_EQ(journal.collectors, c.accepted ? 1 : 0);
    EXPECT_EQ(searchTests::searchJournal().isEmpty(), !c.accepted);
    EXPECT_EQ(shownMessages(), c.accepted ? QStringList({noResults, noResults}) : QStringList());
    EXPECT_EQ(reportFolders(user_.path(), "MakeOrBuy"), QStringList());
    EXPECT_TRUE(openViewers().isEmpty());
  }
}

TEST_F(makeOrBuyReportTest, ADerivedReportTypesClassNamesItsSettingsItsReportAndItsViewer) {
  // Stored settings of both classes: the dialog reads those of its own.
  for (const auto& [reportClass, maxResults] :
       {std::pair{"MakeOrBuy", "7"}, std::pair{"SupplierSearch", "3"}}) {
    ASSERT_NO_FATAL_FAILURE(storeSettings(user_.path(), reportClass, {{"MaxResults", maxResults}}));
  }
  journalS journal;
  journalReportC reportType(journal, {"SupplierSearch", "Lieferanten suchen", "Lieferanten"});
  shownS shown;
  int maxResults = 0;
  generate(reportType, "cat/Eigen/Teile", -1, [&](QWidget* modal) {
    maxResults = child<QSpinBox>(modal, "sbMaxResults")->value();
    acceptWith(shown, 80)(modal);
  });
  EXPECT_EQ(maxResults, 3);
  EXPECT_EQ(shown.title, "Lieferanten suchen");
  EXPECT_EQ(shown.reportName, "Lieferanten");
  // OK stored the settings in the class's configuration only.
  EXPECT_EQ(storedSetting(user_.path(), "SupplierSearch", "Threshold"), "80");
  EXPECT_EQ(storedSetting(user_.path(), "MakeOrBuy", "Threshold"), "(none)");
  EXPECT_EQ(storedSetting(user_.path(), "MakeOrBuy", "MaxResults"), "7");

  EXPECT_EQ(reportFolders(user_.path(), "MakeOrBuy"), QStringList());
  ASSERT_EQ(reportFolders(user_.path(), "SupplierSearch"), QStringList{"1_Lieferanten"});
  const QDir folder(user_.filePath("Reports/SupplierSearch/1_Lieferanten"));
  ReportDataC stored(PString(folder.filePath("Report.xml")));
  stored.readReportXml();
  EXPECT_EQ(stored.getProperty("ReportClass"), QVariant("SupplierSearch"));
  expectOneViewerOn(folder.path());
  // The page writer's and the viewer's, which comes last.
  EXPECT_EQ(askedClasses_.value(askedClasses_.size() - 1), "SupplierSearch");
  EXPECT_FALSE(askedClasses_.contains("MakeOrBuy"));
}

TEST_F(makeOrBuyReportTest, TheReportTypeInTheManagersTableAndItsTexts) {
  ReportManagerC manager;
  const PRefPtr<ReportGeneratorI> listed = manager.getReportGenerator("MakeOrBuy");
  ASSERT_FALSE(listed.isNull());
  EXPECT_EQ(listed->getClassId().toQString(), "MakeOrBuy");
  EXPECT_TRUE(listed->getHostFlag());
  EXPECT_TRUE(manager.getReportGenerator("makeorbuy").isNull());
  QStringList ids;
  for (const PRefPtr<ReportGeneratorI>& generator : manager.getReportGenerators())
    ids << generator->getClassId().toQString();
  ASSERT_FALSE(ids.isEmpty());
  EXPECT_EQ(ids.first(), "MakeOrBuy");
  EXPECT_LT(ids.indexOf("MakeOrBuy"), ids.indexOf("Duplicates"));

  struct textsS {
    QString displayName, group, reportName, title, classId;
  };
  const auto textsOf = [](const MakeOrBuySearchC& reportType) {
    return textsS{reportType.getDisplayName().toQString(), reportType.getGroup().toQString(),
                  reportType.getDefaultReportName().toQString(), reportType.getOptionsTitle().toQString(),
                  reportType.getClassId().toQString()};
  };
  const textsS german = textsOf(MakeOrBuySearchC());
  // The library's English catalogue, as its start-up registers it; the German one after.
  ASSERT_EQ(setenv("TAVORIN_LANGUAGE", "en", 1), 0);
  PTranslateManager::instance().registerModule("reportkit");
  const textsS english = textsOf(MakeOrBuySearchC());
  const QString listedName = listed->getDisplayName().toQString();
  ASSERT_EQ(setenv("TAVORIN_LANGUAGE", "de", 1), 0);
  PTranslateManager::instance().registerModule("reportkit");
  unsetenv("TAVORIN_LANGUAGE");
  const struct {
    QString textsS::*text;
    const char *inGerman, *inEnglish;
  } expected[] = {{&textsS::displayName, "Make-or-Buy Report", "Make-or-Buy Report"},
                  {&textsS::group, "Vendrium", "Vendrium"},
                  {&textsS::reportName, "Make or Buy Report", "Make or Buy Report"},
                  {&textsS::title, "Make or Buy Report erstellen", "Create Make or Buy Report"},
                  {&textsS::classId, "MakeOrBuy", "MakeOrBuy"}};
  for (const auto& e : expected) {
    EXPECT_EQ(german.*e.text, e.inGerman);
    EXPECT_EQ(english.*e.text, e.inEnglish);
  }
  EXPECT_EQ(listedName, "Make-or-Buy Report");
}

// Result lines as the collector makes them: a source (the user's part) and matches.
class makeOrBuySummaryTest : public reportHostTest {};

TEST_F(makeOrBuySummaryTest, TheSummaryListsTheFirstSourceOfEachLineWithMatches) {
  using reportPages::namedItem;
  using reportPages::sourcesLine;
  const auto match = [] { return namedItem("Treffer"); };
  // A line with matches and no source; one with two sources; an item that is no sources line.
  const auto withoutSource = [&] {
    const PRefPtr<IndexTreeDisplayItemCustomSourcesC> line(new IndexTreeDisplayItemCustomSourcesC());
    line->addChild(match());
    return itemP(line.operator->());
  };
  const auto twoSources = [&] {
    const PRefPtr<IndexTreeDisplayItemCustomSourcesC> line = sourcesLine("Erste", {match()});
    line->addSource(namedItem("Zweite"));
    return itemP(line.operator->());
  };
  const auto plainItem = [&] {
    const PRefPtr<IndexTreeDisplayItemCustomC> item(new IndexTreeDisplayItemCustomC());
    item->setValue(displayIndex(2), QVariant("Kein Quellen-Eintrag"));
    item->addChild(match());
    return itemP(item.operator->());
  };
  const auto line = [&](const char* name, bool matches = true) {
    return itemP(
        sourcesLine(name, matches ? std::vector<itemP>{match()} : std::vector<itemP>{}).operator->());
  };
  const struct {
    const char* name;
    std::vector<itemP> lines;
    int window;  // > 0: the root's page window holds that many lines
    QStringList listed;
  } cases[] = {
      {"one line without source, one without matches",
       {line("A"), withoutSource(), line("B", false), line("C")},
       0,
       {"A", "C"}},
      {"every line with matches", {line("A"), line("B"), line("C")}, 0, {"A", "B", "C"}},
      {"the first of two sources", {twoSources()}, 0, {"Erste"}},
      {"an item that is no sources line", {plainItem(), line("A")}, 0, {"A"}},
      {"whatever the page window", {line("A"), line("B"), line("C")}, 1, {"A", "B", "C"}},
      {"a root without lines", {}, 0, {}},
  };
  MakeOrBuySearchC reportType;
  const std::unique_ptr<SummaryGeneratorI> summary(reportType.createSummaryGenerator(nullptr));
  ASSERT_NE(dynamic_cast<MakeOrBuySummaryGeneratorC*>(summary.get()), nullptr);
  EXPECT_EQ(summary->getStepCount(), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PRefPtr<IndexTreeDisplayItemChildrenRangeC> root(
        new IndexTreeDisplayItemChildrenRangeC(0, 0, true));
    for (const itemP& l : c.lines) root->addChild(l);
    if (c.window > 0) root->setRange(0, c.window);
    // The sources' parents before: the summary leaves them as they are.
    std::vector<std::pair<itemP, IndexTreeDisplayItemI*>> sources;
    for (const itemP& l : c.lines)
      if (const auto* sourcesLine = dynamic_cast<const IndexTreeDisplayItemCustomSourcesC*>(l.data()))
        for (int s = 0; s < sourcesLine->getSources()->count(); ++s) {
          const itemP source = sourcesLine->getSources()->getItem(s);
          sources.emplace_back(source, source->getParent().data());
        }

    itemP item = summary->createSummaryItem(itemP(root.data()));
    ASSERT_FALSE(item.isNull());
    const PRefPtr<IndexTreeDisplayItemListC> children = item->getChildList(IndexTreeDisplayItemI::childsAll);
    QStringList listed;
    for (int i = 0; children && i < children->count(); ++i) {
      const itemP child = children->getItem(i);
      listed << child->getName().toQString();
      // The line's own source, not a copy.
      EXPECT_TRUE(
          std::any_of(sources.begin(), sources.end(), [&](const auto& s) { return s.first == child; }));
    }
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(summary->getStepCount(), c.listed.size());
    item = itemP();
    for (const auto& [source, parent] : sources) EXPECT_EQ(source->getParent().data(), parent);
  }
}

}  // namespace
