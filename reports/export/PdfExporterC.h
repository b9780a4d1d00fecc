// Exports a report as PDF files: its print pages, rendered by the web engine, each into a file of
// its own. The print index page (with the header and the first content file) goes into the file
// the user names, say Pumps.pdf; the content files html/content1.html, html/content2.html, ...
// (up to the first number missing) into Pumps2.pdf, Pumps3.pdf, ... beside it. The pages are
// given the style sheet "pdf.css" where they ask for "print.css" (for this export alone: the
// engine's memory cache is emptied afterwards). The print pages are rendered first when the
// report has none. Each page is printed once it and every frame in it have loaded, its frames as
// high as their content; each file is written beside its target, read back to check that it
// holds every line the page shows, and only then renamed over the target. GUI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "export/ReportExporterI.h"
#include "manager/AssemblyDistributorAwareI.h"

class PdfExporterC : public QObject, public ReportExporterI, public AssemblyDistributorAwareI {
  Q_OBJECT
 public:
  PdfExporterC() = default;

  PString getName() const override;
  PString getDescription() const override;
  // 0 when every page was printed, 1 when the report has no Report.xml (before any dialog), the
  // chosen target is there and no regular file (refused before anything is written), no print
  // index page can be had, a page does not load in time, or a PDF file cannot be written whole or
  // lacks a line of its page (the reason goes to the log), 2 when the user cancels the file
  // dialog. The chosen file's folder is remembered as "LastPdfExportDirectory" once chosen.
  int exportReport(const PString& reportFolder) override;

  // The PDF path the user chose in the last export; empty after a cancelled dialog.
  const QString& outputFile() const { return outputFile_; }

  // The pages printed for the print index page: it, then html/content1.html, content2.html, ...
  // beside it for as long as they exist.
  static QStringList printPages(const QString& printIndex);
  // The file the page at position (from 0) after the first is printed into: the chosen file's
  // folder, its name up to the first dot, position + 2, "." and its extension (a.b.pdf: a2.pdf,
  // a3.pdf, ...).
  static QString numberedFile(const QString& chosen, int position);

 private:
  QString outputFile_;
};
