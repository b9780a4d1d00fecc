// The supplier branches report: for the supplier catalogs the user selects and the countries
// the user ticks, where each supplier has branches. The run builds one catalog group per
// catalog holding the ticked countries; the pages find the branches through the page objects
// (SupplierBranchPageObjects.h). No summary page. GUI thread.
#pragma once

#include <QList>

#include "manager/ReportGeneratorI.h"

class SupplierBranchSearchC : public ReportGeneratorI, public HtmlReportControllerI {
 public:
  SupplierBranchSearchC() = default;
  ~SupplierBranchSearchC() override;

  // "Lieferantenstandorte", translated.
  PString getDisplayName() const override;
  // "SupplierBranch".
  PString getClassId() const override;
  // "Vendrium", translated.
  PString getGroup() const override;
  bool getHostFlag() const override { return true; }
  // Without the by-country classification: its message, nothing else. Else the options dialog
  // (the node preselected), the report and a modeless viewer that deletes itself when closed.
  // The line id and the settings are not used.
  void generate(PRefPtr<IndexTreeNodeC> node, int lineId, int unused, PRefPtr<GeomIndexSettingsC> settings,
                AssemblyDistributor* distributor, FileTreeGroup* group, QWidget* parent) override;

  // Appends the four page objects, made for the engine: CountriesLoopC, ClassesLoopC,
  // InstanceLoopC, SupplierBranchValueEvaluatorC.
  void addUserObjects(ReportDataC* data, PStaticHtml* engine, QList<PStaticUserObjBase*>& objects) override;
  // None.
  QObject* createScriptObject(QObject* parent) override;
};

// Appends the catalog items at or below a selected catalog-tree item: through groups and
// categories down to catalog roots and the items directly under a group. An item object in the
// list already is not appended again.
void collectSupplierCatalogs(const PRefPtr<IndexTreeDisplayItemI>& item,
                             QList<PRefPtr<IndexTreeDisplayItemI>>& list);

// The table row's factory.
ReportGeneratorI* createSupplierBranchSearch();
