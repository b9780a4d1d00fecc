// Custom variables of the cost mock-up ("costmockup"): "price", the price number in the ERP
// field that the report's property "PriceVariable" names, and "currency", the report's property
// "Currency". Both properties are read once, when the resolver set is made; without report data
// they are empty. GUI thread only.
#pragma once

#include "variables/VariableResolverI.h"

class CostMockupVariableResolverC : public VariableResolverI {
 public:
  // Reads the settings from the owner's report data.
  explicit CostMockupVariableResolverC(VariableResolverSetC* owner);

  // "price": priceOf the owner's value of "erp." and the price variable for the item (in the
  // unit); "currency": the currency; any other name (names compared exactly): empty.
  PString resolve(const PRefPtr<IndexTreeDisplayItemI>& item, const PString& name,
                  const PString& unit) override;

  // The price a text holds: its first run of digits, "." and "," that holds a digit, without the
  // separators that end the run ("12.50 EUR", "EUR 12.50" and "ca. 12.50." give 12.50,
  // "1,234.00 USD" 1,234.00); empty for a text without digit.
  static PString priceOf(const PString& text);

 private:
  PString priceName_;  // "erp." and the price variable
  PString currency_;
};
