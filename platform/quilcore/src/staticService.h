// Base of the stand-in's services: one static object per service that answers its own interface
// and mzIUnknown, and keeps no count (it lives as long as the library).
#pragma once

#include "engineIid.h"
#include "enginePtr.h"

namespace quilcore {

template <class I>
class staticServiceT : public I {
 public:
  unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override {
    if (!sameIid(iid, I::iid()) && !sameIid(iid, mzIUnknown::iid())) return 1;
    out.attach(this);
    return 0;
  }
  unsigned addRef() override { return 1; }
  unsigned release() override { return 1; }
};

}  // namespace quilcore
