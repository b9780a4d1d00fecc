// The base interface of every component object. Its three operations come first in every
// interface, in this order. Every interface declares a static iid() naming itself.
#pragma once

#include "QuilCore/loader/mzIIDS.h"

class mzComPtrC;

class mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIUnknown"};
    return id;
  }

  // 0 when the object supports the interface: out then holds it with one reference added.
  // Nonzero otherwise; out is emptied or left as it was, depending on the object.
  [[nodiscard]] virtual unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) = 0;
  // Answers the new count. Any thread.
  virtual unsigned addRef() = 0;
  // Answers the new count; the release that answers 0 has deleted the object. Any thread.
  virtual unsigned release() = 0;

 protected:
  // Objects are deleted by their release, never through an interface pointer.
  ~mzIUnknown() = default;
};
