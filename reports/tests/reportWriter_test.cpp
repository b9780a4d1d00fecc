// The report writer and the rendering of stored reports on the installed templates: lines sorted,
// stored and rendered twice into a temporary store, Report.xml read back, the pages read in the
// web engine; the store or Report.xml failing, no template folder, a stored report rendered
// again from its Report.xml, and the progress observer of the report runs.
#include <QDateTime>
#include <QDirIterator>
#include <QMap>
#include <QVector>
#include <QXmlStreamReader>

#include "geomcore/IndexTreeC.h"
#include "items/IndexTreeDisplayItemFileC.h"
#include "manager/ReportDataC.h"
#include "manager/ReportManagerC.h"
#include "pages/FixedTextProgressObserverC.h"
#include "pages/ReportPrintDataC.h"
#include "pages/ReportWriterC.h"
#include "quilcore/PProgress.h"
#include "quilgui/PTaskbarProgressObserver.h"
#include "reportPagesTestSupport.h"

namespace {

using namespace reportPages;

// A file result: its name is the file's.
itemP fileItem(const QString& name) { return itemP(new IndexTreeDisplayItemFileC("/data/parts/" + name)); }

// A result line of the source file <name>.stp with the given number of match files and a distance.
PRefPtr<IndexTreeDisplayItemCustomSourcesC> fileLine(const QString& name, int matches, double distance) {
  const PRefPtr<IndexTreeDisplayItemCustomSourcesC> line(new IndexTreeDisplayItemCustomSourcesC());
  setDisplayMark(line.operator->(), true);
  line->addSource(fileItem(name + ".stp"));
  for (int i = 0; i < matches; ++i) line->addChild(fileItem(QString("%1-%2.stp").arg(name).arg(i)));
  line->setDisplayValue(displayIndex(displayKeys::distance, displayKeys::distanceBest), QVariant(distance));
  return line;
}

// The class ids (file names) of the stored results' key items, in the file's order.
QStringList storedKeys(const QString& reportXml) {
  QStringList keys;
  QXmlStreamReader xml(readBytes(reportXml));
  QStringList path;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      path << xml.name().toString();
      if (path == QStringList({"Report", "ResultSet", "Item", "ClassId"})) keys << xml.readElementText();
      if (xml.isEndElement()) path.removeLast();
    } else if (xml.isEndElement()) {
      path.removeLast();
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return keys;
}

// Every file below the folder with its content, to see that nothing was touched.
QMap<QString, QByteArray> snapshot(const QString& folder) {
  QMap<QString, QByteArray> files;
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    files.insert(path, readBytes(path) + QFileInfo(path).lastModified().toString(Qt::ISODateWithMs).toUtf8());
  }
  return files;
}

class reportWriterTest : public reportPagesTest {
 protected:
  void SetUp() override {
    reportPagesTest::SetUp();
    data_.setProperty("name", "Wellen");
    data_.setProperty("ReportClass", "MakeOrBuy");
  }
  PString write(const rootP& root, const char* reportClass = "MakeOrBuy", int itemsPerPage = 10) {
    ReportWriterC writer;
    if (itemsPerPage != 10) writer.setItemsPerPage(itemsPerPage);
    return writer.writeReport("Wellen", root, node_, reportClass, true, false, nullptr, &data_);
  }
  QString store(const QString& name) const { return QDir(user_.path()).filePath("Reports/" + name); }

  ReportDataC data_;
  PRefPtr<IndexTreeNodeC> node_;
};

