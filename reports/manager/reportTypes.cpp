#include "manager/reportTypes.h"

#include "duplicates/DuplicateSearchC.h"
#include "purchasing/CostMockupSearchC.h"
#include "purchasing/SupplierSearchC.h"
#include "purchasing/SupplierBranchSearchC.h"
#include "search/MakeOrBuySearchC.h"

std::span<const reportTypeS> reportTypes() {
  // The report types add their rows here as they come, in the order the host lists them.
  static const reportTypeS types[] = {
      {"MakeOrBuy", &createMakeOrBuySearch},
      {"Duplicates", &createDuplicateSearch},
      {"SupplierSearch", &createSupplierSearch},
      {"CostMockup", &createCostMockupSearch},
      {"SupplierBranch", &createSupplierBranchSearch},
  };
  return std::span<const reportTypeS>(types);
}
