// The make-or-buy search run on the search catalog: one table of runs (the source of the samples
// each options choice takes, as the catalog stand-in's search journal shows the parts searched,
// the collector's calls, the properties and variables read back from the stored Report.xml, the
// message of a run without result), the progress the observers show, a cancel through the
// progress control, and the report type's own collector and class. Every run releases its
// collector and strategy: no collector lives after it and the catalog's nodes are held as often as
// before.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <csignal>
#include <functional>

#include "manager/ReportDataC.h"
#include "quilgui/DefaultObserverDelegate.h"
#include "quilgui/PTaskbarProgressObserver.h"
#include "reportPagesTestSupport.h"
#include "reportRunTestSupport.h"
#include "search/MakeOrBuySearchC.h"
#include "search/ReportGeneratorC.h"
#include "searchTestSupport.h"

namespace {

using namespace searchTests;
using reportRuns::reportFolders;
using settingsT = QMap<QString, QVariant>;

// What the tests' collectors did.
struct recordS {
  int live = 0;
  QStringList calls;            // "made <node> [<locations>] <class>", "writeCounters"
  QStringList recordedAtWrite;  // the record's properties of note when the counters were written
  bool cancelOnFirstMatch = false;
};

// A value as the tests compare it: its type and its text, a list as its entries in brackets.
QString valueText(const QVariant& value) {
  if (!value.isValid()) return "(none)";
  if (value.userType() == QMetaType::QStringList) return "[" + value.toStringList().join(", ") + "]";
  return QString(value.typeName()) + " " + value.toString();
}

// A collector that records what it is asked and, when told, presses the progress control's
// cancel while the first match of the run is considered.
class recordingCollectorC : public ReportGeneratorC {
 public:
  recordingCollectorC(const PRefPtr<IndexTreeNodeC>& node, const PStringList& locations,
                      const settingsT& settings, const PString& reportClass, recordS& record)
      : ReportGeneratorC(node, locations, settings, reportClass), record_(record) {
    ++record_.live;
    QStringList where;
    for (const PString& location : locations) where << location.toQString();
    record_.calls << QString("made %1 [%2] %3")
                         .arg(node ? node->getBaseTreePath() : "null", where.join(", "),
                              reportClass.toQString());
  }
  ~recordingCollectorC() override { --record_.live; }
  bool acceptResult(const itemP& result, const itemP& sample) override {
    if (record_.cancelOnFirstMatch) {
      record_.cancelOnFirstMatch = false;
      PTaskbarProgressObserver::cancelAll();
    }
    return ReportGeneratorC::acceptResult(result, sample);
  }
  void writeCounters(ReportDataC* data) override {
    ReportGeneratorC::writeCounters(data);
    record_.calls << "writeCounters";
    for (const char* name : {"threshold", "MaxResults", "SearchLines", "SearchLocation", "SearchedParts"})
      record_.recordedAtWrite << QString(name) + " " + valueText(data->getProperty(name));
  }

 private:
  recordS& record_;
};

// The make-or-buy report type as far as the run needs it.
class makeOrBuyC : public MakeOrBuySearchC {
 public:
  PString getDisplayName() const override { return getClassId(); }
  PString getGroup() const override { return PString(); }
  bool getHostFlag() const override { return true; }
  void generate(PRefPtr<IndexTreeNodeC>, int, int, PRefPtr<GeomIndexSettingsC>, AssemblyDistributor*,
                FileTreeGroup*, QWidget*) override {}
};

// A report type of the family (supplier search, cost mock-up): its own class and collector.
class familyReportC : public makeOrBuyC {
 public:
  explicit familyReportC(recordS& record, const char* classId = "SupplierSearch")
      : record_(record), classId_(classId) {}
  PString getClassId() const override { return classId_; }
  ReportGeneratorC* createReportGenerator(const PRefPtr<IndexTreeNodeC>& node, const PStringList& locations,
                                          settingsT* settings) override {
    return new recordingCollectorC(node, locations, *settings, getClassId(), record_);
  }