TEST_F(reportWriterTest, LinesAreStoredSortedAndRenderedForScreenAndPrint) {
  node_ = PRefPtr<IndexTreeNodeC>(IndexTreeC::instance()->findNode("cat/Normteile/Schrauben"));
  ASSERT_TRUE(node_);
  // 25 lines, their distances out of order: line i has (7 i mod 25) / 100.
  const rootP root(new IndexTreeDisplayItemChildrenRangeC(0, 0, true));
  QVector<QString> sorted(25);
  for (int i = 0; i < 25; ++i) {
    const int rank = (7 * i) % 25;
    root->addChild(itemP(fileLine(QString("L%1").arg(i), 1, rank / 100.0).operator->()));
    sorted[rank] = QString("L%1.stp").arg(i);
  }
  const QStringList order(sorted.begin(), sorted.end());
  PProgress::setJournal(true);
  const QString index = write(root).toQString();
  const QStringList journal = PProgress::takeJournal();
  PProgress::setJournal(false);
  const QString folder = store("MakeOrBuy/1_Wellen");
  EXPECT_EQ(index, QDir(folder).filePath("index.html"));

  ReportManagerC manager;
  const QList<ReportDescriptor> reports = manager.getReports("MakeOrBuy");
  ASSERT_EQ(reports.size(), 1);
  EXPECT_EQ(reports[0].name.toQString(), "Wellen");
  EXPECT_EQ(reports[0].path.toQString(), "1_Wellen");
  EXPECT_EQ(reports[0].indexPath.toQString(), node_->getClassification() + "/" + node_->getClassId());
  EXPECT_EQ(storedKeys(QDir(folder).filePath("Report.xml")), order);

  const std::pair<int, int> pages[] = {{0, 10}, {10, 20}, {20, 25}};
  for (int p = 0; p < 3; ++p)
    EXPECT_EQ(loadedPageC(QDir(folder).filePath(QString("html/%1_sorted.html").arg(p))).lines(),
              order.mid(pages[p].first, pages[p].second - pages[p].first))
        << p;
  EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath("html/3_sorted.html")));
  EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath("index_print.html")));
  EXPECT_EQ(loadedPageC(QDir(folder).filePath("html/content0.html")).lines(), order);

  // The run's progress, 0 to 10, covers the screen rendering with 0 to 8 and the print one with
  // 8 to 10; each rendering counts a picture for every stored line and match, and two summary steps.
  QStringList opened;
  for (const QString& line : journal)
    if (line.startsWith("open") || line.startsWith("range")) opened << line;
  EXPECT_EQ(opened, QStringList({"open level=1 from=0 to=10 step=1 cancel=0", "range level=1 from=0 to=8",
                                 "open level=2 from=0 to=52 step=1 cancel=0", "range level=1 from=8 to=10",
                                 "open level=2 from=0 to=52 step=1 cancel=0"}));
}

TEST_F(reportWriterTest, OnlyLinesWithOneSourceAndMatchesAreStored) {
  const rootP root(new IndexTreeDisplayItemChildrenRangeC(0, 0, true));
  root->addChild(itemP(fileLine("A", 3, 0.1).operator->()));
  const PRefPtr<IndexTreeDisplayItemCustomSourcesC> two = fileLine("B", 1, 0.2);
  two->addSource(fileItem("B2.stp"));
  root->addChild(itemP(two.operator->()));
  root->addChild(itemP(fileLine("C", 0, 0.3).operator->()));
  root->addChild(namedItem("D"));
  PProgress::setJournal(true);
  const QString index = write(root).toQString();
  const QStringList journal = PProgress::takeJournal();
  PProgress::setJournal(false);
  ASSERT_FALSE(index.isEmpty());
  const QString folder = store("MakeOrBuy/1_Wellen");
  EXPECT_EQ(storedKeys(QDir(folder).filePath("Report.xml")), QStringList{"A.stp"});
  const ReportResultMapC results = data_.getResults();
  ASSERT_EQ(results.count(), 1);
  EXPECT_EQ(results.at(0).items.size(), 3);
  // A's three matches and its source are the pictures; every line is rendered.
  EXPECT_TRUE(journal.contains("open level=2 from=0 to=6 step=1 cancel=0"))
      << journal.join('\n').toStdString();
  loadedPageC page(QDir(folder).filePath("html/0_sorted.html"));
  EXPECT_EQ(page.count("div.line"), 4);
  EXPECT_EQ(page.lines(), QStringList({"A.stp", "B.stp", "B2.stp", "C.stp"}));
}

