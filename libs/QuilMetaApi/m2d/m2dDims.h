// Dimensions of a 2D document: "EXPLDIMS", the dimensions drawn out as plain shape elements in
// drawing order.
#pragma once

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m2d/m2dBaseObj.h"
#include "QuilMetaApi/mbase/mBaseShapes2d.h"

class m2dExplodedDimsC : public m2dViewT<mBaseShapes2dC, m2dBaseObjC> {
 public:
  using m2dViewT::m2dViewT;
  m2dExplodedDimsC() = default;

  static mzComStringC getClassKey() { return mzComStringC("EXPLDIMS"); }
};
