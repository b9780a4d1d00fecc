/*
 * Answers a price request by going back through the owning set for the ERP text, under the name
 * put together in the constructor, and cutting that text down to its number. The currency comes
 * from the stored setting and needs no item.
 */
#include "variables/CostMockupVariableResolverC.h"

#include "manager/ReportDataC.h"
#include "variables/VariableResolverSetC.h"

namespace {

bool isPriceCharacter(QChar c) { return c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(','); }

}  // namespace

CostMockupVariableResolverC::CostMockupVariableResolverC(VariableResolverSetC* owner)
    : VariableResolverI(owner), priceName_(QStringLiteral("erp.")) {
  // The set calls this from its own constructor, so its report data must already be in place
  // there.
  if (const ReportDataC* data = owner->getReportData()) {
    priceName_ += PString(data->getProperty(QStringLiteral("PriceVariable")).toString());
    currency_ = PString(data->getProperty(QStringLiteral("Currency")).toString());
  }
}

PString CostMockupVariableResolverC::resolve(const PRefPtr<IndexTreeDisplayItemI>& item, const PString& name,
                                             const PString& unit) {
  const QString wanted = name.toQString();
  if (wanted == QLatin1String("price")) return priceOf(owner()->resolve(item, priceName_, unit));
  if (wanted == QLatin1String("currency")) return currency_;
  return PString();
}

PString CostMockupVariableResolverC::priceOf(const PString& text) {
  const QString value = text.toQString();
  const int size = value.size();
  for (int start = 0; start < size;) {
    if (!isPriceCharacter(value[start])) {
      ++start;
      continue;
    }
    int end = start;
    int lastDigit = -1;
    for (; end < size && isPriceCharacter(value[end]); ++end)
      if (value[end].isDigit()) lastDigit = end;
    // For "12,- EUR" the run is "12," with its last digit at 1, so mid(0, 2) gives "12".
    if (lastDigit >= 0) return PString(value.mid(start, lastDigit + 1 - start));
    start = end;
  }
  return PString();
}
