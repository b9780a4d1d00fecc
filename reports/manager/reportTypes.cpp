#include "manager/reportTypes.h"

#include "duplicates/DuplicateSearchC.h"
#include "purchasing/KanbanSearchC.h"

std::span<const reportTypeS> reportTypes() {
  // The report types add their rows here as they come, in the order the host lists them.
  static const reportTypeS types[] = {
      {"Duplicates", &createDuplicateSearch},
      {"Kanban", &createKanbanSearch},
  };
  return std::span<const reportTypeS>(types);
}
