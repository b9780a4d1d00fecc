// The kanban report run over the kanban catalog and its ERP link into a temporary store: generate
// with its options dialog, the stored report, its Report.xml, its pages (one classification group
// per content page) and its viewer; the runs that end in a message, in a cancel or with the dialog
// cancelled; the ERP-linked projects walked; the report type in the manager's table.
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QWebFrame>
#include <string>

#include "geomcore/IndexTreeC.h"
#include "kanbanTestSupport.h"
#include "manager/ReportManagerC.h"
#include "optionsDialogTestSupport.h"
#include "purchasing/KanbanSearchC.h"
#include "reportPagesTestSupport.h"
#include "reportRunTestSupport.h"
#include "searchTestSupport.h"

namespace {

using kanbanTests::dataFolder;
using kanbanTests::kanbanLogC;
using kanbanTests::kanbanTest;
using reportPages::loadedPageC;
using reportPages::shownMessages;
using reportRuns::cancellingObserverC;
using reportRuns::closeViewers;
using reportRuns::expectOneViewerOn;
using reportRuns::openViewers;
using reportRuns::storedProperties;
using searchTests::nodeOf;

const QString notConnected = "Für die Kanban Suche müssen Sie mit dem ERP System verbunden sein!";
const QString unreadable = "Die Daten des Lieferanten konnten nicht gelesen werden!";
const QStringList allCatalogs{"Normteile", "Hydraulik", "Ohne"};

// The dialog's options set and OK clicked: the report's name, the supplier file and the catalogs
// (top entries of the tree by name).
ModalDriver::answerF acceptWith(const QString& name, const QString& supplierFile,
                                const QStringList& catalogs) {
  return [=](QWidget* dialog) {
    child<QLineEdit>(dialog, "txtReportName")->setText(name);
    auto* suppliers = child<QComboBox>(dialog, "cbSupplier");
    suppliers->setCurrentIndex(suppliers->findData(supplierFile));
    chooseCatalogs(dialog, catalogs, "tvCatalogs");
    clickOk(dialog);
  };
}

// The content rows of a page: "lineid/linesubid pdm supplier-id @classification".
QStringList rowsOf(loadedPageC& page) {
  QStringList rows;
  for (const QWebElement& row : page.frame()->findAllElements("tr.match"))
    rows << row.attribute("data-lineid") + "/" + row.attribute("data-linesubid") + " " +
                row.findFirst("td.pdm_number").toPlainText() + " " +
                row.findFirst("td.supplier_id").toPlainText() + " @" + row.attribute("data-classification");
  return rows;
}

class kanbanReportTest : public kanbanTest {
 protected:
  void SetUp() override {
    kanbanTest::SetUp();
    // The page writer asks this program's own report type for the summary and the tags (the one of
    // reportkit.so is a type of another module).
    setReportGeneratorSource([](const PString& reportClass) -> PRefPtr<ReportGeneratorI> {
      if (reportClass.toQString() != "Kanban") return PRefPtr<ReportGeneratorI>();
      return PRefPtr<ReportGeneratorI>(new KanbanSearchC());
    });
    quilcoreEngineControl()->clearJournal();
  }
  void TearDown() override {
    setReportGeneratorSource(nullptr);
    closeViewers();
    kanbanTest::TearDown();
  }
  // The run through the generator with the dialog answered (no answer: no dialog may open).
  void generate(const PRefPtr<IndexTreeNodeC>& node, ModalDriver::answerF answer) {
    ModalDriver driver;
    const bool dialog = bool(answer);
    if (dialog) driver.answer(std::move(answer));
    KanbanSearchC generator;
    generator.generate(node, -1, 0, PRefPtr<GeomIndexSettingsC>(), nullptr, nullptr, nullptr);
    EXPECT_EQ(driver.answered(), dialog ? QStringList{"Kanban Report erstellen"} : QStringList());
    EXPECT_EQ(driver.pending(), 0);
  }
  static QList<ReportDescriptor> storedReports() { return ReportManagerC().getReports("Kanban"); }
  static QString folderOf(const ReportDescriptor& report) {
    return ReportManagerC().getGlobalPath("Kanban", report.path).toQString();
  }
  // A catalog fixture of the text in the test's user folder, as the process's index.
  void useCatalogText(const QByteArray& text) {
    const QString path = user_.filePath("erp.catalog");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    useCatalog(path.toStdString());
  }
};

TEST_F(kanbanReportTest, GroupsTheSuppliersLinesPerClassificationOnePerPage) {
  generate(nodeOf("cat/Normteile"), acceptWith("Lager Nord", "acme.cfg", allCatalogs));
  EXPECT_EQ(shownMessages(), QStringList());
  const QList<ReportDescriptor> stored = storedReports();
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored[0].name.toQString(), "Lager Nord");
  EXPECT_EQ(stored[0].indexPath.toQString(), "NORM/");
  const QString folder = folderOf(stored[0]);
  // M6 has three lines with a PDM number (one of them not in the part list), M8, Pumpe two each,
  // X one; M16 has no table; the hidden M10, M12 without ERP state and M20 in a folder without
  // one are not walked.
  const QMap<QString, QString> expected{{"name", "Lager Nord"},        {"ReportClass", "Kanban"},
                                        {"SearchedParts", "8"},        {"PartsWithMatches", "7"},
                                        {"Company", "Acme Normteile"}, {"CompanyLogo", "acme.png"}};
  EXPECT_EQ(storedProperties(folder), expected);
  EXPECT_EQ(QProcess::execute("xmllint", {"--noout", QDir(folder).filePath("Report.xml")}), 0);

