// A stored report read back from its Report.xml, with the host's distributor: what the viewer's
// print command and the PDF export render the report's pages from when they are missing. Made on
// the stack by its users. GUI thread.
#pragma once

#include <QString>

#include "manager/AssemblyDistributorAwareI.h"
#include "manager/ReportDataC.h"
#include "quilcore/PString.h"

class ReportPrintDataC : public AssemblyDistributorAwareI {
 public:
  // No report data, no distributor.
  ReportPrintDataC() = default;

  // Reads the report's Report.xml at the path into the report data, which is written to and read
  // from that path.
  void load(const QString& reportXmlPath);

  // The index page of the report's folder (the folder of Report.xml): "index_print.html" for
  // printing, else "index.html". An existing page is answered at once; a missing one is rendered
  // from the report data's results in their stored order. Empty without a loaded path, without
  // the properties "name" and "ReportClass", or when the rendering writes nothing.
  PString writeReportIndex(bool forPrinting);

  ReportDataC& reportData() { return data_; }
  const ReportDataC& reportData() const { return data_; }

 private:
  ReportDataC data_;
};
