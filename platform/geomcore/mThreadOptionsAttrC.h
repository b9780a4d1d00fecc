// The geometry library's thread page: a view of an option page (class key "THREADPAGE") whose
// items the library writes (geomcorePages.h).
#pragma once

#include "QuilMetaApi/dlliface/mDllIfaceOptionPage.h"
#include "geomcore/geomcorePages.h"

class mThreadOptionsAttrC : public mDllIfaceOptionPageC {
 public:
  static constexpr const char* classKey = "THREADPAGE";
  static const char* getClassKey() { return classKey; }

  // A new page with the "ID" "THREADPAGE" and no items, owned by the answer when owns is not 0.
  static mDllIfaceOptionPageC create(int owns) {
    const mDllIfaceOptionPageC page(
        metaObjectVirtualDataBaseC::create(mDllIfaceOptionPageC::getClassKey(), false).getThis(), owns != 0);
    page.setId(mzComStringC(classKey));
    return page;
  }

  // Writes the items into page (the view borrows it) with mode as the value of "threadModus".
  mThreadOptionsAttrC(const mDllIfaceOptionPageC& page, int mode)
      : mDllIfaceOptionPageC(page.getThis(), false) {
    (void)geomcoreWriteThreadPage(getThis(), mode);
  }
};