  // One classification group per content page, its lines in table order; the varset chooses
  // among M8's rows (line 12's matching row stands first in the file, line 7's later row wins).
  const QList<QStringList> pages{{"1/0 PDM-610 A-610 @NORM", "2/0 PDM-620 A-620 @NORM",
                                  "7/0 PDM-816 A-816-NEW @NORM", "12/1 PDM-825 A-825-RIGHT @NORM"},
                                 {"1/0 H-PDM-1 H-1 @HYD", "2/0 H-PDM-2 H-2 @HYD"},
                                 {"1/0 X-PDM-1 X-1 @NONE"}};
  for (int p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE(p);
    loadedPageC page(QDir(folder).filePath(QString("html/%1_sorted.html").arg(p)));
    EXPECT_EQ(rowsOf(page), pages[p]);
    EXPECT_EQ(page.count("div.line"), 1);
    EXPECT_EQ(page.texts("#company_name"), QStringList{"Acme Normteile"});
    EXPECT_EQ(page.attributes("#company_logo", "src"), QStringList{"../pics/acme.png"});
  }
  EXPECT_FALSE(QFile::exists(QDir(folder).filePath("html/3_sorted.html")));
  EXPECT_TRUE(QFile::exists(QDir(folder).filePath("pics/acme.png")));

  // The summary: the catalogs with their lines ("Ohne" is no class tree of its classification).
  loadedPageC summary(QDir(folder).filePath("html/summary.html"));
  EXPECT_EQ(summary.frame()->evaluateJavaScript("JSON.stringify(kanbanChart)").toString(),
            "[{\"label\":\"Normteile\",\"data\":4},{\"label\":\"Hydraulik\",\"data\":2}]");
  EXPECT_EQ(summary.texts("#summary_company"), QStringList{"Acme Normteile"});

  expectOneViewerOn(folder);
}

TEST_F(kanbanReportTest, RunsWithoutSearchShowTheirMessageAndStoreNothing) {
  struct caseS {
    const char* name;
    QByteArray catalog;    // empty: the kanban catalog
    const char* supplier;  // null: no dialog opens
    QString message;
    const char* log;
  };
  const caseS cases[] = {
      {"no ERP link", "CATROOT( NAME(\"cat\") )", nullptr, notConnected, nullptr},
      {"not logged in",
       "CATROOT( NAME(\"cat\") ERPLINK( LOGINVALID(0) FIELD( NAME(\"ERP_PDM_NUMBER\") VAR(\"PDMNR\") ) ) )",
       nullptr, notConnected, nullptr},
      {"no PDM number field", "CATROOT( NAME(\"cat\") ERPLINK( FIELD( NAME(\"PRICE\") ) ) )", nullptr,
       notConnected, nullptr},
      {"a lower-case IdColumn", "", "broken.cfg", unreadable, "the header has no column \"Acme_Id\""},
      {"a part list that is missing", "", "missing.cfg", unreadable, "no such file"},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.catalog.isEmpty())
      useCatalog((dataFolder + "kanban.catalog").toStdString());
    else
      useCatalogText(c.catalog);
    QFile missing(QDir(suppliersFolder()).filePath("missing.cfg"));
    ASSERT_TRUE(missing.open(QIODevice::WriteOnly));
    missing.write("[Supplier]\nName=Fort\nPartlist=gone.csv\nIdColumn=ACME_ID\n");
    missing.close();
    quilcoreEngineControl()->clearJournal();
    kanbanLogC log;
    generate(nodeOf("cat"), c.supplier ? acceptWith("K", c.supplier, allCatalogs) : ModalDriver::answerF());
    const QStringList shown = shownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].endsWith("text=" + c.message)) << shown[0].toStdString();
    const QStringList logged = log.taken();
    EXPECT_EQ(logged.size(), c.log ? 1 : 0);
    if (c.log && !logged.isEmpty()) {
      EXPECT_TRUE(logged[0].contains(c.log)) << logged[0].toStdString();
    }
    EXPECT_TRUE(storedReports().isEmpty());
    EXPECT_TRUE(openViewers().isEmpty());
  }
}

