#include "export/PdfExporterC.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>
#include <QUrl>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>
#include <QWebView>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "export/PdfExporterNetworkAccessManager.h"
#include "export/exportSettings.h"
#include "export/printViewport.h"
#include "manager/reportkitTexts.h"
#include "outfile/outputFile.h"
#include "pages/ReportPrintDataC.h"
#include "quilcore/PMessage.h"
#include "quilcore/PPathName.h"

namespace {

const char* const lastFolderKey = "LastPdfExportDirectory";
// The working indicator's display mode.
constexpr int workingMode = 3;

// The print job's reason to fail, for the log; the viewer tells the user that the export failed.
void warn(const QString& text) { qWarning("PDF export: %s", qUtf8Printable(text)); }

// Whether the printed file is on the disk as a whole: flushed to it, and ending with the end
// mark that the PDF writer writes last (a full disk cuts it off).
bool wholePdf(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool whole = ::fsync(fd) == 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  char tail[32] = {};
  const off_t size = whole ? info.st_size : 0;
  const off_t from = std::max<off_t>(0, size - off_t(sizeof tail));
  const ssize_t got = whole ? ::pread(fd, tail, size_t(size - from), from) : -1;
  ::close(fd);
  return whole && got > 0 && QByteArray(tail, int(got)).trimmed().endsWith("%%EOF");
}

// Prints the loaded page, laid out over the whole height of its frames, into file, and reads the
// file back: false with the reason when the printer failed, the file is not whole, or it lacks
// a line the page shows.
bool printPage(QWebPage& page, QPrinter& printer, const QString& file, QString& why) {
  layOutForPrint(page);
  const QString shown = printedText(page);
  printer.setOutputFileName(file);
  page.mainFrame()->print(&printer);
  if (printer.printerState() == QPrinter::Error || !wholePdf(file)) {
    why = QStringLiteral("%1 could not be written").arg(file);
    return false;
  }
  QString missing;
  if (!pdfHoldsText(file, shown, missing)) {
    why = QStringLiteral("the printed file lacks the line '%1'").arg(missing);
    return false;
  }
  return true;
}

// Prints the pages one by one into the chosen file and the numbered files beside it, in pdf
// style, each written beside its target and renamed over it when whole. False, with the reason
// said, when a page did not load in time, a file could not be written or lacks a line.
bool printInto(const QStringList& pages, const QString& chosen) {
  QStringList targets;
  for (int i = 0; i < pages.size(); ++i)
    targets << (i == 0 ? chosen : PdfExporterC::numberedFile(chosen, i - 1));
  for (const QString& target : targets) {
    QString refused;
    if (!outputTargetUsable(target, &refused)) {
      warn(refused);
      return false;
    }
  }
  QWebView view;
  // The manager ends with the view, so that exports do not pile managers up.
  QWebPage* page = view.page();
  page->setNetworkAccessManager(new PdfExporterNetworkAccessManager(page->networkAccessManager(), &view));
  // Dead objects are not kept between the pages; the setting is the process's.
  QWebSettings::setObjectCacheCapacities(0, 0, 0);
  QWebSettings::setObjectCacheCapacities(0, 0, 1);

  QPrinter printer(QPrinter::ScreenResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setFullPage(true);
  printer.setPrintRange(QPrinter::AllPages);
  for (int i = 0; i < pages.size(); ++i) {
    if (!loadPrintPage(*page, QUrl::fromLocalFile(pages[i]))) {
      warn(
          QStringLiteral("%1 did not finish loading within %2 s").arg(pages[i]).arg(printLoadBoundMs / 1000));
      return false;
    }
    // Printed into a new file beside the target, which replaces it only when whole.
    QString why;
    if (!makeFileWhole(
            targets[i],
            [&](const QString& file, QString& reason) { return printPage(*page, printer, file, reason); },
            &why)) {
      warn(QStringLiteral("%1: %2").arg(pages[i], why));
      return false;
    }
  }
  return true;
}

}  // namespace

PString PdfExporterC::getName() const { return PString("PDF"); }

PString PdfExporterC::getDescription() const {
  return PString(reportkitText("Den Bericht als PDF Datei exportieren"));
}

QStringList PdfExporterC::printPages(const QString& printIndex) {
  QStringList pages{printIndex};
  const PString content =
      PPathName::MergeDirAndFile(PPathName::GetDirectoryFromPath(PString(printIndex), 1), "html", false);
  for (int number = 1;; ++number) {
    const PString page =
        PPathName::MergeDirAndFile(content, PString(QStringLiteral("content%1.html").arg(number)), true);
    if (!QFileInfo::exists(page.toQString())) break;
    pages << page.toQString();
  }
  return pages;
}

QString PdfExporterC::numberedFile(const QString& chosen, int position) {
  const PPathName path{PString(chosen)};
  const QString name =
      QFileInfo(chosen).baseName() + QString::number(position + 2) + '.' + path.GetExtension().toQString();
  return PPathName::MergeDirAndFile(path.GetPath().native(), PString(name), false).toQString();
}

int PdfExporterC::exportReport(const PString& reportFolder) {
  const PString reportXml = PPathName::MergeDirAndFile(reportFolder, "Report.xml");
  if (reportFolder.toQString().isEmpty() || !QFileInfo(reportXml.toQString()).isFile()) return failed;
  outputFile_ = QFileDialog::getSaveFileName(
      nullptr, reportkitText("Bericht exportieren"), lastExportTarget(PString(lastFolderKey)).toQString(),
      reportkitText("PDF-Dateien (*.pdf)"), nullptr, QFileDialog::Options());
  if (outputFile_.isEmpty()) return cancelled;
  storeExportTarget(PString(lastFolderKey), PPathName(PString(outputFile_)).GetPath().native());
  if (QString refused; !outputTargetUsable(outputFile_, &refused)) {
    warn(refused);
    return failed;
  }

  PWorking::open(PString(reportkitText("PDF wird generiert...")), workingMode);
  ReportPrintDataC printData;
  printData.setAssemblyDistributor(getAssemblyDistributor());
  printData.load(reportXml.toQString());
  const QString printIndex = printData.writeReportIndex(true).toQString();
  if (printIndex.isEmpty()) {
    PWorking::close();
    return failed;
  }

  const bool written = printInto(printPages(printIndex), outputFile_);
  // The pages' style sheets stay out of the cache, where pdf.css would be found under the URL of
  // print.css by the next page that asks for it (the viewer's print preview).
  QWebSettings::clearMemoryCaches();
  PWorking::close();
  return written ? exported : failed;
}
