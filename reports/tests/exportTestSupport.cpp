/*
 * Builds the fixtures and reads back the results of the export tests. A stored report is made
 * first, an exporter then runs against it while a prepared answer closes its dialog, and the
 * files, archive entries and settings left behind are read from disk. The helpers report problems
 * as test failures; a fatal one leaves only the helper it occurs in, so callers that depend on it
 * check HasFatalFailure().
 */
#include "exportTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>

#include "manager/ReportManagerC.h"
#include "quilcore/PConfig.h"

void writeFile(const QString& path, const QByteArray& bytes) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path())) << path.toStdString();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QStringList visibleFiles(const QString& folder) {
  QStringList files;
  // Without QDir::Hidden dot files are skipped, and without FollowSymlinks a linked folder is not
  // entered.
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
  files.sort();
  return files;
}

QByteArray run(const QString& program, const QStringList& arguments, int& status) {
  QProcess process;
  process.start(program, arguments);
  // Not fatal: after a timeout or a failed start the caller still gets a status and whatever
  // output there was.
  EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
  status = process.exitCode();
  return process.readAllStandardOutput();
}

QStringList entriesOf(const QString& zip) {
  int status = 0;
  const QByteArray out = run("unzip", {"-Z1", zip}, status);
  EXPECT_EQ(status, 0) << zip.toStdString();
  return QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
}

void storePumpsReport(ReportManagerC& manager, const QString& user, QString& folder) {
  {
    // The block ends the config object before addReport works on the same file. The stored number
    // is the last one used, so 11 gives 12_Pumps.
    ASSERT_TRUE(QDir().mkpath(user + "/Reports"));
    PConfig config(manager.getConfigPath(), true);
    config.setItemValue("LastIndex", "ReportManagerSettings", "11");
    ASSERT_TRUE(config.WriteConfigFile());
  }
  ReportDescriptor descriptor("MakeOrBuy");
  descriptor.name = "Pumps";
  ASSERT_TRUE(manager.addReport("MakeOrBuy", descriptor));
  ASSERT_EQ(descriptor.path.toQString(), "12_Pumps");
  folder = manager.getGlobalPath("MakeOrBuy", descriptor.path).toQString();
}

ModalDriver::answerF fileDialogAnswer(const QString& path, QString* startFolder, bool vanishing) {
  return [path, startFolder, vanishing](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog) {
      // The unexpected window must still be closed, or its modal loop would keep the test waiting.
      ADD_FAILURE() << "a file dialog was expected, not " << modal->metaObject()->className();
      modal->close();
      return;
    }
    if (startFolder) *startFolder = dialog->directory().absolutePath();
    if (path.isEmpty()) return dialog->reject();
    if (dialog->fileMode() != QFileDialog::AnyFile) {
      if (vanishing) {
        EXPECT_TRUE(QDir().mkpath(path));
      }
      dialog->setDirectory(path);
      if (vanishing) {
        EXPECT_TRUE(QDir().rmdir(path));
      }
    } else {
      // Typed as the user types it (selectFile would move into the path's folder, which may be
      // missing).
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      if (!name) {
        ADD_FAILURE() << "the file dialog has no name field";
        return dialog->reject();
      }
      name->setText(path);
    }
    // done is protected in QFileDialog but public in QDialog, hence the cast.
    static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
  };
}

void storedPumpsTest::SetUp() {
  reportHostTest::SetUp();
  ASSERT_TRUE(out_.isValid());
  storePumpsReport(manager_, user_.path(), report_);
}

QString storedPumpsTest::setting(const char* key) {
  // Opened anew on each call, so it sees what an exporter has just written; a missing key gives an
  // empty string.
  return PConfig(manager_.getConfigPath(), true).getItemValue(key, "ExportSettings", "").toQString();
}
