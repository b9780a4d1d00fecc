// One stored report of the per-user report store: the record the store's queries give and
// addReport fills in. A plain value; copies are independent.
#pragma once

#include <QDateTime>

#include "manager/reportkitExport.h"
#include "quilcore/PString.h"

struct REPORTKIT_CLASS ReportDescriptor {
  // The other three fields start empty.
  explicit ReportDescriptor(const PString& reportClass);

  PString getReportClass() const { return reportClass; }
  // When "index.html" of the report's folder was created; a null date when there is no such file
  // (or the path is no safe folder name of the store).
  QDateTime getCreationDate() const;

  // The report's folder inside its class folder ("<number>_<safe name>"), set by addReport.
  PString path;
  // The report's name as the user gave it.
  PString name;
  // Where in the catalog the report was made: the classification and the class id joined by "/".
  PString indexPath;
  // The report class id.
  PString reportClass;
};
