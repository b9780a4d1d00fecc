/*
 * Adds an optional price filter to the base collector's acceptance rule and copies the price
 * settings into the report data. The settings are read once at construction, so later changes to
 * the map have no effect.
 */
#include "purchasing/CostMockupReportGeneratorC.h"

#include "manager/ReportDataC.h"
#include "variables/VariableResolverSetC.h"

CostMockupReportGeneratorC::CostMockupReportGeneratorC(PRefPtr<IndexTreeNodeC> node,
                                                       const PStringList& locations,
                                                       const QMap<QString, QVariant>& settings,
                                                       const PString& reportClass)
    : ReportGeneratorC(node, locations, settings, reportClass),
      priceVariable_(settings.value("PriceVariable").toString()),
      ignoreWithoutErp_(settings.value("IgnoreWithoutErp").toBool()),
      currency_(settings.value("Currency").toString()),
      resolvers_(std::make_unique<VariableResolverSetC>(nullptr)) {}

// Defined here because the header only forward-declares VariableResolverSetC, and unique_ptr needs
// the complete type to delete it.
CostMockupReportGeneratorC::~CostMockupReportGeneratorC() = default;

bool CostMockupReportGeneratorC::acceptResult(const PRefPtr<IndexTreeDisplayItemI>& result,
                                              const PRefPtr<IndexTreeDisplayItemI>& sample) {
  // The base decides first, so no ERP value is resolved for a match it rejects. A price variable
  // "COST" is looked up as "erp.COST".
  if (!ReportGeneratorC::acceptResult(result, sample)) return false;
  if (!ignoreWithoutErp_) return true;
  const QString price =
      resolvers_->resolve(result, PString(QStringLiteral("erp.") + priceVariable_.toQString()), PString())
          .toQString();
  return !price.isEmpty() && price != QLatin1String("MIN");
}

void CostMockupReportGeneratorC::writeCounters(ReportDataC* data) {
  ReportGeneratorC::writeCounters(data);
  if (!data) return;
  data->setProperty("PriceVariable", priceVariable_.toQString());
  data->setProperty("IgnoreWithoutErp", ignoreWithoutErp_);
  data->setProperty("Currency", currency_);
}
