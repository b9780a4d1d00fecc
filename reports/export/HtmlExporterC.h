// Exports a report as a folder of HTML pages: the report folder's content is copied into a folder
// the user picks, which must exist; a file there of the same name as one of the report's ends the
// copy (nothing is overwritten). Only what belongs to the report is copied: regular files, links
// to files of the report, folders that are no link; a link in the report to anything outside it
// is left out, and nothing is written through a link below the chosen folder.
#pragma once

#include "export/ReportExporterI.h"

class HtmlExporterC : public ReportExporterI {
 public:
  PString getName() const override;
  PString getDescription() const override;
  int exportReport(const PString& reportFolder) override;
};
