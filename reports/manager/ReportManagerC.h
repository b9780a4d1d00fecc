// The report library's entry for the catalog host: the registry of the report types and the
// paths of the per-user report store. The manager caches nothing; every operation reads disk.
#pragma once

#include <QList>

#include "manager/AssemblyDistributorAwareI.h"
#include "manager/ReportGeneratorI.h"
#include "manager/reportkitExport.h"
#include "quilcore/PString.h"

class ReportManagerCPrivate;

class REPORTKIT_CLASS ReportManagerC : public AssemblyDistributorAwareI {
 public:
  ReportManagerC();
  ~ReportManagerC();
  ReportManagerC(const ReportManagerC&) = delete;
  ReportManagerC& operator=(const ReportManagerC&) = delete;

  // "$TAVORIN_USER/Reports/" resolved, the trailing separator kept.
  PString getBasePath() const;
  // "$TAVORIN_USER/Reports/reports.cfg" resolved.
  PString getConfigPath() const;
  // The folder of a stored report: the base path joined with the class, then with the path.
  PString getGlobalPath(const PString& classId, const PString& path);

  // A new generator for the exact class id; null for any other text.
  PRefPtr<ReportGeneratorI> getReportGenerator(const PString& classId);
  // One new instance of every report type, in the table's order.
  QList<PRefPtr<ReportGeneratorI>> getReportGenerators();

 private:
  ReportManagerCPrivate* d_;
};
