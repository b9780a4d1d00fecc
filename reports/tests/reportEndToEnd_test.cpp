// The report library end to end: the host program runs each report type as a child process on
// the build's installation tree (zentrova --report), over samples/catalog/small.catalog (the
// kanban report over a catalog of its own with an ERP link, its supplier in a setup folder of the
// test's own) with the answers of samples/reports, into a user folder of the test's own. The
// stored report is read back as the catalog would: its entry in "reports.cfg", its Report.xml
// (xmllint), its pages in the web engine. Then the exports through the viewer's export menu
// (unzip, pdfinfo and pdftotext read them back) and the runs that store nothing.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include "manager/ReportManagerC.h"
#include "manager/reportFolders.h"
#include "reportPagesTestSupport.h"
#include "reportRunTestSupport.h"

namespace {

using reportPages::loadedPageC;

const QString source = QUIL_SOURCE_DIR;
const QString installation = QUIL_INST_DIR;
const QString catalog = source + "/samples/catalog/small.catalog";

QString samplePath(const QString& name) { return source + "/samples/reports/" + name; }
QString dataPath(const QString& name) { return source + "/reports/tests/data/endtoend/" + name; }

struct runS {
  int status = -1;
  QString out, err;
  // The stored report's index page that the run printed; empty when it printed none.
  QString page;
};

// One element of a page: the texts of the elements a selector finds, or the values of an
// attribute of them.
struct probeS {
  const char* page;  // relative to the report's folder
  const char* selector;
  const char* attribute;  // null: the elements' texts
  QStringList expected;
  // Runs of this many found values compare in any order (the two groups of a pair share their
  // distance, so the report's order between them is the search's).
  int ties = 1;
};

// What a script of a page answers: the page's data that a script draws (a chart), as JSON.
struct scriptProbeS {
  const char* page;  // relative to the report's folder
  const char* expression;
  QString expected;
};

// The values with each run of ties of them in order, so that runs compare as sets.
QStringList runsSorted(QStringList values, int ties) {
  for (int at = 0; ties > 1 && at < values.size(); at += ties)
    std::sort(values.begin() + at, values.begin() + std::min<int>(at + ties, values.size()));
  return values;
}

// One report type run once with its answers: what its Report.xml holds (among other properties;
// a list property as its entries' texts joined) and what its pages show.
struct reportCaseS {
  const char* reportClass;
  const char* node;     // "" for none
  const char* answers;  // a file of samples/reports
  QMap<QString, QString> properties;
  std::vector<probeS> probes;
  // The parts the exported PDF files name; none: the report type's exports are not run.
  QStringList exportedParts;
  // What the pages' scripts hold (the kanban summary's chart data).
  std::vector<scriptProbeS> scripts = {};
  // The catalog, a file of samples/reports; null: samples/catalog/small.catalog.
  const char* catalog = nullptr;
  // A folder of samples/reports with kanban supplier files and their part lists: the run's setup
  // is then a copy of the installed templates with these as its suppliers. Null: the installation
  // tree is the setup.
  const char* suppliers = nullptr;
};

// The searches over samples/reports/own-parts: the three files as result lines, the nearest
// first, and their matches' similarities.
const probeS ownPartFiles{"html/0_sorted.html",
                          "div.line div.source span.name",
                          nullptr,
                          {"plate.psx", "bolt-long.psx", "part.psx"}};
const probeS ownPartPercents{
    "html/0_sorted.html", "div.line td.percent", nullptr, {"100", "99", "100", "97", "96", "94"}};

// Adding a report type's case is a row here and its answers file in samples/reports.
const reportCaseS reportCases[] = {
    // The three part files of samples/reports/own-parts (their samples derived from their trees)
    // against one catalog: each with its nearest catalog parts and their similarity, the nearest
    // file first; the summary counts and lists them.
    {"MakeOrBuy",
     "",
     "answers-makeorbuy.psx",
     {{"name", "Make-or-Buy der eigenen Teile"},
      {"ReportClass", "MakeOrBuy"},
      {"SearchTemplate", "Gestalt"},
      {"threshold", "90"},
      {"MaxResults", "10"},
      {"FileSystemSearch", "true"},
      {"SearchSource", "samples/reports/own-parts"},
      {"SearchLocation", "cat/Eigenteile"},
      {"SearchedParts", "3"},
      {"PartsWithMatches", "3"}},
     {ownPartFiles,
      {"html/0_sorted.html",
       "div.line",
       "data-children",
       {"OWN,Bleche/B-001,-1,0,OWN,Bleche/B-002,-1,0", "OWN,Wellen/W-003,-1,0,OWN,Wellen/W-002,-1,0",
        "OWN,Wellen/W-002,-1,0,OWN,Wellen/W-003,-1,0"}},
      ownPartPercents,
      {"html/header.html", "#report_name", nullptr, {"Make-or-Buy der eigenen Teile"}},
      {"html/summary.html", "#summary_searched", nullptr, {"3"}},
      {"html/summary.html", "#summary_found", nullptr, {"3"}},
      {"html/summary.html",
       "#summary_matched li.matched",
       nullptr,
       {"plate.psx", "bolt-long.psx", "part.psx"}}},
     {"plate.psx", "bolt-long.psx", "part.psx"}},
    // The same search as the supplier search: its summary counts the parts each catalog offers.
    {"SupplierSearch",
     "",
     "answers-suppliersearch.psx",
     {{"name", "Lieferanten der eigenen Teile"},
      {"ReportClass", "SupplierSearch"},
      {"SearchTemplate", "Gestalt"},
      {"SearchLocation", "cat/Eigenteile"},
      {"SearchedParts", "3"},
      {"PartsWithMatches", "3"}},
     {ownPartFiles,
      ownPartPercents,
      // One catalog, which offers parts for all three files.
      {"html/summary.html", "#suppliers tr.supplier td.catalog", nullptr, {"Eigenteile"}},
      {"html/summary.html", "#suppliers tr.supplier td.found", nullptr, {"3"}}},
     {}},
    // The same search as a cost mock-up in euros with the ERP prices of the sample catalog's own
    // parts: per file the lowest price of its matches and the price of its nearest match, and the
    // totals of both.
    {"CostMockup",
     "",
     "answers-costmockup.psx",
     {{"name", "Kosten der eigenen Teile"},
      {"ReportClass", "CostMockup"},
      {"Currency", "EUR"},
      {"IgnoreWithoutErp", "false"},
      {"SearchedParts", "3"},
      {"PartsWithMatches", "3"}},
     {ownPartFiles,
      {"html/summary.html",
       "#prices tr.price_row td.name",
       nullptr,
       {"plate.psx", "bolt-long.psx", "part.psx"}},
      {"html/summary.html", "#prices tr.price_row td.best", nullptr, {"3.8", "17.5", "17.5"}},
      {"html/summary.html", "#prices tr.price_row td.bestpart", nullptr, {"4.2", "21", "17.5"}},
      {"html/summary.html", "#total_price", nullptr, {"38.8"}},
      {"html/summary.html", "#total_bestpart", nullptr, {"42.7"}}},
     {}},
    // The supplier catalog with branches in the ticked country: its two branches in Germany.
    {"SupplierBranch",
     "",
     "answers-supplierbranch.psx",
     {{"name", "Standorte der Normteile"}, {"ReportClass", "SupplierBranch"}},
     {{"html/0_sorted.html", ".catalog_name", nullptr, {"Normteile"}},
      {"html/0_sorted.html", ".company", nullptr, {"Normteile Nord GmbH", "Normteile Süd GmbH"}},
      {"html/0_sorted.html", ".email", nullptr, {"nord@normteile.example", "sued@normteile.example"}}},
     {}},
    // The standard parts' near-duplicate pairs, nearest first, each part a group of its own with
    // its twin; the summary's histogram and clusters of the six.
    {"Duplicates",
     "cat/Normteile",
     "answers-duplicates.psx",
     {{"name", "Dubletten der Normteile"},
      {"ReportClass", "Duplicates"},
      {"SearchTemplate", "Gestalt"},
      {"threshold", "90"},
      {"MaxResults", "10"},
      {"SearchLines", "false"},
      {"SearchSourceLines", "false"},
      {"SearchSource", "cat/Normteile"},
      {"SearchedParts", "11"},
      {"PartsWithMatches", "6"}},
     {{"html/0_sorted.html",
       "div.line div.source span.name",
       nullptr,
       {"DIN934-M8", "DIN985-M8", "DIN125-A8", "DIN433-M8", "DIN912-M8", "DIN933-M8"},
       2},
      {"html/0_sorted.html",
       "div.line tr.match",
       "data-classid",
       {"Muttern/DIN934-M8", "Muttern/DIN985-M8", "Scheiben/DIN125-A8", "Scheiben/DIN433-M8", "DIN912/M8",
        "Schrauben/DIN933-M8"},
       2},
      // Each match with its similarity (99.5 % of the nuts written without decimals).
      {"html/0_sorted.html", "div.line td.percent", nullptr, {"100", "100", "99", "99", "98", "98"}},
      {"html/summary.html", "#summary_searched", nullptr, {"11"}},
      {"html/summary.html", "#summary_candidates", nullptr, {"6"}},
      {"html/summary.html", "#histogram", "data-xmin", {"90"}},
      {"html/summary.html",
       "#histogram",
       "data-points",
       {"[90, 6],[91, 6],[92, 6],[93, 6],[94, 6],[95, 6],[96, 6],[97, 6],[98, 6],[99, 4],[100, 2]"}},
      // The three pairs, each found from both sides, are three clusters of one duplicate.
      {"html/summary.html", "#clusters", "data-points", {"[1, 3]"}}},
     {"DIN934-M8", "DIN985-M8", "DIN125-A8", "DIN433-M8", "DIN912-M8", "DIN933-M8"}},
    // The sample supplier's lines of the kanban catalog's two catalogs, with its numbers: one
    // catalog a content page, the summary's chart data the lines per catalog. Of the seven lines
    // with a PDM number the supplier delivers four.
    {"Kanban",
     "",
     "answers-kanban.psx",
     {{"name", "Kanban Schmidt Industriebedarf"},
      {"ReportClass", "Kanban"},
      {"SearchedParts", "7"},
      {"PartsWithMatches", "4"},
      {"Company", "Schmidt Industriebedarf"}},
     {{"html/0_sorted.html", "tr.match", "data-lineid", {"1", "3", "1"}},
      {"html/0_sorted.html",
       "tr.match td.pdm_number",
       nullptr,
       {"100-933-0820", "100-933-0840", "100-934-0808"}},
      {"html/0_sorted.html", "tr.match td.supplier_id", nullptr, {"S-4711-20", "S-4711-40", "S-4720-08"}},
      {"html/1_sorted.html", "tr.match td.pdm_number", nullptr, {"200-410-0008"}},
      {"html/1_sorted.html", "tr.match td.supplier_id", nullptr, {"S-9100-08"}},
      {"html/1_sorted.html", "#company_name", nullptr, {"Schmidt Industriebedarf"}},
      {"html/summary.html", "#summary_company", nullptr, {"Schmidt Industriebedarf"}}},
     {},
     {{"html/summary.html", "JSON.stringify(kanbanChart)",
       "[{\"label\":\"Normteile\",\"data\":3},{\"label\":\"Hydraulik\",\"data\":1}]"}},
     "kanban/kanban.catalog",
     "kanban/suppliers"},
};

class reportEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(user_.isValid());
    ASSERT_TRUE(setups_.isValid());
  }

  // zentrova of the installation tree with the arguments, run in the source folder, with the
  // test's user folder and the report templates of the setup (the tree's own unless told
  // otherwise); the host script of the report runs unless told otherwise.
  runS run(const QStringList& arguments, bool hostScript = true, const QString& setup = installation) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TAVORIN", installation);
    environment.insert("TAVORIN_SETUP", setup);
    environment.insert("TAVORIN_USER", user_.path());
    // A German host: the catalog's texts (the countries' names) are its German ones.
    environment.insert("TAVORIN_LANGUAGE", "de");
    process.setProcessEnvironment(environment);
    // Relative names in the answers (an own-parts folder, say) are the samples' own.
    process.setWorkingDirectory(source);
    QStringList all = arguments;
    if (hostScript) all << "--host-script" << samplePath("host.psx");
    process.start(installation + "/bin/x86/64/zentrova", all);
    runS result;
    if (!process.waitForFinished(240000)) {
      process.kill();
      process.waitForFinished();
    }
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    const QRegularExpressionMatch printed =
        QRegularExpression("^zentrova: report (.*)$", QRegularExpression::MultilineOption).match(result.out);
    if (printed.hasMatch()) result.page = printed.captured(1);
    return result;
  }
  // The report over the catalog (the sample catalog unless told otherwise), in the setup.
  runS runReport(const QString& reportClass, const QString& node, const QString& answers,
                 const QStringList& more = {}, const QString& catalogFile = catalog,
                 const QString& setup = installation) {
    QStringList arguments = {"--report", reportClass, "--catalog", catalogFile, "--answers", answers};
    if (!node.isEmpty()) arguments << "--node" << node;
    return run(arguments + more, true, setup);
  }
  // The report type's case run with its answers over its catalog, in its setup.
  runS runCase(const reportCaseS& c, const QStringList& more = {}) {
    return runReport(c.reportClass, c.node, samplePath(c.answers), more,
                     c.catalog ? samplePath(c.catalog) : catalog, setupOf(c));
  }
  // The setup of a case: the installation tree, or for a case with suppliers a folder of the
  // test's own with the installed templates and the suppliers in "htmltemplates/reports/
  // KanbanSuppliers" (the kanban report's folder of supplier files). Empty when it cannot be made.
  QString setupOf(const reportCaseS& c) {
    if (!c.suppliers) return installation;
    const QString setup = setups_.filePath(c.reportClass);
    const QString templates = QDir(setup).filePath("htmltemplates");
    if (!QFileInfo::exists(templates) &&
        !(QDir().mkpath(setup) &&
          copyDirectoryRecursive(QDir(installation).filePath("htmltemplates"), templates) &&
          copyDirectoryRecursive(samplePath(c.suppliers),
                                 QDir(templates).filePath("reports/KanbanSuppliers")))) {
      ADD_FAILURE() << "no setup for " << c.reportClass << " in " << setup.toStdString();
      return QString();
    }
    return setup;
  }
  // The stored reports of the class in the test's user folder.
  QList<ReportDescriptor> stored(const QString& reportClass) {
    qputenv("TAVORIN_USER", user_.path().toLocal8Bit());
    const QList<ReportDescriptor> reports = ReportManagerC().getReports(reportClass);
    qunsetenv("TAVORIN_USER");
    return reports;
  }
  QString folderOf(const QString& reportClass, const ReportDescriptor& report) const {
    return QDir(user_.path()).filePath("Reports/" + reportClass + "/" + report.path.toQString());
  }
  QTemporaryDir user_;
  // The setups of the cases with suppliers, one folder per report class.
  QTemporaryDir setups_;
};

