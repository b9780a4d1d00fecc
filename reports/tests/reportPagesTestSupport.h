// Helpers of the page writer's and the report writer's tests: report types of the tests' own (with
// and without summary page and template objects), report roots of numbered lines, the written
// pages read back in the web engine, and the core's journal.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <memory>
#include <string>
#include <vector>

#include "items/IndexTreeDisplayItemChildrenRangeC.h"
#include "items/IndexTreeDisplayItemCustomSourcesC.h"
#include "items/displayKeys.h"
#include "manager/ReportGeneratorI.h"
#include "pages/HtmlPagingC.h"
#include "quilcore/PConfig.h"
#include "quilcore/quilcoreEngineControl.h"
#include "reportTestSupport.h"

extern "C" const quilcoreEngineControlS* quilcoreEngineControl();

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace reportPages {

using itemP = PRefPtr<IndexTreeDisplayItemI>;
using rootP = PRefPtr<IndexTreeDisplayItemChildrenRangeC>;

// What the tests' report types were asked.
struct askedS {
  QList<int> summaryLines;  // the lines of the root each summary item was made from
  int summaries = 0;        // summary generators made
  int deleted = 0;          // summary generators deleted
  int controllers = 0;      // addUserObjects of the report type
};

// A summary page made from the root itself, with two progress steps.
class summaryGeneratorC : public SummaryGeneratorI {
 public:
  explicit summaryGeneratorC(askedS& asked) : asked_(asked) { ++asked_.summaries; }
  ~summaryGeneratorC() override { ++asked_.deleted; }
  PRefPtr<IndexTreeDisplayItemI> createSummaryItem(PRefPtr<IndexTreeDisplayItemI> root) override {
    const PRefPtr<IndexTreeDisplayItemListC> lines = root->getChildList(IndexTreeDisplayItemI::childsAll);
    asked_.summaryLines.append(lines ? lines->count() : -1);
    return root;
  }
  int getStepCount() const override { return 2; }

 private:
  askedS& asked_;
};

// A report type without summary page or template objects, named for the user as its class id
// unless it is given a name.
class plainGeneratorC : public ReportGeneratorI {
 public:
  explicit plainGeneratorC(const char* classId, const char* displayName = nullptr)
      : classId_(classId), displayName_(displayName ? displayName : classId) {}
  PString getDisplayName() const override { return displayName_; }
  PString getClassId() const override { return classId_; }
  PString getGroup() const override { return PString(); }
  bool getHostFlag() const override { return false; }
  void generate(PRefPtr<IndexTreeNodeC>, int, int, PRefPtr<GeomIndexSettingsC>, AssemblyDistributor*,
                FileTreeGroup*, QWidget*) override {}

 private:
  PString classId_;
  PString displayName_;
};

// A report type with a summary page and (no) template objects of its own.
class generatorC : public plainGeneratorC, public SummaryGeneratorProviderI, public HtmlReportControllerI {
 public:
  generatorC(const char* classId, askedS& asked) : plainGeneratorC(classId), asked_(asked) {}
  SummaryGeneratorI* createSummaryGenerator(ReportDataC*) override { return new summaryGeneratorC(asked_); }
  void addUserObjects(ReportDataC*, PStaticHtml*, QList<PStaticUserObjBase*>&) override {
    ++asked_.controllers;
  }
  QObject* createScriptObject(QObject*) override { return nullptr; }

 private:
  askedS& asked_;
};

// A result item named name.
inline itemP namedItem(const QString& name) {
  const PRefPtr<IndexTreeDisplayItemCustomC> item(new IndexTreeDisplayItemCustomC());
  item->setValue(displayIndex(2), QVariant(name));
  return itemP(item.operator->());
}

// A result line whose single source is named name, with the given matches.
inline PRefPtr<IndexTreeDisplayItemCustomSourcesC> sourcesLine(const QString& name,
                                                               const std::vector<itemP>& matches = {}) {
  const PRefPtr<IndexTreeDisplayItemCustomSourcesC> line(new IndexTreeDisplayItemCustomSourcesC());
  setDisplayMark(line.operator->(), true);
  line->addSource(namedItem(name));
  for (const itemP& match : matches) line->addChild(match);
  return line;
}

// A root of the lines L0, L1, ... as every creator makes it.
inline rootP numberedRoot(int lines) {
  const rootP root(new IndexTreeDisplayItemChildrenRangeC(0, 0, true));
  for (int i = 0; i < lines; ++i) root->addChild(itemP(sourcesLine(QString("L%1").arg(i)).operator->()));
  return root;
}

inline QByteArray readBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return file.readAll();
}

