// The report library's entry for the catalog host: the registry of the report types and the
// paths of the per-user report store. The manager caches nothing; every operation reads disk.
#pragma once

#include <QList>

#include "manager/AssemblyDistributorAwareI.h"
#include "manager/ReportDescriptor.h"
#include "manager/ReportGeneratorI.h"
#include "manager/reportkitExport.h"
#include "quilcore/PString.h"

class FileTreeGroup;
class QWidget;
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
  // The folder of a stored report: the base path joined with the class, then with the path. Empty
  // when the path is no folder name of the class folder: empty, ".", "..", a path with a separator,
  // or a link that leads out of the class folder.
  PString getGlobalPath(const PString& classId, const PString& path);

  // Creates the report's folder ("<running number>_<safe name>") in the class folder, sets the
  // descriptor's path to it and records the report in "reports.cfg". False, with nothing recorded
  // and the descriptor unchanged, when a folder cannot be made or the file cannot be written.
  bool addReport(const PString& classId, ReportDescriptor& descriptor);
  // Removes the report the class lists under path from "reports.cfg" and deletes its folder. A
  // path no entry lists deletes nothing. False when "reports.cfg" does not exist or cannot be
  // written (then nothing is deleted).
  bool deleteReport(const PString& classId, const PString& path);
  // The stored reports of the class in the order they were added; empty when the file has no
  // consistent block of the class. Each descriptor carries classId as its report class.
  QList<ReportDescriptor> getReports(const PString& classId);
  // The stored reports of the class whose index path, name or path equals value exactly.
  QList<ReportDescriptor> getReportsByIndexPath(const PString& classId, const PString& value);
  QList<ReportDescriptor> getReportsByName(const PString& classId, const PString& value);
  QList<ReportDescriptor> getReportsByPath(const PString& classId, const PString& value);

  // A new generator for the exact class id; null for any other text.
  PRefPtr<ReportGeneratorI> getReportGenerator(const PString& classId);
  // One new instance of every report type, in the table's order.
  QList<PRefPtr<ReportGeneratorI>> getReportGenerators();

  // Opens the report viewer on the stored report's "index.html" with the manager's distributor:
  // modeless, deleting itself when closed. False, with nothing shown, when the path names no
  // report folder of the class or the folder holds no "index.html".
  bool displayReport(const PString& classId, const PString& path, FileTreeGroup* group, QWidget* parent);
  // Opens the report list of the class with the manager's distributor: modeless, deleting itself
  // when closed.
  void showReportList(const PString& classId, FileTreeGroup* group, QWidget* parent);

 private:
  ReportManagerCPrivate* d_;
};
