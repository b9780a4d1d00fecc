// Exports a report as a folder of HTML pages: the report folder's content is copied into a folder
// the user picks, which must exist; a file there of the same name as one of the report's ends the
// copy (nothing is overwritten).
#pragma once

#include "export/ReportExporterI.h"

class HtmlExporterC : public ReportExporterI {
 public:
  PString getName() const override;
  PString getDescription() const override;
  int exportReport(const PString& reportFolder) override;
};
