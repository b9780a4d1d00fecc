/*
 * Adapts the make-or-buy search to suppliers by replacing its texts and its summary. The summary
 * walks the report's lines and their matches, groups the matches by the class tree name of their
 * catalog node, and counts each line once per supplier. It then writes the counts onto the match
 * items and lists those as its entries.
 */
#include "purchasing/SupplierSearchC.h"

#include <QSet>
#include <map>

#include "items/IndexTreeDisplayItemCustomSourcesC.h"
#include "items/displayKeys.h"
#include "items/reportLines.h"
#include "manager/reportkitTexts.h"
#include "pages/reportTemplateObjects.h"

PString SupplierSearchC::getDisplayName() const { return reportkitTr("Lieferanten finden"); }

PString SupplierSearchC::getClassId() const { return PString("SupplierSearch"); }

PString SupplierSearchC::getDefaultReportName() const { return reportkitTr("Lieferantensuche"); }

PString SupplierSearchC::getOptionsTitle() const { return reportkitTr("Lieferantensuche erstellen"); }

SummaryGeneratorI* SupplierSearchC::createSummaryGenerator(ReportDataC* data) {
  return new SupplierSummaryGeneratorC(data);
}

PRefPtr<IndexTreeNodeC> SupplierSummaryGeneratorC::findMatchNode(
    const PRefPtr<IndexTreeDisplayItemI>& match) {
  return catalogNode(match);
}

PRefPtr<IndexTreeDisplayItemI> SupplierSummaryGeneratorC::createSummaryItem(
    PRefPtr<IndexTreeDisplayItemI> root) {
  const PRefPtr<IndexTreeDisplayItemCustomC> summary(new IndexTreeDisplayItemCustomC());
  struct entryS {
    PRefPtr<IndexTreeDisplayItemI> item;  // the supplier's first match
    int lines = 0;
  };
  // By supplier name, so that the entries come in an order that does not change between
  // processes (a hash's would).
  std::map<QString, entryS> suppliers;
  const PRefPtr<IndexTreeDisplayItemListC> lines = reportLinesOf(root);
  for (int i = 0; lines && i < lines->count(); ++i) {
    const PRefPtr<IndexTreeDisplayItemI> line = lines->getItem(i);
    // Lines of another item type are passed over and count for no supplier.
    if (!dynamic_cast<const IndexTreeDisplayItemCustomSourcesC*>(line.operator->())) continue;
    const PRefPtr<IndexTreeDisplayItemListC> matches = line->getChildList(IndexTreeDisplayItemI::childsAll);
    QSet<QString> seen;  // the suppliers this line has counted for
    for (int m = 0; matches && m < matches->count(); ++m) {
      const PRefPtr<IndexTreeDisplayItemI> match = matches->getItem(m);
      const PRefPtr<IndexTreeNodeC> node = findMatchNode(match);
      if (!node) continue;
      const QString name = node->getClassTreeName();
      // Counts parts, not matches: if one line has two matches at a supplier and a second line has
      // one, that supplier's count is 2.
      if (seen.contains(name)) continue;
      seen.insert(name);
      entryS& entry = suppliers[name];
      // Later matches only raise the count, so the entry shows the first match in line order.
      if (!entry.item) entry.item = match;
      ++entry.lines;
    }
  }
  // Looked up on the first call and shared by later ones.
  static const PRefPtr<DisplayIndexC> foundParts = displayIndex("SUMMARY_FOUNDPARTS");
  for (const auto& [name, entry] : suppliers) {
    // The value is set on the report's own match item, not on a copy, so it shows wherever that
    // item is displayed.
    entry.item->setDisplayValue(foundParts, QVariant(entry.lines));
    addSummaryChild(*summary, entry.item);
  }
  // Replaced on each call, so getStepCount fits the latest summary only.
  entryCount_ = int(suppliers.size());
  return PRefPtr<IndexTreeDisplayItemI>(summary.operator->());
}

ReportGeneratorI* createSupplierSearch() { return new SupplierSearchC(); }
