// The supplier search report ("SupplierSearch"): the make-or-buy search and report road with its
// own texts, and a summary of the suppliers in whose catalogs similar parts were found, each with
// the number of the user's parts that found one there. GUI thread.
#pragma once

#include "geomcore/IndexTreeNodeC.h"
#include "search/MakeOrBuySearchC.h"

class SupplierSearchC : public MakeOrBuySearchC {
 public:
  // "Lieferanten finden", translated.
  PString getDisplayName() const override;
  // "SupplierSearch".
  PString getClassId() const override;
  // "Lieferantensuche", translated.
  PString getDefaultReportName() const override;
  // "Lieferantensuche erstellen", translated.
  PString getOptionsTitle() const override;
  // A new SupplierSummaryGeneratorC on the data; the caller deletes it.
  SummaryGeneratorI* createSummaryGenerator(ReportDataC* data) override;
};

// The suppliers of a report: one entry per supplier catalog (by its class tree name) holding
// matches, the first match found there, with the display value "SUMMARY_FOUNDPARTS" the number of
// result lines with a match there. One per rendering of the summary page.
class SupplierSummaryGeneratorC : public SummaryGeneratorI {
 public:
  // The report data is not read.
  explicit SupplierSummaryGeneratorC(ReportDataC*) {}

  // A new item whose children are the entries' items in supplier-name order (each is the match
  // item of its line itself, which keeps its parent and gets the count too); matches without
  // findable node are left out; no children for a root without lines.
  PRefPtr<IndexTreeDisplayItemI> createSummaryItem(PRefPtr<IndexTreeDisplayItemI> root) override;
  // The entries of the last summary item; 0 before the first.
  int getStepCount() const override { return entryCount_; }

  // The catalog node a match stands for: its own node when that is visible, else the first
  // visible node of the category "cat" with its classification and class id; null when none.
  static PRefPtr<IndexTreeNodeC> findMatchNode(const PRefPtr<IndexTreeDisplayItemI>& match);

 private:
  int entryCount_ = 0;
};

// The table row's factory.
ReportGeneratorI* createSupplierSearch();