TEST_F(reportWriterTest, EveryLineGetsItsPageWithOneItemPerPageOrFewer) {
  int n = 0;
  for (const int itemsPerPage : {1, 0, -2}) {
    SCOPED_TRACE(itemsPerPage);
    const QString index = write(numberedRoot(3), "MakeOrBuy", itemsPerPage).toQString();
    const QString folder = QFileInfo(index).path();
    EXPECT_EQ(QFileInfo(folder).fileName(), QString("%1_Wellen").arg(++n));
    for (int p = 0; p < 3; ++p)
      EXPECT_EQ(loadedPageC(QDir(folder).filePath(QString("html/%1_sorted.html").arg(p))).lines(),
                lineNames(p, p + 1));
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath("html/3_sorted.html")));
  }
}

// Makes a folder named Report.xml in the report folder that the store has just made, when the
// report's progress opens.
class reportXmlBlockerC : public PProgressObserverBase {
 public:
  explicit reportXmlBlockerC(const QString& classFolder) : classFolder_(classFolder) { activate(1); }
  bool onEnter(const PProgress&) override {
    for (const QString& report : entriesOf(classFolder_))
      made_ |= QDir(classFolder_ + "/" + report).mkdir("Report.xml");
    return false;
  }
  bool made_ = false;

 private:
  QString classFolder_;
};

