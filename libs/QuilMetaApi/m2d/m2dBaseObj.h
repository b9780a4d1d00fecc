// m2dBaseObjC: the common root of the 2D views (drawings, figures, shapes, hatches, dimensions).
// Like every view it is a handle on one node and never a copy: a view returned by a getter
// borrows its node. Getters of child elements find the child or append it, empty, so reading a
// document can add elements; typed getters report through an attrStateE whether a value of their
// kind was read.
//
// Views that are 2D views and views of another kind combine m2dBaseObjC with those bases through
// metaViewT, over the same node (the node handle and the ownership flag live once, in the shared
// virtual base).
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaView.h"

class m2dBaseObjC : public metaViewT<m2dBaseObjC, metaObjectC> {
 public:
  using metaViewT::metaViewT;
  ~m2dBaseObjC() override = default;

  static int32_t getClassLevel() { return 2; }
};
