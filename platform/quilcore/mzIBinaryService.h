// The core library's binary data service, reached through the export getBinaryService. Only its identity
// is declared so far; its operations come with its client. The stand-in's getter answers 1 (not
// available) and leaves the pointer null.
#pragma once

#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"

class mzIBinaryService : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIBinaryService"};
    return id;
  }
};

// The export getBinaryService: fills *service and answers 0 on success.
using mzGetBinaryServiceF = unsigned (*)(mzIBinaryService** service);
