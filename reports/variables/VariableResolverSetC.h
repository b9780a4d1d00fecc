// The values of custom report variables for display items: a full variable name is a source key,
// a dot and the name within the source (erp.PRICE, quiltab.LENGTH, costmockup.price). The set
// makes one resolver per source, "quiltab" (the part's table), "erp" (the catalog's ERP link) and
// "costmockup" (the cost mock-up's price and currency from the report data), and owns them. A
// set lives for one rendering or one report run and keeps what its resolvers read (each project's
// table, the ERP link and its data provider) until it goes. GUI thread only.
#pragma once

#include <QString>
#include <map>
#include <memory>

#include "geomcore/IndexTreeDisplayItemI.h"
#include "quilcore/PString.h"

class ReportDataC;
class VariableResolverI;

class VariableResolverSetC {
 public:
  // The report data (not held; may be null) must outlive the set; the cost mock-up resolver reads
  // its settings from it now.
  explicit VariableResolverSetC(const ReportDataC* data);
  ~VariableResolverSetC();
  VariableResolverSetC(const VariableResolverSetC&) = delete;
  VariableResolverSetC& operator=(const VariableResolverSetC&) = delete;

  // The value of the variable for the item: the resolver of the text before the first dot (the
  // key compared exactly) given the rest of the name and the unit. Empty for a name without dot,
  // a source without resolver and wherever the resolver has no value.
  PString resolve(const PRefPtr<IndexTreeDisplayItemI>& item, const PString& fullName, const PString& unit);

  // The report data given to the constructor; may be null.
  const ReportDataC* getReportData() const { return data_; }

 private:
  std::map<QString, std::unique_ptr<VariableResolverI>> resolvers_;
  const ReportDataC* data_;
};