TEST_F(reportWriterTest, AReportThatCannotBeStoredLeavesNothingBehind) {
  // No root.
  EXPECT_EQ(write(rootP()).toQString(), "");
  EXPECT_FALSE(QFileInfo::exists(store("")));

  // A store that refuses the entry: its class folder is a file.
  ASSERT_TRUE(QDir().mkpath(store("")));
  {
    QFile file(store("MakeOrBuy"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  EXPECT_EQ(write(numberedRoot(2)).toQString(), "");
  EXPECT_EQ(entriesOf(store("")), QStringList{"MakeOrBuy"});
  ASSERT_TRUE(QFile::remove(store("MakeOrBuy")));

  // Report.xml that cannot be written: the new entry and its folder go again.
  {
    ASSERT_TRUE(QDir().mkpath(store("MakeOrBuy")));
    reportXmlBlockerC blocker(store("MakeOrBuy"));
    EXPECT_EQ(write(numberedRoot(2)).toQString(), "");
    EXPECT_TRUE(blocker.made_);
  }
  ReportManagerC manager;
  EXPECT_TRUE(manager.getReports("MakeOrBuy").isEmpty());
  EXPECT_EQ(entriesOf(store("MakeOrBuy")), QStringList());
  PConfig config(manager.getConfigPath(), true);
  PStringList paths;
  EXPECT_EQ(config.GetNumberedKeyValues("Path", "MakeOrBuy", paths, -1), 0);
  EXPECT_EQ(shownMessages(), QStringList());
}

TEST_F(reportWriterTest, WithoutTemplatesTheReportStaysStoredWithoutPages) {
  EXPECT_EQ(write(numberedRoot(2), "NoTemplates").toQString(), "");
  // Both renderings show the message.
  EXPECT_EQ(shownMessages().size(), 2);
  ReportManagerC manager;
  ASSERT_EQ(manager.getReports("NoTemplates").size(), 1);
  EXPECT_EQ(entriesOf(store("NoTemplates/1_Wellen")), QStringList{"Report.xml"});
}

TEST_F(reportWriterTest, AStoredReportIsRenderedAgainFromItsReportXml) {
  const rootP root(new IndexTreeDisplayItemChildrenRangeC(0, 0, true));
  for (int i = 0; i < 4; ++i)
    root->addChild(itemP(fileLine(QString("L%1").arg(i), 1, (4 - i) / 10.0).operator->()));
  const QString folder = QFileInfo(write(root).toQString()).path();
  ASSERT_FALSE(folder.isEmpty());
  const QString reportXml = QDir(folder).filePath("Report.xml");
  const QStringList stored{"L3.stp", "L2.stp", "L1.stp", "L0.stp"};

  // Both renderings exist: nothing is touched.
  const QMap<QString, QByteArray> before = snapshot(folder);
  for (const bool print : {true, false}) {
    ReportPrintDataC data;
    data.load(reportXml);
    EXPECT_EQ(data.writeReportIndex(print).toQString(),
              QDir(folder).filePath(print ? "index_print.html" : "index.html"));
  }
  EXPECT_EQ(snapshot(folder), before);

  // A missing rendering is made in the stored order; "SearchLines" is a stored property only.
  ASSERT_TRUE(QFile::remove(QDir(folder).filePath("index_print.html")));
  ASSERT_TRUE(QFile::remove(QDir(folder).filePath("index.html")));
  for (const bool print : {true, false}) {
    ReportPrintDataC data;
    data.load(reportXml);
    EXPECT_EQ(data.writeReportIndex(print).toQString(),
              QDir(folder).filePath(print ? "index_print.html" : "index.html"));
  }
  EXPECT_EQ(loadedPageC(QDir(folder).filePath("html/content0.html")).lines(), stored);
  EXPECT_EQ(loadedPageC(QDir(folder).filePath("html/0_sorted.html")).lines(), stored);
  EXPECT_EQ(loadedPageC(QDir(folder).filePath("html/header.html")).count("#fact_lines .show_lines"), 0);

  // Stored with "SearchLines": the variable is set.
  ASSERT_TRUE(QFile::remove(QDir(folder).filePath("index.html")));
  {
    ReportPrintDataC data;
    data.load(reportXml);
    data.reportData().setProperty("SearchLines", "true");
    EXPECT_FALSE(data.writeReportIndex(false).toQString().isEmpty());
  }
  EXPECT_EQ(loadedPageC(QDir(folder).filePath("html/header.html")).count("#fact_lines .show_lines"), 1);

  // Without "name" (or without a loaded path): nothing, and no message.
  ASSERT_TRUE(QFile::remove(QDir(folder).filePath("index.html")));
  ReportDataC nameless(reportXml);
  nameless.readReportXml();
  nameless.setProperty("name", QVariant());
  ASSERT_TRUE(nameless.writeReportXml());
  quilcoreEngineControl()->clearJournal();
  ReportPrintDataC data;
  EXPECT_EQ(data.writeReportIndex(false).toQString(), "");
  data.load(reportXml);
  EXPECT_EQ(data.writeReportIndex(false).toQString(), "");
  EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath("index.html")));
  EXPECT_EQ(shownMessages(), QStringList());
}

TEST(fixedTextProgressObserver, ShowsItsOwnTextsAndEveryStepAndAnswersStepsWithItsFlag) {
  // Made with false, with true, and without argument (true).
  for (const int made : {0, 1, 2}) {
    SCOPED_TRACE(made);
    const bool answer = made != 0;
    PTaskbarProgressObserver before;
    before.activate(1);
    const std::unique_ptr<FixedTextProgressObserverC> observer(
        made == 2 ? new FixedTextProgressObserverC() : new FixedTextProgressObserverC(answer));
    observer->activate(1);
    PProgress progress(0, 4, 1, false);
    progress.setText("Suche 1");
    observer->setText("Teile werden gesucht", progress);
    progress.nextStep();
    progress.setText("Suche 2");
    EXPECT_EQ(observer->text(), "Teile werden gesucht");
    EXPECT_EQ(observer->step(), 25.0);
    // Texts are answered as handled; steps as the flag says.
    EXPECT_EQ(before.texts(), QStringList());
    EXPECT_EQ(before.step(), answer ? 0.0 : 25.0);
  }
}

}  // namespace
