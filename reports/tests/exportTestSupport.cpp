#include "exportTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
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
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
  files.sort();
  return files;
}

QByteArray run(const QString& program, const QStringList& arguments, int& status) {
  QProcess process;
  process.start(program, arguments);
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
