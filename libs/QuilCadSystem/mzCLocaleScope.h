// The "C" locale for the calling thread while a scope lives, for code that formats or parses
// numbers in the neutral form whatever locale the host process runs with. Only the calling
// thread's locale changes; the process locale and the other threads' locales are never touched.
#pragma once

#include <locale.h>

class mzCLocaleScopeC {
 public:
  // The calling thread uses "C" from now on; a locale that cannot be made raises
  // std::system_error and changes nothing.
  mzCLocaleScopeC();
  // The thread's locale before the scope is back (the process locale when it had none of its own).
  ~mzCLocaleScopeC();
  mzCLocaleScopeC(const mzCLocaleScopeC&) = delete;
  mzCLocaleScopeC& operator=(const mzCLocaleScopeC&) = delete;

 private:
  locale_t own_;
  locale_t previous_;
};
