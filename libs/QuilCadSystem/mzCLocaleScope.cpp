// The thread-local "C" locale scope.
#include "mzCLocaleScope.h"

#include <cerrno>
#include <system_error>

mzCLocaleScopeC::mzCLocaleScopeC() : own_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr))) {
  if (own_ == static_cast<locale_t>(nullptr))
    throw std::system_error(errno, std::generic_category(), "newlocale");
  // Returns LC_GLOBAL_LOCALE when the thread had no locale of its own.
  previous_ = uselocale(own_);
}

mzCLocaleScopeC::~mzCLocaleScopeC() {
  // Must precede freelocale: own_ may not be freed while the thread still uses it.
  uselocale(previous_);
  freelocale(own_);
}
