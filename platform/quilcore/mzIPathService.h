// The core library's path service, reached through the export getPathService. Only its identity
// is declared so far; its operations come with its client. The stand-in's getter answers 1 (not
// available) and leaves the pointer null.
#pragma once

#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"

class mzIPathService : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIPathService"};
    return id;
  }
};

// The export getPathService: fills *service and answers 0 on success.
using mzGetPathServiceF = unsigned (*)(mzIPathService** service);
