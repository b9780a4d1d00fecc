// For tests of code that switches the calling thread's locale: a thread locale other than "C"
// ("C.utf8") for the calling thread while the object lives, whose handle the test compares with
// the thread's locale afterwards.
#pragma once

#include <locale.h>

class threadLocaleC {
 public:
  threadLocaleC() : own_(newlocale(LC_ALL_MASK, "C.utf8", static_cast<locale_t>(nullptr))) {
    previous_ = uselocale(own_);
  }
  ~threadLocaleC() {
    uselocale(previous_);
    freelocale(own_);
  }
  threadLocaleC(const threadLocaleC&) = delete;
  threadLocaleC& operator=(const threadLocaleC&) = delete;
  locale_t own_;
  locale_t previous_;
};
