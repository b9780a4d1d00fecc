// The report exporters over a report of a temporary store: the list of the export menu, the HTML
// folder copy and the ZIP file (read back with unzip and zipinfo), the targets remembered in
// "reports.cfg" and the file dialogs, answered by the modal driver.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <map>
#include <string>

#include "export/HtmlExporterC.h"
#include "export/MailExporterC.h"
#include "export/PdfExporterC.h"
#include "export/ReportExporterI.h"
#include "export/ZipExporterC.h"
#include "exportTestSupport.h"
#include "manager/AssemblyDistributorAwareI.h"
#include "manager/ReportManagerC.h"
#include "reportTestSupport.h"

namespace {

// The report's files by their path inside the report folder; ".hidden" is hidden.
const std::map<QString, QByteArray> reportFiles = {
    {"index.html", "<html><body>Pumpen \xc3\xa4</body></html>\n"},
    {"Report.xml", "<Report>\n  <Name>Pumps</Name>\n</Report>\n"},
    {".hidden", "not exported"},
    {"html/content1.html", "<html>1</html>\n"},
    {"html/content2.html", "<html>2</html>\n"},
    {"html/style.css", "body { color: black; }\n"},
    {"html/images/logo.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
};

QString tr(const char* source) { return PString::translate(source, "reportkit").toQString(); }

QByteArray entryBytes(const QString& zip, const QString& entry) {
  int status = 0;
  const QByteArray out = run("unzip", {"-p", zip, entry}, status);
  EXPECT_EQ(status, 0) << entry.toStdString();
  return out;
}

// Every file of a folder comes before the entries of its sub-folders.
void expectFilesBeforeSubFolders(const QStringList& entries) {
  for (int i = 0; i < entries.size(); ++i) {
    const QString folder = QFileInfo(entries[i]).path() + '/';
    for (int j = 0; j < i; ++j) {
      EXPECT_FALSE(entries[j].startsWith(folder) && entries[j].indexOf('/', folder.size()) >= 0)
          << entries[j].toStdString() << " of a sub-folder before " << entries[i].toStdString();
    }
  }
}

class exportersTest : public storedPumpsTest {
 protected:
  void SetUp() override {
    storedPumpsTest::SetUp();
    if (HasFatalFailure()) return;
    for (const auto& [name, bytes] : reportFiles) writeFile(report_ + '/' + name, bytes);
  }

  // Links in the report's html folder to a folder and a file outside it (out/outside,
  // out/outside.txt), to a file of the report (inside.html) and to a folder of it (images-again).
  void linkOutOfTheReport() {
    writeFile(out("outside/secret.txt"), "secret");
    writeFile(out("outside.txt"), "outside");
    const struct {
      const char* link;
      QString target;
    } links[] = {
        {"html/outside", out("outside")},
        {"html/outside.txt", out("outside.txt")},
        {"html/inside.html", report_ + "/index.html"},
        {"html/images-again", report_ + "/html/images"},
    };
    for (const auto& l : links) ASSERT_TRUE(QFile::link(l.target, report_ + '/' + l.link)) << l.link;
  }
  // The report's visible files with the link to its own file, relative, sorted.
  static QStringList filesWithInsideLink(const QString& prefix) {
    QStringList expected;
    for (const auto& [name, bytes] : reportFiles)
      if (!name.startsWith('.')) expected << prefix + name;
    expected << prefix + "html/inside.html";
    expected.sort();
    return expected;
  }

  // The HTML export into the folder (made when missing), its dialog answered.
  int exportInto(HtmlExporterC& exporter, ModalDriver& driver, const QString& folder) {
    EXPECT_TRUE(QDir().mkpath(folder));
    driver.answer(choose(folder));
    return exporter.exportReport(report_);
  }

  ModalDriver::answerF choose(const QString& path, QString* startFolder = nullptr, bool vanishing = false) {
    return fileDialogAnswer(path, startFolder, vanishing);
  }
};

TEST_F(exportersTest, TheMenuListsHtmlZipMailAndPdfWithoutIconsTheDistributorGivenToPdf) {
  AssemblyDistributorAwareI viewer;
  auto* distributor = reinterpret_cast<AssemblyDistributor*>(&viewer);
  viewer.setAssemblyDistributor(distributor);
  const QList<PRefPtr<ReportExporterI>> exporters = createReportExporters(viewer);
  const struct {
    const char* name;
    const char* description;
    bool distributor;
  } expected[] = {
      {"HTML", "Exportiert Berichte als HTML Dateien mit Bildern", false},
      {"ZIP", "Den Bericht im HTML Format mit Bildern zusammenzippen", false},
      {"ZIP als Mail versenden", "Verschickt den zusammengezippten Bericht im HTML Format per E-Mail", false},
      {"PDF", "Den Bericht als PDF Datei exportieren", true},
  };
  ASSERT_EQ(exporters.size(), int(std::size(expected)));
  for (int i = 0; i < exporters.size(); ++i) {
    EXPECT_EQ(exporters[i]->getName().toQString(), expected[i].name);
    EXPECT_EQ(exporters[i]->getDescription().toQString(), tr(expected[i].description));
    EXPECT_TRUE(exporters[i]->getIcon().toQString().isEmpty()) << expected[i].name;
    auto* aware = dynamic_cast<AssemblyDistributorAwareI*>(exporters[i].data());
    EXPECT_EQ(aware != nullptr, expected[i].distributor) << expected[i].name;
    if (aware) {
      EXPECT_EQ(aware->getAssemblyDistributor(), distributor) << expected[i].name;
    }
  }
  EXPECT_NE(dynamic_cast<HtmlExporterC*>(exporters[0].data()), nullptr);
  EXPECT_NE(dynamic_cast<ZipExporterC*>(exporters[1].data()), nullptr);
  EXPECT_NE(dynamic_cast<MailExporterC*>(exporters[2].data()), nullptr);
  const auto* pdf = dynamic_cast<PdfExporterC*>(exporters[3].data());
  ASSERT_NE(pdf, nullptr);
  EXPECT_TRUE(pdf->outputFile().isEmpty());
  EXPECT_EQ(pdf->parent(), nullptr);
}

TEST_F(exportersTest, ZipHoldsTheReportBelowItsNameAndRemembersTheFolderAlsoAfterAFailure) {
  // A name the archive refuses (it would not unpack everywhere) fails the first export.
  writeFile(report_ + "/html/odd:name.txt", "x");
  ZipExporterC exporter;
  ModalDriver driver;
  QString firstStart, secondStart;
  driver.answer(choose(out("first.zip"), &firstStart));
  driver.answer(choose(out("second"), &secondStart));
  EXPECT_EQ(exporter.exportReport(report_), ReportExporterI::failed);
  EXPECT_EQ(setting("LastZipExportDirectory"), QDir(out_.path()).absolutePath());
  ASSERT_TRUE(QFile::remove(report_ + "/html/odd:name.txt"));
  EXPECT_EQ(exporter.exportReport(report_), ReportExporterI::exported);
  EXPECT_EQ(secondStart, QDir(out_.path()).absolutePath()) << firstStart.toStdString();
  EXPECT_EQ(driver.answered(), QStringList({tr("Bericht exportieren"), tr("Bericht exportieren")}));
  // The name as typed: no extension added.
  const QString zip = out("second");
  ASSERT_TRUE(QFileInfo(zip).isFile());
  const QStringList entries = entriesOf(zip);
  QStringList expected;
  for (const QString& file : visibleFiles(report_)) expected << "Pumps/" + file;
  QStringList sorted = entries;
  sorted.sort();
  EXPECT_EQ(sorted, expected) << entries.join('\n').toStdString();
  expectFilesBeforeSubFolders(entries);
  for (const QString& entry : entries)
    EXPECT_EQ(entryBytes(zip, entry), bytesOf(report_ + '/' + entry.mid(6))) << entry.toStdString();
}

TEST_F(exportersTest, ZipPrefixIsTheFolderNameAfterItsFirstUnderscore) {
  const struct {
    const char* folder;
    const char* prefix;
  } cases[] = {{"12_Pumps", "Pumps/"}, {"3_A_B", "A_B/"}, {"7_", ""}, {"Pumps", "Pumps/"}};
  ZipExporterC exporter;
  for (const auto& c : cases) {
    const QString folder = out(QString("reports/") + c.folder);
    writeFile(folder + "/index.html", "<html/>");
    writeFile(folder + "/html/a.html", "<a/>");
    const QString zip = out(QString(c.folder) + ".zip");
    EXPECT_EQ(exporter.writeZip(folder, zip), ReportExporterI::exported) << c.folder;
    const QStringList entries = entriesOf(zip);
    EXPECT_EQ(entries, QStringList({QString(c.prefix) + "index.html", QString(c.prefix) + "html/a.html"}))
        << c.folder;
  }
}

TEST_F(exportersTest, ZipOfAnEmptyReportIsAnEmptyArchive) {
  const QString folder = out("reports/5_Leer");
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_EQ(ZipExporterC().writeZip(folder, out("empty.zip")), ReportExporterI::exported);
  int status = 0;
  const QString info = QString::fromUtf8(run("zipinfo", {out("empty.zip")}, status));
  // zipinfo warns (1) about an archive without entries, which it reads.
  EXPECT_EQ(status, 1) << info.toStdString();
  EXPECT_TRUE(info.contains("number of entries: 0")) << info.toStdString();
}

TEST_F(exportersTest, ZipFailsForAMissingFolderOrReportAndCancelsWithoutTouchingTheSettings) {
  ZipExporterC exporter;
  ModalDriver driver;
  // A missing report folder: no dialog.
  EXPECT_EQ(exporter.exportReport(out("missing-report")), ReportExporterI::failed);
  EXPECT_EQ(exporter.writeZip(out("missing-report"), out("m.zip")), ReportExporterI::failed);
  EXPECT_TRUE(driver.answered().isEmpty());
  // Cancelled: the file stays byte for byte.
  const QByteArray before = configBytes();
  driver.answer(choose(QString()));
  EXPECT_EQ(exporter.exportReport(report_), ReportExporterI::cancelled);
  EXPECT_EQ(configBytes(), before);
  // An archive in a missing folder: the folder is remembered still.
  driver.answer(choose(out("missing/r.zip")));
  EXPECT_EQ(exporter.exportReport(report_), ReportExporterI::failed);
  EXPECT_EQ(setting("LastZipExportDirectory"), out("missing"));
  EXPECT_FALSE(QFileInfo::exists(out("missing")));
  EXPECT_EQ(driver.pending(), 0);
}

// An export that fails leaves the archive that was at the path as it was, byte for byte: an entry
// name the archive refuses, a disk that takes only 100 bytes of a file (a file-size limit in a
// child process).
TEST_F(exportersTest, AFailedZipLeavesTheOldArchiveAsItWas) {
  const QString zip = out("kept.zip");
  ASSERT_EQ(ZipExporterC().writeZip(report_, zip), ReportExporterI::exported);
  const QByteArray before = bytesOf(zip);
  ASSERT_FALSE(before.isEmpty());
  const auto writeLimited = [&](long long limit) {
    const pid_t child = ::fork();
    if (child == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit size{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
      ::setrlimit(RLIMIT_FSIZE, &size);
      ::_exit(ZipExporterC().writeZip(report_, zip));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(writeLimited(100), ReportExporterI::failed);
  EXPECT_EQ(bytesOf(zip), before);
  writeFile(report_ + "/html/odd:name.txt", "x");
  EXPECT_EQ(ZipExporterC().writeZip(report_, zip), ReportExporterI::failed);
  EXPECT_EQ(bytesOf(zip), before);
  ASSERT_TRUE(QFile::remove(report_ + "/html/odd:name.txt"));
  // Nothing but the archive stays in its folder.
  EXPECT_EQ(QDir(out_.path()).entryList({"*kept*"}, QDir::Files | QDir::Hidden), QStringList({"kept.zip"}));
}

TEST_F(exportersTest, ZipFollowsNoLinkOutOfTheReport) {
  linkOutOfTheReport();
  if (HasFatalFailure()) return;
  const QString zip = out("links.zip");
  EXPECT_EQ(ZipExporterC().writeZip(report_, zip), ReportExporterI::exported);
  const QStringList entries = entriesOf(zip);
  for (const QString& entry : entries) {
    EXPECT_FALSE(entry.contains("outside") || entry.contains("secret") || entry.contains("images-again"))
        << entry.toStdString();
  }
  ASSERT_TRUE(entries.contains("Pumps/html/inside.html")) << entries.join('\n').toStdString();
  EXPECT_EQ(entryBytes(zip, "Pumps/html/inside.html"), reportFiles.at("index.html"));
  const QStringList expected = filesWithInsideLink("Pumps/");
  QStringList sorted = entries;
  sorted.sort();
  EXPECT_EQ(sorted, expected) << entries.join('\n').toStdString();
}

TEST_F(exportersTest, HtmlCopiesTheReportIntoTheChosenFolder) {
  HtmlExporterC exporter;
  ModalDriver driver;
  const QString target = out("html-export");
  ASSERT_TRUE(QDir().mkpath(target));
  driver.answer(choose(target));
  EXPECT_EQ(exporter.exportReport(report_), ReportExporterI::exported);
  EXPECT_EQ(driver.answered(), QStringList({tr("Zielverzeichnis wählen")}));
  EXPECT_EQ(setting("LastHtmlExportDirectory"), target);
  const QStringList files = visibleFiles(report_);
  EXPECT_EQ(visibleFiles(target), files);
  for (const QString& file : files)
    EXPECT_EQ(bytesOf(target + '/' + file), bytesOf(report_ + '/' + file)) << file.toStdString();
  EXPECT_FALSE(QFileInfo::exists(target + "/.hidden"));
  // The second export starts in the folder of the first.
  QString start;
  driver.answer(choose(QString(), &start));
  EXPECT_EQ(exporter.exportReport(report_), ReportExporterI::cancelled);
  EXPECT_EQ(start, target);
}

// As the ZIP file: a link to a file or folder outside the report is not followed, a link to a
// file of the report is copied as that file, a link to a folder never entered; the copy writes
// through no link below the chosen folder either.
TEST_F(exportersTest, HtmlFollowsNoLinkOutOfTheReport) {
  linkOutOfTheReport();
  if (HasFatalFailure()) return;
  HtmlExporterC exporter;
  ModalDriver driver;
  const QString target = out("html-export");
  EXPECT_EQ(exportInto(exporter, driver, target), ReportExporterI::exported);
  const QStringList expected = filesWithInsideLink(QString());
  EXPECT_EQ(visibleFiles(target), expected);
  for (const QString& file : expected) {
    const QFileInfo copied(target + '/' + file);
    EXPECT_TRUE(copied.isFile() && !copied.isSymLink()) << file.toStdString();
  }
  EXPECT_EQ(bytesOf(target + "/html/inside.html"), reportFiles.at("index.html"));
  EXPECT_EQ(visibleFiles(out("outside")), QStringList({"secret.txt"}));

  // A link in the chosen folder where the report has a folder is not written through.
  const QString linked = out("linked-export");
  ASSERT_TRUE(QDir().mkpath(linked));
  ASSERT_TRUE(QFile::link(out("outside"), linked + "/html"));
  EXPECT_EQ(exportInto(exporter, driver, linked), ReportExporterI::failed);
  EXPECT_EQ(visibleFiles(out("outside")), QStringList({"secret.txt"}));
}

TEST_F(exportersTest, HtmlFailsOnASameNamedFileKeepingWhatWasCopiedBefore) {
  HtmlExporterC exporter;
  ModalDriver driver;
  const QString target = out("taken");
  writeFile(target + "/html/images/logo.png", "the user's own");
  driver.answer(choose(target));
  EXPECT_EQ(exporter.exportReport(report_), ReportExporterI::failed);
  EXPECT_EQ(bytesOf(target + "/html/images/logo.png"), "the user's own");
  // The report's own files and those of html/ are copied before html/images/.
  for (const QString& file : visibleFiles(report_)) {
    if (file.startsWith("html/images/")) continue;
    EXPECT_EQ(bytesOf(target + '/' + file), bytesOf(report_ + '/' + file)) << file.toStdString();
  }
}

TEST_F(exportersTest, HtmlFailsForAMissingFolderOrReportAndCancelsWithoutTouchingTheSettings) {
  HtmlExporterC exporter;
  ModalDriver driver;
  EXPECT_EQ(exporter.exportReport(out("missing-report")), ReportExporterI::failed);
  EXPECT_TRUE(driver.answered().isEmpty());
  const QByteArray before = configBytes();
  driver.answer(choose(QString()));
  EXPECT_EQ(exporter.exportReport(report_), ReportExporterI::cancelled);
  EXPECT_EQ(configBytes(), before);
  // A chosen folder that is gone: remembered, and nothing is made there.
  driver.answer(choose(out("gone"), nullptr, true));
  EXPECT_EQ(exporter.exportReport(report_), ReportExporterI::failed);
  EXPECT_EQ(setting("LastHtmlExportDirectory"), out("gone"));
  EXPECT_FALSE(QFileInfo::exists(out("gone")));
  EXPECT_EQ(driver.pending(), 0);
}

}  // namespace
