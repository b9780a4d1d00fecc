/*
 * Routes a full name to the resolver registered under its prefix and passes on the rest. Resolvers
 * may call back into the set, as the cost mock-up does for its price.
 */
#include "variables/VariableResolverSetC.h"

#include "variables/CostMockupVariableResolverC.h"
#include "variables/ErpVariableResolverC.h"
#include "variables/QuilTabVariableResolverC.h"

VariableResolverSetC::VariableResolverSetC(const ReportDataC* data) : data_(data) {
  // The resolvers keep this pointer, and one reads data_ while being made, so data_ is initialized
  // first.
  resolvers_.emplace(QStringLiteral("quiltab"), std::make_unique<QuilTabVariableResolverC>(this));
  resolvers_.emplace(QStringLiteral("erp"), std::make_unique<ErpVariableResolverC>(this));
  resolvers_.emplace(QStringLiteral("costmockup"), std::make_unique<CostMockupVariableResolverC>(this));
}

VariableResolverSetC::~VariableResolverSetC() { resolvers_.clear(); }

PString VariableResolverSetC::resolve(const PRefPtr<IndexTreeDisplayItemI>& item, const PString& fullName,
                                      const PString& unit) {
  const QString full = fullName.toQString();
  // Only the first dot splits: "erp.A.B" asks "erp" for "A.B".
  const int dot = full.indexOf(QLatin1Char('.'));
  if (dot < 0) return PString();
  const auto found = resolvers_.find(full.left(dot));
  if (found == resolvers_.end()) return PString();
  return found->second->resolve(item, PString(full.mid(dot + 1)), unit);
}