// What a tool prints for the arguments, with its exit status.
QString toolOutput(const QString& tool, const QStringList& arguments, int* status) {
  QProcess process;
  process.start(tool, arguments);
  process.waitForFinished(60000);
  *status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

TEST_F(reportEndToEnd, EachReportTypeStoresItsReportWithItsPages) {
  for (const reportCaseS& c : reportCases) {
    SCOPED_TRACE(c.reportClass);
    const runS done = runCase(c);
    ASSERT_EQ(done.status, 0) << done.out.toStdString() << done.err.toStdString();
    const QList<ReportDescriptor> reports = stored(c.reportClass);
    ASSERT_EQ(reports.size(), 1);
    const QString folder = folderOf(c.reportClass, reports[0]);
    EXPECT_EQ(done.page, QDir(folder).filePath("index.html"));
    const QString xml = QDir(folder).filePath("Report.xml");
    EXPECT_EQ(QProcess::execute("xmllint", {"--noout", xml}), 0);
    const QMap<QString, QString> properties = reportRuns::storedProperties(folder);
    for (auto p = c.properties.begin(); p != c.properties.end(); ++p)
      EXPECT_EQ(properties.value(p.key(), "(missing)"), p.value()) << p.key().toStdString();
    // The index page loads in the web engine.
    loadedPageC index(done.page);
    EXPECT_GT(index.count("frame, iframe"), 0);
    for (const probeS& probe : c.probes) {
      SCOPED_TRACE(std::string(probe.page) + " " + probe.selector);
      loadedPageC page(QDir(folder).filePath(probe.page));
      const QStringList found =
          probe.attribute ? page.attributes(probe.selector, probe.attribute) : page.texts(probe.selector);
      EXPECT_EQ(runsSorted(found, probe.ties), probe.expected);
    }
    for (const scriptProbeS& probe : c.scripts) {
      SCOPED_TRACE(std::string(probe.page) + " " + probe.expression);
      loadedPageC page(QDir(folder).filePath(probe.page));
      EXPECT_EQ(page.frame()->evaluateJavaScript(probe.expression).toString(), probe.expected);
    }
  }
}

TEST_F(reportEndToEnd, ExportsTheReportThroughTheViewersExporters) {
  for (const reportCaseS& c : reportCases) {
    if (c.exportedParts.isEmpty()) continue;
    QTemporaryDir targets;
    ASSERT_TRUE(targets.isValid());
    const QString htmlFolder = targets.filePath("html");
    ASSERT_TRUE(QDir().mkpath(htmlFolder));
    struct exportS {
      const char* kind;
      QString target;
    };
    const exportS exports[] = {
        {"zip", targets.filePath("report.zip")},
        {"pdf", targets.filePath("report.pdf")},
        {"html", htmlFolder},
        {"mail", "empfaenger@example.com"},
    };
    for (const exportS& e : exports) {
      SCOPED_TRACE(std::string(c.reportClass) + " " + e.kind);
      const runS done = runCase(c, {"--export", e.kind, "--to", e.target});
      ASSERT_EQ(done.status, 0) << done.out.toStdString() << done.err.toStdString();
      EXPECT_TRUE(done.out.contains("zentrova: exported " + QString(e.kind).toUpper() + " to " + e.target))
          << done.out.toStdString();
      EXPECT_TRUE(done.err.contains("Bericht erfolgreich exportiert!")) << done.err.toStdString();
      int status = -1;
      if (QString(e.kind) == "zip") {
        // The archive holds the report's files under the name the user gave it.
        const QString name = c.properties.value("name");
        const QStringList entries =
            toolOutput("unzip", {"-Z1", e.target}, &status).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(status, 0);
        for (const char* file : {"index.html", "Report.xml", "html/header.html", "html/0_sorted.html"})
          EXPECT_TRUE(entries.contains(name + "/" + file)) << file << ": " << entries.join(' ').toStdString();
      } else if (QString(e.kind) == "pdf") {
        // Every PDF file the export wrote reads; their text names the report's parts.
        const QStringList files = QDir(targets.path()).entryList({"report*.pdf"}, QDir::Files, QDir::Name);
        ASSERT_FALSE(files.isEmpty());
        QString text;
        for (const QString& file : files) {
          (void)toolOutput("pdfinfo", {targets.filePath(file)}, &status);
          EXPECT_EQ(status, 0) << file.toStdString();
          text += toolOutput("pdftotext", {targets.filePath(file), "-"}, &status);
        }
        for (const QString& part : c.exportedParts) EXPECT_TRUE(text.contains(part)) << part.toStdString();
      } else if (QString(e.kind) == "mail") {
        // The mail lies in the mail drop, to the address, with the report's ZIP file attached.
        const QRegularExpressionMatch dropped =
            QRegularExpression("^zentrova: mail (.*)$", QRegularExpression::MultilineOption).match(done.out);
        ASSERT_TRUE(dropped.hasMatch()) << done.out.toStdString();
        QFile mail(dropped.captured(1));
        ASSERT_TRUE(mail.open(QIODevice::ReadOnly)) << dropped.captured(1).toStdString();
        const QByteArray bytes = mail.readAll();
        EXPECT_TRUE(bytes.contains("To: empfaenger@example.com\r\n")) << bytes.left(400).toStdString();
        EXPECT_TRUE(bytes.contains("Content-Disposition: attachment; filename"))
            << bytes.left(400).toStdString();
        EXPECT_TRUE(QDir(user_.path() + "/MailDrop").exists(QFileInfo(dropped.captured(1)).fileName()));
      } else {
        // The report's folder is copied into the chosen one.
        for (const char* file : {"index.html", "Report.xml", "html/header.html", "html/0_sorted.html"})
          EXPECT_TRUE(QFileInfo::exists(QDir(e.target).filePath(file))) << file;
      }
    }
  }
}

// An export that fails (its target folder is not there) leaves the report stored but fails the
// run, the exporter's message on standard error.
TEST_F(reportEndToEnd, AnExportThatFailsFailsTheRun) {
  QTemporaryDir targets;
  ASSERT_TRUE(targets.isValid());
  const struct {
    const char* kind;
    QString target;
  } exports[] = {
      {"html", targets.filePath("missing")},
      {"zip", targets.filePath("missing/report.zip")},
  };
  int runs = 0;
  for (const auto& e : exports) {
    SCOPED_TRACE(std::string(e.kind) + " " + e.target.toStdString());
    const runS done = runReport("Duplicates", "cat/Normteile", samplePath("answers-duplicates.psx"),
                                {"--export", e.kind, "--to", e.target});
    EXPECT_EQ(done.status, 1) << done.out.toStdString() << done.err.toStdString();
    EXPECT_TRUE(done.err.contains("text=Der Bericht konnte nicht exportiert werden!"))
        << done.err.toStdString();
    EXPECT_TRUE(done.err.contains("zentrova: the report was not exported as " + QString(e.kind).toUpper()))
        << done.err.toStdString();
    EXPECT_EQ(stored("Duplicates").size(), ++runs);
  }
}

TEST_F(reportEndToEnd, RunsThatStoreNothingSayWhyOnStandardError) {
  struct failureS {
    const char* name;
    QStringList arguments;
    int status;
    QString message;  // on standard error
    const char* reportClass = "Duplicates";
  };
  const QString answers = samplePath("answers-duplicates.psx");
  const failureS failures[] = {
      {"an unknown class id",
       {"--report", "Dubletten", "--catalog", catalog, "--answers", answers},
       1,
       "zentrova: reportkit.so has no report type Dubletten"},
      {"an answers file that cancels",
       {"--report", "Duplicates", "--catalog", catalog, "--node", "cat/Normteile", "--answers",
        dataPath("cancel.psx")},
       1,
       "zentrova: no Duplicates report was stored"},
      {"a search without result",
       {"--report", "Duplicates", "--catalog", catalog, "--node", "cat/Normteile", "--answers",
        dataPath("noresult.psx")},
       1,
       "text=Ihre Suche hat keine Ergebnisse geliefert!"},
      {"an answer to a widget the dialog lacks",
       {"--report", "Duplicates", "--catalog", catalog, "--node", "cat/Normteile", "--answers",
        dataPath("nowidget.psx")},
       1,
       "zentrova: the dialog dlgDuplicateOptions has no widget sbUnbekannt that takes the value '3': it is "
       "closed"},
      {"a missing --catalog",
       {"--report", "Duplicates", "--answers", answers},
       2,
       "zentrova: option --report needs --catalog"},
      {"a missing --answers",
       {"--report", "Duplicates", "--catalog", catalog},
       2,
       "zentrova: option --report needs --answers"},
      {"an export without target",
       {"--report", "Duplicates", "--catalog", catalog, "--answers", answers, "--export", "zip"},
       2,
       "zentrova: options --export and --to go together"},
      {"an export of another kind",
       {"--report", "Duplicates", "--catalog", catalog, "--answers", answers, "--export", "doc", "--to", "x"},
       2,
       "zentrova: option --export takes html, zip, pdf or mail, not 'doc'"},
      {"answers that are not valid",
       {"--report", "Duplicates", "--catalog", catalog, "--answers", dataPath("invalid.psx")},
       2,
       "FRAGE: is no answer (the answers are DIALOG and MESSAGE elements)"},
      {"a node the catalog lacks",
       {"--report", "Duplicates", "--catalog", catalog, "--node", "cat/Nirgends", "--answers", answers},
       2,
       "zentrova: the catalog " + catalog + " has no node cat/Nirgends"},
      {"a catalog the dialog's tree lacks",
       {"--report", "MakeOrBuy", "--catalog", catalog, "--answers", dataPath("noentry.psx")},
       1,
       "zentrova: the catalog tree treeView of the dialog dlgSearchOptions has no entry 'cat/Eigenteil': it "
       "is closed",
       "MakeOrBuy"},
  };
  for (const failureS& f : failures) {
    SCOPED_TRACE(f.name);
    const runS done = run(f.arguments);
    EXPECT_EQ(done.status, f.status) << done.out.toStdString() << done.err.toStdString();
    EXPECT_TRUE(done.err.contains(f.message)) << done.err.toStdString();
    EXPECT_TRUE(done.page.isEmpty());
    EXPECT_TRUE(stored(f.reportClass).isEmpty());
  }
}

// A dialog that a button of another opens is answered, and its opener, in front again, takes the
// next answer of its name.
TEST_F(reportEndToEnd, ADialogInFrontAgainTakesItsNextAnswer) {
  const runS done = runReport("Duplicates", "cat/Normteile", dataPath("nested.psx"));
  EXPECT_EQ(done.status, 0) << done.out.toStdString() << done.err.toStdString();
  const QList<ReportDescriptor> reports = stored("Duplicates");
  ASSERT_EQ(reports.size(), 1);
  EXPECT_EQ(reports[0].name.toQString(), "Dubletten mit Variablen");
}

TEST_F(reportEndToEnd, HelpNamesTheReportRun) {
  const runS done = run({"--help"}, false);
  EXPECT_EQ(done.status, 0);
  for (const char* option : {"--report CLASS", "--catalog FILE", "--node TREEPATH", "--line ID",
                             "--answers FILE", "--export KIND", "--to PATH"})
    EXPECT_TRUE(done.out.contains(option)) << option;
}

}  // namespace