 private:
  recordS& record_;
  PString classId_;
};

// How often the catalog's nodes are held, all together.
int nodeReferences(const IndexTreeNodeC* node) {
  int references = node->refCount();
  for (const IndexTreeNodeC* child : node->getChilds()) references += nodeReferences(child);
  return references;
}

int catalogReferences() { return nodeReferences(IndexTreeC::instance()->findNode("cat")); }

// The parts searched: the lines of the search journal that ask for sample data or sample lines,
// sorted (a file-system folder hands its files out in the file system's order).
QStringList partsSearched(const QStringList& journal) {
  QStringList parts;
  for (const QString& line : journal)
    if (line.startsWith("GetSampleData") || line.startsWith("getAlgoList4Prj")) parts << line;
  parts.sort();
  return parts;
}

// The journal's lines of the files T01 to T10 of parts/ searched.
QStringList partFiles(int last = 10) {
  QStringList lines;
  for (int n = 1; n <= last; ++n)
    lines << QString("GetSampleData(parts/T%1.stl) = cat/Eigen/Teile/T%1 own").arg(n, 2, 10, QChar('0'));
  return lines;
}

const char* const storedNames[] = {
    "name",           "ReportClass",       "SearchTemplate",   "threshold",    "MaxResults",
    "SearchLines",    "SearchSourceLines", "SearchSubFolders", "SearchSource", "FileSystemSearch",
    "SearchLocation", "SearchedParts",     "PartsWithMatches"};

// The properties of a stored Report.xml, in the order of storedNames, the data folder as "<data>".
QStringList storedProperties(const ReportDataC& stored) {
  QStringList text;
  for (const char* name : storedNames) {
    const QVariant value = stored.getProperty(name);
    QString shown = !value.isValid()                             ? "(none)"
                    : value.userType() == QMetaType::QStringList ? "[" + value.toStringList().join(", ") + "]"
                                                                 : value.toString();
    text << QString(name) + " " + shown.replace(dataFolder(), "<data>");
  }
  return text;
}

// The stored properties of a run over the folders Teile with the values each case gives, in the
// order of storedNames.
QStringList stored(const QString& source, const QString& template_, const QString& sourceLines,
                   const QString& subFolders, const QString& fileSystem, const QString& locations,
                   int searched, int withMatches) {
  return {"name Lauf",
          "ReportClass SupplierSearch",
          "SearchTemplate " + template_,
          "threshold 0",
          "MaxResults 10",
          "SearchLines false",
          "SearchSourceLines " + sourceLines,
          "SearchSubFolders " + subFolders,
          "SearchSource " + source,
          "FileSystemSearch " + fileSystem,
          "SearchLocation " + locations,
          QString("SearchedParts %1").arg(searched),
          QString("PartsWithMatches %1").arg(withMatches)};
}

settingsT settingsOf(const settingsT& more) {
  settingsT settings{{"SearchName", "Lauf"},    {"MaxResults", 10},           {"Threshold", 0},
                     {"SearchLines", false},    {"SearchSourceLines", false}, {"SearchTemplateName", "Form"},
                     {"SearchRecursive", false}};
  for (auto it = more.begin(); it != more.end(); ++it) settings.insert(it.key(), it.value());
  return settings;
}

const QString partsFolder = dataFolder() + "/parts";
const QString noMatches = "PMessage mode=0x0 answer=1 text=Ihre Suche hat keine Ergebnisse geliefert!";

class makeOrBuyRunTest : public searchJournalTest {
 protected:
  // Runs the report type with the catalog's templates and the folders of those tree paths.
  PString run(MakeOrBuySearchC& reportType, const char* node, int lineId, const QStringList& folders,
              settingsT settings, const QList<ReportVariableC>& variables = {}) {
    QList<PRefPtr<IndexTreeDisplayItemI>> items;
    for (const QString& folder : folders)
      items << PRefPtr<IndexTreeDisplayItemI>(
          new IndexTreeDisplayItemC(nodeOf(folder.toUtf8().constData()).data()));
    const PRefPtr<IndexTreeNodeC> start = *node ? nodeOf(node) : PRefPtr<IndexTreeNodeC>();
    const PRefPtr<GeomIndexSettingsC> templates = indexSettings();
    quilcoreEngineControl()->clearJournal();
    return reportType.runSearch(start, lineId, templates, nullptr, items, variables, &settings);
  }
};

struct runCaseS {
  const char* name;
  const char* node;  // its tree path, "" for none
  int lineId;
  QStringList folders;
  settingsT settings;  // beside settingsOf's
  QStringList parts;   // the journal's parts searched (partsSearched)
  QStringList stored;  // the stored properties; empty: no report, the message shown
};

TEST_F(makeOrBuyRunTest, TheOptionsChooseTheSamplesAndTheReportKeepsTheRunsProperties) {
  const QStringList teile{"cat/Eigen/Teile"};
  const QStringList wellen{"cat/Eigen/Wellen"};
  const QString teileList = "[cat/Eigen/Teile]", wellenList = "[cat/Eigen/Wellen]";
  const runCaseS cases[] = {
      // The folder wins over the line, with or without its sub-folders.
      {"folder and line id",
       "cat/Eigen/Wellen/W-001",
       1,
       teile,
       {{"FileSystemFolderPath", partsFolder}},
       partFiles(),
       stored("<data>/parts", "Form", "false", "false", "true", teileList, 10, 10)},
      {"folder with sub-folders",
       "",
       -1,
       teile,
       {{"FileSystemFolderPath", partsFolder}, {"SearchRecursive", true}},
       partFiles(),
       stored("<data>/parts", "Form", "false", "true", "true", teileList, 10, 10)},
      // The line wins over the source lines: one part, whatever the switch says.
      {"line id, source lines on",
       "cat/Eigen/Wellen/W-001",
       2,
       wellen,
       {{"SearchSourceLines", true}},
       {"GetSampleData2(parts/W-001.stl, 2) = cat/Eigen/Wellen/W-001 line 2"},
       stored("cat/Eigen/Wellen/W-001", "Form", "true", "false", "(none)", wellenList, 1, 1)},
      {"line id, source lines off",
       "cat/Eigen/Wellen/W-001",
       2,
       wellen,
       {},
       {"GetSampleData(parts/W-001.stl) = cat/Eigen/Wellen/W-001 line 1"},
       stored("cat/Eigen/Wellen/W-001", "Form", "false", "false", "(none)", wellenList, 1, 1)},
      // Two aliases of one algorithm: the lines are asked for with that algorithm once.
      {"source lines",
       "cat/Eigen/Wellen",
       -1,
       wellen,
       {{"SearchSourceLines", true}, {"SearchTemplateName", "Umrisse"}},
       {"GetSampleData2(parts/W-001.stl, 1) = cat/Eigen/Wellen/W-001 line 1",
        "GetSampleData2(parts/W-001.stl, 2) = cat/Eigen/Wellen/W-001 line 2",
        "GetSampleData2(parts/W-001.stl, 3) = cat/Eigen/Wellen/W-001 line 3",
        "getAlgoList4Prj(Wellen/W-001, [contour], []) = 3 lines",
        "getAlgoList4Prj(Wellen/W-002, [contour], []) = 0 lines",
        "getAlgoList4Prj(Wellen/W-003, [contour], []) = 0 lines",
        "getAlgoList4Prj(Wellen/W-004, [contour], []) = 0 lines"},
       stored("cat/Eigen/Wellen", "Umrisse", "true", "false", "(none)", wellenList, 3, 3)},
      // A template the index does not hold: no algorithm, so every line, and none has a sample.
      {"source lines of an unknown template",
       "cat/Eigen/Wellen/W-001",
       -1,
       wellen,
       {{"SearchSourceLines", true}, {"SearchTemplateName", "Keine"}},
       {"GetSampleData2(parts/W-001.stl, 1) = null", "GetSampleData2(parts/W-001.stl, 2) = null",
        "GetSampleData2(parts/W-001.stl, 3) = null", "GetSampleData2(parts/W-001.stl, 4) = null",
        "getAlgoList4Prj(Wellen/W-001, [], []) = 4 lines"},
       {}},
      {"index tree",
       "cat/Eigen/Baum",
       -1,
       teile,
       {},
       {"GetSampleData(parts/Sichtbar.stl) = cat/Eigen/Baum/Sichtbar own"},
       stored("cat/Eigen/Baum", "Form", "false", "false", "(none)", teileList, 1, 1)},
      {"index tree recursive",
       "cat/Eigen/Baum",
       -1,
       teile,
       {{"SearchRecursive", true}},
       {"GetSampleData(parts/Sichtbar.stl) = cat/Eigen/Baum/Sichtbar own",
        "GetSampleData(parts/Tief.stl) = cat/Eigen/Baum/Unter/Tief own"},
       stored("cat/Eigen/Baum", "Form", "false", "true", "(none)", teileList, 2, 2)},
      // No folder chosen: every catalog; an empty list is stored as no property.
      {"no selected folders",
       "cat/Eigen/Baum",
       -1,
       {},
       {},
       {"GetSampleData(parts/Sichtbar.stl) = cat/Eigen/Baum/Sichtbar own"},
       stored("cat/Eigen/Baum", "Form", "false", "false", "(none)", "(none)", 1, 1)},
      {"two folders",
       "cat/Eigen/Baum",
       -1,
       {"cat/Eigen/Teile", "cat/Eigen/Wellen"},
       {},
       {"GetSampleData(parts/Sichtbar.stl) = cat/Eigen/Baum/Sichtbar own"},
       stored("cat/Eigen/Baum", "Form", "false", "false", "(none)", "[cat/Eigen/Teile, cat/Eigen/Wellen]", 1,
              1)},
      // Nothing to search: a folder that does not exist, a folder without projects, no node.
      {"missing folder", "", -1, teile, {{"FileSystemFolderPath", dataFolder() + "/none"}}, {}, {}},
      {"index tree without projects", "cat/Eigen", -1, teile, {}, {}, {}},
      {"no node and no folder", "", -1, teile, {}, {}, {}},
      {"no node, source lines", "", -1, teile, {{"SearchSourceLines", true}}, {}, {}},
  };
  for (const runCaseS& c : cases) {
    SCOPED_TRACE(c.name);
    recordS record;
    familyReportC reportType(record);
    const int references = catalogReferences();
    const QString path = run(reportType, c.node, c.lineId, c.folders, settingsOf(c.settings)).toQString();
    const QStringList journal = searchJournal();
    EXPECT_EQ(partsSearched(journal), c.parts) << journal.join('\n').toStdString();
    EXPECT_EQ(journal.value(0), "SetFolders(" + c.folders.join(", ") + ")");
    EXPECT_EQ(record.calls, QStringList({"made " + QString(*c.node ? c.node : "null") + " [" +
                                             c.folders.join(", ") + "] SupplierSearch",
                                         "writeCounters"}));
    EXPECT_EQ(record.live, 0);
    EXPECT_EQ(catalogReferences(), references);
    if (c.stored.isEmpty()) {
      EXPECT_EQ(path, "");
      EXPECT_EQ(reportPages::shownMessages(), QStringList{noMatches});
      EXPECT_EQ(record.recordedAtWrite.value(4), "SearchedParts int 0");
      continue;
    }
    EXPECT_EQ(reportPages::shownMessages(), QStringList())
        << reportPages::shownMessages().join('\n').toStdString();
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    ReportDataC storedRecord(QFileInfo(path).dir().filePath("Report.xml"));
    storedRecord.readReportXml();
    EXPECT_EQ(storedProperties(storedRecord), c.stored)
        << storedProperties(storedRecord).join('\n').toStdString();
  }
  EXPECT_EQ(reportFolders(user_.path(), "SupplierSearch").size(), 9);
}

// A run whose report cannot be stored says what failed, never that its search found nothing: the
// user's folder unset, and a disk that takes only 512 bytes of a file (a file-size limit in a
// child process). Nothing of the report stays in the store.
TEST_F(makeOrBuyRunTest, AReportThatCannotBeStoredSaysWhatFailedInsteadOfNoResults) {
  const QString failed = "PMessage mode=0x30 answer=1 text=Der Bericht konnte nicht gespeichert werden: ";
  const auto storeOne = [&] {
    recordS record;
    familyReportC reportType(record);
    return run(reportType, "cat/Eigen/Wellen/W-001", 1, {"cat/Eigen/Teile"},
               settingsOf({{"FileSystemFolderPath", partsFolder}}))
        .toQString();
  };
  const QByteArray user = qgetenv("TAVORIN_USER");
  qunsetenv("TAVORIN_USER");
  EXPECT_EQ(storeOne(), "");
  qputenv("TAVORIN_USER", user);
  EXPECT_EQ(reportPages::shownMessages(), QStringList{failed + "TAVORIN_USER ist nicht gesetzt"});

  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit size{512, 512};
    ::setrlimit(RLIMIT_FSIZE, &size);
    const QString path = storeOne();
    const QStringList shown = reportPages::shownMessages();
    const bool said = shown.size() == 1 && shown[0].startsWith(failed) && shown[0] != noMatches;
    ::_exit(path.isEmpty() && said && reportFolders(user_.path(), "SupplierSearch").isEmpty() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // With room on the disk the same run stores its report.
  EXPECT_NE(storeOne(), "");
  EXPECT_EQ(reportFolders(user_.path(), "SupplierSearch").size(), 1);
}

TEST_F(makeOrBuyRunTest, TheSettingsAreCopiedUnchangedAndTheVariablesRecorded) {
  recordS record;
  familyReportC reportType(record);
  const QList<ReportVariableC> variables{ReportVariableC("PRICE", "Preis", "EUR", "erp"),
                                         ReportVariableC("LENGTH", "Länge", "mm", "quiltab")};
  // As a configuration file gives them, and as the dialog does.
  const PString path =
      run(reportType, "cat/Eigen/Baum", -1, {"cat/Eigen/Teile"},
          settingsOf({{"Threshold", "30"}, {"MaxResults", 3}, {"SearchLines", "0"}}), variables);
  EXPECT_EQ(record.recordedAtWrite,
            QStringList({"threshold QString 30", "MaxResults int 3", "SearchLines QString 0",
                         "SearchLocation [cat/Eigen/Teile]", "SearchedParts int 1"}));
  ReportDataC stored(QFileInfo(path.toQString()).dir().filePath("Report.xml"));
  stored.readReportXml();
  EXPECT_EQ(stored.getProperty("threshold"), QVariant("30"));
  EXPECT_FALSE(stored.getProperty("Threshold").isValid());
  EXPECT_EQ(stored.getProperty("MaxResults"), QVariant("3"));
  EXPECT_EQ(stored.getProperty("SearchLines"), QVariant("0"));
  QStringList storedVariables;
  for (const ReportVariableC& variable : stored.getVariables())
    storedVariables << QString("%1.%2 %3 %4")
                           .arg(variable.getSource().toQString(), variable.getName().toQString(),
                                variable.getCaption().toQString(), variable.getUnit().toQString());
  EXPECT_EQ(storedVariables, QStringList({"erp.PRICE Preis EUR", "quiltab.LENGTH Länge mm"}));
  // The node the run was started on.
  ASSERT_TRUE(stored.getIndexNode());
  EXPECT_EQ(stored.getIndexNode()->getBaseTreePath(), "cat/Eigen/Baum");

  // No folder chosen: the record holds an empty list.
  record.recordedAtWrite.clear();
  (void)run(reportType, "cat/Eigen/Baum", -1, {}, settingsOf({}));
  EXPECT_EQ(record.recordedAtWrite.value(3), "SearchLocation []");
}

TEST_F(makeOrBuyRunTest, TheObserversShowTheSearchOneStepPerPartAndThenTheReport) {
  recordS record;
  familyReportC reportType(record);
  DefaultObserverDelegate::setJournal(true);
  PProgress::setJournal(true);
  const PString path =
      run(reportType, "", -1, {"cat/Eigen/Teile"}, settingsOf({{"FileSystemFolderPath", partsFolder}}));
  const QStringList progress = PProgress::takeJournal();
  PProgress::setJournal(false);
  QStringList shown = DefaultObserverDelegate::takeJournal();
  DefaultObserverDelegate::setJournal(false);
  ASSERT_FALSE(path.toQString().isEmpty());
  // Up to the report's text: the overall progress' first step, the search's text, one step per
  // part over the first half, the part progress done and the overall's second step.
  const int report = int(shown.indexOf("text Bericht wird generiert"));
  ASSERT_GT(report, 0) << shown.join('\n').toStdString();
  QStringList expected{"step 25", "text Suche wird durchgeführt"};
  for (int part = 1; part <= 10; ++part) expected << QString("step %1").arg(5 * part);
  expected << "step 50"
           << "step 50"
           << "text Bericht wird generiert";
  EXPECT_EQ(shown.mid(0, report + 1), expected);
  // The report's writing goes on in the second half.
  for (const QString& line : shown.mid(report + 1)) {
    ASSERT_TRUE(line.startsWith("step ")) << line.toStdString();
    EXPECT_GE(line.mid(5).toDouble(), 50.0) << line.toStdString();
  }
  // The ranges of the overall progress, the part progress inside its first half closed before the
  // writer's progress opens inside its second half.
  QStringList scopes;
  for (const QString& line : progress)
    if (!line.startsWith("step")) scopes << line;
  ASSERT_GE(scopes.size(), 7);
  EXPECT_EQ(
      scopes.mid(0, 7),
      QStringList({"open level=1 from=0 to=4 step=1 cancel=1", "range level=1 from=0 to=0",
                   "range level=1 from=0 to=2", "open level=2 from=0 to=10 step=1 cancel=1", "close level=2",
                   "range level=1 from=2 to=4", "open level=2 from=0 to=10 step=1 cancel=0"}));
  EXPECT_EQ(scopes.last(), "close level=1");
}

struct cancelCaseS {
  const char* name;
  const char* node;
  settingsT settings;
  QStringList parts;  // searched before the run ends
};

TEST_F(makeOrBuyRunTest, ACancelAfterThePartEndsTheRunWithoutReportOrMessage) {
  const cancelCaseS cases[] = {
      {"ten files", "", {{"FileSystemFolderPath", partsFolder}}, {}},
      {"twelve projects", "cat/Eigen/Teile", {}, {"GetSampleData(parts/T01.stl) = cat/Eigen/Teile/T01 own"}},
  };
  for (const cancelCaseS& c : cases) {
    SCOPED_TRACE(c.name);
    recordS record;
    record.cancelOnFirstMatch = true;
    familyReportC reportType(record);
    const int references = catalogReferences();
    EXPECT_EQ(run(reportType, c.node, -1, {"cat/Eigen/Teile"}, settingsOf(c.settings)).toQString(), "");
    const QStringList parts = partsSearched(searchJournal());
    EXPECT_EQ(parts.size(), 1);
    if (!c.parts.isEmpty()) {
      EXPECT_EQ(parts, c.parts);
    }
    EXPECT_FALSE(record.cancelOnFirstMatch);
    EXPECT_EQ(record.calls.size(), 1);  // made; no counters written
    EXPECT_EQ(record.live, 0);
    EXPECT_EQ(catalogReferences(), references);
    EXPECT_EQ(reportPages::shownMessages(), QStringList());
    EXPECT_EQ(reportFolders(user_.path(), "SupplierSearch"), QStringList());
  }
  // A control made after the run is not cancelled by it.
  PTaskbarProgressObserver later;
  PProgress progress(0, 1, 1, true);
  later.activate(1);
  EXPECT_FALSE(progress.isCanceled());
}

// The make-or-buy report itself: its class and the base collector (the family's classes reach
// the store in the table above).
TEST_F(makeOrBuyRunTest, TheMakeOrBuyReportsClassNamesItsCollectorAndTheStoredReport) {
  makeOrBuyC makeOrBuy;
  EXPECT_EQ(makeOrBuy.getClassId().toQString(), "MakeOrBuy");
  const QString path = run(makeOrBuy, "cat/Eigen/Baum", -1, {"cat/Eigen/Teile"}, settingsOf({})).toQString();
  EXPECT_EQ(path, QDir(user_.path()).filePath("Reports/MakeOrBuy/1_Lauf/index.html"));
  ReportDataC stored(QFileInfo(path).dir().filePath("Report.xml"));
  stored.readReportXml();
  EXPECT_EQ(stored.getProperty("ReportClass"), QVariant("MakeOrBuy"));
  EXPECT_EQ(stored.getProperty("SearchedParts"), QVariant("1"));
}

}  // namespace
