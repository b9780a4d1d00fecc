// The report manager showing a stored report of a temporary store: a folder without "index.html"
// (or a path that names no report folder) shows nothing; a report with a page gets a modeless
// viewer on it that deletes itself when closed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QUrl>
#include <QWebView>

#include "manager/AssemblyDistributorAwareI.h"
#include "manager/ReportManagerC.h"
#include "reportTestSupport.h"

namespace {

// The report viewers that live now.
QList<QWidget*> viewers() {
  QList<QWidget*> found;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->inherits("dlgSearchResultsC")) found << window;
  return found;
}

class displayReportTest : public reportHostTest {
 protected:
  // A file of the store with a minimal page's text.
  void writeStoreFile(const QString& name) const {
    const QString path = QDir(user_.path()).filePath("Reports/" + name);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><body>Bericht</body></html>\n");
  }
  QString storePath(const QString& name) const { return QDir(user_.path()).filePath("Reports/" + name); }
};

TEST_F(displayReportTest, WithoutIndexPageNothingIsShown) {
  // A report folder with pages but no index page; an index page in the class folder itself and
  // beside the store, which no report path may name.
  writeStoreFile("MakeOrBuy/1_Leer/html/header.html");
  writeStoreFile("MakeOrBuy/index.html");
  writeStoreFile("index.html");
  const struct {
    const char* name;
    const char* path;
  } cases[] = {
      {"a report folder without index page", "1_Leer"},
      {"a report folder that does not exist", "2_Fehlt"},
      {"the class folder", "."},
      {"the store's folder", ".."},
      {"no path", ""},
  };
  ReportManagerC manager;
  for (const auto& c : cases) {
    EXPECT_FALSE(manager.displayReport("MakeOrBuy", c.path, nullptr, nullptr)) << c.name;
    EXPECT_TRUE(viewers().isEmpty()) << c.name;
  }
}

TEST_F(displayReportTest, AReportWithPageGetsAModelessViewerThatDeletesItselfOnClose) {
  writeStoreFile("MakeOrBuy/1_Wellen/index.html");
  ReportManagerC manager;
  int distributor = 0;
  manager.setAssemblyDistributor(reinterpret_cast<AssemblyDistributor*>(&distributor));
  ASSERT_TRUE(manager.displayReport("MakeOrBuy", "1_Wellen", nullptr, nullptr));
  const QList<QWidget*> shown = viewers();
  ASSERT_EQ(shown.size(), 1);
  QWidget* viewer = shown.first();
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(viewer->windowModality(), Qt::NonModal);
  EXPECT_TRUE(viewer->testAttribute(Qt::WA_DeleteOnClose));
  auto* aware = dynamic_cast<AssemblyDistributorAwareI*>(viewer);
  ASSERT_NE(aware, nullptr);
  EXPECT_EQ(aware->getAssemblyDistributor(), reinterpret_cast<AssemblyDistributor*>(&distributor));
  auto* view = viewer->findChild<QWebView*>();
  ASSERT_NE(view, nullptr);
  const QUrl page = QUrl::fromLocalFile(storePath("MakeOrBuy/1_Wellen/index.html"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return view->url() == page; }, 10000))
      << view->url().toString().toStdString();

  EXPECT_TRUE(viewer->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(viewers().isEmpty());
}

}  // namespace
