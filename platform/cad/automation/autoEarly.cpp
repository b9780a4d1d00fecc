/*
 * Scans a slot table row by row, either to report its first unsound row or to find the row of an
 * interface's method by exact name.
 */
#include "cad/automation/autoEarly.h"

#include <algorithm>

namespace cadauto {

std::string checkSlotTable(const std::vector<slotRowS>& rows) {
  for (size_t k = 0; k < rows.size(); ++k) {
    const slotRowS& row = rows[k];
    const std::string where =
        std::string(row.interfaceName ? row.interfaceName : "?") + " slot " + std::to_string(row.slot);
    if (!row.method || !*row.method) return where + ": no method";
    // IUnknown takes slots 0 to 2 and IDispatch 3 to 6, so an interface's own methods start at 7.
    if (row.slot < 7) return where + ": a slot of IUnknown or IDispatch";
    for (size_t j = 0; j < k; ++j)
      if (IsEqualIID(rows[j].interfaceId, row.interfaceId) && rows[j].slot == row.slot)
        return where + ": the slot twice";
  }
  return {};
}

const slotRowS* slotRowOf(const std::vector<slotRowS>& rows, const IID& iid, std::u16string_view method) {
  const auto found = std::find_if(rows.begin(), rows.end(), [&](const slotRowS& row) {
    // The null check must come before the comparison, which would read through a null name.
    return IsEqualIID(row.interfaceId, iid) && row.method && method == row.method;
  });
  return found != rows.end() ? &*found : nullptr;
}

}  // namespace cadauto