// The number of byte-order marks in the file.
inline int byteOrderMarks(const QString& path) { return int(readBytes(path).count("\xEF\xBB\xBF")); }

// A written page loaded into the web engine, with its folder as base.
class loadedPageC {
 public:
  explicit loadedPageC(const QString& path) {
    // The text without its byte-order mark, whose character would stand before the document.
    QString text = QString::fromUtf8(readBytes(path));
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    // The page's script and style sheet load before the rest of it is read.
    bool finished = false;
    QEventLoop loop;
    QObject::connect(&page_, &QWebPage::loadFinished, &loop, [&] {
      finished = true;
      loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    page_.mainFrame()->setHtml(text, QUrl::fromLocalFile(path));
    if (!finished) loop.exec();
    EXPECT_TRUE(finished) << path.toStdString();
  }
  QWebFrame* frame() { return page_.mainFrame(); }
  int count(const char* selector) { return frame()->findAllElements(selector).count(); }
  QStringList texts(const char* selector) {
    QStringList found;
    for (const QWebElement& e : frame()->findAllElements(selector)) found << e.toPlainText();
    return found;
  }
  QStringList attributes(const char* selector, const char* name) {
    QStringList found;
    for (const QWebElement& e : frame()->findAllElements(selector)) found << e.attribute(name);
    return found;
  }
  // The names of the lines' sources, in page order.
  QStringList lines() { return texts("div.line div.source span.name"); }

 private:
  QWebPage page_;
};

// The names L<first> to L<end - 1>.
inline QStringList lineNames(int first, int end) {
  QStringList names;
  for (int i = first; i < end; ++i) names << QString("L%1").arg(i);
  return names;
}

// The messages the core showed since the journal was last cleared.
inline QStringList shownMessages() {
  QStringList lines;
  char buffer[4096];
  for (size_t i = 0; quilcoreEngineControl()->journalLine(i, buffer, sizeof buffer); ++i)
    if (QString::fromUtf8(buffer).startsWith("PMessage")) lines << QString::fromUtf8(buffer);
  return lines;
}

// The entries of a folder, files and folders, sorted by name.
inline QStringList entriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// The report types the page writer finds while the test runs: "MakeOrBuy" with a summary and
// template objects, "NoTemplates" with them but no template folder, "SupplierSearch"
// plain; any other class has none.
class reportPagesTest : public reportHostTest {
 protected:
  void SetUp() override {
    reportHostTest::SetUp();
    setReportGeneratorSource([this](const PString& reportClass) -> PRefPtr<ReportGeneratorI> {
      const QString id = reportClass.toQString();
      if (id == "MakeOrBuy" || id == "NoTemplates")
        return PRefPtr<ReportGeneratorI>(new generatorC(id.toUtf8().constData(), asked_));
      if (id == "SupplierSearch") return PRefPtr<ReportGeneratorI>(new plainGeneratorC("SupplierSearch"));
      return PRefPtr<ReportGeneratorI>();
    });
    quilcoreEngineControl()->clearJournal();
  }
  void TearDown() override {
    setReportGeneratorSource(nullptr);
    reportHostTest::TearDown();
  }
  // A report folder of the store.
  QString reportFolder(const char* name = "MakeOrBuy/1_Bericht") const {
    const QString folder = QDir(user_.path()).filePath(QString("Reports/") + name);
    EXPECT_TRUE(QDir().mkpath(folder));
    return folder;
  }
  // The lines of a print file in "reports.cfg".
  void setPrintFileLines(const QString& value) const {
    ASSERT_TRUE(QDir().mkpath(QDir(user_.path()).filePath("Reports")));
    PConfig config(QDir(user_.path()).filePath("Reports/reports.cfg"), true);
    config.setItemValue("ItemsPerFile", "Printing", value);
    ASSERT_TRUE(config.WriteConfigFile());
  }

  askedS asked_;
};

}  // namespace reportPages
