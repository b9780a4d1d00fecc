// The core library's text stream service, reached through the export getTextStreamService. Only its identity
// is declared so far; its operations come with its client. The stand-in's getter answers 1 (not
// available) and leaves the pointer null.
#pragma once

#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"

class mzITextStreamService : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzITextStreamService"};
    return id;
  }
};

// The export getTextStreamService: fills *service and answers 0 on success.
using mzGetTextStreamServiceF = unsigned (*)(mzITextStreamService** service);
