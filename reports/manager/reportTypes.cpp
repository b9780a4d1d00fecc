#include "manager/reportTypes.h"

#include "duplicates/DuplicateSearchC.h"
#include "purchasing/CostMockupSearchC.h"
#include "purchasing/KanbanSearchC.h"
#include "purchasing/SupplierBranchSearchC.h"
#include "purchasing/SupplierSearchC.h"
#include "search/MakeOrBuySearchC.h"

std::span<const reportTypeS> reportTypes() {
  // The six report types, in the order the host lists them and class ids are matched.
  static const reportTypeS types[] = {
      {"MakeOrBuy", &createMakeOrBuySearch},           {"Duplicates", &createDuplicateSearch},
      {"SupplierSearch", &createSupplierSearch},       {"CostMockup", &createCostMockupSearch},
      {"SupplierBranch", &createSupplierBranchSearch}, {"Kanban", &createKanbanSearch},
  };
  return std::span<const reportTypeS>(types);
}