TEST_F(kanbanReportTest, ACancelStoresNothingAndSaysNothing) {
  {
    // The dialog cancelled.
    generate(nodeOf("cat"), [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
  }
  {
    // Cancelled in the progress before the second project.
    cancellingObserverC cancelling(2);
    generate(nodeOf("cat"), acceptWith("K", "acme.cfg", allCatalogs));
    EXPECT_EQ(cancelling.checks, 2);
  }
  EXPECT_EQ(shownMessages(), QStringList());
  EXPECT_TRUE(storedReports().isEmpty());
  EXPECT_TRUE(openViewers().isEmpty());
}

TEST_F(kanbanReportTest, ReportsWithoutLinesAreStillShown) {
  struct caseS {
    const char* name;
    const char* supplier;
    QStringList catalogs;
    const char* searched;
  };
  const caseS cases[] = {
      {"no catalog chosen", "acme.cfg", {}, "0"},
      {"a part list of its header and one further line", "header.cfg", allCatalogs, "8"},
  };
  QFile list(QDir(suppliersFolder()).filePath("header.csv"));
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  list.write(
      "<%LINKTABLE%>.PRJ_PATH;<%LINKTABLE%>.VARSET;<%LINKTABLE%>.LINE_ID;<%LINKTABLE%>.LINE_SUBID;"
      "<%LINKTABLE%>.VERSION;<%LINKTABLE%>.ERP_PDM_NUMBER;ID\nProjekt\n");
  list.close();
  QFile supplier(QDir(suppliersFolder()).filePath("header.cfg"));
  ASSERT_TRUE(supplier.open(QIODevice::WriteOnly));
  supplier.write("[Supplier]\nName=Leer\nPartlist=header.csv\nIdColumn=ID\n");
  supplier.close();
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    generate(PRefPtr<IndexTreeNodeC>(), acceptWith("Leer", c.supplier, c.catalogs));
    EXPECT_EQ(shownMessages(), QStringList());
    const QList<ReportDescriptor> stored = storedReports();
    ASSERT_EQ(stored.size(), 1);
    const QMap<QString, QString> properties = storedProperties(folderOf(stored[0]));
    EXPECT_EQ(properties.value("SearchedParts"), c.searched);
    EXPECT_EQ(properties.value("PartsWithMatches"), "0");
    EXPECT_EQ(stored[0].indexPath.toQString(), "");
    loadedPageC summary(QDir(folderOf(stored[0])).filePath("html/summary.html"));
    EXPECT_EQ(summary.frame()->evaluateJavaScript("kanbanChart.length").toInt(), 0);
    EXPECT_EQ(openViewers().size(), 1);
    closeViewers();
    ASSERT_TRUE(ReportManagerC().deleteReport("Kanban", stored[0].path));
    quilcoreEngineControl()->clearJournal();
  }
}

TEST_F(kanbanReportTest, TheProgressShowsTheSearchOverTheProjectsAndThenTheReport) {
  PProgress::setJournal(true);
  generate(nodeOf("cat"), acceptWith("K", "acme.cfg", allCatalogs));
  const QStringList progress = PProgress::takeJournal();
  PProgress::setJournal(false);
  // M6, M8, M16 (without table), Pumpe and X.
  const QStringList phases{"open level=1 from=0 to=4 step=1 cancel=1", "range level=1 from=0 to=2",
                           "open level=2 from=0 to=5 step=1 cancel=1"};
  EXPECT_EQ(progress.mid(0, 3), phases);
  const int searchEnd = int(progress.indexOf("close level=2"));
  ASSERT_GT(searchEnd, 0);
  EXPECT_EQ(progress.mid(0, searchEnd).filter(QRegularExpression("^step level=2 ")).size(), 5);
  EXPECT_EQ(progress.mid(searchEnd).count("range level=1 from=2 to=4"), 1);
  EXPECT_EQ(storedReports().size(), 1);
}

TEST_F(kanbanReportTest, CollectsTheVisibleErpLinkedProjects) {
  const struct {
    const char* name;
    const char* node;  // null: none
    QStringList projects;
  } cases[] = {
      {"a catalog",
       "cat/Normteile",
       {"cat/Normteile/Schrauben/M6", "cat/Normteile/Schrauben/M8", "cat/Normteile/Schrauben/M16"}},
      {"a project", "cat/Hydraulik/Pumpe", {"cat/Hydraulik/Pumpe"}},
      {"a folder without ERP state", "cat/Normteile/Alt", {}},
      {"a project in it", "cat/Normteile/Alt/M20", {"cat/Normteile/Alt/M20"}},
      {"a hidden project", "cat/Normteile/Schrauben/M10", {}},
      {"a project without ERP state", "cat/Normteile/Schrauben/M12", {}},
      {"the root without ERP state", "cat", {}},
      {"no node", nullptr, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QList<PRefPtr<IndexTreeNodeC>> projects;
    collectErpProjects(c.node ? nodeOf(c.node) : PRefPtr<IndexTreeNodeC>(), projects);
    QStringList paths;
    for (const PRefPtr<IndexTreeNodeC>& project : projects) paths << project->getBaseTreePath();
    EXPECT_EQ(paths, c.projects);
  }
  // A project reached twice is listed twice.
  QList<PRefPtr<IndexTreeNodeC>> twice;
  collectErpProjects(nodeOf("cat/Hydraulik"), twice);
  collectErpProjects(nodeOf("cat/Hydraulik/Pumpe"), twice);
  EXPECT_EQ(twice.size(), 2);
}

}  // namespace
