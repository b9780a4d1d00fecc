// The result collector of the cost mock-up report: the make-or-buy collector that, when told to,
// drops the matches without a usable ERP price, and records the price settings in the report.
// GUI thread.
#pragma once

#include <memory>

#include "search/ReportGeneratorC.h"

class VariableResolverSetC;

class CostMockupReportGeneratorC : public ReportGeneratorC {
 public:
  // The base's settings, and "PriceVariable", "IgnoreWithoutErp" and "Currency" (missing: empty
  // texts, false).
  CostMockupReportGeneratorC(PRefPtr<IndexTreeNodeC> node, const PStringList& locations,
                             const QMap<QString, QVariant>& settings, const PString& reportClass);
  ~CostMockupReportGeneratorC() override;

  // The base's rule first; then, with "IgnoreWithoutErp", only a result whose ERP field of the
  // price variable is neither empty nor "MIN" (compared exactly).
  bool acceptResult(const PRefPtr<IndexTreeDisplayItemI>& result,
                    const PRefPtr<IndexTreeDisplayItemI>& sample) override;
  // The base's counters, then "PriceVariable", "IgnoreWithoutErp" and "Currency".
  void writeCounters(ReportDataC* data) override;

 private:
  PString priceVariable_;
  bool ignoreWithoutErp_;
  QString currency_;
  // One set for the run: its ERP resolver keeps the link and its data provider between results.
  std::unique_ptr<VariableResolverSetC> resolvers_;
};
