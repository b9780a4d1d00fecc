/*
 * Compares COM strings by their stored length, not up to a terminator, so embedded zero characters
 * count too.
 */
#include "solidworks/swtools.h"

#include <algorithm>

namespace swcom {

bool sameComString(BSTR a, BSTR b) {
  const UINT length = SysStringLen(a);
  return length == SysStringLen(b) && (length == 0 || std::equal(a, a + length, b));
}

bool sameComString(const _bstr_t& a, const _bstr_t& b) { return sameComString(a.GetBSTR(), b.GetBSTR()); }

}  // namespace swcom
