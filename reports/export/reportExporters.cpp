/*
 * Makes the export menu's list, with new exporter objects on each call, and then passes on the
 * source's distributor.
 */
#include "export/HtmlExporterC.h"
#include "export/MailExporterC.h"
#include "export/PdfExporterC.h"
#include "export/ZipExporterC.h"
#include "manager/AssemblyDistributorAwareI.h"

QList<PRefPtr<ReportExporterI>> createReportExporters(const AssemblyDistributorAwareI& source) {
  QList<PRefPtr<ReportExporterI>> exporters;
  exporters.append(PRefPtr<ReportExporterI>(new HtmlExporterC));
  exporters.append(PRefPtr<ReportExporterI>(new ZipExporterC));
  exporters.append(PRefPtr<ReportExporterI>(new MailExporterC));
  exporters.append(PRefPtr<ReportExporterI>(new PdfExporterC));
  for (const PRefPtr<ReportExporterI>& exporter : exporters) {
    // The cast picks the takers at run time; for an exporter without that interface it gives null
    // and the exporter is skipped.
    if (auto* aware = dynamic_cast<AssemblyDistributorAwareI*>(exporter.data()))
      aware->setAssemblyDistributor(source.getAssemblyDistributor());
  }
  return exporters;
}
