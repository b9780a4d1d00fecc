#include "manager/reportTypes.h"

std::span<const reportTypeS> reportTypes() {
  // The report types add their rows here as they come.
  static const reportTypeS* const none = nullptr;
  return std::span<const reportTypeS>(none, std::size_t(0));
}
