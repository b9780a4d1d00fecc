#include "manager/reportTypes.h"

#include "duplicates/DuplicateSearchC.h"
#include "search/MakeOrBuySearchC.h"

std::span<const reportTypeS> reportTypes() {
  // The report types add their rows here as they come, in the order the host lists them.
  static const reportTypeS types[] = {
      {"MakeOrBuy", &createMakeOrBuySearch},
      {"Duplicates", &createDuplicateSearch},
  };
  return std::span<const reportTypeS>(types);
}
