#include "export/PdfExporterC.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>
#include <QUrl>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>
#include <QWebView>

#include "export/PdfExporterNetworkAccessManager.h"
#include "export/exportSettings.h"
#include "export/printViewport.h"
#include "manager/reportkitTexts.h"
#include "pages/ReportPrintDataC.h"
#include "quilcore/PMessage.h"
#include "quilcore/PPathName.h"

namespace {

const char* const lastFolderKey = "LastPdfExportDirectory";
// The working indicator's display mode.
constexpr int workingMode = 3;

// Loads the page into the view and waits until the load has ended, well or not; user input waits.
void loadPage(QWebView& view, const QString& page) {
  QEventLoop loop;
  bool finished = false;
  QObject::connect(&view, &QWebView::loadFinished, &loop, [&finished, &loop](bool) {
    finished = true;
    loop.quit();
  });
  view.load(QUrl::fromLocalFile(page));
  if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Prints the loaded page laid out over the whole height of its frames. False when the printer
// could not write its file.
bool printPage(QWebView& view, QPrinter& printer) {
  QWebPage& page = *view.page();
  page.setViewportSize(printViewportSize(page));
  page.mainFrame()->print(&printer);
  return printer.printerState() != QPrinter::Error;
}

// Prints the pages one by one into the chosen file and the numbered files beside it, in pdf
// style. False when a file could not be written.
bool printInto(const QStringList& pages, const QString& chosen) {
  QWebView view;
  // The manager ends with the view, so that exports do not pile managers up.
  QWebPage* page = view.page();
  page->setNetworkAccessManager(new PdfExporterNetworkAccessManager(page->networkAccessManager(), &view));
  // Dead objects are not kept between the pages; the setting is the process's.
  QWebSettings::setObjectCacheCapacities(0, 0, 0);
  QWebSettings::setObjectCacheCapacities(0, 0, 1);

  QPrinter printer(QPrinter::ScreenResolution);
  printer.setOutputFileName(chosen);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setFullPage(true);
  printer.setPrintRange(QPrinter::AllPages);
  bool written = true;
  for (int i = 0; i < pages.size(); ++i) {
    loadPage(view, pages[i]);
    written = printPage(view, printer) && written;
    printer.setOutputFileName(PdfExporterC::numberedFile(chosen, i));
  }
  return written;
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
