// The core library's file service, reached through the export getFileService. Only its identity
// is declared so far; its operations come with its client. The stand-in's getter answers 1 (not
// available) and leaves the pointer null.
#pragma once

#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"

class mzIFileService : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIFileService"};
    return id;
  }
};

// The export getFileService: fills *service and answers 0 on success.
using mzGetFileServiceF = unsigned (*)(mzIFileService** service);
