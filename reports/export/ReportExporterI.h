// One entry of the report viewer's export menu: it copies a stored report (the folder that holds
// Report.xml and the pages) somewhere the user chooses. Exporters are counted (PRefPtr), come
// from the core allocator and keep no state between exports. GUI thread.
#pragma once

#include <QList>

#include "QuilCore/loader/mzComBase.h"
#include "quilcore/PRefObject.h"
#include "quilcore/PString.h"

class AssemblyDistributorAwareI;

class ReportExporterI : public PRefObject, public PMemManager {
 public:
  // What exportReport answers.
  enum resultE { exported = 0, failed = 1, cancelled = 2 };

  // The menu entry's short name, not translated.
  virtual PString getName() const = 0;
  // One translated sentence, the entry's tool tip.
  virtual PString getDescription() const = 0;
  // The file name of the entry's icon; empty: no icon.
  virtual PString getIcon() const { return PString(); }
  // Exports the report folder, asking for the target in modal dialogs without parent: one of
  // resultE. Shows no message of its own.
  virtual int exportReport(const PString& reportFolder) = 0;
};

// The exporters in the menu's order (HTML folder, ZIP file, mail, PDF); each that carries a
// distributor (the PDF exporter) gets the one of source.
QList<PRefPtr<ReportExporterI>> createReportExporters(const AssemblyDistributorAwareI& source);
