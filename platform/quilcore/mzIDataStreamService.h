// The core library's data stream service, reached through the export getDataStreamService. Only its identity
// is declared so far; its operations come with its client. The stand-in's getter answers 1 (not
// available) and leaves the pointer null.
#pragma once

#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"

class mzIDataStreamService : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIDataStreamService"};
    return id;
  }
};

// The export getDataStreamService: fills *service and answers 0 on success.
using mzGetDataStreamServiceF = unsigned (*)(mzIDataStreamService** service);
