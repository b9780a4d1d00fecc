// Helpers of the kanban report's tests: an installation folder of the test's own ($TAVORIN_SETUP)
// holding the installed kanban templates and the suppliers of data/kanban/suppliers, the kanban
// catalog, and the log lines of the category "reportkit.kanban".
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

#include "manager/reportFolders.h"
#include "reportTestSupport.h"

namespace kanbanTests {

inline const QString dataFolder = QString(QUIL_SOURCE_DIR) + "/reports/tests/data/kanban/";

// The log lines of "reportkit.kanban" while it lives.
class kanbanLogC {
 public:
  kanbanLogC() {
    lines() = QStringList();
    previous_ = qInstallMessageHandler(&kanbanLogC::handle);
  }
  ~kanbanLogC() { qInstallMessageHandler(previous_); }
  QStringList taken() const { return lines(); }

 private:
  static QStringList& lines() {
    static QStringList found;
    return found;
  }
  static void handle(QtMsgType, const QMessageLogContext& context, const QString& text) {
    if (context.category && QByteArray(context.category) == "reportkit.kanban") lines() << text;
  }
  QtMessageHandler previous_ = nullptr;
};

// The host started, the kanban catalog as the catalog index, and $TAVORIN_SETUP a folder of the
// test's own with the installed kanban templates and the test suppliers.
class kanbanTest : public reportHostTest {
 protected:
  void SetUp() override {
    reportHostTest::SetUp();
    ASSERT_TRUE(setup_.isValid());
    const char* installed = std::getenv("TAVORIN_SETUP");
    ASSERT_NE(installed, nullptr);
    installedSetup_ = installed;
    const QString reports = setup_.filePath("htmltemplates/reports");
    ASSERT_TRUE(QDir().mkpath(reports));
    ASSERT_TRUE(copyDirectoryRecursive(QDir(installedSetup_).filePath("htmltemplates/reports/Kanban"),
                                       QDir(reports).filePath("Kanban")));
    ASSERT_TRUE(copyDirectoryRecursive(dataFolder + "suppliers", suppliersFolder()));
    ASSERT_EQ(setenv("TAVORIN_SETUP", setup_.path().toLocal8Bit().constData(), 1), 0);
    useCatalog((dataFolder + "kanban.catalog").toStdString());
  }
  void TearDown() override {
    useCatalog(reportSampleCatalog());
    ASSERT_EQ(setenv("TAVORIN_SETUP", installedSetup_.toLocal8Bit().constData(), 1), 0);
    reportHostTest::TearDown();
  }
  QString suppliersFolder() const { return setup_.filePath("htmltemplates/reports/KanbanSuppliers"); }
  // Replaces the suppliers' folder by one with the files given (name, text).
  void useSuppliers(const QList<QPair<QString, QByteArray>>& files) const {
    ASSERT_TRUE(QDir(suppliersFolder()).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(suppliersFolder()));
    for (const auto& [name, text] : files) {
      QFile file(QDir(suppliersFolder()).filePath(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      ASSERT_EQ(file.write(text), text.size());
    }
  }

  QTemporaryDir setup_;
  QString installedSetup_;
};

}  // namespace kanbanTests
