// The cost mock-up report ("CostMockup"): the make-or-buy search and report road with prices.
// For every part of the user that found similar catalog parts the summary shows the lowest price
// among the matches (the best price) and the price of the first, most similar match (the
// best-part price), and totals both; the prices come from the ERP field the options name. The
// report pages get the price request object "rfp". GUI thread.
#pragma once

#include "manager/ReportGeneratorI.h"
#include "search/MakeOrBuySearchC.h"

class CostMockupSearchC : public MakeOrBuySearchC, public HtmlReportControllerI {
 public:
  // "Cost Mockup", translated.
  PString getDisplayName() const override;
  // "CostMockup".
  PString getClassId() const override;
  // "Cost Mockup Report", translated.
  PString getDefaultReportName() const override;
  // "Cost Mockup Report erstellen", translated.
  PString getOptionsTitle() const override;
  // A new dlgCostMockupOptionsC of the class; the caller owns it.
  dlgSearchOptionsC* createOptionsDialog() override;
  // A new CostMockupReportGeneratorC of the class; the caller owns it.
  ReportGeneratorC* createReportGenerator(const PRefPtr<IndexTreeNodeC>& node, const PStringList& locations,
                                          QMap<QString, QVariant>* settings) override;
  // A new CostMockupSummaryGeneratorC on the data; the caller deletes it.
  SummaryGeneratorI* createSummaryGenerator(ReportDataC* data) override;

  // No template objects of its own.
  void addUserObjects(ReportDataC* data, PStaticHtml* engine, QList<PStaticUserObjBase*>& objects) override;
  // A new PriceRequestJsProxyC named "rfp", owned by the parent.
  QObject* createScriptObject(QObject* parent) override;
};

// The prices of a cost mock-up report. The summary item's children are the first sources of the
// result lines (the line's own items, which keep their parent), each with the display values
// "SUMMARY_BESTPRICE" and "SUMMARY_BESTPART_PRICE" (texts, "-" without a usable price); the item
// holds "SUMMARY_TOTALPRICE" and "SUMMARY_TOTAL_BESTPART_PRICE" (doubles). A price is the
// variable "costmockup.price" of a match read as a number with "." as the decimal point; only a
// number above 0 is a usable price. A line without source counts in the best-part total only.
class CostMockupSummaryGeneratorC : public SummaryGeneratorI {
 public:
  // The report data (not owned) gives the price variable; it must outlive the generator.
  explicit CostMockupSummaryGeneratorC(ReportDataC* data) : data_(data) {}

  // A new item, without totals for a root without lines.
  PRefPtr<IndexTreeDisplayItemI> createSummaryItem(PRefPtr<IndexTreeDisplayItemI> root) override;
  // The children of the last summary item; 0 before the first.
  int getStepCount() const override { return entryCount_; }

 private:
  ReportDataC* data_;
  int entryCount_ = 0;
};

// The table row's factory.
ReportGeneratorI* createCostMockupSearch();
