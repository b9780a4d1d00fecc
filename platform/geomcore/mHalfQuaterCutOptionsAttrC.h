// The geometry library's cut page: a view of an option page (class key "CUTPAGE") whose items
// the library writes (geomcorePages.h).
#pragma once

#include "QuilMetaApi/dlliface/mDllIfaceOptionPage.h"
#include "geomcore/geomcorePages.h"

class mHalfQuaterCutOptionsAttrC : public mDllIfaceOptionPageC {
 public:
  static constexpr const char* classKey = "CUTPAGE";
  static const char* getClassKey() { return classKey; }

  // Writes the items into page (the view borrows it); mode is not used by the cut page.
  mHalfQuaterCutOptionsAttrC(const mDllIfaceOptionPageC& page, int /*mode*/)
      : mDllIfaceOptionPageC(page.getThis(), false) {
    (void)geomcoreWriteCutPage(getThis());
  }

  static void getHyperplaneFromInput(int axis, double offset, Point3D& first, Point3D& second) {
    geomcoreHyperplaneFromInput(axis, offset, first, second);
  }
};
