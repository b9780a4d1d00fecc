// The interfaces of a report type: the generator the host lists and runs, and the optional parts
// through which the page writer and the viewer ask a report type for its summary page, its
// template objects and its page script object.
#pragma once

#include <QList>

#include "geomcore/GeomIndexSettingsC.h"
#include "geomcore/IndexTreeDisplayItemI.h"
#include "geomcore/IndexTreeNodeC.h"
#include "manager/reportkitExport.h"
#include "quilcore/PRefObject.h"
#include "quilcore/PString.h"

class AssemblyDistributor;
class FileTreeGroup;
class PStaticHtml;
class PStaticUserObjBase;
class QObject;
class QWidget;
class ReportDataC;

// One report type. Generators keep no state of their own besides the count: every run keeps its
// state inside generate, so one object may run any number of reports one after the other.
class REPORTKIT_CLASS ReportGeneratorI : public PRefObject {
 public:
  ~ReportGeneratorI() override;

  // The report type's name for the user, translated in the context "reportkit".
  virtual PString getDisplayName() const = 0;
  // The key under which reports of this type are stored and by which the manager creates it.
  virtual PString getClassId() const = 0;
  // The group the host lists the type under (empty for none).
  virtual PString getGroup() const = 0;
  // A constant per type that only the host reads.
  virtual bool getHostFlag() const = 0;
  // Runs one report: options dialog, search, report writer, viewer. The node may be null and
  // lineId -1 for none; the second int is read by no report type.
  virtual void generate(PRefPtr<IndexTreeNodeC> node, int lineId, int unused,
                        PRefPtr<GeomIndexSettingsC> settings, AssemblyDistributor* distributor,
                        FileTreeGroup* group, QWidget* parent) = 0;

 protected:
  ReportGeneratorI() = default;
};

// The summary page of one report: lives while the page writer expands it.
class SummaryGeneratorI {
 public:
  // The display item the summary page is expanded from; null: no summary page.
  virtual PRefPtr<IndexTreeDisplayItemI> createSummaryItem(PRefPtr<IndexTreeDisplayItemI> root) = 0;
  // Appends the template objects the summary page needs; by default none.
  virtual void addUserObjects(PStaticHtml* engine, QList<PStaticUserObjBase*>& objects);
  // The progress steps the summary page adds to the page writer's range.
  virtual int getStepCount() const = 0;
  virtual ~SummaryGeneratorI();
};

// A report type with a summary page.
class SummaryGeneratorProviderI {
 public:
  // A new summary generator for the report data; the caller deletes it after use.
  virtual SummaryGeneratorI* createSummaryGenerator(ReportDataC* data) = 0;

 protected:
  ~SummaryGeneratorProviderI() = default;
};

// A report type with template objects of its own and, perhaps, a page script object.
class HtmlReportControllerI {
 public:
  virtual void addUserObjects(ReportDataC* data, PStaticHtml* engine,
                              QList<PStaticUserObjBase*>& objects) = 0;
  // The script object the viewer offers to the report page, or null.
  virtual QObject* createScriptObject(QObject* parent) = 0;

 protected:
  ~HtmlReportControllerI() = default;
};
