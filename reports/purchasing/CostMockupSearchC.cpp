/*
 * Connects the cost mock-up report's dialog, result collector and script object, and computes its
 * price summary. The collector filters matches while the search runs; the summary generator later
 * walks the finished result lines, resolves a price for each match and reduces them to two prices
 * per line. Those prices are written onto the line's first source, which becomes a child of the
 * summary item, while the running totals are set on the summary item at the end.
 */
#include "purchasing/CostMockupSearchC.h"

#include <limits>

#include "items/IndexTreeDisplayItemCustomSourcesC.h"
#include "items/displayKeys.h"
#include "items/reportLines.h"
#include "manager/reportkitTexts.h"
#include "purchasing/CostMockupReportGeneratorC.h"
#include "purchasing/PriceRequestJsProxyC.h"
#include "purchasing/dlgCostMockupOptionsC.h"
#include "variables/VariableResolverSetC.h"

namespace {

// Start value of the search for the lowest price: a lowest still equal to it means that no match
// had a usable price.
constexpr double noPrice = std::numeric_limits<double>::max();

// The match's price; 0 when it has no usable one (no number, or none above 0).
double priceOf(VariableResolverSetC& resolvers, const PRefPtr<IndexTreeDisplayItemI>& match) {
  bool isNumber = false;
  const double value =
      resolvers.resolve(match, PString("costmockup.price"), PString()).toQString().toDouble(&isNumber);
  return isNumber && value > 0 ? value : 0.0;
}

// The default precision gives six significant digits, so 12.3456789 is shown as "12.3457". The
// totals add the unrounded numbers instead of these texts.
QString priceText(double value) { return QString("%1").arg(value, 0, 'g', -1, QLatin1Char(' ')); }

}  // namespace

PString CostMockupSearchC::getDisplayName() const { return reportkitTr("Cost Mockup"); }

PString CostMockupSearchC::getClassId() const { return PString("CostMockup"); }

PString CostMockupSearchC::getDefaultReportName() const { return reportkitTr("Cost Mockup Report"); }

PString CostMockupSearchC::getOptionsTitle() const { return reportkitTr("Cost Mockup Report erstellen"); }

dlgSearchOptionsC* CostMockupSearchC::createOptionsDialog() {
  return new dlgCostMockupOptionsC(getClassId().toQString(), nullptr, Qt::WindowFlags());
}

ReportGeneratorC* CostMockupSearchC::createReportGenerator(const PRefPtr<IndexTreeNodeC>& node,
                                                           const PStringList& locations,
                                                           QMap<QString, QVariant>* settings) {
  // Null settings become an empty map, which leaves the ERP price filter off.
  return new CostMockupReportGeneratorC(node, locations, settings ? *settings : QMap<QString, QVariant>(),
                                        getClassId());
}

SummaryGeneratorI* CostMockupSearchC::createSummaryGenerator(ReportDataC* data) {
  return new CostMockupSummaryGeneratorC(data);
}

void CostMockupSearchC::addUserObjects(ReportDataC*, PStaticHtml*, QList<PStaticUserObjBase*>&) {}

QObject* CostMockupSearchC::createScriptObject(QObject* parent) {
  auto* requests = new PriceRequestJsProxyC(parent);
  requests->setObjectName("rfp");
  return requests;
}

PRefPtr<IndexTreeDisplayItemI> CostMockupSummaryGeneratorC::createSummaryItem(
    PRefPtr<IndexTreeDisplayItemI> root) {
  const PRefPtr<IndexTreeDisplayItemCustomC> summary(new IndexTreeDisplayItemCustomC());
  const PRefPtr<IndexTreeDisplayItemI> answer(summary.operator->());
  // Reset before the early return, so that a root without lines does not leave the step count of
  // an earlier summary behind.
  entryCount_ = 0;
  const PRefPtr<IndexTreeDisplayItemListC> lines = reportLinesOf(root);
  if (!lines) return answer;
  VariableResolverSetC resolvers(data_);
  double totalBest = 0.0;
  double totalBestPart = 0.0;
  for (int i = 0; i < lines->count(); ++i) {
    const PRefPtr<IndexTreeDisplayItemI> line = lines->getItem(i);
    const auto* sourcesLine = dynamic_cast<const IndexTreeDisplayItemCustomSourcesC*>(line.operator->());
    if (!sourcesLine) continue;
    const PRefPtr<IndexTreeDisplayItemListC> matches = line->getChildList(IndexTreeDisplayItemI::childsAll);
    if (!matches) continue;
    // Both prices start as absent, so a line with an empty match list still becomes a child, with
    // "-" for each.
    QString bestPartText = "-";
    double lowest = noPrice;
    for (int m = 0; m < matches->count(); ++m) {
      const double price = priceOf(resolvers, matches->getItem(m));
      // Only the first match counts here, even when it has no price. Matches priced 12, none and
      // 9.5 give a best-part price of 12 and a lowest of 9.5; with none and 7, the best-part text
      // stays "-" and the lowest is 7.
      if (m == 0 && price > 0) {
        // The first match is the most similar part.
        totalBestPart += price;
        bestPartText = priceText(price);
      }
      if (price > 0 && price < lowest) lowest = price;
    }
    const bool hasBest = lowest > 0 && lowest < noPrice;
    const PRefPtr<IndexTreeDisplayItemI> sample = firstSourceOf(*sourcesLine);
    if (!sample) continue;
    // Added only after the source check, unlike the best-part total, so the best-price total
    // covers exactly the lines that appear as children.
    if (hasBest) totalBest += lowest;
    sample->setDisplayValue(displayIndex("SUMMARY_BESTPRICE"), QVariant(hasBest ? priceText(lowest) : "-"));
    sample->setDisplayValue(displayIndex("SUMMARY_BESTPART_PRICE"), QVariant(bestPartText));
    addSummaryChild(*summary, sample);
    ++entryCount_;
  }
  summary->setValue(displayIndex("SUMMARY_TOTALPRICE"), QVariant(totalBest));
  summary->setValue(displayIndex("SUMMARY_TOTAL_BESTPART_PRICE"), QVariant(totalBestPart));
  return answer;
}

ReportGeneratorI* createCostMockupSearch() { return new CostMockupSearchC(); }
