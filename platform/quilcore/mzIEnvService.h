// The core library's environment service, reached through the export getEnvService. Only its identity
// is declared so far; its operations come with its client. The stand-in's getter answers 1 (not
// available) and leaves the pointer null.
#pragma once

#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"

class mzIEnvService : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIEnvService"};
    return id;
  }
};

// The export getEnvService: fills *service and answers 0 on success.
using mzGetEnvServiceF = unsigned (*)(mzIEnvService** service);
